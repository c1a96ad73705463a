// Read-only view of a zip archive held in a file or in memory; safe to read from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class ZipArchive {
public:
    // Largest inflated entry we accept; a bigger (or lying) entry is refused, not allocated.
    static constexpr std::uint64_t kMaxEntrySize = 512ull << 20;

    // Opens the archive at `path`. On failure returns null and puts the reason in `error`.
    static std::unique_ptr<ZipArchive> openFile(const std::string& path, std::string& error);
    // Opens an archive held in `bytes` (the archive keeps them). Null plus a reason on failure.
    static std::unique_ptr<ZipArchive> openMemory(Bytes bytes, std::string& error);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(std::string_view name) const;
    // Entry names in archive order.
    const std::vector<std::string>& entryNames() const { return names_; }
    // Inflates one entry (checking its CRC). Empty optional plus a reason on failure.
    std::optional<Bytes> read(std::string_view name, std::string& error) const;

private:
    ZipArchive(zip* archive, Bytes bytes);
    bool indexEntries(std::string& error);

    zip* archive_;
    Bytes bytes_;  // backing store of a memory archive; libzip reads it in place
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint64_t> index_;
    mutable std::mutex mutex_;  // one libzip handle is not safe to share between threads
};

}  // namespace engine
