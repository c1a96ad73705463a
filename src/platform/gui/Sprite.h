// A widget drawing one sprite of an atlas, stretched (simple) or nine-sliced.
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/Widget.h"

namespace gui {

enum class SpriteType : std::uint8_t { Simple, Sliced };

class Sprite : public Widget {
public:
    engine::Ref<Atlas> atlas;
    std::string spriteName;
    SpriteType type = SpriteType::Simple;

    // The atlas entry drawn, or nullptr (no atlas, or no sprite of that name).
    const AtlasSprite* atlasSprite() const;
    // Sets the size to the sprite's own size in the atlas (nothing when it has none).
    void makePixelPerfect();

    void fillDrawItems(DrawContext& context) const override;

private:
    void fillSliced(DrawContext& context, const AtlasSprite& s, int texW, int texH) const;
};

}  // namespace gui
