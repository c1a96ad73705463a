// Byte buffer encoding: fixed-width little-endian integers, big-endian floating point.
#include "net/ByteBuffer.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace net {

namespace {

static_assert(std::endian::native == std::endian::little, "wire helpers assume little-endian");

template <typename T>
T loadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename U>
U byteswap(U v) {
    if constexpr (sizeof(U) == 4)
        return __builtin_bswap32(v);
    else
        return __builtin_bswap64(v);
}

[[noreturn]] void fail(const char* op, const char* why) {
    throw ByteBufferError(std::string("ByteBuffer.") + op + ": " + why);
}

}  // namespace

ByteBuffer::ByteBuffer() = default;

ByteBuffer::ByteBuffer(std::vector<uint8_t> data)
    : mode_(Mode::Read), stream_(std::move(data)), view_(stream_) {}

ByteBuffer::ByteBuffer(std::span<const uint8_t> data)
    : mode_(Mode::Read), stream_(data.begin(), data.end()), view_(stream_) {}

ByteBuffer::ByteBuffer(std::string_view data)
    : mode_(Mode::Read),
      stream_(reinterpret_cast<const uint8_t*>(data.data()),
              reinterpret_cast<const uint8_t*>(data.data()) + data.size()),
      view_(stream_) {}

// A moved vector keeps its array, so a view of the source's own bytes stays valid in the
// target; the source is left empty in its mode.
ByteBuffer::ByteBuffer(ByteBuffer&& o) noexcept
    : nMsgType(o.nMsgType),
      mode_(o.mode_),
      stream_(std::move(o.stream_)),
      view_(std::exchange(o.view_, {})),
      pos_(std::exchange(o.pos_, 0)) {
    o.stream_.clear();
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& o) noexcept {
    if (this == &o) return *this;
    stream_ = std::move(o.stream_);
    o.stream_.clear();
    view_ = std::exchange(o.view_, {});
    pos_ = std::exchange(o.pos_, 0);
    mode_ = o.mode_;
    nMsgType = o.nMsgType;
    return *this;
}

ByteBufferPtr ByteBuffer::clone() const {
    ByteBufferPtr copy = ByteBufferPtr::make();
    if (mode_ == Mode::Read) {
        copy->stream_.assign(view_.begin(), view_.end());
        copy->view_ = copy->stream_;
    } else {
        copy->stream_ = stream_;
    }
    copy->pos_ = pos_;
    copy->mode_ = mode_;
    copy->nMsgType = nMsgType;
    return copy;
}

void ByteBuffer::requireWrite(const char* op) const {
    if (mode_ == Mode::Closed) fail(op, "buffer is closed");
    if (mode_ != Mode::Write) fail(op, "buffer is in read mode");
}

void ByteBuffer::requireRead(const char* op) const {
    if (mode_ == Mode::Closed) fail(op, "buffer is closed");
    if (mode_ != Mode::Read) fail(op, "buffer is in write mode");
}

void ByteBuffer::Close() {
    if (mode_ == Mode::Closed) fail("Close", "buffer is closed");
    mode_ = Mode::Closed;
    std::vector<uint8_t>().swap(stream_);
    view_ = {};
    pos_ = 0;
}

void ByteBuffer::Flush() {
    requireWrite("Flush");
}

std::vector<uint8_t> ByteBuffer::ToBytes() const {
    requireWrite("ToBytes");
    return stream_;
}

std::string ByteBuffer::ToByteString() const {
    requireWrite("ToBytes");
    return std::string(reinterpret_cast<const char*>(stream_.data()), stream_.size());
}

void ByteBuffer::append(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    stream_.insert(stream_.end(), b, b + n);
}

void ByteBuffer::WriteByte(int64_t v) {
    requireWrite("WriteByte");
    stream_.push_back(static_cast<uint8_t>(v));
}

void ByteBuffer::WriteInt(int32_t v) {
    requireWrite("WriteInt");
    append(&v, 4);
}

void ByteBuffer::WriteShort(int32_t v) {
    requireWrite("WriteShort");
    const auto s = static_cast<uint16_t>(v);
    append(&s, 2);
}

void ByteBuffer::WriteLong(int64_t v) {
    requireWrite("WriteLong");
    append(&v, 8);
}

void ByteBuffer::WriteFloat(float v) {
    requireWrite("WriteFloat");
    const uint32_t be = byteswap(std::bit_cast<uint32_t>(v));
    append(&be, 4);
}

void ByteBuffer::WriteDouble(double v) {
    requireWrite("WriteDouble");
    const uint64_t be = byteswap(std::bit_cast<uint64_t>(v));
    append(&be, 8);
}

void ByteBuffer::WriteString(std::string_view utf8) {
    requireWrite("WriteString");
    if (utf8.size() > 0xFFFF) fail("WriteString", "string longer than 65535 bytes");
    const auto n = static_cast<uint16_t>(utf8.size());
    append(&n, 2);
    append(utf8.data(), utf8.size());
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> v) {
    requireWrite("WriteBytes");
    if (v.size() > 0x7FFFFFFF) fail("WriteBytes", "byte array too long");
    const auto n = static_cast<int32_t>(v.size());
    append(&n, 4);
    append(v.data(), v.size());
}

void ByteBuffer::WriteBuffer(std::string_view strBuffer) {
    requireWrite("WriteBuffer");
    WriteBytes({reinterpret_cast<const uint8_t*>(strBuffer.data()), strBuffer.size()});
}

const uint8_t* ByteBuffer::take(size_t n, const char* op) {
    requireRead(op);
    if (view_.size() - pos_ < n) fail(op, "read past the end of the data");
    const uint8_t* p = view_.data() + pos_;
    pos_ += n;
    return p;
}

const uint8_t* ByteBuffer::takeUpTo(size_t& n) {
    n = std::min(n, view_.size() - pos_);
    const uint8_t* p = view_.data() + pos_;
    pos_ += n;
    return p;
}

int32_t ByteBuffer::ReadByte() {
    return *take(1, "ReadByte");
}

int32_t ByteBuffer::ReadInt() {
    return loadLE<int32_t>(take(4, "ReadInt"));
}

int32_t ByteBuffer::ReadShort() {
    return loadLE<uint16_t>(take(2, "ReadShort"));
}

int64_t ByteBuffer::ReadLong() {
    return loadLE<int64_t>(take(8, "ReadLong"));
}

float ByteBuffer::ReadFloat() {
    return std::bit_cast<float>(byteswap(loadLE<uint32_t>(take(4, "ReadFloat"))));
}

double ByteBuffer::ReadDouble() {
    return std::bit_cast<double>(byteswap(loadLE<uint64_t>(take(8, "ReadDouble"))));
}

std::string ByteBuffer::ReadString() {
    size_t n = loadLE<uint16_t>(take(2, "ReadString"));
    const uint8_t* p = takeUpTo(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<uint8_t> ByteBuffer::ReadBytes() {
    const int32_t count = loadLE<int32_t>(take(4, "ReadBytes"));
    if (count < 0) fail("ReadBytes", "negative byte count");
    size_t n = static_cast<size_t>(count);
    const uint8_t* p = takeUpTo(n);
    return std::vector<uint8_t>(p, p + n);
}

std::string ByteBuffer::ReadBuffer() {
    const int32_t count = loadLE<int32_t>(take(4, "ReadBuffer"));
    if (count < 0) fail("ReadBuffer", "negative byte count");
    size_t n = static_cast<size_t>(count);
    const uint8_t* p = takeUpTo(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string ByteBuffer::ToLuaBuffer() {
    requireRead("ToLuaBuffer");
    size_t n = view_.size();
    const uint8_t* p = takeUpTo(n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace net
