// The screen that docs/getting-started.md walks through (examples/screens), packed by
// tavrin-pack and run by the real client: headless it plays itself with scheduled touches and
// is captured; in a window (under xvfb-run) xdotool's mouse drags the list and clicks Done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Captures.h"
#include "ClientRun.h"
#include "platform/engine/Image.h"
#include "unit/render/RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;
using boot_test::ClientResult;
using boot_test::ClientTree;
using boot_test::readPng;

const fs::path kExample = fs::path(TAVRIN_SOURCE_DIR) / "examples/screens";

// The two rows at the top of the list's clip, the Label text included.
engine::Image topRows(const engine::Image& im) {
    engine::Image out(480, 160);
    for (std::uint32_t y = 0; y < 160; ++y)
        for (std::uint32_t x = 0; x < 480; ++x)
            std::copy_n(im.at(400 + x, 135 + y), 4, out.at(x, y));
    return out;
}

TEST(ScreenExample, PlaysItselfHeadlessAndIsCaptured) {
    ClientTree tree;
    const fs::path shots = tree.root() / "shots";
    ClientResult r = tree.runPacked(TAVRIN_PACK_BINARY, kExample, "linux-player",
                                    {"--capture", shots.string(), "--capture-at", "40", "--seconds",
                                     "20", "--fixed-step", "--fail-on-script-error"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Four rows of 80 pixels dragged off the top; the capture falls in the second it is held.
    EXPECT_EQ(r.outLines(), (std::vector<std::string>{
                                "leaderboard of 1000 players: rows 0-4 in view",
                                "after the drag: rows 4-8 in view at frame 24",
                                "closed by Done with rows 4-8 in view",
                            }))
        << r.err;
    const engine::Image im = readPng(shots / "frame-40.png");
    ASSERT_EQ(im.width, 1280u);
    rendertest::expectGolden(topRows(im), "screen_example_leaderboard");
}

// Inside the display: the client, then the player's drag of 320 pixels up and a click on Done
// once the screen waits for them. Window pixels count from the top-left.
constexpr const char* kPlayer = R"(
"$1" --window --data-dir "$2" --persistent-dir "$3/p" --cache-dir "$3/c" --seconds 30 \
    --quiet --log-file "$3/play.log" --fail-on-script-error &
pid=$!
i=0
until grep -q "waiting for the player" "$3/play.log" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 300 ] && break; sleep 0.05
done
w=$(xdotool search --sync --name '^Tavrin$' | head -1)
set -- mousemove --window "$w" 640 420 sleep 0.1 mousedown 1 sleep 0.2
y=400
while [ $y -ge 100 ]; do set -- "$@" mousemove --window "$w" 640 $y sleep 0.04; y=$((y - 20)); done
xdotool "$@" sleep 0.2 mouseup 1 sleep 0.2 mousemove --window "$w" 640 620 sleep 0.1 \
    mousedown 1 sleep 0.1 mouseup 1
wait $pid
)";

TEST(ScreenExample, InAWindowThePlayerDragsAndClicks) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed (Debian xvfb, xdotool)";
    ClientTree tree;
    ClientResult pack =
        boot_test::runProgram(TAVRIN_PACK_BINARY,
                              {kExample.string(), "--out", tree.dataDir().string(), "--runtime-lua",
                               (fs::path(TAVRIN_SOURCE_DIR) / "lua").string(), "--quiet"},
                              tree.root());
    ASSERT_EQ(pack.status, 0) << pack.err;
    fs::remove_all(tree.scriptDir());
    ClientResult r =
        boot_test::runProgram("/usr/bin/xvfb-run",
                              {"-a", "-s", "-screen 0 1280x720x24", "sh", "-c", kPlayer, "player",
                               TAVRIN_CLIENT_BINARY, tree.dataDir().string(), tree.root().string()},
                              tree.root());
    std::ifstream f(tree.root() / "play.log");
    std::stringstream log;
    log << f.rdbuf();
    ASSERT_EQ(r.status, 0) << r.err << log.str();
    EXPECT_NE(log.str().find("waiting for the player: drag the list, click Done"),
              std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("closed by Done with rows 4-8 in view"), std::string::npos)
        << log.str();
}

}  // namespace
