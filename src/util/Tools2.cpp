#include "util/Tools2.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "platform/engine/Log.h"

namespace util {

namespace {

std::string trim(std::string_view s) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

std::ofstream create(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path);
    return out;
}

}  // namespace

void Tools2::WriteLine(std::ostream& file, const std::string& str) {
    file << str << '\n';
}

void Tools2::WriteLuaFile(const std::string& luaSrcPath, const std::string& name,
                          const std::vector<std::string>& lines, engine::Log& log) {
    const std::string path = luaSrcPath + "App/Config/" + name + ".lua";
    try {
        std::ofstream out = create(path);
        WriteLine(out, "local Time = {");
        for (const std::string& line : lines) WriteLine(out, "\t" + line + ",");
        WriteLine(out, "}");
        WriteLine(out, "return Time");
        log.info("文件保存完成，保存数量 = " + std::to_string(lines.size()));
        out.close();
        if (!out) throw std::runtime_error("write failed for " + path);
    } catch (const std::exception& e) {
        log.error(std::string("保存异常 = ") + e.what());
    }
}

std::map<std::string, std::string> Tools2::LoadLuaKv(const std::string& path, engine::Log& log) {
    std::vector<std::string> kept;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log.error("加载配置异常 = cannot open " + path);
    } else {
        for (std::string line; std::getline(in, line);)
            if (trim(line).starts_with("[")) kept.push_back(std::move(line));
        if (in.bad()) log.error("加载配置异常 = read failed for " + path);
    }
    std::map<std::string, std::string> out;
    for (const std::string& raw : kept) {
        std::string line = trim(raw);
        if (line.ends_with(",")) line = trim(std::string_view(line).substr(0, line.size() - 1));
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("Tools2.LoadLuaKv: an entry line has no '=': " + line);
        std::string key;
        for (char c : std::string_view(line).substr(0, eq))
            if (c != '[' && c != ']') key.push_back(c);
        key = trim(key);
        if (!out.emplace(key, line).second)
            throw std::runtime_error("Tools2.LoadLuaKv: the key " + key + " appears twice");
    }
    return out;
}

std::map<std::string, std::string> Tools2::LoadLines(const std::string& filePath) {
    std::map<std::string, std::string> out;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return out;
    bool first = true;
    for (std::string line; std::getline(in, line); first = false) {
        if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (line.ends_with("\r")) line.pop_back();  // either line end is read
        std::string key = line, value;
        if (const std::size_t bar = line.find('|'); bar != std::string::npos) {
            key = line.substr(0, bar);
            const std::size_t next = line.find('|', bar + 1);
            value = line.substr(bar + 1,
                                next == std::string::npos ? std::string::npos : next - bar - 1);
        }
        if (!out.emplace(key, value).second)
            throw std::runtime_error("Tools2.LoadLines: the key " + key + " appears twice");
    }
    return out;
}

void Tools2::Writeines(const std::string& filePath,
                       const std::map<std::string, std::string>& dict) {
    std::ofstream out = create(filePath);
    for (const auto& [key, value] : dict) WriteLine(out, value.empty() ? key : key + "|" + value);
}

void Tools2::Writeines(const std::string& filePath, const std::vector<std::string>& list) {
    std::ofstream out = create(filePath);
    for (const std::string& s : list) WriteLine(out, s);
}

}  // namespace util
