// Game manager: application table and events, start-up switches, versions, platform, language.
#include "boot/GameMgr.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "boot/AbLuaMgrSettings.h"
#include "boot/LuaMgr.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/script/Error.h"
#include "resources/ResMgr.h"
#include "resources/ResMgrSettings.h"

namespace boot {

// Static functions have no component to ask for an engine, so they go through whichever singleton
// is alive. The script host is the fallback for times without a manager, for example while
// LuaCallUtil::Ensure has added LuaMgr but not yet GameMgr.
engine::Engine* liveEngine() {
    if (GameMgr::gInstance) return &GameMgr::gInstance->engine();
    if (LuaMgr::gInstance) return &LuaMgr::gInstance->engine();
    return nullptr;
}

void GameMgr::awake() {
    // The latest manager to awake takes over the static pointer.
    gInstance = this;
    // The listener captures this, so onDestroy has to remove it before the object goes away.
    sceneListener_ = engine().scenes().addSceneLoadedListener(
        [this](engine::Scene&, engine::SceneLoadMode) { onSceneLoaded(); });
}

void GameMgr::start() {
    engine().log().info("GameMgr。。。。。。。。。。。。。start");
}

void GameMgr::onDestroy() {
    // Zero stands for no listener; resetting it keeps a repeated call from removing the same
    // listener twice.
    if (sceneListener_) engine().scenes().removeSceneLoadedListener(sceneListener_);
    sceneListener_ = 0;
    // Only the current holder clears the pointer, so an old manager destroyed after a newer one
    // awoke leaves the newer one in place.
    if (gInstance == this) gInstance = nullptr;
    engine().log().info("~GameMgr was destroy");
}

void GameMgr::onSceneLoaded() {
    // The resource manager hears of the new scene before the scripts do. The scripts then get the
    // active scene's name; the scene passed to the listener is not used.
    resources::ResMgr::GameLevelWasLoaded();
    raise("OnLevelWasLoaded", script::Value(engine().scenes().activeScene().name()));
}

void GameMgr::onApplicationFocus(bool focused) {
    raise("OnApplicationFocus", script::Value(focused));
}

void GameMgr::onApplicationPause(bool paused) {
    raise("OnApplicationPause", script::Value(paused));
}

// The catch sits here and not in CallLua, so that direct callers of CallLua still receive the
// exception.
void GameMgr::raise(const std::string& funcName, const script::Value& args) {
    try {
        CallLua(funcName, args);
    } catch (const std::exception& e) {
        engine().log().error(e.what());
    }
}

void GameMgr::CallLua(const std::string& funcName, const script::Value& args) {
    // Events that arrive before a script has called SetAppTable end here without a log line.
    if (!luaTable.valid()) return;
    script::FunctionRef func = luaTable.getFunction(funcName);
    if (!func) {
        engine().log().error("注册的Lua函数没有找到，名字=" + funcName);
        return;
    }
    // The table goes first, so a function declared with a colon receives it as self: a pause
    // arrives as luaTable.OnApplicationPause(luaTable, true).
    func.call({script::Value(luaTable), args});
    func.release();
}

void GameMgr::SetAppTable(script::TableRef Apptable) {
    // Without a live manager the table is dropped, so this has to be called after the manager's
    // awake.
    if (gInstance) gInstance->luaTable = std::move(Apptable);
}

namespace {

// Strict on purpose of the all-or-nothing rule: a missing field, or a number such as 1, throws
// instead of counting as false or true.
bool readSwitch(const script::TableRef& table, const char* name) {
    script::Value v = table.get(script::Value(name));
    if (v.type() != script::Value::Type::Boolean)
        throw std::invalid_argument(std::string("SetInitArgs: field ") + name +
                                    " must be a boolean");
    return v.boolean();
}

}  // namespace

void GameMgr::SetInitArgs(script::FunctionRef func) {
    if (!func) throw std::invalid_argument("SetInitArgs: a function is required");
    std::vector<script::Value> results = func.call();
    // Only the first result is looked at; further results are ignored.
    if (results.empty() || results.front().type() != script::Value::Type::Table)
        throw std::invalid_argument("SetInitArgs: the function must return a table");
    script::TableRef table = results.front().table();
    // Every field is read and checked before any setting changes.
    const bool useEditorRes = readSwitch(table, "useEditorRes");
    const bool useLuaCode = readSwitch(table, "useLuaCode");
    const bool useUpdateRes = readSwitch(table, "useUpdateRes");
    script::Value url = table.get(script::Value("luaUrl"));
    // Nil leaves this empty, and storing it below then clears a URL set by an earlier call. A
    // number is refused, not converted to text.
    std::optional<std::string> luaUrl;
    if (url.type() == script::Value::Type::String)
        luaUrl = url.string();
    else if (!url.isNil())
        throw std::invalid_argument("SetInitArgs: field luaUrl must be a string or nil");
    resources::ResMgrSettings::useEditorRes = useEditorRes;
    resources::ResMgrSettings::useLuaCode = useLuaCode;
    resources::ResMgrSettings::useUpdateRes = useUpdateRes;
    AbLuaMgrSettings::luaUrl = std::move(luaUrl);
}

std::string GameMgr::GetLocalVersion() {
    // Without a live engine the editor cannot be recognised, and the answer is BasicVersion.
    engine::Engine* e = liveEngine();
    if (e && e->app().isEditor()) return "99.99.99";
    return BasicVersion;
}

// Scripts compare these numbers, so they must stay as they are. Editors are negative, and -3
// covers both an unlisted platform and the absence of an engine, which a caller cannot tell apart.
int GameMgr::GetCurPlatform() {
    engine::Engine* e = liveEngine();
    if (!e) return -3;
    switch (e->app().platform()) {
        case engine::Platform::Android:
            return 1;
        case engine::Platform::IPhone:
            return 2;
        case engine::Platform::WindowsPlayer:
            return 0;
        case engine::Platform::WindowsEditor:
            return -1;
        case engine::Platform::MacEditor:
            return -2;
        default:
            return -3;
    }
}

// Cuts the encoding and modifier first, then splits language from region: "zh_CN.UTF-8" becomes
// "zh_CN", then "zh" and "CN", giving "ChineseSimplified"; "de_DE@euro" ends as "de", giving
// "German".
std::string languageForLocale(const std::string& locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return "Unknown";
    std::string_view tag(locale);
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::string_view lang = tag.substr(0, tag.find_first_of("_-"));
    // The size test guards the substr: for "en" there is no separator, and starting at position 3
    // of a two-character view would throw std::out_of_range.
    std::string_view region = lang.size() < tag.size() ? tag.substr(lang.size() + 1) : "";
    // Chinese is handled apart because its name depends on the region, while the table below knows
    // one name per language code. A bare "zh" gets the general name.
    if (lang == "zh") {
        if (region == "CN" || region == "SG" || region == "Hans") return "ChineseSimplified";
        if (region == "TW" || region == "HK" || region == "MO" || region == "Hant")
            return "ChineseTraditional";
        return "Chinese";
    }
    // Several codes may share a name, such as "nb", "nn" and "no". The match is exact and
    // case-sensitive, and the scan stops at the first hit.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},
        {"be", "Belarusian"},    {"bg", "Bulgarian"},     {"ca", "Catalan"},
        {"cs", "Czech"},         {"da", "Danish"},        {"nl", "Dutch"},
        {"en", "English"},       {"et", "Estonian"},      {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
        {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},
        {"is", "Icelandic"},     {"id", "Indonesian"},    {"it", "Italian"},
        {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},
        {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"},
        {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
        {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
        {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},
        {"vi", "Vietnamese"},    {"hu", "Hungarian"},
    };
    for (const auto& [code, name] : kNames)
        if (code == lang) return std::string(name);
    return "Unknown";
}

std::string GameMgr::GetSysLanguage() {
    // The order is the POSIX precedence. The first variable that is set and not empty decides,
    // even when its locale has no name: LC_ALL=C with LANG=de_DE gives "Unknown".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return languageForLocale(value);
    }
    return "Unknown";
}

void GameMgr::Log(const std::string& log) {
    // With no live engine there is no log to write to, and the message is dropped; the two
    // functions below do the same.
    if (engine::Engine* e = liveEngine()) e->log().info(log);
}

void GameMgr::LogWarning(const std::string& log) {
    if (engine::Engine* e = liveEngine()) e->log().warning(log);
}

void GameMgr::LogError(const std::string& log) {
    if (engine::Engine* e = liveEngine()) e->log().error(log);
}

}  // namespace boot
