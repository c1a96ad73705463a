// Lua-table files and key|value files, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "util/Tools2.h"

namespace util {
namespace {

namespace fs = std::filesystem;

class Tools2Test : public ::testing::Test {
protected:
    Tools2Test() {
        dir = fs::temp_directory_path() / ("tavrin-tools2-" + std::to_string(::getpid()));
        fs::create_directories(dir / "App/Config");
        lines = log.capture();
    }
    ~Tools2Test() override { fs::remove_all(dir); }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    fs::path dir;
    engine::Log log{false};
    std::shared_ptr<engine::CaptureLogSink> lines;
};

TEST_F(Tools2Test, WriteLuaFileThenLoadLuaKvRoundTrips) {
    Tools2::WriteLuaFile(dir.string() + "/", "skill", {"[1] = {a=1}", "[2] = {a=2}"}, log);
    const fs::path file = dir / "App/Config/skill.lua";
    EXPECT_EQ(read(file), "local Time = {\n\t[1] = {a=1},\n\t[2] = {a=2},\n}\nreturn Time\n");
    EXPECT_TRUE(lines->contains("[I] 文件保存完成，保存数量 = 2"));
    auto kv = Tools2::LoadLuaKv(file.string(), log);
    EXPECT_EQ(kv, (std::map<std::string, std::string>{{"1", "[1] = {a=1}"}, {"2", "[2] = {a=2}"}}));
    write(file, "local Time = {\n\t[\"k\"] = {1,2,},,\n  -- note\n\t[ 7 ]= 3 ,\n}\nreturn Time\n");
    kv = Tools2::LoadLuaKv(file.string(), log);
    EXPECT_EQ(kv.at("\"k\""), "[\"k\"] = {1,2,},") << "only one comma goes; quotes stay";
    EXPECT_EQ(kv.at("7"), "[ 7 ]= 3");
    write(file, "\t[1] = 1,\n\t[1] = 2,\n");
    EXPECT_THROW(Tools2::LoadLuaKv(file.string(), log), std::runtime_error);
    write(file, "\t[1] 1,\n");
    EXPECT_THROW(Tools2::LoadLuaKv(file.string(), log), std::runtime_error);
    Tools2::WriteLuaFile(dir.string() + "/missing/", "x", {"[1] = 1"}, log);
    bool failed = false;
    for (const auto& l : lines->lines()) failed |= l.rfind("[E] 保存异常 = ", 0) == 0;
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Tools2::LoadLuaKv((dir / "nope.lua").string(), log).empty());
}

TEST_F(Tools2Test, KeyValueLines) {
    const fs::path file = dir / "kv.txt";
    write(file,
          "\xEF\xBB\xBF"
          "a|b|c\r\nplain\nx|\n");
    auto m = Tools2::LoadLines(file.string());
    EXPECT_EQ(m, (std::map<std::string, std::string>{{"a", "b"}, {"plain", ""}, {"x", ""}}));
    EXPECT_TRUE(Tools2::LoadLines((dir / "absent").string()).empty());
    write(file, "a|1\na|2\n");
    EXPECT_THROW(Tools2::LoadLines(file.string()), std::runtime_error);
    Tools2::Writeines(file.string(), std::map<std::string, std::string>{{"a", ""}, {"b", "c"}});
    EXPECT_EQ(read(file), "a\nb|c\n");
    Tools2::Writeines(file.string(), std::vector<std::string>{"one", "", "three"});
    EXPECT_EQ(read(file), "one\n\nthree\n");
}

}  // namespace
}  // namespace util
