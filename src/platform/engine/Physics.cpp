// Trigger contacts per fixed step (sort and sweep, then the exact shape test) and picking rays.
#include "platform/engine/Physics.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

namespace {

bool boundsTouch(const ColliderShape& a, const ColliderShape& b) {
    return a.boundsMin.x <= b.boundsMax.x && b.boundsMin.x <= a.boundsMax.x &&
           a.boundsMin.y <= b.boundsMax.y && b.boundsMin.y <= a.boundsMax.y &&
           a.boundsMin.z <= b.boundsMax.z && b.boundsMin.z <= a.boundsMax.z;
}

}  // namespace

namespace {

// One collider's bounds in sweep order, kept together so the sweep reads memory in a row.
struct SweepBox {
    float minX, maxX, minY, maxY, minZ, maxZ;
    std::uint32_t index;
};

// What a previous call over as many shapes left can be re-sorted in place; the indices are
// checked so that a stray order cannot read past the shapes.
bool reusable(const std::vector<std::uint32_t>& order, std::size_t n) {
    if (order.size() != n) return false;
    for (std::uint32_t i : order)
        if (i >= n) return false;
    return true;
}

}  // namespace

void Physics::sweepPairs(const std::vector<ColliderShape>& shapes,
                         std::vector<std::uint32_t>& order,
                         std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    pairs.clear();
    const std::size_t n = shapes.size();
    const bool fresh = !reusable(order, n);
    if (fresh) {
        order.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    }
    // Sorted as (min x, index) pairs, small to move; the boxes are then laid out in that order.
    thread_local std::vector<std::pair<float, std::uint32_t>> keys;
    keys.resize(n);
    for (std::size_t k = 0; k < n; ++k) keys[k] = {shapes[order[k]].boundsMin.x, order[k]};
    auto byMinX = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (fresh) {
        std::sort(keys.begin(), keys.end(), byMinX);
    } else {
        // Insertion sort: linear when last step's order still (nearly) holds.
        for (std::size_t k = 1; k < n; ++k) {
            const auto key = keys[k];
            std::size_t m = k;
            for (; m > 0 && byMinX(key, keys[m - 1]); --m) keys[m] = keys[m - 1];
            keys[m] = key;
        }
    }
    thread_local std::vector<SweepBox> boxes;
    boxes.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t idx = keys[k].second;
        const ColliderShape& s = shapes[idx];
        order[k] = idx;
        boxes[k] = {s.boundsMin.x,
                    s.boundsMax.x,
                    s.boundsMin.y,
                    s.boundsMax.y,
                    s.boundsMin.z,
                    s.boundsMax.z,
                    idx};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const SweepBox& a = boxes[i];
        for (std::size_t j = i + 1; j < n && boxes[j].minX <= a.maxX; ++j) {
            const SweepBox& b = boxes[j];
            if (a.minY <= b.maxY && b.minY <= a.maxY && a.minZ <= b.maxZ && b.minZ <= a.maxZ)
                pairs.emplace_back(std::min(a.index, b.index), std::max(a.index, b.index));
        }
    }
}

void Physics::allPairs(const std::vector<ColliderShape>& shapes,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    pairs.clear();
    for (std::uint32_t i = 0; i < shapes.size(); ++i)
        for (std::uint32_t j = i + 1; j < shapes.size(); ++j)
            if (boundsTouch(shapes[i], shapes[j])) pairs.emplace_back(i, j);
}

std::uint64_t Physics::keyOf(const Collider& a, const Collider& b) {
    const auto x = static_cast<std::uint32_t>(std::min(a.instanceId(), b.instanceId()));
    const auto y = static_cast<std::uint32_t>(std::max(a.instanceId(), b.instanceId()));
    return (std::uint64_t(x) << 32) | y;
}

void Physics::add(Collider& c) {
    if (c.inPhysics_) return;
    c.inPhysics_ = true;
    colliders_.push_back(&c);
}

void Physics::remove(Collider& c) {
    if (!c.inPhysics_) return;
    c.inPhysics_ = false;
    std::erase(colliders_, &c);
    std::vector<Event> ended;
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        Collider* a = it->second.a.get();
        Collider* b = it->second.b.get();
        if (a == &c || b == &c) {
            ended.push_back({TriggerPhase::Exit, it->second.a, it->second.b});
            ended.push_back({TriggerPhase::Exit, it->second.b, it->second.a});
            it = contacts_.erase(it);
        } else {
            ++it;
        }
    }
    deliver(ended);
}

void Physics::step() {
    ++stepCount_;
    shapes_.clear();
    for (const Collider* c : colliders_) shapes_.push_back(c->worldShape());
    sweepPairs(shapes_, sweepOrder_, pairs_);

    events_.clear();
    for (auto [i, j] : pairs_) {
        Collider& a = *colliders_[i];
        Collider& b = *colliders_[j];
        if (!a.isTrigger && !b.isTrigger) continue;
        if (!shapesOverlap(shapes_[i], shapes_[j])) continue;
        auto [it, fresh] =
            contacts_.try_emplace(keyOf(a, b), Contact{Ref<Collider>(a), Ref<Collider>(b)});
        it->second.stepSeen = stepCount_;
        const TriggerPhase phase = fresh ? TriggerPhase::Enter : TriggerPhase::Stay;
        events_.push_back({phase, it->second.a, it->second.b});
        events_.push_back({phase, it->second.b, it->second.a});
    }
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->second.stepSeen == stepCount_) {
            ++it;
            continue;
        }
        events_.push_back({TriggerPhase::Exit, it->second.a, it->second.b});
        events_.push_back({TriggerPhase::Exit, it->second.b, it->second.a});
        it = contacts_.erase(it);
    }
    // Handlers may add or remove colliders (removals deliver their own exits); the batch
    // itself is not touched by that.
    deliver(events_);
}

void Physics::deliver(const std::vector<Event>& events) {
    for (const Event& e : events) {
        Collider* self = e.self.get();
        Collider* other = e.other.get();
        if (!self || !other) continue;
        // A collider removed by an earlier call of this batch already had its exits.
        if (e.phase != TriggerPhase::Exit && (!self->inPhysics_ || !other->inPhysics_)) continue;
        // One failing handler must not keep the rest of the batch from their contacts.
        try {
            self->sceneObject().notifyTrigger(e.phase, *other);
        } catch (const std::exception& ex) {
            engine_.log().error(std::string("trigger contact: ") + ex.what());
        }
    }
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      bool hitTriggers) const {
    hit = RaycastHit{};
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (!hitTriggers && c->isTrigger) continue;
        const int layer = c->sceneObject().layer();
        if (layer >= 0 && layer < 32 && !(layerMask & (1u << layer))) continue;
        // Most colliders are far from the ray: their enclosing ball rules them out cheaply.
        Vector3 ballCenter;
        float radiusSq = 0.0f;
        c->worldBall(ballCenter, radiusSq);
        const Vector3 m = ray.origin - ballCenter;
        const float b = Vector3::dot(m, ray.direction);
        const float outside = m.sqrMagnitude() - radiusSq;
        if (outside > 0.0f && (b > 0.0f || b * b < outside)) continue;
        const float d = rayDistance(c->worldShape(), ray.origin, ray.direction);
        if (d < 0.0f || d > best) continue;
        best = d;
        hit.collider = c;
    }
    if (!hit.collider) return false;
    hit.distance = best;
    hit.point = ray.getPoint(best);
    return true;
}

}  // namespace engine
