// The re-show runs as an engine routine: a routine on the hidden object itself would be
// stopped by the very deactivation it has to undo.
#include "boot/Delay.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace boot {

namespace {
engine::Routine showAfter(engine::Ref<engine::SceneObject> object, double seconds) {
    co_await engine::waitSeconds(seconds);
    if (auto* target = object.get()) target->setActive(true);
}
}  // namespace

void Delay::start() {
    engine::SceneObject& object = sceneObject();
    object.setActive(false);
    engine().startRoutine(showAfter(engine::Ref<engine::SceneObject>(object), delayTime));
}

}  // namespace boot
