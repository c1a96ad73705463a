// Registration of C++ classes, libraries, enumerations and lazily bound types into a State.
//
// One builder call per class, listing its script-visible members:
//
//     script::Registry reg(state);
//     reg.cls<NetMgr>("Tavrin.NetMgr")             // module path, then the class name
//         .base<engine::Component>()               // register the base first
//         .function<&NetMgr::TcpConnect>("TcpConnect", "Opens a connection")  // member or static
//         .function<&Tools::Scale2, &Tools::Scale3>("Scale", "...")  // overloads, tried in order
//         .function<&Tools::Fit, script::defaults<&Tools::Fit, true>>("Fit", "...")  // trailing
//         .method<&netMgrExtra>("Extra", "...")  // free function taking NetMgr* first
//         .variable<&NetMgr::nPort>("nPort", "...")                  // public field
//         .readOnly<&NetMgr::Instance>("Instance", "...")            // getter only
//         .property<&NetMgr::getUrl, &NetMgr::setUrl>("strServerUrl", "...")
//         .staticVariable<&NetMgr::sTimeout>("sTimeout", "...")      // a static data member
//         .constructor<>("Makes an empty one")                       // New()
//         .end();
//     reg.library("Util2", "...").function<&Util2::GC>("GC", "...").end();  // statics only
//     reg.service<&clockOf>("Clock", "...")    // members of the object clockOf(L) returns
//         .staticReadOnly<&engine::Clock::time>("time", "...").end();
//     reg.enumeration("UIWrapList.ScrollTo", {{"Top", 0}, {"Center", 1}}, "...");
//     reg.preload("Renderer", [](script::Registry& r) { r.cls<Renderer>("Renderer")...end(); });
//
// Every registration takes a one-line doc string last; the State's catalog (Catalog.h) keeps
// them with the names, and the script API reference is generated from it.
//
// Members of instances are called with a colon (obj:Method()), statics with a point. An entry
// whose arguments fit no overload raises "invalid arguments to method: Tavrin.NetMgr.TcpConnect"
// ("invalid arguments to ctor method: X.New" for New); a variable read or written through nil
// or a destroyed object raises "attempt to index nPort on a nil value".
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/script/Bind.h"
#include "platform/script/Catalog.h"

namespace script {

class State;
class Registry;
template <auto Service>
class ServiceBuilder;

inline std::string docText(const char* doc) {
    return doc ? std::string(doc) : std::string();
}

// What a builder collected; turned into Lua tables by Registry::finish.
struct ClassDraft {
    struct Function {
        std::string name;
        std::vector<lua_CFunction> overloads;  // one: called directly; more: each checks arity
        bool single = true;
        std::string doc;
    };
    struct Variable {
        std::string name;
        lua_CFunction get = nullptr;
        lua_CFunction set = nullptr;  // nullptr: read-only
        std::string doc;
    };
    std::string path;  // dotted, "Tavrin.NetMgr"
    std::string doc;   // one line for the script API reference
    ClassInfo* info = nullptr;
    bool library = false;
    bool hidden = false;  // not published under its path (internal classes)
    std::vector<Function> functions;
    std::vector<Variable> variables;
    std::vector<Variable> statics;
    std::vector<lua_CFunction> constructors;
    std::string constructorDoc;
    struct Metamethod {
        std::string name;
        lua_CFunction fn = nullptr;
        std::string doc;
    };
    std::vector<Metamethod> metamethods;

    void addConstructor(lua_CFunction fn, const char* docLine) {
        constructors.push_back(fn);
        // Several overloads make one New; their docs read as one line.
        if (docLine && *docLine)
            constructorDoc += (constructorDoc.empty() ? "" : "; ") + docText(docLine);
    }
};

template <class T>
class ClassBuilder {
public:
    ClassBuilder(Registry& r, std::string path, const char* doc) : r_(r) {
        d_.path = std::move(path);
        d_.doc = docText(doc);
        d_.info = &classInfoOf<T>();
        d_.info->engineObject = kIsEngineObject<T>;
        if constexpr (kIsEngineObject<T>) {
            T* probe = reinterpret_cast<T*>(alignof(T) * 4096);
            d_.info->fromObject = reinterpret_cast<char*>(probe) -
                                  reinterpret_cast<char*>(static_cast<engine::Object*>(probe));
            d_.info->fromEngineObject = [](engine::Object* o) -> void* {
                return dynamic_cast<T*>(o);
            };
        }
    }

    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        T* probe = reinterpret_cast<T*>(alignof(T) * 4096);
        d_.info->base = &classInfoOf<B>();
        d_.info->toBase =
            reinterpret_cast<char*>(static_cast<B*>(probe)) - reinterpret_cast<char*>(probe);
        return *this;
    }
    // Components get __eq (same engine object) and __tostring ("name (Class)").
    ClassBuilder& component() {
        d_.info->component = true;
        return *this;
    }
    // Scripts may add it to scene objects (AddComponent); needs a default constructor.
    ClassBuilder& addable() {
        if constexpr (std::is_base_of_v<engine::Component, T> && std::is_default_constructible_v<T>)
            d_.info->addTo = [](engine::SceneObject& o) -> engine::Component* {
                return &o.addComponent<T>();
            };
        return *this;
    }
    // Pushed by value as an owned copy.
    ClassBuilder& valueType() {
        d_.info->valueType = true;
        return *this;
    }
    template <auto... F>
    ClassBuilder& function(const char* name, const char* doc = nullptr) {
        addFunction<void, F...>(name, doc);
        return *this;
    }
    // A member written as a free function taking the object first (`Foo*`, for members the
    // class itself lacks): the object is checked as a member's is, so nil, a destroyed object
    // or another class raises instead of reaching the function. A static function whose
    // `Foo*` may be nil stays a `function`.
    template <auto... F>
    ClassBuilder& method(const char* name, const char* doc = nullptr) {
        static_assert((detail::kTakesObject<F, T> && ...),
                      "method<> takes free functions whose first parameter is a T*");
        addFunction<T, F...>(name, doc);
        return *this;
    }
    // A function written against the Lua C API, for the rare member no signature fits.
    ClassBuilder& rawFunction(const char* name, lua_CFunction fn, const char* doc = nullptr) {
        d_.functions.push_back({name, {fn}, true, docText(doc)});
        return *this;
    }
    // Overloads made elsewhere by script::overload<F>() (heavy instantiations compiled in
    // translation units of their own), tried in order.
    ClassBuilder& overloads(const char* name, std::vector<lua_CFunction> entries,
                            const char* doc = nullptr) {
        d_.functions.push_back({name, std::move(entries), false, docText(doc)});
        return *this;
    }
    template <auto Field>
    ClassBuilder& variable(const char* name, const char* doc = nullptr) {
        d_.variables.push_back({name, fieldGetter<Field>(), fieldSetter<Field>(), docText(doc)});
        return *this;
    }
    // A field or a getter with no setter.
    template <auto FieldOrGetter>
    ClassBuilder& readOnly(const char* name, const char* doc = nullptr) {
        if constexpr (std::is_member_object_pointer_v<decltype(FieldOrGetter)>)
            d_.variables.push_back({name, fieldGetter<FieldOrGetter>(), nullptr, docText(doc)});
        else
            addProperty<FieldOrGetter>(name, nullptr, doc);
        return *this;
    }
    template <auto Getter, auto Setter>
    ClassBuilder& property(const char* name, const char* doc = nullptr) {
        addProperty<Getter>(name, propertySetter<Setter>(), doc);
        return *this;
    }
    // Class-level variables (`Tavrin.GameMgr.Instance`): Getter() and, unless read-only,
    // Setter(v); or a static data member (`&NetMgr::sTimeout`) read (and written) directly.
    template <auto Getter>
    ClassBuilder& staticReadOnly(const char* name, const char* doc = nullptr) {
        d_.statics.push_back({name, staticGetter<Getter>(), nullptr, docText(doc)});
        return *this;
    }
    template <auto Getter, auto Setter>
    ClassBuilder& staticProperty(const char* name, const char* doc = nullptr) {
        d_.statics.push_back({name, staticGetter<Getter>(), staticSetter<Setter>(), docText(doc)});
        return *this;
    }
    template <auto Variable>
    ClassBuilder& staticVariable(const char* name, const char* doc = nullptr) {
        return staticProperty<Variable, Variable>(name, doc);
    }
    // One New overload per call, built in place inside the script's box.
    template <class... A>
    ClassBuilder& constructor(const char* doc = nullptr) {
        d_.addConstructor(&ctorEntry<A...>, doc);
        return *this;
    }
    // A New overload made by a function returning the object (by value or unique_ptr).
    template <auto F>
    ClassBuilder& factory(const char* doc = nullptr) {
        d_.addConstructor(&detail::tryOverload<F>, doc);
        return *this;
    }
    // Any other metamethod ("__add", "__lt", "__call"...), bound like a function.
    template <auto F>
    ClassBuilder& meta(const char* name, const char* doc = nullptr) {
        d_.metamethods.push_back({name, &bound<F>, docText(doc)});
        return *this;
    }
    ClassBuilder& rawMeta(const char* name, lua_CFunction fn, const char* doc = nullptr) {
        d_.metamethods.push_back({name, fn, docText(doc)});
        return *this;
    }
    // Registers the class without publishing its table (classes scripts only receive).
    ClassBuilder& hidden() {
        d_.hidden = true;
        return *this;
    }
    // Creates the tables; the class is visible to scripts from here on.
    Registry& end();

private:
    template <auto F, class Owner>
    static int overloadEntry(lua_State* L) noexcept {
        return detail::tryOverload<F, Owner>(L);
    }
    template <class Owner, auto... F>
    void addFunction(const char* name, const char* doc) {
        ClassDraft::Function f{name, {}, sizeof...(F) == 1, docText(doc)};
        if constexpr (sizeof...(F) == 1)
            f.overloads = {&bound<F, Owner>...};
        else
            f.overloads = {&overloadEntry<F, Owner>...};
        d_.functions.push_back(std::move(f));
    }
    template <class... A>
    static int ctorEntry(lua_State* L) noexcept {
        return detail::constructInPlace<T, A...>(L);
    }
    template <auto G>
    void addProperty(const char* name, lua_CFunction set, const char* doc) {
        if constexpr (std::is_member_object_pointer_v<decltype(G)>)
            d_.variables.push_back({name, fieldGetter<G>(), set, docText(doc)});
        else
            d_.variables.push_back({name, propertyGetter<G>(), set, docText(doc)});
    }

    Registry& r_;
    ClassDraft d_;
};

// Static functions only: a plain table, no New, no metamethods.
class LibraryBuilder {
public:
    LibraryBuilder(Registry& r, std::string path, const char* doc) : r_(r) {
        d_.path = std::move(path);
        d_.doc = docText(doc);
        d_.library = true;
    }
    template <auto... F>
    LibraryBuilder& function(const char* name, const char* doc = nullptr) {
        ClassDraft::Function f{name, {}, sizeof...(F) == 1, docText(doc)};
        if constexpr (sizeof...(F) == 1)
            f.overloads = {&bound<F>...};
        else
            f.overloads = {&entry<F>...};
        d_.functions.push_back(std::move(f));
        return *this;
    }
    LibraryBuilder& rawFunction(const char* name, lua_CFunction fn, const char* doc = nullptr) {
        d_.functions.push_back({name, {fn}, true, docText(doc)});
        return *this;
    }
    template <auto Getter>
    LibraryBuilder& staticReadOnly(const char* name, const char* doc = nullptr) {
        d_.statics.push_back({name, staticGetter<Getter>(), nullptr, docText(doc)});
        return *this;
    }
    template <auto Getter, auto Setter>
    LibraryBuilder& staticProperty(const char* name, const char* doc = nullptr) {
        d_.statics.push_back({name, staticGetter<Getter>(), staticSetter<Setter>(), docText(doc)});
        return *this;
    }
    template <auto Variable>
    LibraryBuilder& staticVariable(const char* name, const char* doc = nullptr) {
        return staticProperty<Variable, Variable>(name, doc);
    }
    Registry& end();

protected:
    template <auto F>
    static int entry(lua_State* L) noexcept {
        return detail::tryOverload<F>(L);
    }
    Registry& r_;
    ClassDraft d_;
};

// A library over a service object: member pointers are called on Service(L).
template <auto Service>
class ServiceBuilder : public LibraryBuilder {
public:
    using LibraryBuilder::LibraryBuilder;
    template <auto... F>
    ServiceBuilder& function(const char* name, const char* doc = nullptr) {
        LibraryBuilder::function<detail::onService<Service, F>...>(name, doc);
        return *this;
    }
    template <auto Getter>
    ServiceBuilder& staticReadOnly(const char* name, const char* doc = nullptr) {
        LibraryBuilder::staticReadOnly<detail::onService<Service, Getter>>(name, doc);
        return *this;
    }
    template <auto Getter, auto Setter>
    ServiceBuilder& staticProperty(const char* name, const char* doc = nullptr) {
        LibraryBuilder::staticProperty<detail::onService<Service, Getter>,
                                       detail::onService<Service, Setter>>(name, doc);
        return *this;
    }
    ServiceBuilder& rawFunction(const char* name, lua_CFunction fn, const char* doc = nullptr) {
        LibraryBuilder::rawFunction(name, fn, doc);
        return *this;
    }
};

// One overload of a multi-overload entry, for ClassBuilder::overloads.
template <auto F>
lua_CFunction overload() {
    return &detail::tryOverload<F>;
}

class Registry {
public:
    explicit Registry(State& state) : state_(state) {}

    template <class T>
    ClassBuilder<T> cls(std::string path, const char* doc = nullptr) {
        return ClassBuilder<T>(*this, std::move(path), doc);
    }
    LibraryBuilder library(std::string path, const char* doc = nullptr) {
        return LibraryBuilder(*this, std::move(path), doc);
    }
    // A library whose functions and variables are members of the object `Service(L)` returns
    // (`engine::Clock& clockOf(lua_State*)`); free functions may be mixed in as in library().
    template <auto Service>
    ServiceBuilder<Service> service(std::string path, const char* doc = nullptr) {
        return ServiceBuilder<Service>(*this, std::move(path), doc);
    }

    // A nested table of read-only named numbers with IntToEnum(n) -> the value (nil if none).
    Registry& enumeration(std::string_view path,
                          std::initializer_list<std::pair<const char*, int>> values,
                          const char* doc = nullptr);
    // A global (or module) C function.
    Registry& rawFunction(std::string_view path, lua_CFunction fn, const char* doc = nullptr);
    // A callback type: `path(func[, self])` makes a callback of signature Sig (Delegate.h).
    template <class Sig>
    Registry& callbackType(std::string_view path, const char* doc = nullptr);
    // Binds `binder`'s classes the first time a script names `path` ("Renderer" or "Mod.Name").
    Registry& preload(std::string_view path, std::function<void(Registry&)> binder,
                      const char* doc = nullptr);

    State& state() { return state_; }
    // What this State was bound with so far.
    const Catalog& catalog() const;
    void finish(ClassDraft& d);

private:
    State& state_;
};

template <class T>
Registry& ClassBuilder<T>::end() {
    r_.finish(d_);
    return r_;
}
inline Registry& LibraryBuilder::end() {
    r_.finish(d_);
    return r_;
}

// Leaves the table at dotted `path` (created as needed, from the globals) on the stack.
void pushPathTable(lua_State* L, std::string_view path);

}  // namespace script
