// Which watched script files may have changed, as the kernel reports it (inotify), so a check
// asks for the times of those files only instead of every file's on every pass.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace boot {

// Watches the directories that hold the files (a file replaced by a rename is seen too). A file
// whose directory cannot be watched (missing, gone, no watch left) is reported as touched at
// every call, so its time is read each time; without inotify, or after the kernel's queue
// overflowed, the answer is "anything may have changed" and the caller asks every file.
// Main thread.
class LuaFileWatch {
public:
    LuaFileWatch();
    ~LuaFileWatch();
    LuaFileWatch(const LuaFileWatch&) = delete;
    LuaFileWatch& operator=(const LuaFileWatch&) = delete;

    // `root` + `path` is the file; `path` is how changes are named back.
    void watch(const std::string& root, const std::string& path);
    // Forgets every watch.
    void clear();
    // Adds the paths of watched files touched since the last call to `changed`. False when
    // that answer is not to be trusted: treat every file as changed.
    bool takeChanges(std::unordered_set<std::string>& changed);

private:
    struct Directory {
        std::string prefix;  // the watched paths' part before the file name
        std::unordered_set<std::string> names;
    };
    int fd_ = -1;
    std::unordered_set<std::string> unwatched_;  // paths followed by reading their time
    std::unordered_map<int, Directory> directories_;
    std::unordered_map<std::string, int> byDirectory_;  // full directory path -> watch
};

}  // namespace boot
