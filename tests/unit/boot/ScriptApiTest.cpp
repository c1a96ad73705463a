// The generated annotations name exactly what a running client's scripts can reach: every name
// declared there is reachable, and every name reachable is declared.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "BootFixture.h"
#include "boot/LuaMgr.h"
#include "boot/ScriptApiDump.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/ScriptAll.h"
#include "platform/tween/TweenManager.h"

namespace boot_test {
namespace {

using Names = std::set<std::string>;

// Names the annotation text declares: tables, functions and class variables as "Path",
// "Path.name" and "Class:variable", with what classes inherit from their bases.
Names declaredNames(const std::string& text) {
    // Reads the text line by line, remembering the class and the enumeration it is in, then adds
    // inherited members in a second pass, when all bases are known whatever their order in the
    // text.
    Names names;
    std::map<std::string, std::string> baseOf;
    std::map<std::string, Names> fieldsOf, methodsOf;
    // A class is published when its path is also assigned a table or nil. One that is only
    // described serves as a base and adds no variables of its own.
    std::set<std::string> published, classes;
    std::istringstream in(text);
    std::string line, klass, enumeration;
    // For "---@class A.B : C" the groups are "A.B" and "C"; without a base the second group stays
    // unmatched.
    const std::regex classLine(R"(---@class ([\w.]+)(?: : ([\w.]+))?)");
    const std::regex fieldLine(R"(---@field (\w+) .*)");
    // The right-hand side matters later: a lone opening brace starts an enumeration, while {} and
    // nil only declare a name.
    const std::regex assign(R"(([\w.]+) = (\{\}|nil|\{))");
    const std::regex function(R"(function ([\w.]+)\(.*)");
    const std::regex enumValue(R"(  (\w+) = -?\d+,)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, classLine)) {
            klass = m[1];
            classes.insert(klass);
            if (m[2].matched) baseOf[klass] = m[2];
        } else if (std::regex_match(line, m, fieldLine)) {
            fieldsOf[klass].insert(m[1]);
        } else if (std::regex_match(line, m, function)) {
            names.insert(m[1]);
            // Keeps the short name for heirs: inside Tavrin.NetMgr, "Tavrin.NetMgr.TcpConnect" is
            // stored as "TcpConnect".
            if (!klass.empty() && m[1].str().rfind(klass + ".", 0) == 0)
                methodsOf[klass].insert(m[1].str().substr(klass.size() + 1));
        } else if (line.rfind("-- ", 0) == 0) {
            // Doc lines start with three dashes and so do not end the class here.
            klass.clear();  // a section after the classes
        } else if (!enumeration.empty() && std::regex_match(line, m, enumValue)) {
            names.insert(enumeration + "." + m[1].str());
        } else if (std::regex_match(line, m, assign)) {
            names.insert(m[1]);
            published.insert(m[1]);
            enumeration = m[2] == "{" ? m[1].str() : "";
        } else if (line == "}") {
            enumeration.clear();
        }
    }
    // Inherited functions (New stays with its class) and variables of published classes.
    for (const std::string& cls : classes) {
        if (!published.count(cls)) continue;
        // Climbs the chain of bases until a class has none, so a cycle would never end. The
        // count() test comes first because operator[] would insert an empty entry.
        for (std::string b = baseOf.count(cls) ? baseOf[cls] : ""; !b.empty();
             b = baseOf.count(b) ? baseOf[b] : "") {
            for (const std::string& fn : methodsOf[b])
                if (fn != "New") names.insert(cls + "." + fn);
            for (const std::string& f : fieldsOf[b]) names.insert(cls + ":" + f);
        }
        for (const std::string& f : fieldsOf[cls]) names.insert(cls + ":" + f);
    }
    return names;
}

// idx must be an absolute index, as lua_next moves the top of the stack. Only real string keys are
// read: lua_tostring would change a number key in place and confuse lua_next. The stack ends as it
// began.
std::vector<std::string> stringKeys(lua_State* L, int idx) {
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        if (lua_type(L, -2) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    return keys;
}

// Objects the start-up scripts make (event lists) have Lua methods; bound tables never do.
bool isScriptObject(lua_State* L, int idx) {
    // Without a metatable nothing was pushed, so returning here leaves the stack balanced.
    if (!lua_getmetatable(L, idx)) return false;
    lua_getfield(L, -1, "__index");
    bool script = false;
    if (lua_istable(L, -1)) {
        const int t = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, t)) {
            // One function written in Lua is enough; C functions do not count.
            script = script || (lua_isfunction(L, -1) && !lua_iscfunction(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
    return script;
}

// What scripts reach from the globals, read from the VM's tables.
class Walker {
public:
    // Keeps a reference to the state, which must outlive the walker.
    explicit Walker(script::State& s) : s_(s), L_(s.L()) {}

    void table(const std::string& path) {
        lua_State* L = L_;
        script::pushPath(L, path);
        const int t = lua_gettop(L);
        // Tables are told apart by address and visited once. This ends cycles, and a table
        // reachable by two paths is recorded only under the one met first.
        if (!seen_.insert(lua_topointer(L, t)).second) {
            lua_pop(L, 1);
            return;
        }
        names.insert(path);
        // Such an object counts as one name; its methods and fields are not listed.
        if (isScriptObject(L, t)) {
            lua_pop(L, 1);
            return;
        }
        // Functions and statics are joined with a dot and variables with a colon, the same
        // spelling declaredNames uses, so the two sets can be compared.
        if (auto m = s_.liveMembers(path)) {
            for (const auto& f : m->functions) names.insert(path + "." + f);
            for (const auto& v : m->statics) names.insert(path + "." + v);
            for (const auto& v : m->variables) names.insert(path + ":" + v);
        }
        enumValues(path, t);
        // The child keys are gathered first and this table is popped before the recursion, so
        // nested tables do not pile up on the Lua stack.
        std::vector<std::string> children;
        for (const std::string& key : stringKeys(L, t)) {
            lua_getfield(L, t, key.c_str());
            if (lua_istable(L, -1)) children.push_back(key);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        for (const std::string& c : children) table(path + "." + c);
    }

    std::set<std::string> names;

private:
    // An enumeration is a proxy whose metatable's __index holds the values.
    void enumValues(const std::string& path, int t) {
        lua_State* L = L_;
        if (!lua_getmetatable(L, t)) return;
        lua_getfield(L, -1, "__name");
        // The metatable must carry this very path as its name; otherwise its __index is not read
        // as a list of values.
        const bool named = lua_isstring(L, -1) && path == lua_tostring(L, -1);
        lua_getfield(L, -2, "__index");
        if (named && lua_istable(L, -1))
            for (const std::string& k : stringKeys(L, lua_gettop(L))) names.insert(path + "." + k);
        // Three values are on the stack whether or not the name matched: the metatable, __name and
        // __index.
        lua_pop(L, 3);
    }

    script::State& s_;
    lua_State* L_;
    std::set<const void*> seen_;
};

// Globals of a plain Lua state and the native modules: not the client's own.
Names foreignGlobals(lua_State* client) {
    // Builds the list of names to leave out: the globals of a fresh state with the standard
    // libraries, then the loaded modules. The keys are copied into strings, so the fresh state can
    // be closed at once.
    Names names;
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    lua_pushvalue(plain, LUA_GLOBALSINDEX);
    for (auto& k : stringKeys(plain, lua_gettop(plain))) names.insert(k);
    lua_close(plain);
    lua_getglobal(client, "package");
    lua_getfield(client, -1, "loaded");
    // A native module is the global of its name; a script module (event) may name another thing.
    const int loaded = lua_gettop(client);
    for (auto& k : stringKeys(client, loaded)) {
        lua_getfield(client, loaded, k.c_str());
        lua_getglobal(client, k.c_str());
        if (lua_istable(client, -1) && lua_rawequal(client, -1, -2)) names.insert(k);
        lua_pop(client, 2);
    }
    lua_pop(client, 2);
    return names;
}

Names reachableNames(script::State& s) {
    lua_State* L = s.L();
    const Names foreign = foreignGlobals(L);
    // One walker serves all globals, so its record of visited tables spans them.
    Walker walker(s);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const std::vector<std::string> globals = stringKeys(L, lua_gettop(L));
    lua_pop(L, 1);
    for (const std::string& g : globals) {
        if (foreign.count(g)) continue;
        lua_getglobal(L, g.c_str());
        // Tables are walked and functions noted by name; a global of another type is passed over.
        const int type = lua_type(L, -1);
        lua_pop(L, 1);
        if (type == LUA_TTABLE)
            walker.table(g);
        else if (type == LUA_TFUNCTION)
            walker.names.insert(g);
    }
    return walker.names;
}

Names minus(const Names& a, const Names& b) {
    Names out;
    for (const auto& n : a)
        if (!b.count(n)) out.insert(n);
    return out;
}

TEST(ScriptApi, TheAnnotationsDeclareExactlyWhatARunningClientsScriptsReach) {
    const boot::ScriptApi api = boot::collectScriptApi(TAVRIN_SOURCE_DIR "/lua");
    const Names declared = declaredNames(script::luaAnnotations(api.catalog, api.extras));
    // Guards against a parse that finds little or nothing, which would make the "declared but not
    // reachable" check pass for no reason.
    ASSERT_GT(declared.size(), 500u);
    // Samples the different spellings: a class function, a variable, an enumeration value, a plain
    // table, a global function and a static.
    for (const char* n : {"Tavrin.NetMgr.TcpConnect", "Vector3:x", "Ease.Linear", "UpdateBeat",
                          "StartCoroutine", "Tavrin.LuaMgr.Instance"})
        EXPECT_TRUE(declared.count(n)) << n;

    // The script host of a booted client, its start-up scripts run.
    BootFixture f;
    tween::TweenManager::install(f.engine);
    auto& host = f.engine.createObject("Main").addComponent<boot::LuaMgr>();
    ASSERT_TRUE(host.startError().empty()) << host.startError();
    for (const auto& p : host.GetState().catalog().preloads)  // as a script naming them would
        host.GetState().doString("local _ = " + p.path);
    // Must come after the start-up scripts and the preloads, since it reads the tables as they
    // stand at that moment.
    const Names reachable = reachableNames(host.GetState());

    // Two differences instead of one comparison, so a failure prints just the names missing on
    // each side.
    EXPECT_EQ(minus(declared, reachable), Names{}) << "declared but not reachable";
    EXPECT_EQ(minus(reachable, declared), Names{}) << "reachable but not declared";
}

TEST(ScriptApi, EveryRegistrationHasItsDocLineInTheReference) {
    const boot::ScriptApi api = boot::collectScriptApi(TAVRIN_SOURCE_DIR "/lua");
    const std::string md = script::markdownReference(api.catalog, api.extras);
    const std::string lua = script::luaAnnotations(api.catalog, api.extras);
    const script::CatalogClass* net = api.catalog.findClass("Tavrin.NetMgr");
    // Stops the test here, because the loop below reads through the pointer.
    ASSERT_NE(net, nullptr);
    for (const auto& fn : net->functions) {
        EXPECT_NE(md.find("`" + fn.name + "`: " + fn.doc), std::string::npos) << fn.name;
        // The line break in the search text ties the match to the end of the doc line, so a longer
        // line with the same beginning does not pass.
        EXPECT_NE(lua.find("---" + fn.doc + "\n"), std::string::npos) << fn.name;
    }
    EXPECT_NE(lua.find("---| 102 # Connected"), std::string::npos);
}

}  // namespace
}  // namespace boot_test
