// Binary message container: the payload encoding shared with the game server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace net {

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
    std::shared_ptr<ByteBuffer> clone() const;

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

using ByteBufferPtr = std::shared_ptr<ByteBuffer>;

// Cipher hook kept for the scripts: every operation hands its argument back unchanged.
class encrypt {
public:
    static std::string EncryptString(std::string s) { return s; }
    static std::string DecryptString(std::string s) { return s; }
    static std::vector<uint8_t> EncryptByte(std::vector<uint8_t> b) { return b; }
    static std::vector<uint8_t> DecryptByte(std::vector<uint8_t> b) { return b; }
};

}  // namespace net
