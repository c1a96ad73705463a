// The dump binds a state of its own, as LuaMgr does, without booting a package.
#include "boot/ScriptApiDump.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "boot/LuaMgr.h"
#include "boot/ScriptRegistration.h"
#include "net/GameSocket.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/ScriptAll.h"
#include "platform/tween/TweenManager.h"

namespace boot {

namespace {

std::set<std::string> globalNames(lua_State* L) {
    std::set<std::string> names;
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // The type is tested first because lua_tostring converts a number key in place, which
        // would confuse the following lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) names.insert(lua_tostring(L, -2));
        // Drops the value and keeps the key, from which lua_next continues. After the last entry
        // lua_next has removed the key itself, leaving the globals table for the final pop.
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return names;
}

bool isFunctionGlobal(lua_State* L, const std::string& name) {
    lua_getglobal(L, name.c_str());
    bool fn = lua_isfunction(L, -1) != 0;
    lua_pop(L, 1);
    return fn;
}

// Names each preload once, so the types bound on first use are in the catalog with members.
void bindPreloads(script::State& state) {
    // A copy, since resolving a path can bind types and so change the catalog during the loop.
    const auto preloads = state.catalog().preloads;
    for (const auto& p : preloads) {
        script::pushPath(state.L(), p.path);
        lua_pop(state.L(), 1);
    }
}

script::ApiCodes tcpEventCodes() {
    using net::GameSocket;
    // The numbers come from GameSocket's own constants, so the dump follows any change to them.
    return {"TcpEventCode",
            "Event codes a TCP socket's script function receives (NetMgr): the first argument "
            "of each event",
            {{"ConnectFaild", GameSocket::ConnectFaild},
             {"Connected", GameSocket::Connected},
             {"RecvMsg", GameSocket::RecvMsg},
             {"ConnectError", GameSocket::ConnectError},
             {"Disconnect", GameSocket::Disconnect}}};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A stream that failed to open stays in its failed state, so this one test covers opening as
    // well as writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

ScriptApi collectScriptApi(const std::string& runtimeScripts) {
    std::error_code ec;
    // Checked up front, so a wrong directory gives a clear message before an engine is built.
    if (!std::filesystem::is_regular_file(std::filesystem::path(runtimeScripts) / "tavrin.lua", ec))
        throw std::runtime_error("no start-up scripts (tavrin.lua) in '" + runtimeScripts + "'");
    engine::Engine engine;
    engine.log().clearSinks();
    tween::TweenManager& tweens = tween::TweenManager::install(engine);
    ScriptApi api;
    {
        // The inner scope destroys the state while the engine and tween manager still exist, so
        // everything needed from it is copied into `api` before the brace closes.
        script::State state;
        openClientLibraries(state);
        state.setTop(0);
        registerFrameworkClasses(state, engine);
        // Taken after the libraries and classes are registered but before the start, so the
        // difference is what starting adds: a global already present, such as "print", is left
        // out.
        const std::set<std::string> before = globalNames(state.L());
        state.files().addSearchPath(runtimeScripts);
        state.start();
        for (const std::string& name : globalNames(state.L()))
            if (!before.count(name))
                api.extras.startupGlobals.push_back({name, isFunctionGlobal(state.L(), name)});
        // Comes after the comparison of globals, so names that binding might add are not listed as
        // start-up globals, and before the catalog is copied, so the bound members are in it.
        bindPreloads(state);
        api.catalog = state.catalog();
    }
    api.extras.codes.push_back(tcpEventCodes());
    tweens.detach();
    return api;
}

bool dumpScriptApi(const std::string& dir, const std::string& runtimeScripts, std::string& error) {
    try {
        // Collecting comes first, so a failure there leaves the output directory untouched. The
        // files are then written one after another; if a later one fails, the earlier ones remain.
        ScriptApi api = collectScriptApi(runtimeScripts);
        std::filesystem::create_directories(dir);
        const std::filesystem::path out(dir);
        writeFile(out / "tavrin-api.lua", script::luaAnnotations(api.catalog, api.extras));
        writeFile(out / ".luacheckrc", script::luacheckConfig(api.catalog, api.extras));
        writeFile(out / "script-api.md", script::markdownReference(api.catalog, api.extras));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace boot
