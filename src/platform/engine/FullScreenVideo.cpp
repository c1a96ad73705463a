/*
 * Simulates video playback by timing it: play() reads the whole file, takes its length from the
 * movie header and stores the playback state. From then on tick(), called once per frame in the
 * input phase, adds up the elapsed time until that length is reached or an input cancels the
 * video. Every ending, whether natural, by stop(), by input or by a replacing play(), goes through
 * finish(), which clears the playing state before it tells the listeners.
 */
#include "platform/engine/FullScreenVideo.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// Big-endian read of n bytes, at most 8: 00 00 03 E8 gives 1000. The caller must have checked that
// the bytes exist.
std::uint64_t readBig(const Bytes& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
    return v;
}

// Finds the box `type` among the boxes in [begin, end); returns its payload range.
std::optional<std::pair<std::size_t, std::size_t>> findBox(const Bytes& b, std::size_t begin,
                                                           std::size_t end, const char* type) {
    std::size_t at = begin;
    while (at + 8 <= end) {
        std::uint64_t size = readBig(b, at, 4);
        std::size_t header = 8;
        // Size 1 means the real size follows the type as 64 bits, making the header 16 bytes.
        if (size == 1) {
            if (at + 16 > end) return std::nullopt;
            size = readBig(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;  // to the end of the enclosing range
        }
        // A size below the header would stall the walk or give an inverted payload range.
        // Comparing with end - at avoids the overflow that at + size could have.
        if (size < header || size > end - at) return std::nullopt;
        // A box at 100 with size 108 and a short header yields the payload 108 to 208.
        if (std::equal(type, type + 4, b.begin() + static_cast<std::ptrdiff_t>(at + 4)))
            return std::make_pair(at + header, at + static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

bool anyTouchBegan(const Input& input) {
    for (int i = 0; i < input.touchCount(); ++i)
        if (input.getTouch(i).phase == TouchPhase::Began) return true;
    return input.getMouseButtonDown(0);
}

}  // namespace

std::optional<double> FullScreenVideo::readDuration(const Bytes& bytes) {
    auto moov = findBox(bytes, 0, bytes.size(), "moov");
    if (!moov) return std::nullopt;
    auto mvhd = findBox(bytes, moov->first, moov->second, "mvhd");
    if (!mvhd) return std::nullopt;
    std::size_t p = mvhd->first, end = mvhd->second;
    if (p + 4 > end) return std::nullopt;
    int version = bytes[p];
    // Four bytes of version and flags come first, then two timestamps of 4 bytes each, or 8 in
    // version 1. With a version 0 payload at 100, the time scale is at 112, the duration at 116,
    // and 120 bytes are needed.
    std::size_t timesAt = p + 4 + (version == 1 ? 16 : 8);
    std::size_t need = timesAt + (version == 1 ? 12 : 8);
    if (need > end) return std::nullopt;
    std::uint64_t scale = readBig(bytes, timesAt, 4);
    std::uint64_t duration = readBig(bytes, timesAt + 4, version == 1 ? 8 : 4);
    if (scale == 0) return std::nullopt;
    return static_cast<double>(duration) / static_cast<double>(scale);
}

FullScreenVideo::FullScreenVideo(Engine& engine) : engine_(engine) {
    // The callback captures this, so the destructor has to remove it, and the engine must outlive
    // this object.
    callback_ = engine_.addFrameCallback(FramePhase::Input, [this] { tick(); });
}

FullScreenVideo::~FullScreenVideo() {
    engine_.removeFrameCallback(callback_);
}

bool FullScreenVideo::play(const std::string& path, Color background, VideoControlMode control,
                           VideoScalingMode scaling) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine_.log().error("video not found: " + path);
        return false;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<double> seconds = readDuration(bytes);
    if (!seconds) {
        engine_.log().error("video has no duration: " + path);
        return false;
    }
    // Reached only once the new file has proved usable, so a failed play() leaves the current
    // video running. Listeners still see the old path here.
    if (playing_) finish(true);
    playing_ = true;
    path_ = path;
    duration_ = *seconds;
    elapsed_ = 0;
    background_ = background;
    control_ = control;
    scaling_ = scaling;
    return true;
}

void FullScreenVideo::stop() {
    if (playing_) finish(true);
}

int FullScreenVideo::addEndListener(std::function<void(const VideoEnd&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    // Ids start at 1 and are not reused, so a stale id cannot remove a later listener.
    return nextListener_++;
}

void FullScreenVideo::removeEndListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void FullScreenVideo::tick() {
    if (!playing_) return;
    if (control_ == VideoControlMode::CancelOnInput && anyTouchBegan(engine_.input())) {
        finish(true);
        return;
    }
    elapsed_ += engine_.clock().unscaledDeltaTime();
    if (elapsed_ >= duration_) finish(false);
}

void FullScreenVideo::finish(bool cancelled) {
    // Cleared first so that a listener may call play() for the next video without ending this one
    // twice.
    playing_ = false;
    VideoEnd end{path_, cancelled};
    auto listeners = listeners_;  // a listener may add or remove listeners
    // A listener removed during this loop is still called; one added waits for the next end.
    for (auto& [id, fn] : listeners)
        if (fn) fn(end);
}

}  // namespace engine
