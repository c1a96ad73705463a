/*
 * Keeps a clipboard behind a mutex, so that any thread may use it, settles the language once at
 * construction, and measures free disk space anew on each query.
 */
#include "platform/natives/DesktopDevice.h"

#include <cstdlib>
#include <filesystem>

namespace natives {

namespace {
std::string languageFromEnvironment() {
    const char* lang = std::getenv("LANG");
    std::string code = lang ? lang : "";
    // Cuts at the first of the three marks; without one, npos keeps the whole text. "C.UTF-8"
    // becomes "C" and so ends as "en".
    code = code.substr(0, code.find_first_of("_.@"));
    return code.empty() || code == "C" || code == "POSIX" ? "en" : code;
}
}  // namespace

DesktopDevice::DesktopDevice(DesktopDeviceOptions options)
    : options_(std::move(options)),
      language_(options_.language.empty() ? languageFromEnvironment() : options_.language) {}

void DesktopDevice::copy(const std::string& text) {
    std::lock_guard lock(mutex_);
    clipboard_ = text;
}

std::string DesktopDevice::paste() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

double DesktopDevice::freeDiskMiB() const {
    std::error_code ec;
    const auto info = std::filesystem::space(options_.diskPath, ec);
    return ec ? 0.0 : static_cast<double>(info.available) / (1024.0 * 1024.0);
}

}  // namespace natives
