// Tween defaults: tweens start paused, ease linearly and are killed when complete.
#include "boot/GameMain.h"

#include "platform/tween/Settings.h"
#include "platform/tween/TweenManager.h"

namespace boot {

// Assigns without reading the old values, so a repeated call is harmless and undoes changes made
// to these fields in between.
void GameMain::SetTweenDefaults(tween::Settings& s) {
    s.safeMode = true;
    s.editorReport = false;
    s.logBehaviour = tween::LogBehaviour::ErrorsOnly;
    s.drawGizmos = true;
    s.defaultRecyclable = false;
    // Whoever creates a tween must therefore start it explicitly.
    s.defaultAutoPlay = tween::AutoPlay::None;
    s.defaultUpdateType = tween::UpdateType::Normal;
    s.defaultTimeScaleIndependent = false;
    s.defaultEase = tween::Ease::Linear;
    // Linear easing uses neither overshoot nor period; both serve tweens that choose an ease which
    // does.
    s.defaultEaseOvershootOrAmplitude = 1.70158f;
    s.defaultEasePeriod = 0;
    s.defaultAutoKill = true;
    s.defaultLoopType = tween::LoopType::Restart;
}

void GameMain::SetTweenDefaults(engine::Engine& engine) {
    if (tween::TweenManager* manager = tween::TweenManager::of(engine))
        SetTweenDefaults(manager->settings());
}

void GameMain::Start(engine::Engine& engine) {
    SetTweenDefaults(engine);
}

}  // namespace boot
