// Platform identity, editor flag and the application's well-known directories.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

enum class Platform {
    Android,
    IPhone,
    WindowsPlayer,
    WindowsEditor,
    MacEditor,
    LinuxPlayer,
    LinuxEditor,
};

// Text names: "android", "iphone", "windows-player", "windows-editor", "mac-editor",
// "linux-player", "linux-editor".
std::string_view platformName(Platform p);
// Exact (case-sensitive) inverse of platformName.
std::optional<Platform> parsePlatform(std::string_view name);
bool isEditorPlatform(Platform p);

// Everything here is settable: the programs fill it from their command lines.
class AppInfo {
public:
    Platform platform() const { return platform_; }
    // Also resets the editor flag to the one the platform implies.
    void setPlatform(Platform p) {
        platform_ = p;
        editor_ = isEditorPlatform(p);
    }
    bool isEditor() const { return editor_; }
    void setEditor(bool editor) { editor_ = editor; }
    bool isMobile() const {
        return platform_ == Platform::Android || platform_ == Platform::IPhone;
    }

    const std::string& dataDir() const { return dataDir_; }
    void setDataDir(std::string p) { dataDir_ = std::move(p); }
    const std::string& persistentDataDir() const { return persistentDataDir_; }
    void setPersistentDataDir(std::string p) { persistentDataDir_ = std::move(p); }
    const std::string& streamingAssetsDir() const { return streamingAssetsDir_; }
    void setStreamingAssetsDir(std::string p) { streamingAssetsDir_ = std::move(p); }
    const std::string& temporaryCacheDir() const { return temporaryCacheDir_; }
    void setTemporaryCacheDir(std::string p) { temporaryCacheDir_ = std::move(p); }

private:
    Platform platform_ = Platform::LinuxPlayer;
    bool editor_ = false;
    std::string dataDir_;
    std::string persistentDataDir_;
    std::string streamingAssetsDir_;
    std::string temporaryCacheDir_;
};

}  // namespace engine
