// Pull-to-refresh from real prefabs in a package built by tavrin-pack, run by the real client:
// touches are scheduled by the script and routed by the UI camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

namespace fs = std::filesystem;

TEST(RefreshScript, PullToRefreshAtTheTopAndAtTheBottom) {
    ClientTree tree;
    const fs::path src = fs::path(TAVRIN_SOURCE_DIR) / "tests/script/ui/refresh";
    // Packs straight into the client's data directory, together with the runtime Lua.
    ClientResult pack = runProgram(TAVRIN_PACK_BINARY,
                                   {src.string(), "--out", tree.dataDir().string(), "--runtime-lua",
                                    (fs::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
                                   tree.root());
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Without the loose script directory, the run has to take its scripts from the package.
    fs::remove_all(tree.scriptDir());
    ClientResult r = tree.run("linux-player", {"--frames", "3000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole list is compared, so an extra, missing or reordered line fails too. A release at
    // 80 makes no call and returns to 0, while one at 120 makes a call and springs to -100, where
    // the list stays until the data is in. At the bottom the sign turns: pulling up 120 gives a
    // constraint of -120, and the list rests at 705, which is 105 past its 600, and remains there
    // once the data arrives.
    const std::vector<std::string> expected = {
        "pull 50: constraint 50.00 rings 7",
        "pull 99: constraint 99.00 rings 12",
        "back to 1: constraint 1.00 rings 0",
        "released at 80: calls 0 position 0.00",
        "pull 120: constraint 120.00 spinning true",
        "released at 120: calls 1 loading true spring target -100.00",
        "data in: template shown false",
        "0.6 s later: parked true loading true",
        "0.8 s later: moving true loading false rings 0",
        "settled: position 0.00",
        "pulled again: past the threshold true",
        "released again: calls 2 spring target -100.00",
        "late data: moving true loading false",
        "bottom: position 600.00",
        "pull up 120: constraint -120.00 rings 12",
        "released: calls 1 position 705.00",
        "data in: position 705.00 loading false rings 0 template shown false",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
}

}  // namespace
}  // namespace boot_test
