// The scripts' handle on the application: the application table, start-up switches, versions,
// platform, language, logging, and the engine's scene, focus and pause events.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/script/Reference.h"
#include "platform/script/Value.h"

namespace engine {
class Engine;
}

namespace boot {

class GameMgr : public engine::Component {
public:
    static inline const std::string AppName = "Qorv_Game";
    static inline const std::string BasicVersion = "01.01.01";
    static inline GameMgr* gInstance = nullptr;
    static GameMgr* Instance() { return gInstance; }

    script::TableRef luaTable;

    /// Calls luaTable[funcName](luaTable, args); a missing function is logged, nothing is
    /// called without a table. Errors of the script function propagate as script::LuaError.
    void CallLua(const std::string& funcName, const script::Value& args);

    static void SetAppTable(script::TableRef Apptable);
    /// Reads the four start-up switches from func()'s table and stores them all, or throws
    /// (an error for the calling script) and stores none.
    static void SetInitArgs(script::FunctionRef func);
    static std::string GetLocalVersion();
    static int GetCurPlatform();
    static std::string GetSysLanguage();
    static void Log(const std::string& log);
    static void LogWarning(const std::string& log);
    static void LogError(const std::string& log);

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override;
    void onApplicationPause(bool paused) override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void onSceneLoaded();
    // Application events: script errors are logged, never thrown into the frame loop.
    void raise(const std::string& funcName, const script::Value& args);

    int sceneListener_ = 0;
};

/// The engine's language name for a POSIX locale such as "zh_CN.UTF-8" ("Unknown" if none).
std::string languageForLocale(const std::string& locale);

/// The engine of the live game manager or script host, or nullptr when neither exists.
engine::Engine* liveEngine();

}  // namespace boot
