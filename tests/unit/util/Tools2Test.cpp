// Lua-table files and key|value files, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/script/LuaApi.h"
#include "util/Tools2.h"

namespace util {
namespace {

namespace fs = std::filesystem;

// Checks the reading and writing of Lua-table files and key|value files by comparing whole file
// contents, parsed maps and error texts. The fixture gives each test a scratch directory holding
// App/Config, where WriteLuaFile puts its output, and a log whose lines are captured. Tests write
// a file, through the writer or by hand, load it back and compare. One test also runs the written
// file in a real Lua interpreter, so the format is judged by Lua as well as by the loader.
class Tools2Test : public ::testing::Test {
protected:
    Tools2Test() {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process reuse the same path, so the removal in the destructor is what gives the next one
        // an empty directory.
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
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before a loader opens the file.
        std::ofstream(p, std::ios::binary) << text;
    }

    // The error a malformed file gives (empty when it loads).
    std::string loadError(const fs::path& p, const std::string& text, bool luaKv = false) {
        write(p, text);
        try {
            if (luaKv)
                Tools2::LoadLuaKv(p.string(), log);
            else
                Tools2::LoadLines(p.string());
        } catch (const std::runtime_error& e) {
            // Only runtime_error is turned into text; an exception of another kind escapes and
            // fails the test.
            return e.what();
        }
        return {};
    }

    fs::path dir;
    engine::Log log{false};
    std::shared_ptr<engine::CaptureLogSink> lines;
};

TEST_F(Tools2Test, WriteLuaFileThenLoadLuaKvRoundTrips) {
    // The root is passed with its trailing slash, and App/Config/skill.lua is placed below it.
    Tools2::WriteLuaFile(dir.string() + "/", "skill", {"[1] = {a=1}", "[2] = {a=2}"}, log);
    const fs::path file = dir / "App/Config/skill.lua";
    // The writer supplies the tab, the comma and the surrounding Lua lines, so entries are passed
    // without them.
    EXPECT_EQ(read(file), "local Time = {\n\t[1] = {a=1},\n\t[2] = {a=2},\n}\nreturn Time\n");
    EXPECT_TRUE(lines->contains("[I] 文件保存完成，保存数量 = 2"));
    auto kv = Tools2::LoadLuaKv(file.string(), log);
    // The key is the text between the brackets, and the value is the entire entry line without its
    // indent and closing comma.
    EXPECT_EQ(kv, (std::map<std::string, std::string>{{"1", "[1] = {a=1}"}, {"2", "[2] = {a=2}"}}));
    // A hand-made file with a doubled comma, a comment line and loose spacing, none of which the
    // writer itself produces.
    write(file, "local Time = {\n\t[\"k\"] = {1,2,},,\n  -- note\n\t[ 7 ]= 3 ,\n}\nreturn Time\n");
    kv = Tools2::LoadLuaKv(file.string(), log);
    EXPECT_EQ(kv.at("\"k\""), "[\"k\"] = {1,2,},") << "only one comma goes; quotes stay";
    // The key loses its inner spaces, while the value keeps them and loses only the comma and the
    // outer blanks.
    EXPECT_EQ(kv.at("7"), "[ 7 ]= 3");
    // No App/Config exists under this root, so the save fails. The failure is reported in the log,
    // not thrown.
    Tools2::WriteLuaFile(dir.string() + "/missing/", "x", {"[1] = 1"}, log);
    bool failed = false;
    // Only the start of the line is compared, because the rest of the message depends on the
    // error.
    for (const auto& l : lines->lines()) failed |= l.rfind("[E] 保存异常 = ", 0) == 0;
    EXPECT_TRUE(failed);
    // An absent file gives an empty map, unlike a malformed one, which throws.
    EXPECT_TRUE(Tools2::LoadLuaKv((dir / "nope.lua").string(), log).empty());
}

TEST_F(Tools2Test, KeyValueLines) {
    const fs::path file = dir / "kv.txt";
    // The byte order mark is a separate literal because the a that follows is a hex digit and
    // would be read as part of the last escape.
    write(file,
          "\xEF\xBB\xBF"
          "a|b|c\r\nplain\nx|\n");
    auto m = Tools2::LoadLines(file.string());
    // The first key is a without the mark in front. Of a|b|c only the second field is kept, and
    // both a missing bar and an empty field give an empty value.
    EXPECT_EQ(m, (std::map<std::string, std::string>{{"a", "b"}, {"plain", ""}, {"x", ""}}));
    EXPECT_TRUE(Tools2::LoadLines((dir / "absent").string()).empty());
    EXPECT_EQ(loadError(file, "a|1\nb\na|2\n"),
              "Tools2.LoadLines: line 3 repeats the key a of line 1");
    // An empty value is written without a bar, which LoadLines reads back as the same empty value.
    Tools2::Writeines(file.string(), std::map<std::string, std::string>{{"a", ""}, {"b", "c"}});
    EXPECT_EQ(read(file), "a\nb|c\n");
    // The vector form writes its strings as plain lines, so an empty string becomes a blank line.
    Tools2::Writeines(file.string(), std::vector<std::string>{"one", "", "three"});
    EXPECT_EQ(read(file), "one\n\nthree\n");
}

TEST_F(Tools2Test, MalformedLuaTableFilesNameTheLine) {
    const fs::path file = dir / "bad.lua";
    struct Case {
        std::string text, error;
    } cases[] = {
        {"local Time = {\n\t[1] = 1,\n\t[1] = 2,\n}\n",
         "Tools2.LoadLuaKv: line 3 repeats the key 1 of line 2"},
        {"local Time = {\n\t[1] = 1,\n  -- c\n\t[2] 2,\n}\n",
         "Tools2.LoadLuaKv: line 4 has no '=': [2] 2"},
        {"\t[\"a\"] = 1,\n\t[a] = 2,\n", ""},  // a quoted key is another key
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(file, c.text, true), c.error) << c.text;
}

// Entries that tools write as Lua source: what the game's scripts read back from the file is
// the table the entry lines spelled, and loading and writing again changes no byte.
TEST_F(Tools2Test, TablesStringsNumbersAndBooleansRoundTrip) {
    // In these raw strings \n stays a backslash and a letter, an escape for Lua to read, so each
    // entry is one physical line.
    const std::vector<std::string> entries = {
        R"([1001] = {name = "say \"hi\"\nthen go", rate = 0.25, big = -3e+20, on = true, off = false})",
        R"(["k|ey"] = {{1, 2, {3}}, inner = {deep = {deeper = "'x'"}}, [2] = "a,b"})",
        R"([7] = "tab\tand \\ slash")",
    };
    // The keys stand in entry order. The loaded map is sorted by key text and would put the quoted
    // key first, which would change the bytes when written again.
    const std::vector<std::string> keys = {"1001", "\"k|ey\"", "7"};
    Tools2::WriteLuaFile(dir.string() + "/", "round", entries, log);
    const fs::path file = dir / "App/Config/round.lua";
    const std::string written = read(file);

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    ASSERT_EQ(luaL_dofile(L, file.string().c_str()), 0) << lua_tostring(L, -1);
    // The file returns its table, which dofile leaves on the stack; this pops it into the global T
    // for the check script.
    lua_setglobal(L, "T");
    // The nested table has one positional item, so its explicit [2] fills the second slot without
    // a clash. The final count shows that no extra key slipped in.
    const char* check = R"(
        local a, b = T[1001], T["k|ey"]
        assert(a.name == 'say "hi"\nthen go' and a.rate == 0.25 and a.big == -3e20)
        assert(a.on == true and a.off == false)
        assert(b[1][1] == 1 and b[1][2] == 2 and b[1][3][1] == 3 and b[2] == "a,b")
        assert(b.inner.deep.deeper == "'x'")
        assert(T[7] == "tab\tand \\ slash")
        local n = 0
        for _ in pairs(T) do n = n + 1 end
        return n)";
    ASSERT_EQ(luaL_dostring(L, check), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tointeger(L, -1), 3);
    lua_close(L);

    const auto kv = Tools2::LoadLuaKv(file.string(), log);
    ASSERT_EQ(kv.size(), 3u);
    std::vector<std::string> again;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(kv.at(keys[i]), entries[i]);
        again.push_back(kv.at(keys[i]));
    }
    Tools2::WriteLuaFile(dir.string() + "/", "round", again, log);
    EXPECT_EQ(read(file), written);
}

TEST_F(Tools2Test, AnEntryWithALineBreakLeavesTheFileAlone) {
    const fs::path file = dir / "App/Config/keep.lua";
    Tools2::WriteLuaFile(dir.string() + "/", "keep", {"[1] = 1"}, log);
    const std::string before = read(file);
    // The second entry holds a real line break, so the save is refused as a whole and the valid
    // first entry is not written either.
    Tools2::WriteLuaFile(dir.string() + "/", "keep", {"[1] = 2", "[2] = \"two\nlines\""}, log);
    EXPECT_EQ(read(file), before);
    EXPECT_TRUE(lines->contains(
        "[E] 保存异常 = entry line 2 holds a line break (write \\n inside strings)"));
    // The directory holds keep.lua and nothing else, so a count of 1 rules out leftovers of the
    // refused save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "App/Config"), {}), 1)
        << "no scratch file is left";
}

}  // namespace
}  // namespace util
