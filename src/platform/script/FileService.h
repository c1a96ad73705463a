// Ordered script search paths, and reading scripts through the framework's reader hook.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Stack.h"

namespace script {

class FileService {
public:
    // The framework's reader: (file name as asked for, force-package flag) -> bytes or none.
    using Reader = std::function<std::optional<Bytes>(const std::string& fileName, bool forcePkg)>;

    void addSearchPath(std::string path, bool front = false);
    void removeSearchPath(std::string_view path);
    const std::vector<std::string>& searchPaths() const { return paths_; }

    // The first path + "/" + name (".lua" appended when missing) that is a regular file, or "".
    std::string findFile(std::string_view name) const;

    // Installs the reader hook; without one, scripts are read from the search paths.
    void setReader(Reader reader) { reader_ = std::move(reader); }
    bool hasReader() const { return static_cast<bool>(reader_); }

    // Reads a script through the hook (or the search paths). Exceptions of the hook propagate.
    std::optional<Bytes> read(std::string_view name, bool forcePkg) const;

    // "cannot open {name}: No such file or directory" and the places searched, one per line.
    std::string cannotOpen(std::string_view name) const;

    static std::string withLuaExtension(std::string_view name);

private:
    std::vector<std::string> paths_;
    Reader reader_;
};

}  // namespace script
