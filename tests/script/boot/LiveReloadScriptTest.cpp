// Live script reload through the real tavrin-client in an editor identity on loose files: the
// hook script names the scripts to watch, the game edits one of them while running.
#include <gtest/gtest.h>

#include "ClientRun.h"

namespace boot_test {
namespace {

TEST(LiveReload, WatchedScriptsAreReportedAtStartAgainAndWhenEdited) {
    ClientTree tree;
    tree.script("Quillo/Common/ODebugHook.lua", R"(
function ODEBUG_RELOAD_LUA_LIST()
  print("list " .. math.floor(Clock.time))
  return {"alpha", "Beta"}
end
function ODEBUG_RELOAD_LUA_CALL(...)
  print("reload " .. math.floor(Clock.time) .. " " .. table.concat({...}, ","))
end
)");
    tree.script("Alpha.lua", "-- watched");
    tree.script("sub/BETA.lua", "-- watched");
    tree.script("sub/deep/alpha.lua", "-- a deeper namesake");
    tree.script("beta.txt", "-- not a script");
    tree.script("UpdateEnter.lua", R"(
return { FirstInit = function()
  Tavrin.LuaMgr.Instance:LuaCxCoroutine(2.5, function()
    local f = assert(io.open(Tavrin.ResMgr.luaRootPath .. "sub/BETA.lua", "w"))
    f:write("-- edited while running")
    f:close()
    print("edited " .. math.floor(Clock.time))
  end)
end }
)");
    ClientResult r = tree.run("linux-editor", {"--seconds", "4.6"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{"list 1", "reload 1 Alpha.lua,sub/BETA.lua",
                                                      "reload 2 Alpha.lua,sub/BETA.lua", "edited 2",
                                                      "reload 3 sub/BETA.lua"}))
        << r.err;
}

}  // namespace
}  // namespace boot_test
