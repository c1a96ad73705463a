// The authoring tools' text files written and read by a script through the real client in an
// editor identity (the editor script directory is the data directory's CodeScript/Lua).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

// Has one script write files with Tools2, read them back and print the bytes and the parsed
// values, which are then compared with a fixed list. The work is done while UpdateEnter.lua loads;
// FirstInit merely quits.
TEST(ToolFilesScript, LuaTableFilesAndKeyValueLines) {
    ClientTree tree;
    // Gives the tree an App/Config folder; io.open creates files but not folders.
    tree.file(tree.scriptDir() / "App/Config/.keep", "");
    tree.script("UpdateEnter.lua", R"(
local dir = Tavrin.ResMgr.luaSrcPath .. "App/Config/"
local function bytes(path)
  local f = assert(io.open(path, "rb")); local s = f:read("*a"); f:close()
  return (s:gsub("\t", "<tab>"):gsub("\n", "<lf>"))
end
Tools2.WriteLuaFile("skill", {"[1] = {a=1}", "[2] = {a=2}"})
print(bytes(dir .. "skill.lua"))
local kv = Tools2.LoadLuaKv(dir .. "skill.lua")
print(kv["1"] .. " / " .. kv["2"])
local t = dofile(dir .. "skill.lua")
print(t[1].a + t[2].a)
-- A malformed file: the error names the line, and nothing comes back.
local f = io.open(dir .. "bad.lua", "wb"); f:write("local Time = {\n\t[1] = 1,\n\t[2] 2,\n}\n"); f:close()
local ok, err = pcall(Tools2.LoadLuaKv, dir .. "bad.lua")
print(tostring(ok) .. " " .. tostring(err):match("Tools2%.LoadLuaKv: line %d+ [^\n]*"))
Tools2.Writeines(dir .. "kv.txt", {a = "", b = "c"})
print(bytes(dir .. "kv.txt"))
local lines = Tools2.LoadLines(dir .. "kv.txt")
print(lines.a == "" and lines.b == "c")
Tools2.Writeines(dir .. "list.txt", {"one", "", "a|b|c"})
print(bytes(dir .. "list.txt"), Tools2.LoadLines(dir .. "list.txt")["a"])
return { FirstInit = function() Engine.Quit(0) end }
)");
    ClientResult r = tree.run("linux-editor", {"--fixed-step", "--frames", "20"});
    EXPECT_EQ(r.status, 0) << r.err;
    // LoadLuaKv keys are strings and its values are the full entry text, "[1] = " included. In the
    // key and value file an empty value leaves out the bar, so a="" becomes the line "a" and reads
    // back as "". The list line "a|b|c" is read as key a with value b. The tab before that b comes
    // from print, which separates its arguments with one.
    const std::vector<std::string> expected = {
        "local Time = {<lf><tab>[1] = {a=1},<lf><tab>[2] = {a=2},<lf>}<lf>return Time<lf>",
        "[1] = {a=1} / [2] = {a=2}",
        "3",
        "false Tools2.LoadLuaKv: line 3 has no '=': [2] 2",
        "a<lf>b|c<lf>",
        "true",
        "one<lf><lf>a|b|c<lf>\tb",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
    // The kv table also has two entries, so a count of 1 shows that Writeines does not log this
    // line.
    EXPECT_EQ(r.countErr("[I] 文件保存完成，保存数量 = 2"), 1) << r.err;
}

}  // namespace
}  // namespace boot_test
