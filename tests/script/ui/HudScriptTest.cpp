// The head-up components from a packed prefab, run by the real client on game time: entries
// taken, stacked and recycled after their lifetime, reuse order, the skill banner and icon name,
// a follower tracking a moving world object, and bad arguments refused at the binding boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

namespace fs = std::filesystem;

TEST(HudScript, EntriesStackRecycleAndReuseAndAFollowerTracksItsTarget) {
    ClientTree tree;
    const ClientResult r =
        tree.runPacked(TAVRIN_PACK_BINARY, fs::path(TAVRIN_SOURCE_DIR) / "tests/script/ui/hud",
                       "linux-player", {"--frames", "400"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        "HUDText2: yDis 1.0, rise 40, sideways 10, template shown false",
        "three added: live 0,1,2; 0 shows -120/+30/'', 1 shows -80/''/+10",
        // yDis 1 x scale 1 x Hp1's size 20: each older entry at least 20 above the next.
        "at 0.6 s: full size true, newest lowest true, at least 20 apart true",
        "entry 2 recycled after 1 s, within a frame of it: true",
        "all recycled by 2.2 s: live ''",
        // 2 went first, then (updated from the last) 1 and 0: 0 is the most recently recycled.
        "four more added take 0,1,2,3",
        "disabled: an add takes none",
        "missing duration: invalid arguments to method: HUDText2.Add",
        "table for text: invalid arguments to method: HUDText2.Add",
        "nil self: attempt to index Add on a nil value",
        "HUDSkill: rise 30, template shown false",
        "banner 0: name 火球, icon material ''",
        "number for material: invalid arguments to method: HUDSkill.Add",
        "wrong class self: invalid arguments to method: HUDSkill.Add",
        "after 1.1 s: live ''",
        "HUDIconName set: shown true, icon icon_fire, name 烈焰",
        "at 0.5 s: shown true, risen true",
        "after 1.1 s: shown false",
        "number for the name: invalid arguments to method: HUDIconName.Set",
        "follower over the moving hero in 5 of 5 frames, moving right in 5",
        "follower without a target enabled: false",
        "ToView without a camera moves nothing: true",
        "string for the object: invalid arguments to method: UIFollowTarget.ToView",
        "destroyed self: attempt to index offset on a nil value",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
    EXPECT_EQ(r.countErr("[E] Expected to have 'target' set to a valid transform"), 1) << r.err;
}

}  // namespace
}  // namespace boot_test
