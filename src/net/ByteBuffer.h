// Binary message container: the payload encoding shared with the game server.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/FrameBlock.h"

namespace net {

class ByteBufferPtr;

// Raised by every misuse of a buffer (wrong mode, closed, read past the end). The script binding
// turns it into a Lua error in the calling script.
class ByteBufferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A buffer is either in write mode (grows as values are appended) or in read mode (a fixed
// array consumed from the front). Integers are little-endian; floats and doubles big-endian.
class ByteBuffer {
public:
    // Write mode: empty stream.
    ByteBuffer();
    // Read mode over exactly these bytes, positioned at the first one.
    explicit ByteBuffer(std::vector<uint8_t> data);
    explicit ByteBuffer(std::span<const uint8_t> data);
    explicit ByteBuffer(std::string_view data);
    // Read mode over bytes held elsewhere, without a copy: whoever owns this buffer keeps them
    // alive as long as it (received frames live in the block that holds their bytes).
    struct Borrowed {};
    ByteBuffer(Borrowed, std::span<const uint8_t> data) : mode_(Mode::Read), view_(data) {}

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& o) noexcept;
    ByteBuffer& operator=(ByteBuffer&& o) noexcept;

    // An independent buffer with the same bytes, mode, position and tag.
    ByteBufferPtr clone() const;

    void setMsgType(int32_t msgType) { nMsgType = msgType; }
    int32_t getMsgType() const { return nMsgType; }

    // Ends the buffer; any later operation fails.
    void Close();
    void Flush();
    std::vector<uint8_t> ToBytes() const;
    // The bytes ToBytes would copy, in place (valid until the next write). Inline: every
    // send goes through it.
    std::span<const uint8_t> ToBytesView() const {
        if (mode_ != Mode::Write) [[unlikely]]
            requireWrite("ToBytes");
        return stream_;
    }
    // ToBytes as a byte string, without the intermediate array.
    std::string ToByteString() const;

    void WriteByte(int64_t v);
    void WriteInt(int32_t v);
    void WriteShort(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // Longer than 65,535 bytes cannot be counted in 16 bits: raises, writes nothing.
    void WriteString(std::string_view utf8);
    void WriteBytes(std::span<const uint8_t> v);
    void WriteBuffer(std::string_view strBuffer);

    int32_t ReadByte();
    int32_t ReadInt();
    int32_t ReadShort();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::vector<uint8_t> ReadBytes();
    std::string ReadBuffer();
    std::string ToLuaBuffer();

    bool isWriteMode() const { return mode_ == Mode::Write; }
    bool isReadMode() const { return mode_ == Mode::Read; }
    bool isClosed() const { return mode_ == Mode::Closed; }
    // Bytes held (write mode: written so far; read mode: the whole array).
    size_t size() const { return mode_ == Mode::Write ? stream_.size() : view_.size(); }
    size_t position() const { return pos_; }
    std::span<const uint8_t> data() const {
        return mode_ == Mode::Write ? std::span<const uint8_t>(stream_) : view_;
    }

    int32_t nMsgType = 0;

private:
    enum class Mode : uint8_t { Write, Read, Closed };
    Mode mode_ = Mode::Write;  // beside nMsgType: one word for both

    void requireWrite(const char* op) const;
    void requireRead(const char* op) const;
    void append(const void* p, size_t n);
    // Consumes exactly n bytes or raises; returns where they start.
    const uint8_t* take(size_t n, const char* op);
    // Consumes up to n bytes; the count actually available is returned in n.
    const uint8_t* takeUpTo(size_t& n);

    std::vector<uint8_t> stream_;    // write mode; read mode: owned bytes, if any
    std::span<const uint8_t> view_;  // read mode: the bytes read (stream_ or borrowed)
    size_t pos_ = 0;
};

// A buffer with the count of the handles that share it: made on the heap (ByteBufferPtr::make),
// or placed in a frame block by the receive path (`block` set), where letting go of it is
// counted off the block instead of freeing memory.
struct SharedByteBuffer {
    template <class... A>
    explicit SharedByteBuffer(frames::Block* b, A&&... args)
        : buffer(std::forward<A>(args)...), block(b) {}

    ByteBuffer buffer;
    std::atomic<uint32_t> refs{1};
    frames::Block* const block;
};

// Shared ownership of a buffer, with the count in the buffer's own allocation: the receive
// path makes and drops one per frame, and letting go of the last handle calls nothing virtual
// and, for a pooled frame, frees nothing. Copies may be made and dropped on any thread.
class ByteBufferPtr {
public:
    using element_type = ByteBuffer;
    // The script binding boxes a copy, so a buffer handed to a script lives as long as its box.
    static constexpr bool kSharesOwnership = true;

    ByteBufferPtr() = default;
    ByteBufferPtr(std::nullptr_t) {}
    ByteBufferPtr(const ByteBufferPtr& o) noexcept : p_(o.p_) {
        if (p_) p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    ByteBufferPtr(ByteBufferPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ByteBufferPtr& operator=(ByteBufferPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ByteBufferPtr() { reset(); }

    // A new buffer on the heap, built from `args` as a ByteBuffer is.
    template <class... A>
    static ByteBufferPtr make(A&&... args) {
        return ByteBufferPtr(new SharedByteBuffer(nullptr, std::forward<A>(args)...));
    }
    // Takes over the one count a freshly built buffer starts with.
    static ByteBufferPtr adopt(SharedByteBuffer* p) { return ByteBufferPtr(p); }

    void reset() noexcept {
        if (SharedByteBuffer* p = std::exchange(p_, nullptr)) release(p);
    }
    ByteBuffer* get() const { return p_ ? &p_->buffer : nullptr; }
    ByteBuffer* operator->() const { return &p_->buffer; }
    ByteBuffer& operator*() const { return p_->buffer; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const ByteBufferPtr& a, const ByteBufferPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ByteBufferPtr& a, std::nullptr_t) { return !a.p_; }

private:
    explicit ByteBufferPtr(SharedByteBuffer* p) : p_(p) {}

    static void release(SharedByteBuffer* p) noexcept {
        // Seeing 1, this is the last handle: no other can appear, since copying takes one.
        // So the usual case needs no locked operation.
        if (p->refs.load(std::memory_order_acquire) != 1 &&
            p->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (frames::Block* b = p->block) {
            p->~SharedByteBuffer();
            frames::letGo(b);
        } else {
            delete p;
        }
    }

    SharedByteBuffer* p_ = nullptr;
};

// Cipher hook kept for the scripts: every operation hands its argument back unchanged.
class encrypt {
public:
    static std::string EncryptString(std::string s) { return s; }
    static std::string DecryptString(std::string s) { return s; }
    static std::vector<uint8_t> EncryptByte(std::vector<uint8_t> b) { return b; }
    static std::vector<uint8_t> DecryptByte(std::vector<uint8_t> b) { return b; }
};

}  // namespace net
