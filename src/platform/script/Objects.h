// Making boxes: borrowed pointers, owned values, and engine objects behind weak handles.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/script/Box.h"
#include "platform/script/StateCore.h"

namespace script {

template <class T>
constexpr bool kIsEngineObject = std::is_base_of_v<engine::Object, T>;

// Allocates a userdata Box with `payload` trailing bytes and the metatable of `cls` (or of its
// nearest registered base) and leaves it on the stack. Returns nullptr, pushing nil, when no
// class of the chain is registered in this State: an unregistered box could never be freed.
Box* newBox(lua_State* L, const ClassInfo* cls, std::size_t payload);

// A pointer the script does not own (the caller keeps the object alive); nil for nullptr.
void pushBorrowed(lua_State* L, void* p, const ClassInfo* cls);

// An engine object as the one userdata this State keeps for it (so equal objects are the same
// userdata); it reads as nil once the object is destroyed. nil for nullptr.
void pushEngineObject(lua_State* L, engine::Object* o, const ClassInfo* staticCls);

// The registered class of `p`'s dynamic type, or `staticCls` when that type is not registered.
const ClassInfo* dynamicClass(lua_State* L, const std::type_info& type, const ClassInfo* staticCls);

template <class T>
void destroyPayload(Box* b) {
    static_cast<T*>(b->storage())->~T();
}

// An owned copy (value types) or an object built in place; the box's __gc destroys it.
template <class T, class... A>
T* pushNew(lua_State* L, A&&... args) {
    Box* b = newBox(L, &classInfoOf<T>(), sizeof(T));
    if (!b) return nullptr;
    T* p = new (b->storage()) T(std::forward<A>(args)...);
    b->ptr = p;
    b->destroy = &destroyPayload<T>;
    return p;
}

template <class T>
void pushUnique(lua_State* L, std::unique_ptr<T> p) {
    if (!p) return lua_pushnil(L);
    const ClassInfo* cls = &classInfoOf<T>();
    void* self = p.get();
    if constexpr (std::is_polymorphic_v<T>) {
        // Store the most-derived address: casts walk up from the box's class.
        cls = dynamicClass(L, typeid(*p), cls);
        if (cls != &classInfoOf<T>()) self = dynamic_cast<void*>(p.get());
    }
    Box* b = newBox(L, cls, sizeof(T*));
    if (!b) return;
    *static_cast<T**>(b->storage()) = p.release();
    b->ptr = self;
    b->destroy = [](Box* box) { delete *static_cast<T**>(box->storage()); };
}

// A handle sharing ownership of a registered class's object (std::shared_ptr, or a counted
// handle of the object's own, see SharingHandle): the box keeps a copy, so the object lives at
// least as long as the userdata.
template <class H>
void pushHandle(lua_State* L, H h) {
    using T = typename H::element_type;
    if (!h) return lua_pushnil(L);
    Box* b = newBox(L, &classInfoOf<T>(), sizeof(H));
    if (!b) return;
    b->ptr = h.get();
    new (b->storage()) H(std::move(h));
    b->destroy = &destroyPayload<H>;
}

template <class T>
void pushShared(lua_State* L, std::shared_ptr<T> p) {
    pushHandle(L, std::move(p));
}

template <class T>
void pushPointer(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    if constexpr (kIsEngineObject<U>) {
        pushEngineObject(L, const_cast<U*>(p), &classInfoOf<U>());
    } else if constexpr (std::is_polymorphic_v<U>) {
        if (!p) return lua_pushnil(L);
        const ClassInfo* cls = dynamicClass(L, typeid(*p), &classInfoOf<U>());
        pushBorrowed(
            L, cls == &classInfoOf<U>() ? (void*)p : dynamic_cast<void*>(const_cast<U*>(p)), cls);
    } else {
        pushBorrowed(L, const_cast<U*>(p), &classInfoOf<U>());
    }
}

// The object at `idx` as T*, or nullptr (nil, a destroyed object, or not a T).
template <class T>
T* toPointer(lua_State* L, int idx, bool* dead = nullptr) {
    return static_cast<T*>(toObject(L, idx, &classInfoOf<std::remove_cv_t<T>>(), dead));
}

// The T a userdata holds, from the userdata's address alone (no Lua state: code called from
// compiled script through the foreign-function interface), or nullptr when the address is
// not one of the binding layer's boxes, holds no T, or holds a destroyed object.
template <class T>
T* fromUserdata(void* userdata) {
    if (!userdata || !BoxSet::contains(userdata)) return nullptr;
    auto* box = static_cast<Box*>(userdata);
    void* p = box->address();
    const ClassInfo* target = &classInfoOf<std::remove_cv_t<T>>();
    if (p && box->cls != target) p = box->cls->castTo(p, target);
    return static_cast<T*>(p);
}

}  // namespace script
