// Base of everything scripts can hold a handle to, and the registry that makes handles safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ObjectRegistry;

// An engine object: scene objects, their components and transforms, and assets. Objects are
// owned by someone else (a scene, a scene object, the asset system); everyone else keeps a
// Ref<T>, which the registry turns empty once the object is gone.
class Object {
public:
    Object() = default;
    // A copy is a new, unregistered object (used by cloning); the subclass copies the name.
    Object(const Object&) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the lifetime of the engine; 0 until the object is registered.
    int instanceId() const { return instanceId_; }
    // Components and transforms answer with their scene object's name, so only the classes
    // that have a name of their own keep one.
    virtual const std::string& name() const = 0;
    virtual void setName(std::string name) = 0;

    bool registered() const { return registry_ != nullptr; }
    // True once destruction was requested (Engine::destroy) or has happened.
    bool destroying() const { return destroying_; }

private:
    friend class ObjectRegistry;
    template <class T>
    friend class Ref;
    friend class Engine;
    ObjectRegistry* registry_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    int instanceId_ = 0;

protected:
    // Destruction requested; this also ends the hot state, so per-frame loops test hot_ alone.
    void setDestroying() {
        destroying_ = true;
        hot_ = false;
    }

    bool destroying_ = false;
    // A flag the subclass keeps for its hottest check (components: started, enabled, on an
    // active object), next to the vtable pointer so per-frame loops touch one cache line per
    // object. Never set once destruction was requested.
    bool hot_ = false;
};

// Slot table behind Ref<T>: a handle stores (slot, generation) and is valid while the slot still
// carries that generation. Slots are reused, generations never repeat for a slot.
class ObjectRegistry {
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;
    ~ObjectRegistry();

    // Gives the object an instance id and a slot; an object registers once.
    void add(Object& object);
    // Empties the object's slot so every handle to it reads as empty (the destructor does this).
    void remove(Object& object);

    Object* lookup(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    // Linear search; for tools and tests, not for per-frame use.
    Object* findByInstanceId(int instanceId) const;
    std::size_t liveCount() const { return live_; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    int nextInstanceId_ = 1;
};

}  // namespace engine
