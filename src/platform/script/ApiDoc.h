// The script API reference in three forms, all generated from a State's catalog: annotation
// files for editors (LuaCATS), a luacheck configuration of the globals, and a Markdown page.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/script/Catalog.h"

namespace script {

// A global the start-up scripts define (not a registration: it has no doc of its own).
struct ApiGlobal {
    std::string name;
    bool function = false;  // else a table (or another value) whose fields are open
};

// A set of named numbers scripts meet as plain numbers (TCP event codes): documented, but not
// registered under a name.
struct ApiCodes {
    std::string name;  // the alias the annotations give them
    std::string doc;
    std::vector<std::pair<std::string, int>> values;
};

struct ApiExtras {
    std::vector<ApiGlobal> startupGlobals;
    std::vector<ApiCodes> codes;
};

// The catalog's tables in the order they can be made: every path's parent before it.
// `namespaces` receives the paths that are plain tables (parents of registrations only).
std::vector<std::string> apiTablePaths(const Catalog& catalog,
                                       std::vector<std::string>* namespaces);

// One meta file declaring every published class (functions, instance variables as fields,
// class variables), enumeration, callback type, raw function and the extras. Parameter and
// result types are not in the catalog: every function takes `...` and returns `any`.
std::string luaAnnotations(const Catalog& catalog, const ApiExtras& extras);

// A .luacheckrc whose read_globals list every published table with its fields (writable class
// variables as writable fields), so a misspelt member is reported.
std::string luacheckConfig(const Catalog& catalog, const ApiExtras& extras);

// docs/script-api.md: every registration with its doc line, by table.
std::string markdownReference(const Catalog& catalog, const ApiExtras& extras);

}  // namespace script
