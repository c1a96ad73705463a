// The demo's login, echo, chat and ping exchange.
#include "GameProtocol.h"

#include <bit>
#include <cstring>
#include <functional>

#include <fmt/format.h>

namespace devserver {

namespace {
// Decodes one request payload, acts on it and encodes the answer. handleRequest reads the leading
// id and picks a branch: echo and ping are answered in place, while login and chat use helpers
// that work on the connection's SessionState. Reader and writer share one little-endian layout,
// with strings behind a 16-bit byte count. Chat needs an earlier login on the same session.
template <class T>
void appendLittleEndian(std::string& out, T v) {
    auto u = static_cast<std::make_unsigned_t<T>>(v);
    // Lowest byte first: 258 as an int32_t goes out as 02 01 00 00, and -2 as FE FF FF FF.
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

template <class T>
T decodeLittleEndian(std::string_view bytes) {
    std::make_unsigned_t<T> u = 0;
    // The uint8_t cast prevents sign extension; a byte such as 0xFF could otherwise set all higher
    // bits too. The caller must supply sizeof(T) bytes, which take() guarantees.
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return static_cast<T>(u);
}
}  // namespace

PayloadWriter& PayloadWriter::writeInt(int32_t v) {
    appendLittleEndian(bytes_, v);
    return *this;
}

PayloadWriter& PayloadWriter::writeLong(int64_t v) {
    appendLittleEndian(bytes_, v);
    return *this;
}

PayloadWriter& PayloadWriter::writeString(std::string_view s) {
    // Without this limit the cast below would wrap the count: 65536 bytes would be announced as 0.
    if (s.size() > 0xFFFF) throw std::length_error("string longer than 65535 bytes");
    appendLittleEndian(bytes_, static_cast<uint16_t>(s.size()));
    bytes_.append(s);
    return *this;
}

std::string_view PayloadReader::take(size_t n) {
    // Compares with what is left instead of computing pos_ + n; pos_ never passes the end, so the
    // subtraction cannot wrap.
    if (data_.size() - pos_ < n) throw MalformedPayload("payload ends early");
    auto piece = data_.substr(pos_, n);
    pos_ += n;
    return piece;
}

int32_t PayloadReader::readInt() {
    return decodeLittleEndian<int32_t>(take(4));
}
int64_t PayloadReader::readLong() {
    return decodeLittleEndian<int64_t>(take(8));
}

std::string PayloadReader::readString() {
    auto n = decodeLittleEndian<uint16_t>(take(2));
    return std::string(take(n));
}

namespace {
std::string errorReply(int32_t id, std::string_view text) {
    return PayloadWriter().writeInt(kErrorReply).writeInt(id).writeString(text).bytes();
}

HandleResult login(PayloadReader& in, SessionState& session) {
    std::string account = in.readString();
    // Both strings are read before the session is touched, so a payload that ends early throws
    // without changing it.
    std::string password = in.readString();
    PayloadWriter out;
    out.writeInt(kLoginReply);
    if (account.empty() || password.empty()) {
        // A refusal carries the same fields as a success, so the client can read both with one
        // layout.
        out.writeInt(1).writeLong(0).writeString("").writeString("account and password required");
        return {out.bytes(), std::nullopt};
    }
    session.loggedIn = true;
    session.account = account;
    // A stable id per account keeps demo runs comparable.
    session.playerId = static_cast<int64_t>(std::hash<std::string>{}(account)&0x7FFFFFFFFFFFLL);
    out.writeInt(0)
        .writeLong(session.playerId)
        .writeString(account)
        .writeString(fmt::format("welcome, {}", account));
    return {out.bytes(), std::nullopt};
}

HandleResult chat(PayloadReader& in, SessionState& session) {
    std::string text = in.readString();
    if (!session.loggedIn) return {errorReply(kChatSend, "login first"), std::nullopt};
    auto notice =
        PayloadWriter().writeInt(kChatNotify).writeString(session.account).writeString(text);
    // The sender gets no direct reply; its own copy arrives with the broadcast.
    return {std::nullopt, notice.bytes()};
}
}  // namespace

HandleResult handleRequest(std::string_view payload, SessionState& session, int64_t nowMillis) {
    PayloadReader in(payload);
    int32_t id = in.readInt();
    switch (id) {
        case kEcho: {
            std::string text = in.readString();
            return {PayloadWriter().writeInt(kEcho).writeString(text).bytes(), std::nullopt};
        }
        case kLoginRequest:
            return login(in, session);
        case kChatSend:
            return chat(in, session);
        case kPing: {
            int64_t clientTime = in.readLong();
            // The client's time goes back unchanged, so the client can work out the round trip on
            // its own clock.
            auto out = PayloadWriter().writeInt(kPong).writeLong(clientTime).writeLong(nowMillis);
            return {out.bytes(), std::nullopt};
        }
        default:
            return {errorReply(id, "unknown message"), std::nullopt};
    }
}

}  // namespace devserver
