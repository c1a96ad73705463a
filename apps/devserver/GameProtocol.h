// The demo game's message set, carried in length-framed payloads (see docs/devserver-protocol.md).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

/// Message ids: the first int of every payload.
enum MessageId : int32_t {
    kEcho = 1,
    kLoginRequest = 2,
    kLoginReply = 3,
    kChatSend = 4,
    kChatNotify = 5,
    kPing = 6,
    kPong = 7,
    kErrorReply = 99,
};

/// Raised by PayloadReader when a payload ends early or holds an impossible count.
struct MalformedPayload : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Writes values in the client's payload encoding: little-endian integers, big-endian floats,
/// strings with a 16-bit byte count.
class PayloadWriter {
public:
    PayloadWriter& writeInt(int32_t v);
    PayloadWriter& writeLong(int64_t v);
    PayloadWriter& writeString(std::string_view s);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

/// Reads the same encoding from a received payload.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view data) : data_(data) {}
    int32_t readInt();
    int64_t readLong();
    std::string readString();
    bool atEnd() const { return pos_ == data_.size(); }

private:
    std::string_view take(size_t n);
    std::string_view data_;
    size_t pos_ = 0;
};

/// Per-connection state that the protocol keeps.
struct SessionState {
    bool loggedIn = false;
    std::string account;
    int64_t playerId = 0;
};

/// What handling one request produced: a reply for the sender and, for chat, a notice for all.
struct HandleResult {
    std::optional<std::string> reply;
    std::optional<std::string> broadcast;
};

/// Handles one request payload; throws MalformedPayload when it cannot be parsed.
HandleResult handleRequest(std::string_view payload, SessionState& session, int64_t nowMillis);

}  // namespace devserver
