// tavrin-client's command line: help text, usage errors and exit status 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ClientRun.h"

namespace boot_test {
namespace {

using ::testing::HasSubstr;

// Starts the real tavrin-client as a child process and judges it by exit status, stdout and
// stderr. Usage tests call runClient, which passes exactly the given arguments and returns both
// streams as written. Tests that run a script call ClientTree::run, which adds the directories, a
// step mode and the log's source field, then moves printed lines from err to out. Each test builds
// its own ClientTree, so scripts and logs of one don't reach another.
TEST(ClientOptions, HelpDocumentsEveryOption) {
    ClientTree tree;
    ClientResult r = runClient({"--help"}, tree.root());
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--data-dir",
                               "--persistent-dir",
                               "--cache-dir",
                               "--platform",
                               "--frames",
                               "--seconds",
                               "--fixed-step",
                               "--realtime",
                               "--paced",
                               "--log-file",
                               "--log-format",
                               "--quiet",
                               "--fail-on-script-error",
                               "--help",
                               "--version",
                               "linux-editor",
                               "windows-player",
                               "Engine.Quit",
                               "wall-clock seconds",
                               "seconds of game time"})
        EXPECT_THAT(r.out, HasSubstr(option));
}

TEST(ClientOptions, BadOptionsAndDirectoriesGiveOneLineAndStatusTwo) {
    ClientTree tree;
    const std::string data = tree.dataDir().string();
    // A regular file in the way: it can't serve as the cache directory, nor can a directory be
    // made below it for the persistent one.
    tree.file(tree.root() / "plain-file", "x");
    const std::string file = (tree.root() / "plain-file").string();
    // Cases that aim at another option start with a valid --data-dir, so that the arguments after
    // it are the only thing to complain about. --paced is refused here because no --fixed-step
    // goes with it.
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--data-dir", (tree.root() / "missing").string()},
        {"--data-dir", data, "--platform", "toaster"},
        {"--data-dir", data, "--frames", "0"},
        {"--data-dir", data, "--frames", "many"},
        {"--data-dir", data, "--seconds", "-2"},
        {"--data-dir", data, "--fixed-step", "--realtime"},
        {"--data-dir", data, "--paced"},
        {"--data-dir", data, "--log-format", "time,colour"},
        {"--data-dir", data, "--persistent-dir", file + "/sub"},
        {"--data-dir", data, "--cache-dir", file},
        {"--data-dir", data, "--crash-reporter-id", "xyz"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        ClientResult r = runClient(args, tree.root());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_THAT(r.err, HasSubstr("tavrin-client: "));
        EXPECT_EQ(r.out, "");
    }
}

// A file that can't be opened gives an empty vector and no error, so check for that before using
// back().
std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ClientOptions, FrameLimitEndsARunWithStatusZeroAndTheLogGoesToItsFile) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
UpdateBeat:Add(function() print(Clock.frameCount) end)
return { FirstInit = function() end }
)");
    // Nothing here makes logs/, so the test passes only if the client creates the directory
    // itself.
    const auto log = tree.root() / "logs" / "client.log";
    ClientResult r =
        tree.run("linux-editor", {"--frames", "3", "--quiet", "--log-file", log.string()});
    EXPECT_EQ(r.status, 0);
    // Quiet: nothing on stderr, and printing is logging, so nothing on stdout either.
    EXPECT_EQ(r.err, "");
    // run() moves printed lines it finds in stderr to out, so one that slips past --quiet shows up
    // here and not in err.
    EXPECT_EQ(r.out, "");
    // The file has the printed lines in their place, with the printing script's position.
    const auto lines = fileLines(log);
    std::vector<std::string> printed;
    for (const auto& l : lines)
        if (l.rfind("[I] UpdateEnter.lua:2: ", 0) == 0) printed.push_back(l.substr(23));
    EXPECT_EQ(printed, (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[I] engine: run ended: 0 script errors");
    ClientResult v = runClient({"--version"}, tree.root());
    EXPECT_EQ(v.status, 0);
    EXPECT_THAT(v.out, HasSubstr("tavrin-client "));
}

TEST(ClientOptions, TimeLimitInFixedStepAndRealTimeModes) {
    ClientTree tree;
    // Fixed steps at the boot's 30 frames a second: one simulated second is 30 frames, plus
    // one when the first frame still ran at the engine's default rate.
    tree.script("UpdateEnter.lua", R"(
local frames = 0
UpdateBeat:Add(function() frames = frames + 1 end)
LateUpdateBeat:Add(function()
  if Clock.unscaledTime >= 0.999 and not done then done = true print("frames " .. frames) end
end)
return { FirstInit = function() end }
)");
    ClientResult fixed = tree.run("linux-editor", {"--seconds", "1", "--fixed-step"});
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    ASSERT_EQ(fixed.outLines().size(), 1u) << fixed.out;
    const std::string line = fixed.outLines()[0];
    EXPECT_TRUE(line == "frames 30" || line == "frames 31") << line;
    // Real time: the run ends after about the wall time asked for.
    const auto start = std::chrono::steady_clock::now();
    // --realtime keeps run() from adding --fixed-step, a pair the client rejects.
    ClientResult real = tree.run("linux-editor", {"--seconds", "0.3", "--realtime", "--quiet"});
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(real.status, 0) << real.err;
    // The time taken includes process start and exit, hence the wide upper bound; the lower one
    // leaves 0.05 s of slack under the 0.3 s asked for.
    EXPECT_GE(took, 0.25);
    EXPECT_LT(took, 5.0);
}

}  // namespace
}  // namespace boot_test
