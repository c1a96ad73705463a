// Reproducible zip output over libzip's in-memory source.
#include "platform/engine/ZipWriter.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// 1980-01-01 00:00:00, the earliest MS-DOS date: fixed so output never depends on the clock.
constexpr zip_uint16_t kDosTime = 0;
// MS-DOS packs a date as years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in
// bits 0 to 4. Month and day count from 1, so the earliest date is 33 and not 0.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// Reads the finished archive back in chunks of up to 64 KiB until a read returns 0. The caller
// keeps its reference to `src`; this function just opens and closes it.
std::optional<Bytes> drainSource(zip_source_t* src, std::string& error) {
    if (zip_source_open(src) < 0) {
        error =
            std::string("cannot reopen zip output: ") + zip_error_strerror(zip_source_error(src));
        return std::nullopt;
    }
    Bytes out;
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_source_read(src, chunk, sizeof chunk);
        if (n < 0) {
            error =
                std::string("cannot read zip output: ") + zip_error_strerror(zip_source_error(src));
            zip_source_close(src);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_source_close(src);
    return out;
}

}  // namespace

void ZipWriter::add(const std::string& name, Bytes data, Method method) {
    // Assigning through the map key replaces an earlier entry of the same name, so no name reaches
    // libzip twice.
    entries_[name] = Entry{std::move(data), method};
}

// Feeds the entries in name order to a libzip archive whose output is a growing memory buffer,
// closes it to produce the bytes, then drains the buffer.
std::optional<Bytes> ZipWriter::finish(std::string& error) const {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (src == nullptr) {
        error = std::string("cannot create zip output: ") + zip_error_strerror(&err);
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_source_keep(src);  // survive zip_close so we can read the result back
    zip* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    if (za == nullptr) {
        error = std::string("cannot start zip output: ") + zip_error_strerror(&err);
        // One free drops the reference taken by zip_source_keep, the other the original one, which
        // a failed open has not taken over.
        zip_source_free(src);
        zip_source_free(src);
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_error_fini(&err);
    for (const auto& [name, entry] : entries_) {
        // The final 0 leaves the memory with `entries_`: libzip reads it in place during
        // zip_close, so the entries must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(za, entry.data.data(), entry.data.size(), 0);
        zip_int64_t idx = data ? zip_file_add(za, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // The message is copied before zip_discard, which frees the archive that owns the
            // text.
            error = "cannot add zip entry '" + name + "': " + zip_strerror(za);
            // A successful zip_file_add takes over the source; after a failed one it is still ours
            // to free.
            if (data) zip_source_free(data);
            zip_discard(za);
            zip_source_free(src);
            return std::nullopt;
        }
        auto ui = static_cast<zip_uint64_t>(idx);
        zip_int32_t method = entry.method == Method::store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // Without the fixed time, libzip would stamp a memory-backed entry with the current time
        // and the bytes would differ from run to run.
        if (zip_set_file_compression(za, ui, method, 9) != 0 ||
            zip_file_set_dostime(za, ui, kDosTime, kDosDate, 0) != 0) {
            error = "cannot set up zip entry '" + name + "': " + zip_strerror(za);
            zip_discard(za);
            zip_source_free(src);
            return std::nullopt;
        }
    }
    if (zip_close(za) != 0) {
        error = std::string("cannot write zip: ") + zip_strerror(za);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        zip_source_free(src);
        return std::nullopt;
    }
    auto out = drainSource(src, error);
    zip_source_free(src);
    return out;
}

bool writeFileAtomically(const std::string& path, const Bytes& bytes, std::string& error) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path tmp = target;
    // The temporary file sits beside the target, which keeps the rename within one directory.
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create '" + tmp.string() + "': " + std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered data, so the check after it also catches errors that appear
        // at the flush.
        out.close();
        if (!out) {
            error = "cannot write '" + tmp.string() + "'";
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        error = "cannot move '" + tmp.string() + "' into place: " + ec.message();
        // The message is built first because this call overwrites `ec`.
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
