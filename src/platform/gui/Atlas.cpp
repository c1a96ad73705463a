// Atlas sprite table: built from the field arrays the first time it is read after they change.
#include "platform/gui/Atlas.h"

#include <algorithm>

namespace gui {

namespace {

// Turns the public field arrays into a table of sprites and answers name lookups and size
// questions. Table reads go through sprites(), which calls rebuild() first, so a change to the
// arrays shows at the next read without any notification. Numbers missing from the rectangle or
// border arrays read as zero.
int at(const std::vector<int>& v, std::size_t i) {
    return i < v.size() ? v[i] : 0;
}

}  // namespace

void Atlas::rebuild() const {
    // The arrays are public fields that prefabs and scripts set directly, so the table is
    // checked against the copies it was built from (atlases are small).
    if (builtNames_ == spriteNames && builtRects_ == spriteRects && builtBorders_ == spriteBorders)
        return;
    builtNames_ = spriteNames;
    builtRects_ = spriteRects;
    builtBorders_ = spriteBorders;
    table_.clear();
    for (std::size_t i = 0; i < spriteNames.size(); ++i) {
        AtlasSprite s;
        s.name = spriteNames[i];
        s.x = at(spriteRects, i * 4);
        s.y = at(spriteRects, i * 4 + 1);
        s.width = at(spriteRects, i * 4 + 2);
        s.height = at(spriteRects, i * 4 + 3);
        s.borderLeft = at(spriteBorders, i * 4);
        s.borderBottom = at(spriteBorders, i * 4 + 1);
        s.borderRight = at(spriteBorders, i * 4 + 2);
        s.borderTop = at(spriteBorders, i * 4 + 3);
        table_.push_back(std::move(s));
    }
}

const std::vector<AtlasSprite>& Atlas::sprites() const {
    rebuild();
    return table_;
}

// Scans in order, so the first of two equal names wins. The pointer leads into table_ and must not
// be kept across a change to the arrays, since the next read rebuilds the table.
const AtlasSprite* Atlas::find(std::string_view name) const {
    for (const AtlasSprite& s : sprites())
        if (s.name == name) return &s;
    return nullptr;
}

void Atlas::addSprite(AtlasSprite s) {
    const std::size_t i = spriteNames.size();
    spriteNames.push_back(s.name);
    spriteRects.resize(i * 4 + 4, 0);
    spriteRects[i * 4] = s.x;
    spriteRects[i * 4 + 1] = s.y;
    spriteRects[i * 4 + 2] = s.width;
    spriteRects[i * 4 + 3] = s.height;
    // Borders stay empty until a sprite has one. If the third sprite is the first (i = 2), resize
    // makes 12 numbers and the eight before its own are zeros.
    if (s.hasBorder() || !spriteBorders.empty()) {
        spriteBorders.resize(i * 4 + 4, 0);
        spriteBorders[i * 4] = s.borderLeft;
        spriteBorders[i * 4 + 1] = s.borderBottom;
        spriteBorders[i * 4 + 2] = s.borderRight;
        spriteBorders[i * 4 + 3] = s.borderTop;
    }
}

int Atlas::textureWidth() const {
    if (texture_) return static_cast<int>(texture_->width());
    if (textureWidth_ > 0) return textureWidth_;
    // Without a texture or a set size, the furthest right edge stands in: x 100 with width 28
    // gives 128. Starting at 1 keeps an empty atlas from returning 0.
    int w = 1;
    for (const AtlasSprite& s : sprites()) w = std::max(w, s.x + s.width);
    return w;
}

int Atlas::textureHeight() const {
    if (texture_) return static_cast<int>(texture_->height());
    if (textureHeight_ > 0) return textureHeight_;
    int h = 1;
    for (const AtlasSprite& s : sprites()) h = std::max(h, s.y + s.height);
    return h;
}

}  // namespace gui
