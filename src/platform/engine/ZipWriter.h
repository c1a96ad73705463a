// Builds a zip archive in memory with reproducible bytes: sorted entries, fixed timestamps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class ZipWriter {
public:
    enum class Method { deflate, store };

    // Adds or replaces an entry. Already-compressed data (PNG) is better stored.
    void add(const std::string& name, Bytes data, Method method = Method::deflate);
    bool has(const std::string& name) const { return entries_.count(name) != 0; }
    std::size_t size() const { return entries_.size(); }

    // The archive bytes: identical input gives identical bytes, whenever and wherever written.
    // Empty optional plus a reason if libzip fails.
    std::optional<Bytes> finish(std::string& error) const;

private:
    struct Entry {
        Bytes data;
        Method method;
    };
    std::map<std::string, Entry> entries_;  // ordered by name: the archive's entry order
};

// Writes `bytes` to `path` through a temporary file renamed into place, so a reader never
// sees half a file. False plus a reason on failure.
bool writeFileAtomically(const std::string& path, const Bytes& bytes, std::string& error);

}  // namespace engine
