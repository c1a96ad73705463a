// The userdata layout behind every script-visible C++ object, and the check that a userdata is
// ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/engine/Ref.h"
#include "platform/script/ClassInfo.h"
#include "platform/script/LuaApi.h"

namespace script {

// A Box is the payload of every userdata the binding layer makes. The object is either held
// directly (`ptr`: borrowed, or owned in the trailing storage) or through a weak handle that
// `address()` reads (nullptr once the engine object is gone).
struct Box {
    const ClassInfo* cls;
    void* ptr;
    bool weak;              // the payload is an engine::Ref<engine::Object>; `ptr` is unused
    void (*destroy)(Box*);  // runs the trailing payload's destructor, or nullptr

    void* address() const {
        if (!weak) return ptr;
        engine::Object* o = static_cast<const engine::Ref<engine::Object>*>(storage())->get();
        return o ? reinterpret_cast<char*>(o) + cls->fromObject : nullptr;
    }
    void* storage() { return reinterpret_cast<char*>(this) + kHeader; }
    const void* storage() const { return reinterpret_cast<const char*>(this) + kHeader; }

    static constexpr std::size_t kHeader = (sizeof(void*) * 4 + 15) / 16 * 16;
};

// The set of live boxes of this thread. A userdata is ours exactly when its address is in it:
// no foreign userdata (a socket, an LPeg pattern, newproxy()) can be mistaken for a Box, and no
// byte of a foreign userdata is read. Boxes enter when made and leave in their __gc.
// Open addressing with linear probing, at most half full; the table is plain thread-local data
// (no constructor), so a look-up is a multiply, a load and a compare.
class BoxSet {
public:
    static bool contains(const void* p) {
        if (!slots_) return false;
        for (std::size_t i = hash(p, mask_);; i = (i + 1) & mask_) {
            const void* s = slots_[i];
            if (s == p) return true;
            if (!s) return false;
        }
    }
    static void insert(const void* p);
    static void erase(const void* p);
    static std::size_t size() { return count_; }

private:
    static std::size_t hash(const void* p, std::size_t mask) {
        auto v = reinterpret_cast<std::uintptr_t>(p) >> 3;
        return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    static void grow();

    static thread_local constinit inline const void** slots_ = nullptr;
    static thread_local constinit inline std::size_t mask_ = 0;
    static thread_local constinit inline std::size_t count_ = 0;
};

// The Box at stack index `idx` when it is one of ours, else nullptr. One API call.
inline Box* toBox(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p || !BoxSet::contains(p)) return nullptr;
    return static_cast<Box*>(p);
}

// The object at `idx` as `target` (or a class derived from it). Sets `dead` when the userdata
// is one of ours holding a destroyed engine object.
inline void* toObject(lua_State* L, int idx, const ClassInfo* target, bool* dead = nullptr) {
    Box* b = toBox(L, idx);
    if (!b) return nullptr;
    void* p = b->address();
    if (!p) {
        if (dead) *dead = true;
        return nullptr;
    }
    if (b->cls == target) return p;
    return b->cls->castTo(p, target);
}

}  // namespace script
