// Weak, generation-checked handle to an engine object: reads as empty once the object is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/engine/Object.h"

namespace engine {

// A Ref never keeps its object alive. get() costs a bounds check and a generation compare.
// Refs may outlive the objects they name but must not be read after the Engine is destroyed.
template <class T>
class Ref {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs an engine Object type");

public:
    Ref() = default;
    // An unregistered object gives an empty handle.
    Ref(T& object) { bind(object); }  // NOLINT: implicit on purpose, reads like a pointer
    Ref(T* object) {                  // NOLINT
        if (object) bind(*object);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)  // NOLINT
        : registry_(other.registry_), slot_(other.slot_), generation_(other.generation_) {}

    T* get() const {
        if (!registry_) return nullptr;
        return static_cast<T*>(registry_->lookup(slot_, generation_));
    }
    // Checked downcast; nullptr when empty or of another type.
    template <class U>
    U* as() const {
        return dynamic_cast<U*>(get());
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { registry_ = nullptr; }

    // Two handles are equal when they name the same registration (both empty-by-default equal).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return registry_ == o.registry_ && slot_ == o.slot_ && generation_ == o.generation_;
    }
    bool operator==(const T* o) const { return get() == o; }

    std::size_t hash() const {
        return std::hash<std::uint64_t>{}((std::uint64_t(slot_) << 32) | generation_);
    }

private:
    template <class U>
    friend class Ref;
    void bind(T& object) {
        const Object& base = object;
        if (!base.registry_) return;
        registry_ = base.registry_;
        slot_ = base.slot_;
        generation_ = base.generation_;
    }
    const ObjectRegistry* registry_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const { return r.hash(); }
};
