// Zip reading straight from the archive bytes: the central directory is parsed once, entries
// are inflated in one call into a buffer of their declared size and checked against their
// CRC-32. Every offset and length read from the archive is checked against its bytes first.
#include "platform/engine/ZipArchive.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/engine/Crc32.h"

namespace engine {
namespace {

// Signatures are compared with what u32() reads, lowest byte first: this one matches the bytes 50
// 4b 05 06 in the archive.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Sizes of the fixed parts of the three records; the variable-length name, extra field and comment
// come after them.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint32_t kZip64Mark = 0xffffffffu;

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment.
// These readers check no bounds; callers do that first.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t* p) {
    return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
}

// Subtracts instead of adding because at + length could wrap: with at 10, total 100 and a length
// of 2^64 - 5 the sum would be 5 and pass, while total - at is 90 and refuses it.
bool fits(std::uint64_t at, std::uint64_t length, std::size_t total) {
    return at <= total && length <= total - at;
}

// One decompressor per thread: allocating one per read would cost more than small entries.
libdeflate_decompressor* decompressor() {
    struct Holder {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        // Runs when the thread ends, so each thread frees its own decompressor.
        ~Holder() { libdeflate_free_decompressor(d); }
    };
    thread_local Holder holder;
    return holder.d;
}

// One read of the whole file: bundles are small, and the archive then never depends on the
// file staying as it was. Only regular files: a FIFO or device would block or never end.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

std::optional<FileBytes> readWholeFile(const std::string& path, std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so that the file type check
    // below gets to refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open bundle file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read even if the path is replaced meanwhile.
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
    // Not value-initialised: clearing memory the read overwrites at once costs a pass.
    FileBytes file{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[std::size_t(st.st_size) + 1]),
                   0};
    const std::size_t want = static_cast<std::size_t>(st.st_size);
    while (file.size < want) {
        ssize_t n = ::read(fd, file.data.get() + file.size, want - file.size);
        // A signal interrupted the read before any data arrived; try again.
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error ends the loop; `size` then counts only the bytes received, and
        // parsing is bounded by that.
        if (n <= 0) break;
        file.size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;  // a file that shrank meanwhile reads as what is there
}

// The end-of-central-directory record: the last signature within the comment's reach.
std::optional<std::size_t> findEnd(const std::uint8_t* b, std::size_t size) {
    if (size < kEndSize) return std::nullopt;
    // The comment's length is a 16-bit field, which limits how far back the record can start: for
    // 100000 bytes the lowest position is 100000 - 22 - 65535 = 34443.
    const std::size_t lowest = size > kEndSize + 0xffff ? size - kEndSize - 0xffff : 0;
    // Starts one too high because the condition decrements before the body runs; this way `at` can
    // reach 0 without wrapping. A match must also have a comment that ends exactly at the end of
    // the data, which rules out most stray signatures.
    for (std::size_t at = size - kEndSize + 1; at-- > lowest;)
        if (u32(b + at) == kEndSignature && at + kEndSize + u16(b + at + 20) == size) return at;
    return std::nullopt;
}

// Sizes and offset that do not fit 32 bits sit in the entry's zip64 extra field.
bool readZip64Extra(const std::uint8_t* extra, std::size_t length, std::uint64_t& size,
                    std::uint64_t& compressed, std::uint64_t& offset) {
    // Extra data is a run of blocks, each with a 2-byte id, a 2-byte length and that many bytes;
    // blocks with other ids are skipped.
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::uint16_t id = u16(extra + at), n = u16(extra + at + 2);
        if (at + 4 + n > length) return false;
        if (id == 0x0001) {
            const std::uint8_t* p = extra + at + 4;
            std::size_t left = n;
            // The order is fixed, and only values whose 32-bit field holds the mark are present.
            // If just the size and offset are marked, the first 8 bytes are the size and the next
            // 8 the offset.
            for (std::uint64_t* field : {&size, &compressed, &offset}) {
                if (*field != kZip64Mark) continue;
                if (left < 8) return false;
                *field = u64(p);
                p += 8, left -= 8;
            }
            return true;
        }
        at += 4 + n;
    }
    // The caller asks only when a field is marked, so finding no zip64 block means that value is
    // unknown.
    return false;
}

}  // namespace

ZipArchive::ZipArchive(Bytes owned, std::unique_ptr<std::uint8_t[]> raw, std::size_t size)
    : owned_(std::move(owned)), raw_(std::move(raw)), size_(size) {
    // Set after both members are initialised, so it points into storage this object owns. The raw
    // buffer wins when there is one.
    data_ = raw_ ? raw_.get() : owned_.data();
}

std::unique_ptr<ZipArchive> ZipArchive::open(Bytes owned, std::unique_ptr<std::uint8_t[]> raw,
                                             std::size_t size, std::string& error) {
    if (size == 0) {
        error = "not a zip archive: no data";
        return nullptr;
    }
    std::unique_ptr<ZipArchive> archive(new ZipArchive(std::move(owned), std::move(raw), size));
    // A failed index destroys the archive, so callers get either a fully indexed one or null.
    if (!archive->indexEntries(error)) return nullptr;
    return archive;
}

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::string& path, std::string& error) {
    auto file = readWholeFile(path, error);
    if (!file) return nullptr;
    return open({}, std::move(file->data), file->size, error);
}

std::unique_ptr<ZipArchive> ZipArchive::openMemory(Bytes bytes, std::string& error) {
    // Taken before the move below, which may leave `bytes` empty.
    const std::size_t size = bytes.size();
    return open(std::move(bytes), nullptr, size, error);
}

bool ZipArchive::indexEntries(std::string& error) {
    auto end = findEnd(data_, size_);
    if (!end) {
        error = "not a zip archive: no end-of-archive record";
        return false;
    }
    const std::uint8_t* e = data_ + *end;
    const std::uint16_t count = u16(e + 10);
    std::uint64_t at = u32(e + 16);
    // Both disk numbers must be 0, and the entry count for this disk must equal the total.
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || count != u16(e + 8)) {
        error = "not a zip archive: split over several disks";
        return false;
    }
    // Measured against the start of the end record, not the data size, so the directory cannot
    // overlap that record.
    if (!fits(at, u32(e + 12), *end)) {
        error = "not a zip archive: the central directory lies outside the archive";
        return false;
    }
    names_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!addEntry(at, i, error)) return false;
    return true;
}

// Checks one central directory record and its local header, then indexes the entry. The fixed part
// is checked before its length fields are read, and those before the name is.
bool ZipArchive::addEntry(std::uint64_t& at, std::size_t ordinal, std::string& error) {
    const std::string which = "zip entry " + std::to_string(ordinal);
    if (!fits(at, kCentralSize, size_) || u32(data_ + at) != kCentralSignature) {
        error = which + ": damaged central directory";
        return false;
    }
    const std::uint8_t* c = data_ + at;
    const std::size_t nameLength = u16(c + 28), extraLength = u16(c + 30);
    if (!fits(at + kCentralSize, nameLength + extraLength + u16(c + 32), size_)) {
        error = which + ": damaged central directory";
        return false;
    }
    std::string name(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
    // The data offset stays 0 until the local header has been read below.
    Entry entry{0, u32(c + 20), u32(c + 24), u32(c + 16), u16(c + 10)};
    std::uint64_t local = u32(c + 42);
    if ((entry.size == kZip64Mark || entry.compressedSize == kZip64Mark || local == kZip64Mark) &&
        !readZip64Extra(c + kCentralSize + nameLength, extraLength, entry.size,
                        entry.compressedSize, local)) {
        error = which + ": damaged zip64 sizes";
        return false;
    }
    // Only `at` moves; `c` still points at this record for the flag test below.
    at += kCentralSize + nameLength + extraLength + u16(c + 32);
    if (name.empty()) {
        error = which + " has no name";
        return false;
    }
    // Bit 0 of the general-purpose flags marks an encrypted entry.
    if (u16(c + 8) & 1) {
        error = "zip entry '" + name + "' is encrypted";
        return false;
    }
    if (!fits(local, kLocalSize, size_) || u32(data_ + local) != kLocalSignature) {
        error = "zip entry '" + name + "': damaged local header";
        return false;
    }
    const std::uint8_t* l = data_ + local;
    // Uses the name and extra lengths of the local header, since its extra field may differ from
    // the directory's. A header at 100 with a 5-byte name and 4 extra bytes puts the data at 139.
    entry.dataOffset = local + kLocalSize + u16(l + 26) + u16(l + 28);
    if (!fits(entry.dataOffset, entry.compressedSize, size_)) {
        error = "zip entry '" + name + "' lies outside the archive";
        return false;
    }
    // emplace() copies the name, so it is still intact for the error message and for names_
    // afterwards.
    if (!index_.emplace(name, entry).second) {
        error = "zip holds two entries named '" + name + "'";
        return false;
    }
    names_.push_back(std::move(name));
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
    return extract(it->first, it->second, error);
}

std::optional<Bytes> ZipArchive::extract(const std::string& name, const Entry& e,
                                         std::string& error) const {
    // Refused before any output memory is allocated.
    if (e.size > kMaxEntrySize) {
        error = "entry '" + name + "' is too large (" + std::to_string(e.size) + " bytes)";
        return std::nullopt;
    }
    const std::uint8_t* in = data_ + e.dataOffset;
    Bytes out;
    if (e.method == 0) {
        // Indexing checked only compressedSize against the archive's bounds; requiring equality is
        // what keeps the copy of e.size bytes inside them.
        if (e.compressedSize != e.size) {
            error = "stored entry '" + name + "' has two different sizes";
            return std::nullopt;
        }
        out.assign(in, in + e.size);
    } else if (e.method == 8) {
        // Deflate expands at most about 1032:1: a lying header cannot make us allocate much
        // more than the archive could really hold.
        if (e.size > e.compressedSize * 1032 + 4096) {
            // For example, 10 compressed bytes allow a declared size of up to 10 * 1032 + 4096 =
            // 14416.
            error = "entry '" + name + "' is longer than its compressed data can hold";
            return std::nullopt;
        }
        out.resize(static_cast<std::size_t>(e.size));
        // With a null last argument libdeflate must fill the output exactly, so too little data is
        // reported as an error instead of a shorter length.
        switch (libdeflate_deflate_decompress(decompressor(), in, e.compressedSize, out.data(),
                                              out.size(), nullptr)) {
            case LIBDEFLATE_SUCCESS:
                break;
            case LIBDEFLATE_SHORT_OUTPUT:
                error = "entry '" + name + "' is shorter than its declared size";
                return std::nullopt;
            case LIBDEFLATE_INSUFFICIENT_SPACE:
                error = "entry '" + name + "' is longer than its declared size";
                return std::nullopt;
            default:
                error = "cannot inflate entry '" + name + "': damaged data";
                return std::nullopt;
        }
    } else {
        error = "entry '" + name + "' uses compression method " + std::to_string(e.method) +
                ", which bundles do not use";
        return std::nullopt;
    }
    // The checksum covers the uncompressed bytes, so stored and inflated entries share this test,
    // which catches damage that leaves the length right.
    if (crc32(0, out.data(), out.size()) != e.crc) {
        error = "entry '" + name + "' fails its CRC check";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
