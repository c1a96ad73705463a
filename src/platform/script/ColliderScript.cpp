// Box and sphere colliders for scripts, and Physics.Raycast for picking.
#include "platform/engine/Collider.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::Physics;

Physics& physicsOf(lua_State* L) {
    return boundEngine(L).physics();
}

// The collider the ray enters first within maxDistance, or nil.
engine::Collider* raycastFirst(lua_State* L, engine::Vector3 origin, engine::Vector3 direction,
                               float maxDistance) {
    // Tested before the ray is built, since a zero vector points nowhere. Only a squared length of
    // exactly zero is refused; a short direction still passes.
    if (direction.sqrMagnitude() == 0.0f) throw std::invalid_argument("Raycast needs a direction");
    engine::RaycastHit hit;
    // The hit record is read only after raycast reports success; a miss returns nullptr, which
    // scripts see as nil.
    if (!physicsOf(L).raycast(engine::Ray(origin, direction), hit, maxDistance)) return nullptr;
    return hit.collider;
}

engine::Collider* raycastAny(lua_State* L, engine::Vector3 origin, engine::Vector3 direction) {
    // An infinite limit means no collider is ruled out by distance.
    return raycastFirst(L, origin, direction, std::numeric_limits<float>::infinity());
}

int colliderCount(lua_State* L) {
    return static_cast<int>(physicsOf(L).colliderCount());
}

}  // namespace

void registerCollider(Registry& r) {
    using engine::BoxCollider;
    using engine::Collider;
    using engine::SphereCollider;
    // Collider is the common type a raycast returns. It lacks the addable() that the box and the
    // sphere carry, so it is not marked as a component scripts may add.
    r.cls<Collider>("Collider", "A volume in trigger contacts and picking rays")
        .base<engine::Component>()
        .component()
        .variable<&Collider::isTrigger>("isTrigger", "Reports enter, stay and exit of overlaps")
        .variable<&Collider::center>("center", "The volume's centre in the object's space")
        .end();
    r.cls<BoxCollider>("BoxCollider", "A box volume, turned and scaled with its object")
        .base<Collider>()
        .component()
        .addable()
        .variable<&BoxCollider::size>("size", "Edge lengths before the object's scale")
        .end();
    r.cls<SphereCollider>("SphereCollider", "A ball volume, scaled by its object's largest scale")
        .base<Collider>()
        .component()
        .addable()
        .variable<&SphereCollider::radius>("radius", "The radius before the object's scale")
        .end();
    // Both C++ functions answer to the name Raycast: a call with a maxDistance fits raycastFirst,
    // and one with only origin and direction fits raycastAny, which forwards to it.
    r.library("Physics", "Picking rays through the colliders of the loaded scenes")
        .function<&raycastFirst, &raycastAny>(
            "Raycast",
            "Physics.Raycast(origin, direction[, maxDistance]): the first collider hit, or nil")
        .function<&colliderCount>("ColliderCount", "Physics.ColliderCount(): colliders taking part")
        .end();
}

}  // namespace script
