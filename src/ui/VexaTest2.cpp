// VexaTest2: the column of test buttons and what each does to the battle-front window.
#include "ui/VexaTest2.h"

#include <string>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Transform.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Tweens.h"
#include "platform/tween/TweenManager.h"
#include "resources/ResMgr.h"

namespace ui {

namespace {

// The window is shared by every panel of an engine, so it lives beside the engine.
struct SharedWindow {
    engine::Ref<engine::SceneObject> window;
};

// The first call for an engine creates the holder, so even a plain query of the window adds it to
// the engine's services, with an empty Ref.
SharedWindow& shared(engine::Engine& e) {
    if (auto* s = e.service<SharedWindow>()) return *s;
    return e.services().emplace<SharedWindow>();
}

// Accepts null, so a missing component can be logged as it is. typeid on the dereferenced pointer
// gives the object's run-time class, in the compiler's own spelling.
std::string textOf(const engine::Object* o) {
    return o ? o->name() + " (" + typeid(*o).name() + ")" : std::string("null");
}

// A missing object or sprite also reads as 0, so a logged 0 does not prove that a transparent
// sprite exists.
float alphaOf(engine::SceneObject* o) {
    const gui::Sprite* s = o ? o->getComponent<gui::Sprite>() : nullptr;
    return s ? s->alpha() : 0.0f;
}

}  // namespace

engine::SceneObject* VexaTest2::window(engine::Engine& e) {
    return shared(e).window.get();
}

// Passing null empties the shared Ref; child() then returns null for every panel of this engine
// until a window is set again.
void VexaTest2::setWindow(engine::Engine& e, engine::SceneObject* w) {
    shared(e).window =
        w ? engine::Ref<engine::SceneObject>(*w) : engine::Ref<engine::SceneObject>();
}

// Null means either no window or no such child, and both log the same warning, so callers just
// return without logging again.
engine::SceneObject* VexaTest2::child(const char* name) const {
    engine::SceneObject* w = window();
    engine::SceneObject* c = w ? w->find(name) : nullptr;
    if (!c) engine().log().warning(fmt::format("VexaTest2: the window has no \"{}\"", name));
    return c;
}

// Each button call draws the button and reports its click in one go, so an action runs in the
// middle of the layout. The vertical group must be closed on every path.
void VexaTest2::onGUI() {
    gui::ImmediateGui& g = gui::ImmediateGui::of(engine());
    g.beginVertical();
    if (g.button("加载UI")) LoadUI();
    if (g.button("显示动画")) ShowAnimation();
    if (g.button("消失UI")) HideUI();
    if (g.button("下一层")) NextLayer();
    if (g.button("胜利")) Win();
    g.button("失败");
    g.endVertical();
}

void VexaTest2::LoadUI() {
    engine::Object* res =
        resources::ResMgr::LoadPrefab("UI/Windows/Window_BattleFront.prefab", false);
    // The cast of a null pointer is null, so the one check below covers both a failed load and a
    // resource of another type.
    auto* prefab = dynamic_cast<engine::Prefab*>(res);
    engine::SceneObject* root = engine().findObject("UI Root");
    if (!prefab || !root) {
        engine().log().warning("VexaTest2: no window prefab or no \"UI Root\"; nothing loaded");
        return;
    }
    engine::SceneObject* w = prefab->instantiate(engine());
    if (!w) return;
    w->transform().setParent(&root->transform().root(), false);
    w->transform().setLocalScale(engine::Vector3::one());
    // Must come before ShowAnimation, which finds its children through the shared window.
    setWindow(engine(), w);
    ShowAnimation();
}

// Needs both children before it touches either, while the tweens and the sprite on them are
// optional. The alpha is logged before the tween starts, so it shows the starting value.
void VexaTest2::ShowAnimation() {
    engine::Log& log = engine().log();
    engine::SceneObject* black = child("SceneBlack");
    engine::SceneObject* name = child("SceneName");
    if (!black || !name) return;
    log.warning(fmt::format("初始alpha = {}", alphaOf(black)));
    if (auto* t = black->getComponent<gui::AlphaTween>()) t->playForward();
    if (auto* s = name->getComponent<gui::Sprite>()) s->setAlpha(1.0f);
    auto* scale = name->getComponent<gui::ScaleTween>();
    if (scale) scale->playForward();
    log.warning(textOf(scale));
}

void VexaTest2::HideUI() {
    engine::SceneObject* name = child("SceneName");
    if (!name) return;
    auto* t = name->getComponent<gui::AlphaTween>();
    engine().log().info("隐蔽动画 = " + textOf(t));
    if (t) t->playForward();
}

// Plays the black sprite's alpha tween backwards, then runs ShowAnimation one second later. The
// second counts from the start of the reverse, whatever that tween's own length. ShowAnimation
// looks the window up afresh, so it works on the one shared at that moment.
void VexaTest2::NextLayer() {
    engine::SceneObject* black = child("SceneBlack");
    if (!black) return;
    engine().log().info(fmt::format("alpha = {}", alphaOf(black)));
    tween::TweenManager* tweens = tween::TweenManager::of(engine());
    if (!tweens) return;
    // The callbacks run after this method has returned, so they capture Refs and test get()
    // instead of keeping raw pointers to objects that may be gone by then.
    engine::Ref<engine::SceneObject> blackRef(*black);
    engine::Ref<VexaTest2> self(*this);
    tweens->sequence()
        .appendCallback([blackRef] {
            if (engine::SceneObject* b = blackRef.get())
                if (auto* t = b->getComponent<gui::AlphaTween>()) t->playReverse();
        })
        .appendInterval(1.0f)
        .appendCallback([self] {
            if (VexaTest2* v = self.get()) v->ShowAnimation();
        });
}

// The panel is shown before its "Win" child is looked up, so without that child it still appears,
// just with no animation and no warning.
void VexaTest2::Win() {
    engine::SceneObject* panel = child("WinPanel");
    if (!panel) return;
    panel->setActive(true);
    engine::SceneObject* win = panel->find("Win");
    if (!win) return;
    auto* scale = win->getComponent<gui::ScaleTween>();
    if (scale) scale->playForward();
    if (auto* pos = win->getComponent<gui::PositionTween>()) pos->playForward();
    if (scale) scale->playForward();
}

}  // namespace ui
