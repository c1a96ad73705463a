// Everything a State was bound with, as names and one-line docs: the source of the script API
// reference and of the annotation files editors read, kept beside the tables the VM uses so the
// two cannot drift apart.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script {

struct CatalogMember {
    std::string name;
    std::string doc;
    bool readOnly = false;  // variables and statics without a setter
};

// A class or a library (a table of static members only).
struct CatalogClass {
    std::string path;  // dotted, "Tavrin.NetMgr"
    std::string base;  // the registered base's path, empty when none
    std::string doc;
    bool library = false;
    bool hidden = false;     // registered but not published under its path
    bool valueType = false;  // crosses by value (vectors, colours, handles)
    bool component = false;
    std::vector<CatalogMember> functions;  // "New" among them when the class has constructors
    std::vector<CatalogMember> variables;  // per instance
    std::vector<CatalogMember> statics;    // on the class table
    std::vector<CatalogMember> metamethods;
};

struct CatalogEnumeration {
    std::string path;
    std::string doc;
    std::vector<std::pair<std::string, int>> values;
};

// Callback types, raw global functions and lazily bound paths: a path and its doc.
struct CatalogEntry {
    std::string path;
    std::string doc;
};

class Catalog {
public:
    std::vector<CatalogClass> classes;  // in registration order
    std::vector<CatalogEnumeration> enumerations;
    std::vector<CatalogEntry> callbackTypes;
    std::vector<CatalogEntry> functions;  // raw global (or module) functions
    std::vector<CatalogEntry> preloads;   // bound the first time a script names them

    const CatalogClass* findClass(std::string_view path) const;
    const CatalogEnumeration* findEnumeration(std::string_view path) const;

    // Registering a path again replaces its entry, as it replaces the tables.
    void put(CatalogClass c);
    void put(CatalogEnumeration e);
    void putCallbackType(CatalogEntry e);
    void putFunction(CatalogEntry e);
    void putPreload(CatalogEntry e);
};

}  // namespace script
