/*
 * Reads and writes two line-based text formats: a Lua source file holding one table, and key|value
 * lines. The writers build the whole text in memory through WriteLine and hand it to replaceFile,
 * so an error while building leaves the old file alone. The loaders go line by line into a sorted
 * map and keep a second map from key to line number, which lets a repeated key be reported with
 * both places. Nothing is kept between calls.
 */
#include "util/Tools2.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/engine/Log.h"
#include "resources/AtomicFile.h"

namespace util {

namespace {

// The early return matters: for a blank text find_first_not_of gives npos, and substr would throw
// on that start.
std::string trim(std::string_view s) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

// The whole text replaces the file at once: a failed write leaves the old file, never a part.
void replaceFile(const std::string& path, const std::string& text) {
    resources::writeAtomically(path, text, false);
}

std::string lineError(const char* op, std::size_t line, const std::string& what) {
    return std::string("Tools2.") + op + ": line " + std::to_string(line) + " " + what;
}

}  // namespace

void Tools2::WriteLine(std::ostream& file, const std::string& str) {
    file << str << '\n';
}

namespace {

// A line break inside an entry line would split it over two lines of the file, which then
// loads back as something else: such a list is refused before anything is written.
void checkEntryLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("entry line " + std::to_string(i + 1) +
                                     " holds a line break (write \\n inside strings)");
}

}  // namespace

// The folder is joined as plain text, so luaSrcPath must end with its separator. The line check
// sits inside the try, so a refused list ends up in the log like a failed write.
void Tools2::WriteLuaFile(const std::string& luaSrcPath, const std::string& name,
                          const std::vector<std::string>& lines, engine::Log& log) {
    const std::string path = luaSrcPath + "App/Config/" + name + ".lua";
    try {
        checkEntryLines(lines);
        std::ostringstream out;
        WriteLine(out, "local Time = {");
        for (const std::string& line : lines) WriteLine(out, "\t" + line + ",");
        WriteLine(out, "}");
        WriteLine(out, "return Time");
        replaceFile(path, out.str());
        log.info("文件保存完成，保存数量 = " + std::to_string(lines.size()));
    } catch (const std::exception& e) {
        log.error(std::string("保存异常 = ") + e.what());
    }
}

// Values are whole entry lines, not just the part after "=", so they can be changed and given back
// to WriteLuaFile, which adds the tab and comma again. The line [5] = {1, 2}, yields the key 5 and
// the value [5] = {1, 2}. A file that cannot be opened is logged and gives an empty map.
std::map<std::string, std::string> Tools2::LoadLuaKv(const std::string& path, engine::Log& log) {
    std::vector<std::pair<std::size_t, std::string>> kept;  // file line number, text
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log.error("加载配置异常 = cannot open " + path);
    } else {
        std::size_t number = 0;
        // Every line is counted but only those starting with "[" are kept, which skips the table's
        // opening, closing and return lines while the numbers still match the file.
        for (std::string line; std::getline(in, line);)
            if (++number; trim(line).starts_with("[")) kept.emplace_back(number, std::move(line));
        // Reaching the end of the file does not set bad(), so this reports real read errors only;
        // the lines read before one are still parsed.
        if (in.bad()) log.error("加载配置异常 = read failed for " + path);
    }
    std::map<std::string, std::string> out;
    std::map<std::string, std::size_t> lineOf;
    for (const auto& [number, raw] : kept) {
        std::string line = trim(raw);
        if (line.ends_with(",")) line = trim(std::string_view(line).substr(0, line.size() - 1));
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error(lineError("LoadLuaKv", number, "has no '=': " + line));
        std::string key;
        // Only the part before the first "=" loses its brackets; quotes stay, so ["a"] = 1 has the
        // key "a" with its quotes.
        for (char c : std::string_view(line).substr(0, eq))
            if (c != '[' && c != ']') key.push_back(c);
        key = trim(key);
        // On a repeat emplace inserts nothing and returns the existing entry, whose value is the
        // line that first used the key.
        if (auto [at, fresh] = lineOf.emplace(key, number); !fresh)
            throw std::runtime_error(
                lineError("LoadLuaKv", number,
                          "repeats the key " + key + " of line " + std::to_string(at->second)));
        out.emplace(key, line);
    }
    return out;
}

// The value ends at a second bar: for a|b|c, bar is 1 and next is 3, so one character, b, is taken
// and the rest ignored. A blank line counts as an entry with an empty key, so two of them throw as
// a repeat.
std::map<std::string, std::string> Tools2::LoadLines(const std::string& filePath) {
    std::map<std::string, std::string> out;
    std::map<std::string, std::size_t> lineOf;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return out;
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // A UTF-8 byte order mark would otherwise become part of the first key.
        if (++number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (line.ends_with("\r")) line.pop_back();  // either line end is read
        std::string key = line, value;
        if (const std::size_t bar = line.find('|'); bar != std::string::npos) {
            key = line.substr(0, bar);
            const std::size_t next = line.find('|', bar + 1);
            value = line.substr(bar + 1,
                                next == std::string::npos ? std::string::npos : next - bar - 1);
        }
        if (auto [at, fresh] = lineOf.emplace(key, number); !fresh)
            throw std::runtime_error(
                lineError("LoadLines", number,
                          "repeats the key " + key + " of line " + std::to_string(at->second)));
        out.emplace(std::move(key), std::move(value));
    }
    return out;
}

// Lines come out in the map's key order, not the order in which a loaded file had them.
void Tools2::Writeines(const std::string& filePath,
                       const std::map<std::string, std::string>& dict) {
    std::ostringstream out;
    for (const auto& [key, value] : dict) WriteLine(out, value.empty() ? key : key + "|" + value);
    replaceFile(filePath, out.str());
}

void Tools2::Writeines(const std::string& filePath, const std::vector<std::string>& list) {
    std::ostringstream out;
    for (const std::string& s : list) WriteLine(out, s);
    replaceFile(filePath, out.str());
}

}  // namespace util
