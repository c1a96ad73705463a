// Writes the finished picture of chosen frames as PNG files (for bots and CI).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace engine {
class Engine;
}

namespace render {

class FrameCapture {
public:
    // Frame n (as the engine's frame count numbers it, the first frame is 1) is written to
    // `dir`/frame-<n>.png after it has been drawn.
    FrameCapture(engine::Engine& engine, std::string dir, std::set<std::int64_t> frames);
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;
    ~FrameCapture();

    static std::string fileName(std::int64_t frame);
    int written() const { return written_; }

private:
    void afterFrame();
    engine::Engine& engine_;
    std::string dir_;
    std::set<std::int64_t> frames_;
    int callback_ = 0;
    int written_ = 0;
};

}  // namespace render
