// What the desktop stand-ins answer for the device itself: a clipboard, the system language,
// free disk space, the game's logo and background.
#pragma once

#include <mutex>
#include <string>

namespace natives {

struct DesktopDeviceOptions {
    std::string language;  ///< empty: from LANG ("en_GB.UTF-8" gives "en"), else "en"
    std::string logo;      ///< what the logo and background queries answer
    std::string background;
    std::string diskPath = ".";  ///< free space is measured where this lies
};

class DesktopDevice {
public:
    explicit DesktopDevice(DesktopDeviceOptions options = {});
    void copy(const std::string& text);
    std::string paste() const;
    const std::string& language() const { return language_; }
    // Free space in MiB, 0 when it cannot be read.
    double freeDiskMiB() const;
    const DesktopDeviceOptions& options() const { return options_; }

private:
    DesktopDeviceOptions options_;
    std::string language_;
    mutable std::mutex mutex_;
    std::string clipboard_;  // under mutex_
};

}  // namespace natives
