// Script utilities: the client's clock and the reader of packed application content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class AppInfo;
class Log;
}  // namespace engine

namespace util {

class Util2 {
public:
    /// Seconds since 1970-01-01 08:00:00 on the local clock, truncated to 32 bits: Unix time
    /// on a device set to UTC+8, and offset by (local offset - 8 h) elsewhere.
    static int32_t NowSec();
    /// The same difference in milliseconds, with fraction.
    static double NowSecMill();

    /// URL prefix of the packed-content directory, built once from the platform identity and
    /// the data directory and reused afterwards.
    static const std::string& AppContentPath(const engine::AppInfo& app);
    /// Reads AppContentPath + path through the engine's blocking request; logs
    /// "读取数据异常: " + reason and returns nothing on any failure.
    static std::optional<std::string> ReadBytes(const engine::AppInfo& app, engine::Log& log,
                                                std::string_view path);

    /// Builds the prefix without caching (what AppContentPath caches).
    static std::string contentPathFor(const engine::AppInfo& app);
    /// Forgets the cached prefix; for tests that switch platform identities.
    static void resetAppContentPathForTests();
};

}  // namespace util
