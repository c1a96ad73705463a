// The small UI behaviours from packed prefabs, run by the real client: click effects, a
// dragged copy reporting through the item's callbacks, the press animation, the input and
// event-delegate listeners, and the swipe-dragged object dropped on the team window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

namespace fs = std::filesystem;

TEST(BehavioursScript, ClicksDragCopiesButtonsListenersAndDrops) {
    ClientTree tree;
    const ClientResult r = tree.runPacked(
        TAVRIN_PACK_BINARY, fs::path(TAVRIN_SOURCE_DIR) / "tests/script/ui/behaviours",
        "linux-player", {"--frames", "1000"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        // One finger reports its start, two fingers nothing, the mouse its press.
        "click effect: touch 100,120 | mouse 5,6",
        // The drag starts past the camera's 4-pixel threshold, at the first 10-pixel move; the
        // copy (children hidden) runs the start, the item itself is not dragging.
        "drag a copy: start at 650,360, copy true, its badge shown false, item dragging false; "
        "end at 740,360",
        "drags 10 summing 100,0; copy left false; card at 0,0",
        // Both tweens are once-tweens: they switch themselves off when done.
        "button at rest: group 1 false, group 0 false",
        "button pressed: group 1 true, group 0 false",
        "button released: group 1 false, group 0 true",
        "get twice: input listener same true, delegate listener same true",
        "inputs: input change Field, input submit Field, delegate submit Field, input submit "
        "Field; parameter kept",
        "crate without a container: back at 0.0,0.1,0.0, on the ground true, drops 0",
        // Screen (300, 600) is (-340, 240) from the UI root's centre; the container sits at x 100.
        "crate with a container: back at 0.0,0.1,0.0, on the ground true, drop at -440,240, id "
        "is the crate's true",
        "after its drop the dragger is off: drops 1",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
    EXPECT_NE(r.err.find("DragGer: no \"Wnd_Team(Clone)/DragRoot/Container\""), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace boot_test
