// Crash reports from a child process that really dies (abort, std::terminate, a bad write),
// and the hand-over to the crash reporter stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/debug/CrashHandler.h"
#include "platform/natives/CrashReporter.h"
#include "platform/script/CallRecord.h"
#include "platform/script/LuaApi.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

// Forks child processes that die in different ways and checks the report each one leaves in a
// temporary directory. crashChild installs the handler, enters a Lua chunk and runs the crash from
// a C function called by that chunk, so native and script frames are both live at the moment of
// death. The parent learns the outcome only from the wait status and the files, since memory is
// not shared after a fork. The last test stays in one process and calls writeReport directly to
// follow the hand-over to the reporter.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("tavrin-crash-" + std::to_string(std::random_device{}()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Directory iteration order is unspecified, so callers rely on the count or on a lone element.
std::vector<fs::path> reports(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("crash-", 0) == 0) out.push_back(e.path());
    return out;
}

void install(const fs::path& dir, natives::CrashReporter* reporter) {
    dbg::CrashHandler::install({dir.string(), "crash-test 1.2.3", "0123456789", reporter});
}

// Runs `crash` in a child with the handler installed and a script frame recorded; returns the
// child's wait status.
template <class F>
int crashChild(const fs::path& dir, F crash) {
    // Handler and Lua state are created after the fork, so the crash ends the child and the test
    // process lives on.
    pid_t pid = fork();
    if (pid == 0) {
        natives::RecordingCrashReporter reporter;
        install(dir, &reporter);
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        // The binding boundary records the calling thread; a C function stands in for it.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(&crash));
        // Only a lambda without captures converts to a lua_CFunction, so the callable travels as a
        // light userdata upvalue. The address stays valid because `crash` lives in this frame
        // until the child ends.
        lua_pushcclosure(
            L,
            [](lua_State* S) -> int {
                // Has to come before the crash, which is not expected to return.
                script::recordBindingCall(S);
                (*static_cast<F*>(lua_touserdata(S, lua_upvalueindex(1))))();
                return 0;
            },
            1);
        lua_setglobal(L, "native");
        const char* chunk = "local function inner()\n  native()\nend\ninner()\n";
        luaL_loadbuffer(L, chunk, std::strlen(chunk), "@Scripts/Boom.lua");
        lua_pcall(L, 0, 0, 0);
        // Reached only if the crash did not kill the process. The parent then sees a normal exit
        // and its WIFSIGNALED check fails. _exit also skips the exit handlers copied from the test
        // process.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// `signal` is compared with the wait status, while `firstLine` is searched for anywhere in the
// report.
struct Case {
    const char* name;
    void (*crash)();
    int signal;
    const char* firstLine;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

void doAbort() {
    std::abort();
}
void doTerminate() {
    try {
        throw std::runtime_error("no handler for this");
    } catch (...) {
        // Called inside the catch block so that the exception is still current and its message can
        // be read.
        std::terminate();
    }
}
void doSegv() {
    // volatile keeps the compiler from dropping the write.
    volatile int* p = nullptr;
    *p = 1;
}

class CrashCases : public ::testing::TestWithParam<Case> {};

TEST_P(CrashCases, WriteOneReportWithCauseNativeStackAndScriptLines) {
    TempDir dir;
    const Case& c = GetParam();
    auto fn = c.crash;
    int status = crashChild(dir.path, [fn] { fn(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    auto files = reports(dir.path);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(files[0].filename().string(), MatchesRegex("crash-[0-9]{8}-[0-9]{6}\\.txt"));
    std::string text = readAll(files[0]);
    EXPECT_THAT(text, HasSubstr(c.firstLine));
    EXPECT_THAT(text, HasSubstr("build: crash-test 1.2.3\n"));
    EXPECT_THAT(text, HasSubstr("crash reporter app id: 0123456789\n"));
    EXPECT_THAT(text, HasSubstr("native stack:\n  #0 0x"));
    EXPECT_THAT(text, HasSubstr("Scripts/Boom.lua:2 in function 'inner'\n"));
    EXPECT_THAT(text, HasSubstr("Scripts/Boom.lua:4 in main chunk\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CrashCases,
    ::testing::Values(Case{"abort", &doAbort, SIGABRT, "signal: SIGABRT (6)\n"},
                      Case{"terminate", &doTerminate, SIGABRT, "terminate: no handler for this\n"},
                      Case{"segv", &doSegv, SIGSEGV, "signal: SIGSEGV (11)\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CrashHandler, HandsTheReportToTheCrashReporterAndNeverOverwritesOne) {
    TempDir dir;
    natives::RecordingCrashReporter reporter;
    install(dir.path, &reporter);
    std::string first = dbg::CrashHandler::writeReport(SIGSEGV, nullptr);
    EXPECT_EQ(std::string(reporter.lastCrashReport()), first);
    std::string second = dbg::CrashHandler::writeReport(SIGSEGV, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(reports(dir.path).size(), 2u);
    EXPECT_EQ(std::string(reporter.lastCrashReport()), second);
    // The handler was given the address of a local reporter, so it is detached before that object
    // goes away.
    install(dir.path, nullptr);
}

}  // namespace
