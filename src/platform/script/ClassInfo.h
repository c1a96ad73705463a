// What the binding layer knows about one C++ class: its script name, its base, how to box it.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>

namespace engine {
class Object;
class Component;
class SceneObject;
}  // namespace engine

namespace script {

// One per C++ type, shared by every State (the per-State parts live in StateCore). Created by
// the first registration of the type.
struct ClassInfo {
    int id = 0;            // dense index into per-State class tables
    std::string name;      // script-visible name, "NetMgr"
    std::string fullName;  // with its module path, "Tavrin.NetMgr"
    const ClassInfo* base = nullptr;
    std::ptrdiff_t toBase = 0;      // address of the base subobject minus the object's address
    bool engineObject = false;      // boxed as a weak handle; a destroyed object reads as nil
    bool component = false;         // gets __eq and __tostring with the engine's text form
    bool valueType = false;         // pushed by value as an owned copy (vectors, colours, int64)
    std::ptrdiff_t fromObject = 0;  // engine objects: this type's address minus its Object's
    const std::type_info* type = nullptr;
    // Engine objects: a checked downcast to this type's address (nullptr when not one).
    void* (*fromEngineObject)(engine::Object*) = nullptr;
    // Components that scripts may add: adds one to a scene object.
    engine::Component* (*addTo)(engine::SceneObject&) = nullptr;

    // The address of the `target` subobject of an object whose dynamic class is this one, or
    // nullptr when `target` is not this class or one of its bases.
    void* castTo(void* p, const ClassInfo* target) const {
        const ClassInfo* c = this;
        char* q = static_cast<char*>(p);
        while (c) {
            if (c == target) return q;
            q += c->toBase;
            c = c->base;
        }
        return nullptr;
    }
    bool derivesFrom(const ClassInfo* target) const {
        for (const ClassInfo* c = this; c; c = c->base)
            if (c == target) return true;
        return false;
    }
};

// Registry of ClassInfo by C++ type and by dense id.
const ClassInfo* classById(int id);
// A new ClassInfo with the next id, recorded for classById; it lives for the process (boxes may
// point at it until exit).
ClassInfo* newClassInfo(const std::type_info& type);

// Every bound call checks its object against this, so the first-use test is all that stays
// inline.
template <class T>
ClassInfo& classInfoOf() {
    static ClassInfo* const info = newClassInfo(typeid(T));
    return *info;
}

}  // namespace script
