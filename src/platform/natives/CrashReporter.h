// The crash-reporting SDK's native side, behind an interface a phone build replaces.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace natives {

/// The SDK's seven report levels, lowest first.
enum class ReportLevel { Log, Debug, Info, Warning, Assert, Error, Exception };

class CrashReporter {
public:
    using LogCallback = std::function<void(ReportLevel, const std::string&)>;
    virtual ~CrashReporter() = default;

    /// Reports are sent automatically from this level upwards.
    virtual void setAutoReportLevel(ReportLevel level) = 0;
    virtual void setQuitOnException(bool quit) = 0;
    /// An empty callback registers none.
    virtual void registerLogCallback(LogCallback callback) = 0;
    virtual void init(const std::string& appId) = 0;
    virtual void enableExceptionHandler() = 0;
    /// A crash report was written to `path`. Called from a signal handler: an implementation
    /// may only do async-signal-safe work (copy the path, write(2), no allocation).
    virtual void crashReportWritten(const char* path) noexcept { (void)path; }
};

/// Desktop stand-in: reports nothing, remembers every call so tools and tests can read them.
class RecordingCrashReporter : public CrashReporter {
public:
    void setAutoReportLevel(ReportLevel level) override;
    void setQuitOnException(bool quit) override;
    void registerLogCallback(LogCallback callback) override;
    void init(const std::string& appId) override;
    void enableExceptionHandler() override;
    /// Keeps the path (a phone SDK would send the report on the next start).
    void crashReportWritten(const char* path) noexcept override;
    /// The last report handed over, empty when none.
    const char* lastCrashReport() const { return lastReport_; }

    /// One line per call, in call order, e.g. "init 0123456789".
    const std::vector<std::string>& calls() const { return calls_; }
    bool hasLogCallback() const { return static_cast<bool>(callback_); }

private:
    std::vector<std::string> calls_;
    LogCallback callback_;
    char lastReport_[4096] = {};
};

const char* reportLevelName(ReportLevel level);

}  // namespace natives
