// A texture the renderer draws into: RGBA8 colour (the texture's image) and an optional depth
// buffer. Its storage can be given up and is made again when it is next drawn into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace render {

enum class FilterMode : std::uint8_t { point, bilinear };

class RenderTexture : public engine::Texture {
public:
    // Sides below 1 become 1: a target always has at least one pixel.
    RenderTexture(int width, int height, int depthBits = 0,
                  FilterMode filter = FilterMode::bilinear);

    int widthPx() const { return static_cast<int>(image().width); }
    int heightPx() const { return static_cast<int>(image().height); }
    int depthBits() const { return depthBits_; }
    bool hasDepth() const { return depthBits_ > 0; }
    FilterMode filter() const { return filter_; }
    void setFilter(FilterMode f) { filter_ = f; }
    // Not kept when a scene is saved (targets made at run time).
    bool dontSave = false;

    // Whether colour storage exists; create() makes it (cleared to transparent black, depth to
    // the far plane), release() gives it up and keeps the size.
    bool isCreated() const { return !image().pixels.empty(); }
    void create();
    void release();
    // Changes the size; the storage is made again on the next create().
    void resize(int width, int height);

    std::uint32_t* depth() { return depth_.empty() ? nullptr : depth_.data(); }
    // Times the storage was made, for tests of the pool and of release().
    int allocations() const { return allocations_; }

private:
    int depthBits_;
    FilterMode filter_;
    std::vector<std::uint32_t> depth_;
    int allocations_ = 0;
};

}  // namespace render
