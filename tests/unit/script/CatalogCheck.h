// Compares a State's catalog with the tables its VM holds: every listed name must be reachable
// by scripts, and every name scripts can reach must be listed. Shared by the binder's own
// catalog tests and the full client registration's.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/script/ScriptAll.h"

namespace script::testing {

inline std::set<std::string> namesOf(const std::vector<CatalogMember>& list) {
    std::set<std::string> out;
    for (const auto& m : list) out.insert(m.name);
    return out;
}

inline std::string describe(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return "{" + out + "}";
}

// Names a class's table holds: its own and, for functions and variables, its bases' (a
// derived class table carries the inherited functions; New stays with its class).
inline void expectedMembers(const Catalog& catalog, const CatalogClass& c,
                            std::set<std::string>& functions, std::set<std::string>& variables) {
    functions = namesOf(c.functions);
    variables = namesOf(c.variables);
    // Callback types and raw functions registered under the class's path live in its table.
    const std::string prefix = c.path + ".";
    for (const auto* list : {&catalog.callbackTypes, &catalog.functions})
        for (const CatalogEntry& e : *list)
            if (e.path.rfind(prefix, 0) == 0 &&
                e.path.find('.', prefix.size()) == std::string::npos)
                functions.insert(e.path.substr(prefix.size()));
    for (const CatalogClass* b = catalog.findClass(c.base); b; b = catalog.findClass(b->base)) {
        for (const auto& f : b->functions)
            if (f.name != "New") functions.insert(f.name);
        for (const auto& v : b->variables) variables.insert(v.name);
        if (b->base.empty()) break;
    }
}

inline void compare(std::vector<std::string>& out, const std::string& what,
                    const std::set<std::string>& listed, const std::vector<std::string>& live) {
    std::set<std::string> reachable(live.begin(), live.end());
    if (listed != reachable)
        out.push_back(what + ": catalog " + describe(listed) + ", tables " + describe(reachable));
}

inline bool isFunctionAt(State& s, const std::string& path) {
    lua_State* L = s.L();
    pushPath(L, path);
    bool ok = lua_isfunction(L, -1) != 0;
    lua_pop(L, 1);
    return ok;
}

inline bool numberAt(State& s, const std::string& path, int value) {
    lua_State* L = s.L();
    pushPath(L, path);
    bool ok = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == value;
    lua_pop(L, 1);
    return ok;
}

// Every difference between the catalog and the VM's tables, as readable lines.
inline std::vector<std::string> catalogMismatches(State& s) {
    std::vector<std::string> out;
    const Catalog& catalog = s.catalog();
    for (const CatalogClass& c : catalog.classes) {
        if (c.hidden) continue;
        auto live = s.liveMembers(c.path);
        if (!live) {
            out.push_back(c.path + ": no table");
            continue;
        }
        std::set<std::string> functions, variables;
        expectedMembers(catalog, c, functions, variables);
        compare(out, c.path + " functions", functions, live->functions);
        compare(out, c.path + " variables", variables, live->variables);
        compare(out, c.path + " statics", namesOf(c.statics), live->statics);
    }
    for (const CatalogEnumeration& e : catalog.enumerations) {
        for (const auto& [name, value] : e.values)
            if (!numberAt(s, e.path + "." + name, value))
                out.push_back(e.path + "." + name + ": not " + std::to_string(value));
        if (!isFunctionAt(s, e.path + ".IntToEnum")) out.push_back(e.path + ": no IntToEnum");
    }
    for (const CatalogEntry& f : catalog.functions)
        if (!isFunctionAt(s, f.path)) out.push_back(f.path + ": no function");
    for (const CatalogEntry& t : catalog.callbackTypes)
        if (!isFunctionAt(s, t.path)) out.push_back(t.path + ": no callback type constructor");
    return out;
}

// Every catalog entry without a doc line.
inline std::vector<std::string> undocumented(const Catalog& catalog) {
    std::vector<std::string> out;
    auto check = [&](const std::string& what, const std::string& doc) {
        if (doc.empty()) out.push_back(what);
    };
    for (const CatalogClass& c : catalog.classes) {
        check(c.path, c.doc);
        for (const auto* list : {&c.functions, &c.variables, &c.statics, &c.metamethods})
            for (const auto& m : *list) check(c.path + "." + m.name, m.doc);
    }
    for (const auto& e : catalog.enumerations) check(e.path, e.doc);
    for (const auto& f : catalog.functions) check(f.path, f.doc);
    for (const auto& t : catalog.callbackTypes) check(t.path, t.doc);
    for (const auto& p : catalog.preloads) check(p.path, p.doc);
    return out;
}

}  // namespace script::testing
