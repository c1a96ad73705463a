// The recycling list from a real prefab in a package built by tavrin-pack, run by the real
// client: pool, refresh timing, recycling under a scheduled drag, scroll requests and reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

namespace fs = std::filesystem;

TEST(WrapListScript, PoolRefreshRecyclingAndReports) {
    ClientTree tree;
    const fs::path src = fs::path(TAVRIN_SOURCE_DIR) / "tests/script/ui/wraplist";
    ClientResult pack = runProgram(TAVRIN_PACK_BINARY,
                                   {src.string(), "--out", tree.dataDir().string(), "--runtime-lua",
                                    (fs::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
                                   tree.root());
    ASSERT_EQ(pack.status, 0) << pack.err;
    fs::remove_all(tree.scriptDir());
    ClientResult r = tree.run("linux-player", {"--frames", "3000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The row at the start edge has its centre half a cell (50 px) below the clip top (610 px).
    const std::vector<std::string> expected = {
        "pool 18: added 18 named 18 inactive 18 template x -5000",
        "calling frame: 0,1,2,3,4,5",
        "next frame: 6,7,8,9,10,11,12,13,14,15,16,17 top true bottom false finished 0",
        "then: finished 1 status 2 distinct true",
        "dragged: row 0's item is k{18}, moved 1800, row 0 shown false",
        "drag ends 0 top true,false distinct true",
        "started true, a second request while moving false",
        "at 95: centre at 560.0 px, bottom false,true, distinct true",
        "at 0: centre at 560.0 px, top true,false,true bottom false,true,false, distinct true",
        "IntToEnum(7) is CenterChild: true",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
}

}  // namespace
}  // namespace boot_test
