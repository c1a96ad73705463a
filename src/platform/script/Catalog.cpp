/*
 * Stores and looks up catalog entries by path, with one linear search behind both the finds and
 * the puts. A put for a path already in its list overwrites that entry where it stands, so
 * registration order is kept; a new path goes at the end.
 */
#include "platform/script/Catalog.h"

#include <algorithm>

namespace script {

namespace {

template <class E>
E* byPath(std::vector<E>& list, std::string_view path) {
    auto it = std::find_if(list.begin(), list.end(), [&](const E& e) { return e.path == path; });
    return it == list.end() ? nullptr : &*it;
}

template <class E>
void replaceOrAdd(std::vector<E>& list, E entry) {
    if (E* old = byPath(list, entry.path))
        *old = std::move(entry);
    else
        list.push_back(std::move(entry));
}

}  // namespace

const CatalogClass* Catalog::findClass(std::string_view path) const {
    // The cast only lets byPath serve a const caller, and the result is const again. A later put
    // that grows the list leaves this pointer dangling.
    return byPath(const_cast<std::vector<CatalogClass>&>(classes), path);
}
const CatalogEnumeration* Catalog::findEnumeration(std::string_view path) const {
    return byPath(const_cast<std::vector<CatalogEnumeration>&>(enumerations), path);
}

void Catalog::put(CatalogClass c) {
    replaceOrAdd(classes, std::move(c));
}
void Catalog::put(CatalogEnumeration e) {
    replaceOrAdd(enumerations, std::move(e));
}
void Catalog::putCallbackType(CatalogEntry e) {
    replaceOrAdd(callbackTypes, std::move(e));
}
void Catalog::putFunction(CatalogEntry e) {
    replaceOrAdd(functions, std::move(e));
}
void Catalog::putPreload(CatalogEntry e) {
    replaceOrAdd(preloads, std::move(e));
}

}  // namespace script
