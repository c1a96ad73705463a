// A texture cut into named sprites: each sprite's rectangle (and nine-slice border) in pixels.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace gui {

struct AtlasSprite {
    std::string name;
    int x = 0, y = 0;  // top-left corner in the texture, pixels, y down
    int width = 0, height = 0;
    // Nine-slice borders in pixels: left, bottom, right, top.
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    bool hasBorder() const { return borderLeft || borderBottom || borderRight || borderTop; }
};

// An atlas lives on a scene object (prefabs reference it); its sprite table comes from the
// fields below, its texture is handed in by whoever loaded it (or stays empty: solid quads).
class Atlas : public engine::Component {
public:
    // Field form of the table, parallel arrays: names, and per sprite four numbers
    // x, y, width, height; borders four numbers left, bottom, right, top (optional).
    std::vector<std::string> spriteNames;
    std::vector<int> spriteRects;
    std::vector<int> spriteBorders;
    std::string textureName;  // the texture asset the atlas draws from

    // The sprite of that name, or nullptr.
    const AtlasSprite* find(std::string_view name) const;
    const std::vector<AtlasSprite>& sprites() const;
    void addSprite(AtlasSprite sprite);

    // Texture size used for texture coordinates; from the texture when there is one.
    int textureWidth() const;
    int textureHeight() const;
    void setTextureSize(int w, int h) {
        textureWidth_ = w;
        textureHeight_ = h;
    }
    const std::shared_ptr<const engine::Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<const engine::Texture> t) { texture_ = std::move(t); }

private:
    void rebuild() const;

    mutable std::vector<AtlasSprite> table_;
    mutable std::vector<std::string> builtNames_;
    mutable std::vector<int> builtRects_;
    mutable std::vector<int> builtBorders_;
    std::shared_ptr<const engine::Texture> texture_;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

}  // namespace gui
