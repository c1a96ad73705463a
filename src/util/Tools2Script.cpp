// Tools2 for the authoring tools' scripts (the battle camera editor saves its timings through
// it): a library table of its static functions.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/Stack.h"
#include "platform/script/Value.h"
#include "resources/ResMgrSettings.h"
#include "util/Tools2.h"
#include "util/UtilScript.h"

namespace util {

namespace {

using Dict = std::map<std::string, std::string>;

engine::Engine& engineFor(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("Tools2: the script state has no engine");
    return *e;
}

void writeLuaFile(lua_State* L, const std::string& name, const std::vector<std::string>& lines) {
    Tools2::WriteLuaFile(resources::ResMgrSettings::luaSrcPath, name, lines, engineFor(L).log());
}
Dict loadLuaKv(lua_State* L, const std::string& path) {
    return Tools2::LoadLuaKv(path, engineFor(L).log());
}
// A table with a sequence part is the list form; any other table the key|value form (an
// empty one writes an empty file either way).
void writeines(lua_State* L, const std::string& path, const script::Value& t) {
    if (t.type() != script::Value::Type::Table)
        throw std::invalid_argument("Tools2.Writeines: the second argument must be a table");
    t.push(L);
    const int at = lua_gettop(L);
    std::vector<std::string> list;
    Dict dict;
    const bool isList = lua_objlen(L, at) > 0;
    const bool ok = isList ? script::Stack<std::vector<std::string>>::get(L, at, list)
                           : script::Stack<Dict>::get(L, at, dict);
    lua_settop(L, at - 1);
    if (!ok) throw std::invalid_argument("Tools2.Writeines: the table must hold texts only");
    if (isList)
        Tools2::Writeines(path, list);
    else
        Tools2::Writeines(path, dict);
}

}  // namespace

void registerTools2(script::Registry& r) {
    r.library("Tools2", "Lua-table and key|value text files for the authoring tools")
        .function<&writeLuaFile>(
            "WriteLuaFile",
            "Tools2.WriteLuaFile(name, lines): App/Config/<name>.lua of the editor scripts")
        .function<&loadLuaKv>("LoadLuaKv",
                              "Tools2.LoadLuaKv(path): entry lines by key; errors name the line")
        .function<&Tools2::LoadLines>("LoadLines",
                                      "Tools2.LoadLines(path): key|value lines as a table")
        .function<&writeines>(
            "Writeines", "Tools2.Writeines(path, t): a list's texts, or a table's key|value lines")
        .end();
}

}  // namespace util
