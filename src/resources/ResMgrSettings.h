// The resource manager's static settings: directory and file names of the resource layout and
// the three editor switches. Scripts read all of them and may write the switches.
#pragma once

#include <string>

namespace engine {
class AppInfo;
}

namespace resources {

struct ResMgrSettings {
    static inline std::string updateDir = "update";
    static inline std::string abFileDir = "data";
    static inline std::string dataListFileName = "datalist.bytes";
    static inline std::string mainAbFileName = "mainbundles";
    static inline std::string resDir = "FBXs";
    // The next four come from the engine's directories; FillEngineSettings sets them.
    static inline std::string editResDataPath;
    static inline std::string luaRootPath;
    static inline std::string luaSrcPath;
    static inline std::string toLuaPath;
    // Editor only: every reader of a switch first asks whether the engine runs in its editor.
    static inline bool useEditorRes = true;
    static inline bool useLuaCode = true;
    static inline bool useUpdateRes = true;

    // Sub-folder of luaRootPath that holds the binding layer's own start-up scripts.
    static constexpr const char* kBindingScriptsFolder = "Runtime/";

    // Computes the directory settings from the engine's streaming-assets and data directories.
    static void FillEngineSettings(const engine::AppInfo& app);
};

}  // namespace resources
