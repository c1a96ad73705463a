// Cuts a TCP byte stream into 4-byte little-endian length-prefixed frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FramePool.h"

namespace net {

// A header that announces 2^31 bytes or more.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Holds the incomplete tail of the stream between reads. Every complete frame is handed over as
// soon as its last byte arrives, empty ones included, as a read-mode ByteBuffer made by a
// FrameWriter (frames share recycled blocks). Bytes are kept only as they arrive: the buffer
// for a partial frame never reserves what its header announces, so a peer cannot make the
// client allocate by lying about a length.
class FrameCutter {
public:
    static constexpr uint32_t kMaxPayload = 0x7FFFFFFFu;
    // The partial-frame buffer keeps at most this much memory between frames.
    static constexpr size_t kKeptPartial = size_t{64} << 10;

    explicit FrameCutter(std::shared_ptr<FramePool> pool = std::make_shared<FramePool>())
        : writer_(std::move(pool)) {}

    // Feeds n received bytes; calls onFrame(ByteBufferPtr&&) once per complete frame, in
    // stream order. Throws FrameError for an oversized header; the cutter is then unusable.
    template <typename OnFrame>
    void feed(const uint8_t* data, size_t n, OnFrame&& onFrame);

    // Bytes held that do not yet make a complete frame (header bytes included).
    size_t pending() const { return haveHeader_ == 4 ? 4 + payload_.size() : haveHeader_; }
    // Memory held for the partial payload.
    size_t reserved() const { return payload_.capacity(); }

private:
    uint32_t announced() const {
        uint32_t len;
        std::memcpy(&len, header_, 4);
        return len;
    }
    static uint32_t checkLength(uint32_t len) {
        if (len > kMaxPayload) throw FrameError("frame length of 2^31 bytes or more");
        return len;
    }

    uint8_t header_[4] = {};
    size_t haveHeader_ = 0;
    std::vector<uint8_t> payload_;
    FrameWriter writer_;
};

template <typename OnFrame>
void FrameCutter::feed(const uint8_t* data, size_t n, OnFrame&& onFrame) {
    const uint8_t* p = data;
    const uint8_t* end = data + n;

    // Finish the frame left over from earlier reads, if any.
    if (haveHeader_ > 0) {
        while (haveHeader_ < 4 && p < end) header_[haveHeader_++] = *p++;
        if (haveHeader_ < 4) return;
        const size_t len = checkLength(announced());
        const size_t want = len - payload_.size();
        const size_t got = std::min<size_t>(want, static_cast<size_t>(end - p));
        payload_.insert(payload_.end(), p, p + got);
        p += got;
        if (payload_.size() < len) return;
        haveHeader_ = 0;
        ByteBufferPtr frame = writer_.make(payload_);
        payload_.clear();
        if (payload_.capacity() > kKeptPartial) payload_ = std::vector<uint8_t>();
        onFrame(std::move(frame));
    }

    // Whole frames straight out of the read buffer: one copy per payload.
    while (end - p >= 4) {
        uint32_t len;
        std::memcpy(&len, p, 4);
        checkLength(len);
        if (static_cast<size_t>(end - p - 4) < len) break;
        onFrame(writer_.make({p + 4, len}));
        p += 4 + len;
    }

    // Keep the incomplete tail: a partial header, or a header and part of its payload.
    if (p == end) return;
    const size_t head = std::min<size_t>(4, static_cast<size_t>(end - p));
    std::memcpy(header_, p, head);
    haveHeader_ = head;
    p += head;
    if (haveHeader_ == 4) {
        checkLength(announced());
        payload_.assign(p, end);
    }
}

}  // namespace net
