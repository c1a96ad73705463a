// Zip reading over libzip: entry index built once, entries inflated on demand under a lock.
#include "platform/engine/ZipArchive.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

std::string zipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

std::string zipErrorText(zip_error_t* err) {
    return zip_error_strerror(err);
}

}  // namespace

ZipArchive::ZipArchive(zip* archive, Bytes bytes) : archive_(archive), bytes_(std::move(bytes)) {}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
}

namespace {

// One read of the whole file: bundles are small, and libzip's buffered seeks and reads on a
// file cost more than the copy. The archive then never depends on the file staying as it was.
std::optional<Bytes> readWholeFile(const std::string& path, std::string& error) {
    // Without O_NONBLOCK opening a FIFO waits for a writer, forever; the mode test below then
    // refuses it. Reads of a regular file ignore the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open bundle file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "bundle '" + path + "' is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(st.st_size) > ZipArchive::kMaxEntrySize * 2) {
        error = "bundle '" + path + "' is too large";
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);  // a file that shrank meanwhile reads as what is there
    return bytes;
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path, std::string& error) {
    auto bytes = readWholeFile(path, error);
    if (!bytes) return nullptr;
    return openMemory(std::move(*bytes), error);
}

std::unique_ptr<ZipArchive> ZipArchive::openMemory(Bytes bytes, std::string& error) {
    if (bytes.empty()) {
        error = "not a zip archive: no data";
        return nullptr;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (source == nullptr) {
        error = "cannot read bundle bytes: " + zipErrorText(&err);
        zip_error_fini(&err);
        return nullptr;
    }
    zip* archive = nullptr;
    {
        // Reading the central directory converts each entry's DOS time through mktime, whose
        // time-zone state glibc guards with a lock the thread sanitizer cannot see; one lock
        // of ours around it keeps parallel opens visibly ordered. Entry reads stay parallel.
        static std::mutex openMutex;
        std::lock_guard lock(openMutex);
        archive = zip_open_from_source(source, ZIP_RDONLY, &err);
    }
    if (archive == nullptr) {
        error = "not a zip archive: " + zipErrorText(&err);
        zip_source_free(source);
        zip_error_fini(&err);
        return nullptr;
    }
    zip_error_fini(&err);
    // The vector's heap block does not move with the vector, so libzip's pointer stays valid.
    std::unique_ptr<ZipArchive> result(new ZipArchive(archive, std::move(bytes)));
    if (!result->indexEntries(error)) return nullptr;
    return result;
}

bool ZipArchive::indexEntries(std::string& error) {
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0) {
        error = "cannot list zip entries";
        return false;
    }
    names_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            error = "zip entry " + std::to_string(i) + " has no name";
            return false;
        }
        if (!index_.emplace(name, static_cast<std::uint64_t>(i)).second) {
            error = std::string("zip holds two entries named '") + name + "'";
            return false;
        }
        names_.emplace_back(name);
    }
    return true;
}

bool ZipArchive::contains(std::string_view name) const {
    return index_.find(std::string(name)) != index_.end();
}

std::optional<Bytes> ZipArchive::read(std::string_view name, std::string& error) const {
    auto it = index_.find(std::string(name));
    if (it == index_.end()) {
        error = "no entry '" + std::string(name) + "' in the archive";
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, it->second, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
        error = "cannot stat entry '" + std::string(name) + "': " + zip_strerror(archive_);
        return std::nullopt;
    }
    if (st.size > kMaxEntrySize) {
        error = "entry '" + std::string(name) + "' is too large (" + std::to_string(st.size) +
                " bytes)";
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, it->second, 0);
    if (file == nullptr) {
        error = "cannot open entry '" + std::string(name) + "': " + zip_strerror(archive_);
        return std::nullopt;
    }
    // Inflate straight into the result, sized from the header only as far as the compressed
    // size can back it (deflate expands at most about 1032:1): a lying header cannot make us
    // allocate much more than the archive could really hold.
    std::uint64_t backed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size * 1032 + 4096 : 1u << 20;
    Bytes out(static_cast<std::size_t>(std::min(st.size, backed)));
    std::size_t filled = 0;
    bool failed = false;
    for (;;) {
        if (filled == out.size() && filled < st.size)
            out.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(st.size, filled * 2 + 65536)));
        std::uint8_t probe;
        // Reading on to the end (n == 0) is what makes libzip check the CRC.
        zip_int64_t n = filled < out.size()
                            ? zip_fread(file, out.data() + filled, out.size() - filled)
                            : zip_fread(file, &probe, 1);
        if (n < 0) {
            error = "cannot inflate entry '" + std::string(name) +
                    "': " + zip_error_strerror(zip_file_get_error(file));
            failed = true;
            break;
        }
        if (n == 0) break;
        if (filled == out.size()) {
            error = "entry '" + std::string(name) + "' is longer than its declared size";
            failed = true;
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    out.resize(filled);
    zip_fclose(file);
    if (failed) return std::nullopt;
    if (out.size() != st.size) {
        error = "entry '" + std::string(name) + "' is shorter than its declared size";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
