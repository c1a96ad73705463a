// Turns a game source tree into an installed package and, against an older package, into an
// update-server directory. Every file name comes from the framework's own naming functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

namespace fs = std::filesystem;

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackOptions {
    fs::path source;      // SRC: lua/, res/, optional deps.json
    fs::path out;         // DATA_DIR: StreamingAssets/ is written inside it
    fs::path runtimeLua;  // the binding layer's start-up scripts; empty = none
    fs::path updateFrom;  // an older DATA_DIR to compare against; empty = no update directory
    fs::path updateOut;   // where the update-server directory goes (with updateFrom)
    // Called as each output file is written: (files done, files in total, file label).
    std::function<void(std::size_t, std::size_t, const std::string&)> progress;
    // Non-fatal remarks (skipped files, overridden start-up scripts).
    std::function<void(const std::string&)> warn;
};

// One line of the file list: a bundle file in the package's data folder.
struct FileEntry {
    std::string name;
    std::string md5;
    std::uint64_t size = 0;
};

struct PackReport {
    std::size_t scriptFiles = 0;
    std::size_t scriptBundles = 0;
    std::size_t resources = 0;
    std::vector<FileEntry> files;        // the file list, sorted by name
    std::vector<std::string> changed;    // bundles written to the update directory
    std::optional<std::string> version;  // from the script GameVersion, when it names one
    // Resource path -> bundle file name, and script path -> bundle file name (for tools/tests).
    std::map<std::string, std::string> resourceBundles;
    std::map<std::string, std::string> scriptBundleOf;
};

// Throws PackError with a one-line reason on any fault in the source tree or the output.
PackReport makePackage(const PackOptions& options);

// Asset type name of a resource file, by extension (documented in --help and docs/).
std::string assetTypeForResource(const std::string& resourcePath);

// The text of a file list: one "name|md5|size" line per entry.
std::string fileListText(const std::vector<FileEntry>& files);

}  // namespace pack
