// Script search paths and reads through the reader hook.
#include "platform/script/FileService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace script {

namespace fs = std::filesystem;

// Locates and loads script sources by name. Search paths are tried in order, so one added at the
// front wins over the others. read hands the request to the reader hook when one is set and
// otherwise opens the file findFile returns; cannotOpen builds the matching failure text.
void FileService::addSearchPath(std::string path, bool front) {
    if (front)
        paths_.insert(paths_.begin(), std::move(path));
    else
        paths_.push_back(std::move(path));
}

void FileService::removeSearchPath(std::string_view path) {
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
}

std::string FileService::withLuaExtension(std::string_view name) {
    std::string n(name);
    // "ui/main" becomes "ui/main.lua" and "main.lua" stays as it is. The size test keeps size() -
    // 4 from wrapping on short names.
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".lua") != 0) n += ".lua";
    return n;
}

std::string FileService::findFile(std::string_view name) const {
    const std::string file = withLuaExtension(name);
    for (const std::string& dir : paths_) {
        std::string full = dir.empty() ? file : dir + "/" + file;
        std::error_code ec;
        // With an error code, a path that cannot be examined is skipped instead of throwing.
        if (fs::is_regular_file(full, ec)) return full;
    }
    return {};
}

std::optional<Bytes> FileService::read(std::string_view name, bool forcePkg) const {
    // The hook replaces the search paths entirely and gets the name without an added extension.
    if (reader_) return reader_(std::string(name), forcePkg);
    std::string full = findFile(name);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileService::cannotOpen(std::string_view name) const {
    std::string text = "cannot open " + std::string(name) + ": No such file or directory";
    const std::string file = withLuaExtension(name);
    for (const std::string& dir : paths_)
        text += "\n\tno file '" + (dir.empty() ? file : dir + "/" + file) + "'";
    if (reader_) text += "\n\tno script '" + file + "' from the script reader";
    return text;
}

}  // namespace script
