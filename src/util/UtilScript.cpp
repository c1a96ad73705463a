// Util2 for scripts: the clock and the packed-content reader of the engine the state serves.
#include "util/UtilScript.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "util/Util2.h"

namespace util {

namespace {

engine::Engine& engineFor(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("Util2: the script state has no engine");
    return *e;
}

std::string appContentPath(lua_State* L) {
    return Util2::AppContentPath(engineFor(L).app());
}

std::optional<script::Bytes> readBytes(lua_State* L, const std::string& path) {
    engine::Engine& e = engineFor(L);
    std::optional<std::string> bytes = Util2::ReadBytes(e.app(), e.log(), path);
    if (!bytes) return std::nullopt;
    return script::Bytes(bytes->begin(), bytes->end());
}

}  // namespace

void registerScriptClasses(script::Registry& r) {
    r.library("Util2")
        .function<&Util2::NowSec>("NowSec")
        .function<&Util2::NowSecMill>("NowSecMill")
        .function<&appContentPath>("AppContentPath")
        .function<&readBytes>("ReadBytes")
        .end();
}

}  // namespace util
