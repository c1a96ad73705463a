// Crash-safe file replacement through a scratch file, fsync and rename.
#include "resources/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "resources/ResourceError.h"

namespace resources {

namespace {

// Replaces files as a whole by writing a sibling scratch file and renaming it over the target.
// writeAtomically runs in a fixed order: create, write, flush, close, rename, then flush the
// directory. A ScratchFile guard owns the descriptor and the scratch name along that path, so a
// throw from fail at any step before the rename cleans up. The shared name prefix ties creation to
// removal, since removeAtomicLeftovers finds scratch files by it alone.
[[noreturn]] void fail(const std::string& what, const std::string& path, int err) {
    throw ResourceError(what + " " + path + ": " + std::strerror(err));
}

// Gives "a" for "a/b.txt", "." for a bare "b.txt" and "/" for "/b.txt", so the scratch file can be
// created beside the target in each case.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeAll(int fd, const unsigned char* p, std::size_t n, const std::string& tmp) {
    while (n > 0) {
        // write may take fewer bytes than asked: with 10 left and 4 written, the loop goes on with
        // 6 from the advanced pointer.
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", tmp, errno);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Closes and removes the scratch file unless released (the rename took it over).
struct ScratchFile {
    // -1 means there is nothing to close.
    int fd = -1;
    std::string path;
    bool keep = false;
    ~ScratchFile() {
        if (fd >= 0) ::close(fd);
        if (!keep && !path.empty()) ::unlink(path.c_str());
    }
};

}  // namespace

bool isAtomicTempName(std::string_view fileName) {
    // substr shortens itself for names smaller than the prefix, so those simply compare unequal.
    return fileName.substr(0, kAtomicTempPrefix.size()) == kAtomicTempPrefix;
}

void writeAtomically(const std::string& path, std::span<const unsigned char> data, bool durable) {
    const std::string dir = directoryOf(path);
    ScratchFile scratch;
    std::string pattern = dir + "/" + std::string(kAtomicTempPrefix) + fileOf(path) + ".XXXXXX";
    // mkstemp fills in the X characters in place, so pattern holds the real name only after this
    // call. The path is handed to the guard after success, so a failed create unlinks nothing.
    scratch.fd = ::mkstemp(pattern.data());
    if (scratch.fd < 0) fail("cannot create a scratch file for", path, errno);
    scratch.path = pattern;
    // mkstemp gives 0600; the files this replaces are ordinary user files.
    ::fchmod(scratch.fd, 0644);
    writeAll(scratch.fd, data.data(), data.size(), scratch.path);
    // The data must be on disk before the rename, or a power cut could leave the new name pointing
    // at incomplete content.
    if (durable && ::fsync(scratch.fd) != 0) fail("cannot flush", scratch.path, errno);
    int fd = scratch.fd;
    // Ownership is dropped before close, because the descriptor must not be closed a second time
    // by the destructor if close reports an error.
    scratch.fd = -1;
    if (::close(fd) != 0) fail("cannot close", scratch.path, errno);
    if (::rename(scratch.path.c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
    scratch.keep = true;
    if (!durable) return;
    // The rename is durable only once the directory entry itself reached the disk.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Matching goes by prefix alone, so a scratch file still being written would be deleted too; call
// it while no writer is active in the directory.
void removeAtomicLeftovers(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (isAtomicTempName(entry.path().filename().string()))
            std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace resources
