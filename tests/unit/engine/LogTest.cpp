// Log line format, sinks and the on/off switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/engine/Log.h"

using namespace engine;

TEST(Log, CaptureSeesExactLinesInOrder) {
    Log log(false);
    auto cap = log.capture();
    log.info("hello");
    log.warning("wrong startRealIndex,correct to zero");
    log.error("path not found: a/b.pb");
    // An empty message still makes a line, consisting of the tag and its trailing space.
    log.info("");
    log.info("多字节 text");
    std::vector<std::string> expected{"[I] hello", "[W] wrong startRealIndex,correct to zero",
                                      "[E] path not found: a/b.pb", "[I] ", "[I] 多字节 text"};
    EXPECT_EQ(cap->lines(), expected);
    // contains matches whole lines only: the same text cut off before ": a/b.pb" is not found.
    EXPECT_TRUE(cap->contains("[E] path not found: a/b.pb"));
    EXPECT_FALSE(cap->contains("[E] path not found"));
    cap->clear();
    EXPECT_TRUE(cap->lines().empty());
}

TEST(Log, SwitchDropsLinesWhileOff) {
    Log log(false);
    auto cap = log.capture();
    log.info("one");
    log.setEnabled(false);
    EXPECT_FALSE(log.enabled());
    // A line logged while off is lost, not held back, so it is missing even after logging is
    // switched on again.
    log.error("dropped");
    log.setEnabled(true);
    log.warning("two");
    EXPECT_EQ(cap->lines(), (std::vector<std::string>{"[I] one", "[W] two"}));
}

TEST(Log, SinksCanBeRemoved) {
    Log log(false);
    auto a = log.capture();
    auto b = log.capture();
    log.info("both");
    // The raw pointer only identifies the sink. The test still holds the capture, so its earlier
    // lines stay readable after removal.
    log.removeSink(a.get());
    log.info("only b");
    log.clearSinks();
    log.info("nobody");
    EXPECT_EQ(a->lines(), (std::vector<std::string>{"[I] both"}));
    EXPECT_EQ(b->lines(), (std::vector<std::string>{"[I] both", "[I] only b"}));
}

TEST(Log, FileSinkWritesLinesAndCreatesDirectories) {
    // The process id keeps parallel test runs out of each other's directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("tavrin-log-" + std::to_string(::getpid()));
    auto path = (dir / "sub" / "client.log").string();
    {
        // Each log lives in its own scope, so the first is gone before the second opens the same
        // file, and both are gone before it is read back.
        Log log(false);
        ASSERT_NE(log.toFile(path, false), nullptr);
        log.info("a");
        log.error("b");
    }
    {
        Log log(false);
        ASSERT_NE(log.toFile(path), nullptr);  // appends
        log.warning("c");
    }
    std::ifstream in(path);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "[I] a\n[E] b\n[W] c\n");
    std::filesystem::remove_all(dir);
}

TEST(Log, UnopenableFileGivesNoSink) {
    Log log(false);
    // Directories cannot be made under /proc, so opening fails; the caller gets null, not an
    // exception.
    EXPECT_EQ(log.toFile("/proc/definitely/not/writable.log"), nullptr);
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    Log log(false);
    auto cap = log.capture();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            // The order between threads is not fixed, so only the total of 4 * 200 = 800 lines and
            // each line's start are checked.
            for (int i = 0; i < 200; ++i) log.info("thread " + std::to_string(t));
        });
    // Joining first ensures every line is logged before the capture is read.
    for (auto& th : threads) th.join();
    auto lines = cap->lines();
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& l : lines) EXPECT_EQ(l.rfind("[I] thread ", 0), 0u) << l;
}
