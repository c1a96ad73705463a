// Everything the handler touches is preallocated here; it writes with write(2) and formats
// numbers by hand, because nothing that allocates or locks may run after a crash.
#include "platform/debug/CrashHandler.h"

#define UNW_LOCAL_ONLY
#include <fcntl.h>
#include <libunwind.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>

#include "platform/natives/CrashReporter.h"
#include "platform/script/CallRecord.h"

namespace dbg {

namespace {

// Turns a fatal signal or std::terminate into one text report. install fills gSettings and
// registers handleSignal and handleTerminate; both pass the gCrashing counter, call writeReport
// and then let the process die. writeReport takes the time, creates a new file through openReport
// and sends the header, the native stack and the script chain through a Writer. The path is built
// in gSettings.path, which is also what the callers print and the reporter receives, so it holds
// until the next report. install has to run first, because the directory, build and application id
// come from it.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kTextSize = 256;
constexpr int kMaxNativeFrames = 64;
constexpr int kMaxScriptFrames = 32;

struct Settings {
    char cacheDir[kPathSize] = {};
    char build[kTextSize] = {};
    char appId[kTextSize] = {};
    natives::CrashReporter* reporter = nullptr;
    char path[kPathSize] = {};
    // The handler's frames have to fit in here, among them a Writer with its 4096-byte buffer and
    // the unwinder's context and cursor.
    char alternateStack[64 * 1024] = {};
};
Settings gSettings;
std::atomic<bool> gInstalled{false};
// Counts entries into the two handlers. The one that finds 0 writes the report; a later one, such
// as a crash while the report is being written, goes straight to ending the process.
std::atomic<int> gCrashing{0};

void copyText(char* to, std::size_t size, const std::string& from) {
    // Text that does not fit is cut. One byte is kept for the terminator, so a build string of 300
    // characters becomes 255.
    std::size_t n = std::min(size - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// A fixed buffer that appends text and numbers without allocating.
class Writer {
public:
    explicit Writer(int fd) : fd_(fd) {}
    ~Writer() { flush(); }
    Writer& text(const char* s) {
        while (s && *s) put(*s++);
        return *this;
    }
    // Digits are collected lowest first and put out backwards; the do loop gives 0 its one digit.
    // Zeros pad up to width: 7 with width 2 is collected as 7, 0 and printed as 07. width must
    // stay within the 32 places of digits, and base between 2 and 16.
    Writer& number(unsigned long long v, int base = 10, int width = 0) {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 32);
        while (n < width) digits[n++] = '0';
        while (n) put(digits[--n]);
        return *this;
    }
    void flush() {
        std::size_t done = 0;
        while (done < used_) {
            // write may take part of the data, so the loop goes on from the first byte left. An
            // error ends it and drops the rest, so a full disk cannot keep the process looping
            // here.
            ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        used_ = 0;
    }

private:
    void put(char c) {
        if (used_ == sizeof buffer_) flush();
        buffer_[used_++] = c;
    }
    int fd_;
    char buffer_[4096];
    std::size_t used_ = 0;
};

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// UTC calendar fields from seconds since the epoch (days-from-civil inverted), without gmtime.
void utcFields(long long t, int f[6]) {
    // Holds for t >= 0. Years are counted from 1 March, which puts the leap day last. For
    // 951782400, days is 11016, then 730484 after the shift; era 4, doe 146096, yoe 399, doy 365
    // and mp 11 give day 29, month 2 and, as January and February belong to the next calendar
    // year, 1600 + 399 + 1 = 2000.
    long long days = t / 86400, rem = t % 86400;
    f[3] = static_cast<int>(rem / 3600);
    f[4] = static_cast<int>(rem % 3600 / 60);
    f[5] = static_cast<int>(rem % 60);
    days += 719468;
    long long era = days / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    f[2] = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    f[1] = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f[0] = static_cast<int>(yoe + era * 400 + (f[1] <= 2));
}

// <cache dir>/crash-YYYYMMDD-HHMMSS[-n].txt, created exclusively so no report is overwritten.
int openReport(int fields[6]) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* p = gSettings.path;
        // The directory may fill the buffer up to its last 64 bytes. The longest rest, stem, date,
        // time, attempt, extension and terminator, takes 30, so the copies below need no check of
        // their own.
        char* end = p + kPathSize - 64;
        for (const char* s = gSettings.cacheDir; *s && p < end;) *p++ = *s++;
        const char* stem = "/crash-";
        for (const char* s = stem; *s;) *p++ = *s++;
        auto two = [&](int v) {
            *p++ = static_cast<char>('0' + v / 10 % 10);
            *p++ = static_cast<char>('0' + v % 10);
        };
        two(fields[0] / 100);
        two(fields[0] % 100);
        two(fields[1]);
        two(fields[2]);
        *p++ = '-';
        two(fields[3]);
        two(fields[4]);
        two(fields[5]);
        if (attempt > 0) {
            *p++ = '-';
            // Two digits are enough for attempts 1 to 99: a second report within the same second
            // ends in -01.txt.
            two(attempt);
        }
        for (const char* s = ".txt"; *s;) *p++ = *s++;
        *p = '\0';
        int fd = ::open(gSettings.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A taken name is the one failure worth another try. Others, such as a missing directory,
        // would repeat for each name.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void writeNativeStack(Writer& w) {
    w.text("\nnative stack:\n");
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) {
        w.text("  (not available)\n");
        return;
    }
    // unw_step comes before the first read, so #0 is the caller of writeNativeStack and not this
    // function.
    for (int i = 0; i < kMaxNativeFrames && unw_step(&cursor) > 0; ++i) {
        unw_word_t ip = 0, offset = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        char name[256];
        w.text("  #").number(static_cast<unsigned>(i)).text(" 0x").number(ip, 16, 12);
        if (unw_get_proc_name(&cursor, name, sizeof name, &offset) == 0)
            w.text(" ").text(name).text("+0x").number(offset, 16);
        w.text("\n");
    }
}

// The thread's frames through the debug interface, which reads the stack without allocating.
void writeScriptChain(Writer& w) {
    w.text("\nscript call chain (last call into the framework):\n");
    lua_State* L = script::gLastBindingCaller.load(std::memory_order_relaxed);
    if (!L) {
        w.text("  (no script has called the framework)\n");
        return;
    }
    lua_Debug ar;
    int written = 0;
    for (int level = 0; level < kMaxScriptFrames && lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Sln", &ar)) break;
        // A C function has no current line (-1), so it gets a fixed label instead of a source
        // position.
        if (ar.currentline < 0 && std::strcmp(ar.what, "C") == 0) {
            w.text("  [C]");
        } else {
            w.text("  ").text(ar.short_src).text(":").number(static_cast<unsigned>(ar.currentline));
        }
        if (ar.name)
            w.text(" in function '").text(ar.name).text("'");
        else if (std::strcmp(ar.what, "main") == 0)
            w.text(" in main chunk");
        w.text("\n");
        ++written;
    }
    if (!written) w.text("  (no script frame was active)\n");
}

// The signal stays blocked while its handler runs, as SA_NODEFER is not set. The raise at the end
// therefore takes effect when the handler returns, with the default action already in place.
void handleSignal(int sig, siginfo_t* info, void*) {
    if (gCrashing.fetch_add(1) == 0) {
        const char* path = CrashHandler::writeReport(sig, nullptr);
        if (path && *path) {
            Writer err(2);
            err.text("tavrin: crash report written to ").text(path).text("\n");
        }
    }
    (void)info;
    // Default action: the process ends by this signal, as it would have without us.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void handleTerminate() {
    const char* what = "std::terminate";
    try {
        // Rethrowing the current exception is how its message is reached. When there is none, as
        // after a direct call of std::terminate, the preset text stays.
        if (auto e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    if (gCrashing.fetch_add(1) == 0) {
        const char* path = CrashHandler::writeReport(0, what);
        if (path && *path) {
            Writer err(2);
            err.text("tavrin: crash report written to ").text(path).text("\n");
        }
    }
    ::signal(SIGABRT, SIG_DFL);
    // SIGABRT is back at its default action here, so abort ends the process without entering
    // handleSignal.
    std::abort();
}

}  // namespace

void CrashHandler::install(const CrashSettings& settings) {
    copyText(gSettings.cacheDir, kPathSize, settings.cacheDir);
    copyText(gSettings.build, kTextSize, settings.build);
    copyText(gSettings.appId, kTextSize, settings.appId);
    gSettings.reporter = settings.reporter;
    // exchange returns the earlier value: the first call goes on to register the handlers, and
    // later ones stop here with the new settings already copied.
    if (gInstalled.exchange(true)) return;
    // Stack overflows crash on the exhausted stack: run the handler on its own.
    stack_t alt{};
    alt.ss_sp = gSettings.alternateStack;
    alt.ss_size = sizeof gSettings.alternateStack;
    ::sigaltstack(&alt, nullptr);
    struct sigaction action {};
    action.sa_sigaction = &handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
    std::set_terminate(&handleTerminate);
}

const char* CrashHandler::writeReport(int sig, const char* reason) {
    int fields[6];
    const long long now = static_cast<long long>(::time(nullptr));
    utcFields(now, fields);
    int fd = openReport(fields);
    if (fd < 0) return nullptr;
    {
        // The inner block ends the Writer's life before fsync and close: its destructor flushes
        // the last buffered text while fd is still open.
        Writer w(fd);
        w.text("Tavrin crash report\n");
        if (sig) {
            w.text("signal: ")
                .text(signalName(sig))
                .text(" (")
                .number(static_cast<unsigned>(sig))
                .text(")\n");
        } else {
            w.text("terminate: ").text(reason ? reason : "std::terminate").text("\n");
        }
        w.text("build: ").text(gSettings.build).text("\n");
        w.text("crash reporter app id: ").text(gSettings.appId).text("\n");
        w.text("time: ").number(fields[0]).text("-").number(fields[1], 10, 2).text("-");
        w.number(fields[2], 10, 2).text(" ").number(fields[3], 10, 2).text(":");
        w.number(fields[4], 10, 2).text(":").number(fields[5], 10, 2).text(" UTC\n");
        writeNativeStack(w);
        // Reading the script state may itself crash, so what is known up to here goes to the file
        // first.
        w.flush();
        writeScriptChain(w);
    }
    ::fsync(fd);
    ::close(fd);
    // The reporter is told after the close, when the file is complete.
    if (gSettings.reporter) gSettings.reporter->crashReportWritten(gSettings.path);
    return gSettings.path;
}

}  // namespace dbg
