// POSIX sockets: the listener is bound to INADDR_LOOPBACK, never to a wildcard address.
#include "platform/debug/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dbg {

// Appends what a single recv delivers, which may be part of a line or several lines. The readers
// therefore loop on it and leave any surplus in buffer_ for the next read.
bool Connection::fill() {
    char chunk[4096];
    for (;;) {
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // Reached both when the peer has closed (0) and on a real error.
        return false;
    }
}

bool Connection::readLine(std::string& line) {
    std::size_t nl;
    while ((nl = buffer_.find('\n')) == std::string::npos)
        if (!fill()) return false;
    line.assign(buffer_, 0, nl);
    // Bytes past the newline stay for the next call: "ab\r\ncd" yields "ab" and keeps "cd", which
    // readBytes can then take.
    buffer_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool Connection::readBytes(std::size_t n, std::string& out) {
    while (buffer_.size() < n)
        if (!fill()) return false;
    out.assign(buffer_, 0, n);
    buffer_.erase(0, n);
    return true;
}

bool Connection::write(const std::string& data) {
    // Held for the whole loop, so the partial sends of two messages cannot interleave.
    std::lock_guard lock(writeMutex_);
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE.
        ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Connection::shutdown() {
    ::shutdown(fd_, SHUT_RDWR);
}

LoopbackServer::~LoopbackServer() {
    stop();
}

void LoopbackServer::start(int port, Session session) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        // Taken before close, which may overwrite errno.
        std::string why = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
    // For port 0 the kernel picks the port, so the real number is read back.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Set before the thread starts, because acceptLoop reads it without a lock.
    session_ = std::move(session);
    thread_ = std::thread([this] { acceptLoop(); });
}

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // the listener was closed
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection connection(fd);
        {
            std::lock_guard lock(currentMutex_);
            current_ = &connection;
        }
        // Checked after current_ is published: either this sees stopping_, or stop() finds the
        // connection and shuts it down, so the join does not wait on a blocked read.
        if (!stopping_) session_(connection);
        {
            // Cleared before the close, so stop() cannot shut down a reused descriptor.
            std::lock_guard lock(currentMutex_);
            current_ = nullptr;
        }
        ::close(fd);
    }
}

void LoopbackServer::stop() {
    // Makes a repeated stop, or one without a start, do nothing.
    if (listenFd_ < 0) return;
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    {
        std::lock_guard lock(currentMutex_);
        if (current_) current_->shutdown();
    }
    // The descriptor is closed only after the join, as acceptLoop uses it until then.
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace dbg
