// Frame captures.
#include "platform/render/FrameCapture.h"

#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"

namespace render {

// Saves the screen as a PNG after each frame whose number is in the given set. The constructor
// hooks afterFrame to the AfterFrame phase, where it reads back the whole screen, encodes it and
// writes the file. The destructor unhooks it through the stored engine reference, so the engine
// must outlive this object.
FrameCapture::FrameCapture(engine::Engine& engine, std::string dir, std::set<std::int64_t> frames)
    : engine_(engine), dir_(std::move(dir)), frames_(std::move(frames)) {
    RenderSystem::of(engine_);
    callback_ = engine_.addFrameCallback(engine::FramePhase::AfterFrame, [this] { afterFrame(); });
}

FrameCapture::~FrameCapture() {
    engine_.removeFrameCallback(callback_);
}

std::string FrameCapture::fileName(std::int64_t frame) {
    return "frame-" + std::to_string(frame) + ".png";
}

void FrameCapture::afterFrame() {
    const std::int64_t frame = engine_.clock().frameCount();
    if (!frames_.count(frame)) return;
    RenderSystem& rs = RenderSystem::of(engine_);
    const engine::Screen& s = engine_.screen();
    RenderSystem::Picture p =
        rs.readScreen({0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())}, 4);
    std::string error;
    const std::string path = (std::filesystem::path(dir_) / fileName(frame)).string();
    auto png = encodePng(p.bytes.data(), p.width, p.height, 4, error);
    // Both steps report through the same error text. A failure is logged and leaves written_
    // unchanged, and later frames are still tried.
    if (!png || !writeFile(path, *png, error)) {
        engine_.log().error("capture of frame " + std::to_string(frame) + " failed: " + error);
        return;
    }
    ++written_;
}

}  // namespace render
