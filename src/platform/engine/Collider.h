// Box and sphere volumes that take part in trigger contacts and picking rays.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace engine {

class Physics;

// A collider in world space, rebuilt from its transform whenever it is needed: a box is an
// oriented box (centre, three unit axes, half extents), a sphere uses `halfExtents.x` as its
// radius. `boundsMin` / `boundsMax` enclose either.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    Vector3 halfExtents;
    Vector3 boundsMin;
    Vector3 boundsMax;
};

// Whether two world shapes touch or overlap (touching counts).
bool shapesOverlap(const ColliderShape& a, const ColliderShape& b);
// Distance along a ray (unit direction) to where it enters the shape, or a negative value when
// it misses; a ray starting inside hits at 0.
float rayDistance(const ColliderShape& s, Vector3 origin, Vector3 direction);

// Registered with the engine's Physics while enabled on an active object. A pair of colliders
// of which at least one is a trigger reports enter / stay / exit to both objects' components.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center;  // in the object's local space

    Collider() = default;
    Collider(const Collider& other)
        : Component(other), isTrigger(other.isTrigger), center(other.center) {}

    virtual ColliderShape worldShape() const = 0;
    // A ball enclosing the world shape, found without square roots (picking rays test it
    // before building the shape).
    virtual void worldBall(Vector3& center, float& radiusSq) const = 0;

    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics;
    bool inPhysics_ = false;
};

class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::one();  // local, before the object's scale
    ColliderShape worldShape() const override;
    void worldBall(Vector3& center, float& radiusSq) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // local; scaled by the object's largest scale component
    ColliderShape worldShape() const override;
    void worldBall(Vector3& center, float& radiusSq) const override;
};

}  // namespace engine
