// Lua-table text files for authoring tools: a source file that defines and returns one table,
// one entry per line, rewritable by key; and key|value line files.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Log;
}

namespace util {

class Tools2 {
public:
    /// Writes <luaSrcPath>App/Config/<name>.lua: "local Time = {", a tab + line + "," per entry
    /// line, "}", "return Time", each ended by a line feed. The file is replaced whole or not
    /// at all; an entry line holding a line break is refused. Failures are logged as
    /// "保存异常 = " + reason, never thrown.
    static void WriteLuaFile(const std::string& luaSrcPath, const std::string& name,
                             const std::vector<std::string>& lines, engine::Log& log);
    /// Entry lines by key (the text before the first "=", brackets removed, trimmed). Two lines
    /// with one key, or a line without "=", throw std::runtime_error naming the file's line;
    /// nothing is returned then.
    static std::map<std::string, std::string> LoadLuaKv(const std::string& path, engine::Log& log);
    /// key|value lines; a line without "|" maps to the empty text; none for a missing file.
    /// Two lines with one key throw std::runtime_error naming the second line.
    static std::map<std::string, std::string> LoadLines(const std::string& filePath);
    /// The key alone for an empty value, else key|value, one line each. Both forms replace the
    /// file whole (resources::ResourceError when that fails).
    static void Writeines(const std::string& filePath,
                          const std::map<std::string, std::string>& dict);
    static void Writeines(const std::string& filePath, const std::vector<std::string>& list);
    /// str and a line feed.
    static void WriteLine(std::ostream& file, const std::string& str);
};

}  // namespace util
