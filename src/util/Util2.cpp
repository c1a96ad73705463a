// The epoch is a local wall-clock time, so the local UTC offset enters every reading.
#include "util/Util2.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "platform/engine/AppInfo.h"
#include "platform/engine/LocalWebRequest.h"
#include "platform/engine/Log.h"

namespace util {

namespace {

constexpr double kEpochWallSeconds = 8 * 3600.0;  // 1970-01-01 08:00:00 as a wall-clock value

// Microseconds of the local wall clock counted from 1970-01-01 00:00:00 wall time.
double localWallMicros() {
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The offset belongs to this same instant, so daylight saving is included. At UTC+9 and Unix
    // time 0 the wall clock reads 32400 s; less the epoch's 28800 s, NowSec gives 3600.
    return static_cast<double>(micros.count()) + static_cast<double>(local.tm_gmtoff) * 1e6;
}

std::optional<std::string> gContentPath;
std::mutex gContentPathLock;

}  // namespace

int32_t Util2::NowSec() {
    double seconds = localWallMicros() / 1e6 - kEpochWallSeconds;
    // Going through 64 bits first avoids the undefined conversion of a double outside the 32-bit
    // range.
    return static_cast<int32_t>(static_cast<int64_t>(seconds));  // toward zero, then 32 bits
}

double Util2::NowSecMill() {
    return localWallMicros() / 1e3 - kEpochWallSeconds * 1e3;
}

std::string Util2::contentPathFor(const engine::AppInfo& app) {
    const std::string& dd = app.dataDir();
    switch (app.platform()) {
        case engine::Platform::WindowsEditor:
        case engine::Platform::MacEditor:
            return "file://" + dd + "/";
        case engine::Platform::IPhone:
            return "file://" + dd + "/Raw/";
        case engine::Platform::Android:
            return "jar:file://" + dd + "!/assets/";
        default:
            return "file://" + dd + "/StreamingAssets/";
    }
}

// The first caller's app decides the prefix; later calls ignore their argument until the reset.
// The returned reference is used after the lock is released, so it must not be held across a
// reset.
const std::string& Util2::AppContentPath(const engine::AppInfo& app) {
    std::lock_guard lock(gContentPathLock);
    if (!gContentPath) gContentPath = contentPathFor(app);
    return *gContentPath;
}

void Util2::resetAppContentPathForTests() {
    std::lock_guard lock(gContentPathLock);
    gContentPath.reset();
}

std::optional<std::string> Util2::ReadBytes(const engine::AppInfo& app, engine::Log& log,
                                            std::string_view path) {
    // The request blocks the calling thread until the content is read or has failed.
    engine::WebResult result =
        engine::LocalWebRequest::get(AppContentPath(app) + std::string(path));
    if (!result.ok) {
        log.error("读取数据异常: " + result.error);
        return std::nullopt;
    }
    return std::move(result.bytes);
}

}  // namespace util
