// Creation, search paths, running scripts, calls by name, engine waits and destruction of the
// script host.
#include "boot/LuaMgr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "boot/AbLuaMgr.h"
#include "boot/ScriptRegistration.h"
#include "codecs/Codecs.h"
#include "platform/engine/AppInfo.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Error.h"
#include "platform/script/Looper.h"
#include "platform/script/WaitScheduler.h"
#include "resources/ResMgrSettings.h"
#include "util/Util2.h"

extern "C" {
// Declared with C linkage to match the C libraries that define them; otherwise the linker would
// search for C++ names.
int luaopen_lpeg(lua_State* L);
int luaopen_bit(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace boot {

namespace {

struct NativeLibrary {
    const char* name;
    lua_CFunction opener;
};

// Opened after the codec modules, in the order scripts expect.
constexpr NativeLibrary kNativeLibraries[] = {
    {"lpeg", &luaopen_lpeg},
    {"bit", &luaopen_bit},
    {"socket.core", &luaopen_socket_core},
};

// Both parameters are taken by value, because the routine outlives the call that started it. A
// null operation is not awaited and the callback runs at once; without a callback the routine
// merely waits.
engine::Routine waitThenCall(LuaMgr::Wait wait, script::FunctionRef callBack) {
    if (auto* w = std::get_if<engine::WaitAwaiter>(&wait)) {
        co_await *w;
    } else if (auto& op = std::get<std::shared_ptr<engine::AsyncOperation>>(wait)) {
        co_await *op;
    }
    if (callBack) {
        callBack.tryInvoke();
        callBack.release();
    }
}

}  // namespace

// Without links from outside, the component uses its own; links_ is never null, and
// LuaCallUtil::Ensure hands the same links to ResMgr.
LuaMgr::LuaMgr(BootLinks* links) : links_(links ? links : &ownLinks_) {}

void LuaMgr::awake() {
    // Set before the state exists, so a live instance may still have no lua; CallMethod checks
    // both.
    gInstance = this;
    engine::Log& log = engine().log();
    try {
        lua = std::make_unique<script::State>();
        // Components that call global script functions by name find the state here.
        engine().services().provide<script::State>(lua.get());
        // The hook keeps a reference to the engine's log, so the log has to outlive the state.
        lua->setLog([&log](int level, std::string_view text, std::string_view source) {
            log.write(static_cast<engine::LogLevel>(level), text, source);
        });
        openNativeLibraries();
        // Discards whatever the library openers left on the stack before classes are registered.
        lua->setTop(0);
        registerFrameworkClasses(*lua, engine());
        // The wait functions exist from the state's creation; they run on this component.
        lua->setWaitHost(this);
        InitStart();
    } catch (const std::exception& e) {
        // The exception stops here and its text is kept. Since lua is assigned early, a non-null
        // lua does not prove that start-up finished.
        startError_ = e.what();
        log.error(startError_);
    }
}

// Needs only a state, no LuaMgr, so other owners of a state can open the same libraries.
void openClientLibraries(script::State& state) {
    codecs::openAll(state.L());
    for (const NativeLibrary& lib : kNativeLibraries) state.openLibrary(lib.name, lib.opener);
}

void LuaMgr::openNativeLibraries() {
    openClientLibraries(*lua);
}

void LuaMgr::InitStart() {
    // The order matters: search paths and reader are in place before the state starts, so anything
    // loaded from then on goes through them. The looper comes last and is bound to a started
    // state.
    InitLuaPath();
    installReader();
    lua->start();
    StartLooper();
}

void LuaMgr::InitLuaPath() {
    const engine::AppInfo& app = engine().app();
    // Filled only when still empty, so paths set earlier are kept.
    if (resources::ResMgrSettings::luaSrcPath.empty())
        resources::ResMgrSettings::FillEngineSettings(app);
    if (app.isEditor()) {
        // With an error code, a missing or unreadable directory counts as false instead of
        // throwing. The two paths are added together or not at all.
        std::error_code ec;
        if (std::filesystem::is_directory(resources::ResMgrSettings::luaSrcPath, ec)) {
            lua->files().addSearchPath(resources::ResMgrSettings::luaSrcPath);
            lua->files().addSearchPath(resources::ResMgrSettings::toLuaPath);
        }
    } else if (app.platform() == engine::Platform::WindowsPlayer) {
        // Binary mode leaves line endings untranslated, to be handled below. A missing file is no
        // error and adds no path.
        std::ifstream in(luaPathFile, std::ios::binary);
        std::string line;
        while (in && std::getline(in, line)) {
            // A line ending is not part of the path; nothing else is trimmed.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            engine().log().info("加入本地路径 = " + line);
            lua->files().addSearchPath(line);
        }
    }
}

void LuaMgr::installReader() {
    // Every identity reads through the script bundle reader's hook; it serves loose files
    // itself where the identity allows them.
    AbLuaMgr::Install(engine(), *lua, *links_);
}

void LuaMgr::StartLooper() {
    // A second call keeps the looper that is already there.
    if (loop) return;
    auto& looper = sceneObject().addComponent<script::Looper>();
    looper.bind(*lua);
    loop = looper.ref();
}

void LuaMgr::StartUpdate() {
    Values results = lua->doFile("UpdateEnter.lua", false);
    // A script without results becomes a null table here, so it ends in the error below. Unlike in
    // awake, these errors go to the caller.
    script::TableRef table = results.empty() ? script::TableRef() : results.front().table();
    if (!table) throw script::LuaError("UpdateEnter.lua did not return a table");
    script::FunctionRef firstInit = table.getFunction("FirstInit");
    if (!firstInit)
        throw script::LuaError("the table returned by UpdateEnter.lua has no function FirstInit");
    firstInit.call();
    firstInit.release();
}

LuaMgr::Values LuaMgr::DoFile(const std::string& filename) {
    return lua->doFile(filename, false);
}

LuaMgr::Values LuaMgr::DoPathFile(const std::string& filePath) {
    std::optional<std::string> bytes =
        util::Util2::ReadBytes(engine().app(), engine().log(), filePath);
    // A file that could not be read gives the same empty list as a script that returns nothing.
    if (!bytes) return {};
    return lua->doString(*bytes, filePath);
}

LuaMgr::Values LuaMgr::DoStr(const std::string& luaStr) {
    return lua->doString(luaStr, "LuaMgrDoStr");
}

script::FunctionRef LuaMgr::GetFunction(const std::string& FuncName) {
    return lua->getFunction(FuncName);
}

script::TableRef LuaMgr::GetTable(const std::string& TableName) {
    return lua->getTable(TableName);
}

std::optional<LuaMgr::Values> LuaMgr::CallFunction(const std::string& funcName,
                                                   const Values& args) {
    script::FunctionRef func = lua->getFunction(funcName);
    // No value means that the function does not exist; an empty list means that it ran and
    // returned nothing.
    if (!func) return std::nullopt;
    Values results = func.call(args);
    func.release();
    return results;
}

std::optional<LuaMgr::Values> LuaMgr::CallMethod(const std::string& module, const std::string& func,
                                                 const Values& args) {
    // Static, so it may be called before the host awakes or after it is destroyed. "TestMain" and
    // "Main" are looked up as "TestMain.Main".
    if (!gInstance || !gInstance->lua) return std::nullopt;
    return gInstance->CallFunction(module + "." + func, args);
}

void LuaMgr::LuaGC() {
    lua->collectGarbage();
}

void LuaMgr::LuaCxCoroutine(Wait yIns, script::FunctionRef callBack) {
    // Both arguments are moved into the routine, which runs on this component and so depends on
    // it.
    startRoutine(waitThenCall(std::move(yIns), std::move(callBack)));
}

void LuaMgr::onDestroy() {
    // The looper is bound to the state and must go before it. The reference is empty when the
    // looper has already been destroyed.
    if (auto* looper = loop.get()) engine().destroyImmediate(*looper);
    loop = {};
    if (lua) {
        // Withdraws the service only if it is still this state; one provided by another host
        // stays.
        if (engine().service<script::State>() == lua.get())
            engine().services().provide<script::State>(nullptr);
        // The reader was installed on this state, so it is taken out before the state closes.
        AbLuaMgr::Uninstall();
        lua->close();
        lua.reset();
    }
    // A newer host that has taken over the pointer keeps it.
    if (gInstance == this) gInstance = nullptr;
}

}  // namespace boot
