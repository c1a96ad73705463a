// Texture widget draw item.
#include "platform/gui/Texture.h"

#include "platform/gui/DrawList.h"

namespace gui {

// Draws one quad over the widget's pivot-placed rectangle, corner 0 to the opposite corner 2, with
// uvRect mapped across it and the texture attached.
void Texture::fillDrawItems(DrawContext& context) const {
    const auto c = localCorners();
    DrawItem& q = appendQuad(context, c[0].x, c[0].y, c[2].x, c[2].y, uvRect.x, uvRect.y,
                             uvRect.x + uvRect.width, uvRect.y + uvRect.height);
    q.texture = texture_;
}

}  // namespace gui
