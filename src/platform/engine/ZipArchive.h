// Read-only view of a zip archive held in memory (read whole from a file, or handed over);
// safe to read from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class ZipArchive {
public:
    // Largest inflated entry we accept; a bigger (or lying) entry is refused, not allocated.
    static constexpr std::uint64_t kMaxEntrySize = 512ull << 20;

    // Opens the archive at `path` (a regular file). On failure returns null and puts the
    // reason in `error`.
    static std::unique_ptr<ZipArchive> openFile(const std::string& path, std::string& error);
    // Opens an archive held in `bytes` (the archive keeps them). Null plus a reason on failure.
    static std::unique_ptr<ZipArchive> openMemory(Bytes bytes, std::string& error);

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(std::string_view name) const;
    // Entry names in archive order.
    const std::vector<std::string>& entryNames() const { return names_; }
    // Inflates one entry (checking its CRC). Empty optional plus a reason on failure.
    std::optional<Bytes> read(std::string_view name, std::string& error) const;

private:
    // Where an entry's data lies in the archive bytes, as the central directory gives it.
    struct Entry {
        std::uint64_t dataOffset = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;  // 0 stored, 8 deflated
    };

    ZipArchive(Bytes owned, std::unique_ptr<std::uint8_t[]> raw, std::size_t size);
    bool indexEntries(std::string& error);
    bool addEntry(std::uint64_t& at, std::size_t ordinal, std::string& error);
    std::optional<Bytes> extract(const std::string& name, const Entry& e, std::string& error) const;

    static std::unique_ptr<ZipArchive> open(Bytes owned, std::unique_ptr<std::uint8_t[]> raw,
                                            std::size_t size, std::string& error);

    // The archive bytes: handed-over memory, or a file read into storage nothing cleared first.
    Bytes owned_;
    std::unique_ptr<std::uint8_t[]> raw_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::string> names_;
    std::unordered_map<std::string, Entry> index_;
};

}  // namespace engine
