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

TEST(WrapListScript, PoolRefreshRecyclingScrollsAndReportsOnGridsAndATable) {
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
        "centred: now 30, wanted -1, last change 30, nearest k{30} 1.00, at 360.0 px",
        "from 90, calling frame: 90,91,92,93,94,95",
        "from 90, next frame: 96,97,98,99,89,88,87,86,85,84,83,82",
        "from 90: distinct true",
        // A table (top-left items: the corner at the clip top) and two rows scrolling sideways
        // (centred items: half a cell right of the clip's left edge at 390 px).
        "WrapTable: pool 18, 6 rows at once, 12 after, status 2, distinct true",
        "WrapTable dragged: row 0's item is k{18}, moved 0 -1800, distinct true",
        "WrapTable at 40: item at 590.0 610.0 px, distinct true",
        "WrapRow: pool 36, 12 rows at once, 24 after, status 2, distinct true",
        "WrapRow dragged: row 0's item is k{36}, moved 1800 0, distinct true",
        "WrapRow at 40: item at 440.0 410.0 px, distinct true",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
}

}  // namespace
}  // namespace boot_test
