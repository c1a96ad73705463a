/*
 * Spawns copies of a template at a steady rate until the set number is reached. start() derives
 * the interval and onEnable() restarts the count; update() then feeds frame time to step(), which
 * works out how many copies are due and calls spawn() for each. The copies are tracked in a list
 * so that onDisable() can destroy them.
 */
#include "world/EffectMeteor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace world {

void EffectMeteor::hideTemplate() {
    if (engine::SceneObject* t = meteor.get()) t->setActive(false);
}

void EffectMeteor::start() {
    // A duration of 10 with 5 copies gives an interval of 2. Starting recordTime at a full
    // interval makes the first copy due at once.
    if (duration > 0.0f && number > 1)
        interval = recordTime = duration / static_cast<float>(number);
    hideTemplate();
    list.clear();
}

void EffectMeteor::onEnable() {
    recordTime = interval;
    hideTemplate();
    recordNumber = 0;
}

void EffectMeteor::step(float dt) {
    if (recordNumber >= number) return;
    recordTime += dt;
    if (recordTime < interval || interval == 0.0f) return;
    // A long frame may owe several copies: 5 seconds at an interval of 2 gives 2 due and carries 1
    // second over.
    const double due = std::floor(static_cast<double>(recordTime) / interval);
    recordTime = std::fmod(recordTime, interval);
    if (!meteor) return;
    // Cut before the conversion: a tiny interval makes `due` larger than any int.
    const int k =
        static_cast<int>(std::clamp(due, 0.0, static_cast<double>(number - recordNumber)));
    for (int i = 0; i < k; ++i) spawn();
    recordNumber += k;
}

void EffectMeteor::spawn() {
    engine::Random& random = engine().random();
    const engine::Vector2 spot = random.insideUnitCircle();
    const engine::Vector3 at =
        transform().position() + engine::Vector3(spot.x * radius, 0.0f, spot.y * radius);
    engine::SceneObject& copy = engine().instantiate(*meteor);
    copy.transform().setPositionAndRotation(at, engine::Quaternion::identity());
    copy.transform().setParent(&transform());
    copy.transform().rotate(engine::Vector3::up(), random.range(0.0f, 90.0f));
    copy.setActive(true);
    list.push_back(copy.ref());
}

void EffectMeteor::update() {
    step(static_cast<float>(engine().clock().deltaTime()));
}

void EffectMeteor::onDisable() {
    for (auto& ref : list)
        if (engine::SceneObject* o = ref.get()) engine().destroy(*o);
    list.clear();
}

}  // namespace world
