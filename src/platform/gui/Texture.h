// A widget drawing a whole texture (or a rectangle of it).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Rect.h"
#include "platform/engine/Texture.h"
#include "platform/gui/Widget.h"

namespace gui {

class Texture : public Widget {
public:
    // The texture asset's name, as prefabs and scripts give it; the loaded texture itself is
    // handed in with setMainTexture by whoever loads it.
    std::string textureName;
    std::string materialName;
    // The part of the texture drawn, 0..1 with v up: x, y, width, height.
    engine::Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    const std::shared_ptr<const engine::Texture>& mainTexture() const { return texture_; }
    void setMainTexture(std::shared_ptr<const engine::Texture> t) { texture_ = std::move(t); }

    void fillDrawItems(DrawContext& context) const override;

private:
    std::shared_ptr<const engine::Texture> texture_;
};

}  // namespace gui
