// The city's gestures, camera pitch and trigger contacts from a package built by tavrin-pack,
// run by the real client: touches are scheduled by the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClientRun.h"

namespace boot_test {
namespace {

namespace fs = std::filesystem;

// Packs the script project in tests/script/world/city, plays it in the client under the
// linux-player identity and compares the printed lines with a fixed list. The C++ side only starts
// the process and judges its exit status and output. The lists are compared whole, so a line that
// is added, lost or moved in the script's output fails the test until the list here follows.
TEST(CityScript, GesturesByNameCameraPitchAndTriggerContacts) {
    ClientTree tree;
    const ClientResult r =
        tree.runPacked(TAVRIN_PACK_BINARY, fs::path(TAVRIN_SOURCE_DIR) / "tests/script/world/city",
                       "linux-player", {"--frames", "2000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A stopped swipe still brings On_TouchStart and On_TouchUp but no swipe events, while a pinch
    // or a drag made in that state keeps its own events. The pitch stays between 30 and 45
    // degrees, with 37.5 halfway.
    const std::vector<std::string> expected = {
        "no function: nothing",
        "tap: On_TouchStart On_TouchUp",
        "swipe: On_TouchStart On_SwipeStart On_Swipe On_SwipeEnd On_TouchUp",
        "pinch: On_TouchStart On_TouchStart2Fingers On_PinchOut On_Cancel2Fingers On_TouchUp",
        "stopped swipe: On_TouchStart On_TouchUp",
        "stopped swipe, pinch: On_TouchStart On_TouchStart2Fingers On_PinchOut On_Cancel2Fingers "
        "On_TouchUp",
        "stopped swipe, drag on the ball: On_TouchStart On_DragStart On_Drag On_DragEnd On_TouchUp "
        "(picked Ball)",
        "started again: On_TouchStart On_SwipeStart On_Swipe On_SwipeEnd On_TouchUp",
        "started twice: swipe starts 2",
        "re-enabled: swipe subscriptions 1, touch-up 1",
        "replaced: old got 0, new got 2",
        "destroyed: swipe subscriptions 0",
        "pitch by height: 30.0/40 30.0/40 37.5/40 45.0/40 45.0/40",
        "camera position: 1.0 12.0 -4.0",
        "walker: OnTriggerEnter:Walker OnTriggerExit:Walker, stays 19 of 19 steps in contact",
        "destroyed walker: OnTriggerEnter:Walker OnTriggerExit:Walker",
    };
    EXPECT_EQ(r.outLines(), expected) << r.err;
}

}  // namespace
}  // namespace boot_test
