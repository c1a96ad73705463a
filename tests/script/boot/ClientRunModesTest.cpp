// tavrin-client's run modes, its count of script errors and the fields of its log lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "ClientRun.h"

namespace boot_test {
namespace {

using ::testing::HasSubstr;

double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A wait of `seconds` of game time, then quit: how long that takes on the wall clock tells the
// modes apart.
std::string waitScript(const char* seconds) {
    return std::string(R"(
return { FirstInit = function()
  StartCoroutine(function()
    local f = Clock.frameCount
    WaitForSeconds()") +
           seconds + R"()
    print("waited " .. (Clock.frameCount - f) .. " frames")
    Engine.Quit(0)
  end)
end }
)";
}

TEST(ClientRunModes, TheDefaultIsRealTimeFixedStepRunsUnpacedUnlessAskedTo) {
    ClientTree tree;
    ClientResult r;
    // The harness picks --fixed-step when given no mode; the binary with the directories alone
    // shows the default.
    const std::vector<std::string> dirs = {"--data-dir",       tree.dataDir().string(),
                                           "--persistent-dir", (tree.root() / "p").string(),
                                           "--cache-dir",      (tree.root() / "c").string(),
                                           "--platform",       "linux-editor"};
    tree.script("UpdateEnter.lua", waitScript("0.5"));
    double byDefault = secondsOf([&] { r = runClient(dirs, tree.root()); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(byDefault, 0.45);

    double paced = secondsOf([&] { r = tree.run("linux-editor", {"--fixed-step", "--paced"}); });
    EXPECT_EQ(r.status, 0) << r.err;
    // Exactly 15 frames of 1/30 s, however fast the machine.
    EXPECT_EQ(r.outLines(), std::vector<std::string>{"waited 15 frames"});
    EXPECT_GE(paced, 0.45);

    // Unpaced: five seconds of game time (150 frames) take a fraction of that.
    tree.script("UpdateEnter.lua", waitScript("5"));
    double fixed = secondsOf([&] { r = tree.run("linux-editor", {"--fixed-step"}); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.outLines(), std::vector<std::string>{"waited 150 frames"});
    EXPECT_LT(fixed, 4.0);
}

// One failing frame callback, one failing routine and one error a script catches itself.
constexpr const char* kFailingScripts = R"(
local n = 0
UpdateBeat:Add(function()
  n = n + 1
  if n == 2 then error("callback fails") end
end)
return { FirstInit = function()
  pcall(error, "caught by the script")
  StartCoroutine(function()
    WaitForSeconds(0.1)
    error("routine fails")
  end)
end }
)";

TEST(ClientRunModes, ScriptErrorsAreCountedAndCanFailTheRun) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", kFailingScripts);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last;
    };
    const std::vector<Case> cases = {
        {{"--frames", "10"}, 0, "[I] run ended: 2 script errors"},
        {{"--frames", "10", "--fail-on-script-error"},
         3,
         "[E] run failed: 2 script errors (--fail-on-script-error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ClientResult r = tree.run("linux-editor", c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        ASSERT_FALSE(r.errLines().empty());
        EXPECT_EQ(r.errLines().back(), c.last) << r.err;
        EXPECT_THAT(r.err, HasSubstr("callback fails"));
        EXPECT_THAT(r.err, HasSubstr("routine fails"));
    }
    tree.script("UpdateEnter.lua", "return { FirstInit = function() end }");
    ClientResult clean = tree.run("linux-editor", {"--frames", "3", "--fail-on-script-error"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.errLines().back(), "[I] run ended: 0 script errors");
}

TEST(ClientRunModes, LogLinesCarryTheFieldsAskedForAndPrintKeepsItsPlace) {
    ClientTree tree;
    tree.script("UpdateEnter.lua", R"(
Log.Info("before")
print("printed", 1, nil)
Log.Warning("after")
return { FirstInit = function() end }
)");
    const std::vector<std::string> base = {"--data-dir",       tree.dataDir().string(),
                                           "--persistent-dir", (tree.root() / "p").string(),
                                           "--cache-dir",      (tree.root() / "c").string(),
                                           "--platform",       "linux-editor",
                                           "--frames",         "2",
                                           "--fixed-step"};
    // The default line is the plain one, print's among the others in the order they were made.
    ClientResult plain = runClient(base, tree.root());
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    std::vector<std::string> ours;
    for (const auto& l : plain.errLines())
        if (l.find("before") != std::string::npos || l.find("printed") != std::string::npos ||
            l.find("after") != std::string::npos)
            ours.push_back(l);
    EXPECT_EQ(ours, (std::vector<std::string>{"[I] before", "[I] printed\t1\tnil", "[W] after"}));

    auto args = base;
    args.insert(args.end(), {"--log-format", "time,frame,source"});
    ClientResult full = runClient(args, tree.root());
    EXPECT_EQ(full.status, 0) << full.err;
    const std::regex printed(R"(\[I\] \d+\.\d{3} #1 UpdateEnter\.lua:3: printed\t1\tnil)");
    const std::regex engine(R"(\[I\] \d+\.\d{3} #2 engine: run ended: 0 script errors)");
    int printedLines = 0;
    double printedAt = -1;
    for (const auto& l : full.errLines())
        if (std::regex_match(l, printed)) {
            ++printedLines;
            printedAt = std::stod(l.substr(4));
        }
    EXPECT_EQ(printedLines, 1) << full.err;
    const std::string last = full.errLines().back();
    EXPECT_TRUE(std::regex_match(last, engine)) << last;
    // The last line keeps the run's clock.
    EXPECT_GE(std::stod(last.substr(4)), printedAt) << full.err;
}

}  // namespace
}  // namespace boot_test
