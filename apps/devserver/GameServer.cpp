// Sessions run on the server's single io thread, so their state needs no locks.
#include "GameServer.h"

#include <array>
#include <chrono>
#include <deque>

#include <fmt/format.h>

#include "GameProtocol.h"

namespace devserver {

using asio::ip::tcp;

// Runs a loopback TCP server that cuts each connection's byte stream into framed requests and
// sends framed answers. GameServer holds its sessions only weakly; a session lives through the
// shared pointer in its pending read or write handler and goes away when none is left. Bytes pass
// from chunk_ to pending_, cutFrames takes whole frames from there to handleRequest, and replies
// wait in outbox_ for write. All of this happens on the io thread, which stop joins before it
// touches the sessions itself.
class GameSession : public std::enable_shared_from_this<GameSession> {
public:
    GameSession(GameServer& server, tcp::socket socket, uint64_t id)
        : server_(server), socket_(std::move(socket)), id_(id) {}

    // Reading cannot begin in the constructor: shared_from_this works only once a shared_ptr owns
    // the session.
    void start() { read(); }

    void sendFrame(const std::string& payload) {
        std::string frame;
        frame.reserve(4 + payload.size());
        auto n = static_cast<uint32_t>(payload.size());
        // The length goes first, low byte first: a payload of 300 bytes gets the header 2C 01 00
        // 00.
        for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        frame += payload;
        outbox_.push_back(std::move(frame));
        // Only one async_write may run on the socket at a time, or their bytes could mix. While
        // one runs, its handler picks up what was queued here.
        if (!writing_) write();
    }

    void close(const std::string& why) {
        // The read and write handlers can both report the same failure; this test makes the second
        // call do nothing, so the closing is logged once.
        if (!socket_.is_open()) return;
        server_.log_(fmt::format("[game] connection {} closed: {}", id_, why));
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    void read() {
        auto self = shared_from_this();
        socket_.async_read_some(asio::buffer(chunk_), [self](asio::error_code ec, size_t n) {
            if (ec) {
                self->close(ec == asio::error::eof ? "peer closed" : ec.message());
                return;
            }
            self->pending_.append(self->chunk_.data(), n);
            // The next read starts only after the frames are handled, so pending_ does not change
            // under the views cut from it.
            if (self->cutFrames()) self->read();
        });
    }

    // Returns false when the connection was closed for a bad frame.
    bool cutFrames() {
        size_t pos = 0;
        while (pending_.size() - pos >= 4) {
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i)
                n |= static_cast<uint32_t>(static_cast<uint8_t>(pending_[pos + i])) << (8 * i);
            // Judged from the header alone, before the body arrives, so an oversized frame is
            // never gathered in pending_.
            if (n > server_.maxFrame_) {
                close(fmt::format("frame header announces {} bytes (limit {})", n,
                                  server_.maxFrame_));
                return false;
            }
            // An unfinished frame waits for more bytes: with 10 bytes left and n = 20, only 6 of
            // the body are here.
            if (pending_.size() - pos - 4 < n) break;
            if (!handle(std::string_view(pending_).substr(pos + 4, n))) return false;
            pos += 4 + n;
        }
        // Erased once after the loop, since the payload views point into pending_; the unfinished
        // tail moves to the front.
        pending_.erase(0, pos);
        return true;
    }

    bool handle(std::string_view payload) {
        // Counted before parsing, so malformed frames are in the total too.
        ++server_.frames_;
        auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        try {
            HandleResult result = handleRequest(payload, state_, now);
            if (result.reply) sendFrame(*result.reply);
            if (result.broadcast) server_.broadcast(*result.broadcast);
            return true;
        } catch (const std::exception& e) {
            close(fmt::format("malformed message ({})", e.what()));
            return false;
        }
    }

    void write() {
        writing_ = true;
        // Everything queued so far goes out in one write; order is kept.
        current_.clear();
        while (!outbox_.empty()) {
            current_ += outbox_.front();
            outbox_.pop_front();
        }
        auto self = shared_from_this();
        asio::async_write(socket_, asio::buffer(current_), [self](asio::error_code ec, size_t) {
            self->writing_ = false;
            if (ec) {
                self->close(ec.message());
                return;
            }
            if (!self->outbox_.empty()) self->write();
        });
    }

    GameServer& server_;
    tcp::socket socket_;
    uint64_t id_;
    std::array<char, 16384> chunk_{};
    std::string pending_;
    std::deque<std::string> outbox_;
    std::string current_;
    bool writing_ = false;
    SessionState state_;
};

GameServer::GameServer(uint16_t port, uint32_t maxFrame, LogFn log)
    : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), port)),
      maxFrame_(maxFrame),
      log_(std::move(log)) {
    // Read back from the socket, because with port 0 the system chose the number.
    port_ = acceptor_.local_endpoint().port();
}

GameServer::~GameServer() {
    stop();
}

void GameServer::start() {
    // Must come before run(), which returns at once when the io context has no work pending.
    accept();
    thread_ = std::thread([this] { io_.run(); });
}

void GameServer::stop() {
    // Nothing to do when never started or already stopped, so the destructor may call this again.
    if (!thread_.joinable()) return;
    io_.stop();
    thread_.join();
    // The io thread is gone: closing from here cannot race a handler.
    asio::error_code ignored;
    acceptor_.close(ignored);
    for (auto& weak : sessions_)
        if (auto s = weak.lock()) s->close("server stopping");
}

void GameServer::accept() {
    acceptor_.async_accept([this](asio::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec != asio::error::operation_aborted) log_("[game] accept failed: " + ec.message());
            return;
        }
        socket.set_option(tcp::no_delay(true));
        uint64_t id = nextId_++;
        ++accepted_;
        // The peer may be gone already; the error-code form then yields an empty endpoint instead
        // of throwing.
        asio::error_code peerEc;
        auto peer = socket.remote_endpoint(peerEc);
        log_(fmt::format("[game] connection {} from {}:{}", id, peer.address().to_string(),
                         peer.port()));
        auto session = std::make_shared<GameSession>(*this, std::move(socket), id);
        // Ended sessions are swept out at each new connection, which keeps the list from growing
        // over a long run.
        std::erase_if(sessions_, [](const auto& w) { return w.expired(); });
        sessions_.push_back(session);
        session->start();
        accept();
    });
}

void GameServer::broadcast(const std::string& payload) {
    // The sender is in this list as well; sessions that have ended fail to lock and are skipped.
    for (auto& weak : sessions_)
        if (auto s = weak.lock()) s->sendFrame(payload);
}

}  // namespace devserver
