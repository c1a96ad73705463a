// A small open-addressing map keyed by pointer identity (interned Lua strings, objects).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace script {

// Lookups cost a multiply and usually one probe; used on the hot path of member access, where
// the key is the address of an interned Lua string (equal names share one address).
template <class V>
class PtrMap {
public:
    PtrMap() : slots_(16) {}

    V* find(const void* key) {
        if (!key) return nullptr;
        for (std::size_t i = hash(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.key == key) return &s.value;
            if (!s.key) return nullptr;
        }
    }
    // Inserts or overwrites.
    V& put(const void* key, V value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = hash(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.key == key) {
                s.value = value;
                return s.value;
            }
            if (!s.key) {
                s.key = key;
                s.value = value;
                ++count_;
                return s.value;
            }
        }
    }
    std::size_t size() const { return count_; }
    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.key) f(s.key, s.value);
    }

private:
    struct Slot {
        const void* key = nullptr;
        V value{};
    };
    std::size_t hash(const void* p) const {
        auto v = reinterpret_cast<std::uintptr_t>(p) >> 3;
        return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> 24) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (Slot& s : old)
            if (s.key) put(s.key, s.value);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace script
