// UIParticleScale: the recorded scales and the aspect correction.
#include "ui/UIParticleScale.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"

namespace ui {

// Has to run before start, which scales just the objects recorded here. Each object is held by
// reference, so one destroyed in between is skipped there.
void UIParticleScale::awake() {
    for (engine::ParticleSystem* p :
         sceneObject().getComponentsInChildren<engine::ParticleSystem>(true))
        scaleDatas.push_back({p->sceneObject(), p->transform().localScale()});
}

void UIParticleScale::start() {
    const engine::Screen& screen = engine().screen();
    // Guards the division below; without a height the scales stay as they are.
    if (screen.height() <= 0) return;
    const float a = float(screen.width()) / float(screen.height());
    constexpr float kWide = 1.7777778f;
    for (const ScaleData& d : scaleDatas) {
        engine::SceneObject* o = d.transform.get();
        if (!o) continue;
        // Starts from the recorded scale, so a repeated run does not shrink twice. A 1024 x 768
        // screen has aspect 1.333 and gets a factor of 0.75.
        o->transform().setLocalScale(a < kWide ? d.beginScale * (a / kWide) : d.beginScale);
    }
}

}  // namespace ui
