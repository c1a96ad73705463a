// Render target storage.
#include "platform/render/RenderTexture.h"

#include <algorithm>

namespace render {

namespace {
// Keeps a render target's size apart from its pixel storage. The constructor records only the
// size, create() allocates colour and depth, and release() or a real change of size drops both
// until create() runs again. Sizes pass through side(), so a width of 0 or -5 is stored as 1.
std::uint32_t side(int v) {
    return static_cast<std::uint32_t>(std::max(v, 1));
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, FilterMode filter)
    : engine::Texture(engine::Image()), depthBits_(std::max(depthBits, 0)), filter_(filter) {
    image().width = side(width);
    image().height = side(height);
}

void RenderTexture::create() {
    if (isCreated()) return;
    engine::Image& img = image();
    // Four bytes per pixel, so a 4x2 target takes 32. An earlier return keeps the contents of a
    // target that already has storage.
    img.pixels.assign(std::size_t(img.width) * img.height * 4, 0);
    if (hasDepth()) depth_.assign(std::size_t(img.width) * img.height, 0x00FFFFFFu);
    ++allocations_;
}

void RenderTexture::release() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(image().pixels);
    std::vector<std::uint32_t>().swap(depth_);
}

void RenderTexture::resize(int width, int height) {
    // Compares clamped sides, so resize(0, 0) on a 1x1 target keeps its storage.
    if (side(width) == image().width && side(height) == image().height) return;
    release();
    image().width = side(width);
    image().height = side(height);
}

}  // namespace render
