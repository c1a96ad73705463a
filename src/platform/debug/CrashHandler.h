// Crash reports: on SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and std::terminate, writes
// <cache dir>/crash-<time>.txt with the native stack, the script call chain of the thread
// that last called a binding, the build and the crash reporter's application id, hands the
// file to the crash reporter and says on stderr where it is.
#pragma once

#include <string>

namespace natives {
class CrashReporter;
}

namespace dbg {

struct CrashSettings {
    std::string cacheDir;
    std::string build;  // program name and version
    std::string appId;  // the crash reporter's application id
    natives::CrashReporter* reporter = nullptr;
};

class CrashHandler {
public:
    // Copies the settings into preallocated storage and installs the handlers (once per
    // process; a second call only replaces the settings).
    static void install(const CrashSettings& settings);
    // Writes a report as the handler would for `signal` (0 for std::terminate) and returns its
    // path; empty when it could not be written. Async-signal-safe.
    static const char* writeReport(int signal, const char* reason);
};

}  // namespace dbg
