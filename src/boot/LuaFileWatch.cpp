// Script file changes through inotify: directory watches, read without blocking at each check.
#include "boot/LuaFileWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace boot {

namespace {

// The move events catch editors that save by writing a temporary file and renaming it over the old
// one. The two SELF events concern the watched directory, not its files.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// Non-blocking, so that the read loop in takeChanges ends when the queue is empty. A failure
// leaves fd_ at -1, which the other methods check or, in clear, meet with no watches.
LuaFileWatch::LuaFileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

LuaFileWatch::~LuaFileWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void LuaFileWatch::watch(const std::string& root, const std::string& path) {
    if (fd_ < 0) return;
    // For "App/Logic/Main.lua" the prefix is "App/Logic/" and the name "Main.lua". The root is put
    // in front unchanged, so it must bring its own separator.
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string directory = root + prefix;
    auto known = byDirectory_.find(directory);
    // One watch serves all files of a directory; a further file only adds its name.
    if (known != byDirectory_.end()) {
        directories_[known->second].names.insert(name);
        return;
    }
    // The kernel refuses an empty path, so the current directory is named explicitly.
    const int wd = inotify_add_watch(fd_, directory.empty() ? "." : directory.c_str(), kEvents);
    if (wd < 0) {
        unwatched_.insert(path);
        return;
    }
    byDirectory_[directory] = wd;
    Directory& d = directories_[wd];
    d.prefix = prefix;
    d.names.insert(name);
}

void LuaFileWatch::clear() {
    // The kernel answers each removal with an IN_IGNORED event; takeChanges finds no entry for its
    // descriptor and skips it.
    for (const auto& [wd, d] : directories_) inotify_rm_watch(fd_, wd);
    directories_.clear();
    byDirectory_.clear();
    unwatched_.clear();
}

bool LuaFileWatch::takeChanges(std::unordered_set<std::string>& changed) {
    if (fd_ < 0) return false;
    // Aligned because the events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[16384];
    // Events were dropped: this once every file may have changed; the watches stay good.
    bool overflowed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EAGAIN: nothing more now
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advanced before any of the checks, so that each continue below moves on to the next
            // event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            // Tested before the lookup: an overflow event carries descriptor -1 and would
            // otherwise be skipped as unknown.
            if (ev->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            auto d = directories_.find(ev->wd);
            if (d == directories_.end()) continue;
            // The directory itself went away or moved: follow its files by their times.
            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                for (const std::string& name : d->second.names)
                    unwatched_.insert(d->second.prefix + name);
                continue;
            }
            // An event without a name is about the directory itself, such as a change of its
            // attributes.
            if (ev->len == 0) continue;
            // The kernel pads the name with zero bytes, and len counts them: "a.lua" can arrive
            // with a len of 16. strnlen cuts the padding, without which the lookup would fail.
            const std::string name(ev->name, strnlen(ev->name, ev->len));
            if (d->second.names.contains(name)) changed.insert(d->second.prefix + name);
        }
    }
    changed.insert(unwatched_.begin(), unwatched_.end());
    return !overflowed;
}

}  // namespace boot
