// Zip reading over libzip: entry index built once, entries inflated on demand under a lock.
#include "platform/engine/ZipArchive.h"

#include <zip.h>

#include <algorithm>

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

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path, std::string& error) {
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        error = "cannot open bundle file '" + path + "': " + zipErrorText(code);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> result(new ZipArchive(archive, {}));
    if (!result->indexEntries(error)) return nullptr;
    return result;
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
    zip* archive = zip_open_from_source(source, ZIP_RDONLY, &err);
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
    // Grow with the data actually inflated rather than trusting the declared size up front.
    Bytes out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(st.size, 1u << 20)));
    std::uint8_t chunk[64 * 1024];
    bool failed = false;
    for (;;) {
        zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            error = "cannot inflate entry '" + std::string(name) +
                    "': " + zip_error_strerror(zip_file_get_error(file));
            failed = true;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::uint64_t>(n) > st.size) {
            error = "entry '" + std::string(name) + "' is longer than its declared size";
            failed = true;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_fclose(file);
    if (failed) return std::nullopt;
    if (out.size() != st.size) {
        error = "entry '" + std::string(name) + "' is shorter than its declared size";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
