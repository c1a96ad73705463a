// Sprite draw items: atlas rectangles turned into texture coordinates (v up from the bottom).
#include "platform/gui/Sprite.h"

#include <algorithm>

#include "platform/gui/DrawList.h"

namespace gui {

// Emits the quads for one atlas sprite: one for a simple sprite, up to nine for a sliced one.
// fillDrawItems looks the sprite up by name at each call, so a changed atlas or name needs no
// other update, and hands bordered sprites to fillSliced.
const AtlasSprite* Sprite::atlasSprite() const {
    const Atlas* a = atlas.get();
    return a ? a->find(spriteName) : nullptr;
}

void Sprite::makePixelPerfect() {
    // A sprite that cannot be found leaves the current size alone.
    if (const AtlasSprite* s = atlasSprite()) setSize(s->width, s->height);
}

void Sprite::fillDrawItems(DrawContext& context) const {
    const Atlas* a = atlas.get();
    const AtlasSprite* s = a ? a->find(spriteName) : nullptr;
    const auto c = localCorners();
    if (!s) {
        // Nothing to sample: a solid quad in the widget's colour keeps the layout visible.
        appendQuad(context, c[0].x, c[0].y, c[2].x, c[2].y, 0, 0, 1, 1);
        return;
    }
    const int texW = a->textureWidth();
    const int texH = a->textureHeight();
    // A sliced sprite without borders falls through to the single stretched quad.
    if (type == SpriteType::Sliced && s->hasBorder()) return fillSliced(context, *s, texW, texH);
    const float u0 = float(s->x) / float(texW), u1 = float(s->x + s->width) / float(texW);
    // Atlas rows count down from the top while v counts up, hence the flip: a sprite at y = 0, 64
    // high in a 256 texture, spans v from 0.75 to 1.
    const float v1 = 1.0f - float(s->y) / float(texH);
    const float v0 = 1.0f - float(s->y + s->height) / float(texH);
    appendQuad(context, c[0].x, c[0].y, c[2].x, c[2].y, u0, v0, u1, v1).texture = a->texture();
}

void Sprite::fillSliced(DrawContext& context, const AtlasSprite& s, int texW, int texH) const {
    const auto c = localCorners();
    const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    // Borders shrink in proportion when the widget is smaller than both borders together.
    float left = float(s.borderLeft), right = float(s.borderRight);
    float bottom = float(s.borderBottom), top = float(s.borderTop);
    // Borders of 30 and 10 in a widget 20 wide give k = 0.5, so they become 15 and 5 and meet
    // without overlapping.
    if (left + right > w) {
        const float k = w / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > h) {
        const float k = h / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {c[0].x, c[0].x + left, c[2].x - right, c[2].x};
    const float ys[4] = {c[0].y, c[0].y + bottom, c[2].y - top, c[2].y};
    // Texture edges use the full borders even when the drawn ones shrank, so corners are scaled
    // down and not cropped.
    const float us[4] = {float(s.x), float(s.x + s.borderLeft),
                         float(s.x + s.width - s.borderRight), float(s.x + s.width)};
    // Listed from the sprite's lower edge to its upper one, to match ys, which rises.
    const float vs[4] = {float(s.y + s.height), float(s.y + s.height - s.borderBottom),
                         float(s.y + s.borderTop), float(s.y)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips cells with no area, such as the middle when the borders fill the widget, or
            // the side of an absent border.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            DrawItem& q = appendQuad(context, xs[col], ys[row], xs[col + 1], ys[row + 1],
                                     us[col] / float(texW), 1.0f - vs[row] / float(texH),
                                     us[col + 1] / float(texW), 1.0f - vs[row + 1] / float(texH));
            q.texture = atlas.get()->texture();
        }
    }
}

}  // namespace gui
