// The recording stand-in keeps a readable trace instead of talking to a service.
#include "platform/natives/CrashReporter.h"

namespace natives {

const char* reportLevelName(ReportLevel level) {
    switch (level) {
        case ReportLevel::Log:
            return "Log";
        case ReportLevel::Debug:
            return "Debug";
        case ReportLevel::Info:
            return "Info";
        case ReportLevel::Warning:
            return "Warning";
        case ReportLevel::Assert:
            return "Assert";
        case ReportLevel::Error:
            return "Error";
        case ReportLevel::Exception:
            return "Exception";
    }
    // No case matches a value outside the enumerators, such as an integer cast to the type, so the
    // function still ends with valid text.
    return "?";
}

void RecordingCrashReporter::setAutoReportLevel(ReportLevel level) {
    calls_.push_back(std::string("autoReportLevel ") + reportLevelName(level));
}

void RecordingCrashReporter::setQuitOnException(bool quit) {
    calls_.push_back(std::string("quitOnException ") + (quit ? "true" : "false"));
}

void RecordingCrashReporter::registerLogCallback(LogCallback callback) {
    // Stored first because the next line tests callback_; the moved-from parameter would no longer
    // tell whether a callback was given.
    callback_ = std::move(callback);
    calls_.push_back(std::string("logCallback ") + (callback_ ? "set" : "none"));
}

void RecordingCrashReporter::init(const std::string& appId) {
    calls_.push_back("init " + appId);
}

void RecordingCrashReporter::crashReportWritten(const char* path) noexcept {
    std::size_t n = 0;
    // Copies byte by byte into the fixed array, which needs no allocation. `n + 1` keeps one place
    // for the terminator, so a path of 5000 characters is cut to 4095. calls_ is left alone, since
    // push_back could allocate.
    while (path[n] && n + 1 < sizeof lastReport_) {
        lastReport_[n] = path[n];
        ++n;
    }
    lastReport_[n] = '\0';
}

void RecordingCrashReporter::enableExceptionHandler() {
    calls_.push_back("exceptionHandler on");
}

}  // namespace natives
