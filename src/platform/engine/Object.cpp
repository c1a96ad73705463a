// Object registration: instance ids and the generation-checked slot table.
#include "platform/engine/Object.h"

namespace engine {

Object::~Object() {
    if (registry_) registry_->remove(*this);
}

ObjectRegistry::~ObjectRegistry() {
    // Objects that outlive the registry (owned elsewhere) must not touch it afterwards.
    for (Slot& s : slots_)
        if (s.object) s.object->registry_ = nullptr;
}

void ObjectRegistry::add(Object& object) {
    if (object.registry_) return;
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot].object = &object;
    object.registry_ = this;
    object.slot_ = slot;
    object.generation_ = slots_[slot].generation;
    object.instanceId_ = nextInstanceId_++;
    ++live_;
}

void ObjectRegistry::remove(Object& object) {
    if (object.registry_ != this) return;
    Slot& s = slots_[object.slot_];
    s.object = nullptr;
    // Generation 0 is never handed out, so a default Ref can never match a slot.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(object.slot_);
    object.registry_ = nullptr;
    --live_;
}

Object* ObjectRegistry::findByInstanceId(int instanceId) const {
    for (const Slot& s : slots_)
        if (s.object && s.object->instanceId_ == instanceId) return s.object;
    return nullptr;
}

}  // namespace engine
