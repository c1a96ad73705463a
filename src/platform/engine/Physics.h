// Trigger contacts between colliders, found once per fixed step, and picking rays.
#pragma once

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Ref.h"

namespace engine {

class Engine;

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0.0f;
    Vector3 point;
};

// The engine runs step() after each fixed step's updates. Contacts are the pairs whose shapes
// overlap and of which at least one collider is a trigger: a new pair gets enter on both
// objects, a pair still overlapping gets stay, a pair that parted gets exit. A collider that is
// disabled, deactivated or destroyed ends its contacts at once with exit to both sides (while it
// is still alive, so the other side sees it), and nothing of it is reported afterwards.
class Physics {
public:
    explicit Physics(Engine& engine) : engine_(engine) {}
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    void step();

    // The nearest collider the ray enters within maxDistance whose object's layer is in
    // layerMask; triggers are hit too unless told not to. False when nothing is hit.
    bool raycast(const Ray& ray, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 std::uint32_t layerMask = 0xFFFFFFFFu, bool hitTriggers = true) const;

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t contactCount() const { return contacts_.size(); }

    // Broad phase over world bounds: every pair (i < j) whose boxes touch, by sort and sweep
    // along x; `pairs` is cleared first. `order` is empty or the sweep order the previous call
    // over as many shapes left: objects move little between steps, so re-sorting it is nearly
    // linear (another size starts a fresh sort). Public for the benchmarks and tests.
    static void sweepPairs(const std::vector<ColliderShape>& shapes,
                           std::vector<std::uint32_t>& order,
                           std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);
    static void sweepPairs(const std::vector<ColliderShape>& shapes,
                           std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
        std::vector<std::uint32_t> order;
        sweepPairs(shapes, order, pairs);
    }
    // The same pairs by testing all of them (the baseline sweepPairs is measured against).
    static void allPairs(const std::vector<ColliderShape>& shapes,
                         std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs);

private:
    friend class Collider;
    struct Contact {
        Ref<Collider> a;
        Ref<Collider> b;
        std::uint64_t stepSeen = 0;
    };
    struct Event {
        TriggerPhase phase;
        Ref<Collider> self;
        Ref<Collider> other;
    };

    void add(Collider& c);
    void remove(Collider& c);
    static std::uint64_t keyOf(const Collider& a, const Collider& b);
    void deliver(const std::vector<Event>& events);

    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::unordered_map<std::uint64_t, Contact> contacts_;
    std::uint64_t stepCount_ = 0;
    // Scratch kept between steps so a step does not allocate.
    std::vector<ColliderShape> shapes_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs_;
    std::vector<std::uint32_t> sweepOrder_;
    std::vector<Event> events_;
};

}  // namespace engine
