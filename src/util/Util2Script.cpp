// Util2 for scripts: the clock and the packed-content reader of the engine the state serves.
#include "util/Util2.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "util/UtilScript.h"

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

void registerUtil2(script::Registry& r) {
    r.library("Util2", "Clock readings and packed-content files")
        .function<&Util2::NowSec>(
            "NowSec", "Util2.NowSec(): whole seconds of the local clock since 1970-01-01 08:00")
        .function<&Util2::NowSecMill>("NowSecMill",
                                      "Util2.NowSecMill(): the same in milliseconds, with fraction")
        .function<&appContentPath>("AppContentPath",
                                   "Util2.AppContentPath(): the URL prefix of the packed content")
        .function<&readBytes>("ReadBytes",
                              "Util2.ReadBytes(path): a packed-content file's bytes, or nil")
        .end();
}

}  // namespace util
