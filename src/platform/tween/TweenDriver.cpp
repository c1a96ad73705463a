// Hooks a TweenManager into the engine's frame loop and log.
#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"

namespace tween {

// The engine's service container holds the manager, which of() looks up again later.
TweenManager& TweenManager::install(engine::Engine& e, const Settings& settings) {
    TweenManager& manager = e.services().emplace<TweenManager>(settings);
    manager.attach(e);
    return manager;
}

TweenManager* TweenManager::of(const engine::Engine& e) {
    return e.service<TweenManager>();
}

void TweenManager::attach(engine::Engine& e) {
    // Attaching twice would register the frame callbacks twice and advance every tween two times a
    // frame, so any earlier hookup is removed first.
    detach();
    engine_ = &e;
    engine::Clock& clock = e.clock();
    frameCallbacks_.push_back(e.addFrameCallback(engine::FramePhase::FixedUpdate, [this, &clock] {
        // Fixed steps are game time by construction: with time stopped none run at all.
        const float step = static_cast<float>(clock.fixedDeltaTime());
        // Both times are the same step, so the time-scale-independent flag makes no difference to
        // tweens updated in this phase.
        update(UpdateType::Fixed, step, step);
    }));
    frameCallbacks_.push_back(e.addFrameCallback(engine::FramePhase::Update, [this, &clock] {
        update(UpdateType::Normal, static_cast<float>(clock.deltaTime()),
               static_cast<float>(clock.unscaledDeltaTime()));
    }));
    frameCallbacks_.push_back(e.addFrameCallback(engine::FramePhase::LateUpdate, [this, &clock] {
        update(UpdateType::Late, static_cast<float>(clock.deltaTime()),
               static_cast<float>(clock.unscaledDeltaTime()));
    }));
    engine::Log& log = e.log();
    sink_ = [&log](LogLevel level, std::string_view text) { log.write(level, text); };
}

void TweenManager::detach() {
    // Makes a second call do nothing, such as the destructor's after an explicit detach().
    if (engine_ == nullptr) return;
    if (settings_.editorReport && engine_->app().isEditor())
        engine_->log().info("tween report: " + summary());
    // The callbacks capture this, so they must be gone before the manager is.
    for (int id : frameCallbacks_) engine_->removeFrameCallback(id);
    frameCallbacks_.clear();
    // Without a sink, report() writes to standard error.
    sink_ = nullptr;
    engine_ = nullptr;
}

}  // namespace tween
