// Platform names and their parsing.
#include "platform/engine/AppInfo.h"

#include <array>
#include <utility>

namespace engine {

namespace {
// Both lookups read this table, so a listed name parses back to its platform. Keep the count equal
// to the rows: a larger one adds value-initialised rows pairing an empty name with Android.
constexpr std::array<std::pair<Platform, std::string_view>, 7> kNames{{
    {Platform::Android, "android"},
    {Platform::IPhone, "iphone"},
    {Platform::WindowsPlayer, "windows-player"},
    {Platform::WindowsEditor, "windows-editor"},
    {Platform::MacEditor, "mac-editor"},
    {Platform::LinuxPlayer, "linux-player"},
    {Platform::LinuxEditor, "linux-editor"},
}};
}  // namespace

std::string_view platformName(Platform p) {
    for (auto& [platform, name] : kNames)
        if (platform == p) return name;
    return "unknown";
}

std::optional<Platform> parsePlatform(std::string_view name) {
    for (auto& [platform, n] : kNames)
        if (n == name) return platform;
    return std::nullopt;
}

// setPlatform() takes the editor flag from here, so a new editor platform must be listed too.
bool isEditorPlatform(Platform p) {
    return p == Platform::WindowsEditor || p == Platform::MacEditor || p == Platform::LinuxEditor;
}

}  // namespace engine
