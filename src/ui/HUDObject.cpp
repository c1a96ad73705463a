// Effect-object entries on absolute time since their start.
#include "ui/HUDObject.h"

#include "platform/engine/Engine.h"
#include "platform/gui/Bounds.h"

namespace ui {

// Shows copies of a template and animates them by the seconds since each was added. Add gets its
// entry from Create, which prefers a recycled copy; update animates the live entries, moves
// expired ones to mUnused and then stacks the rest. The lifetime and the name counter are shared
// by all components.
float HUDObject::stayMax = 0.0f;
int HUDObject::counter = 0;

void HUDObject::start() {
    // With the default curves this gives 3 s, and a component that starts later keeps that value
    // even if its own curves are longer.
    if (stayMax <= 0.0f) stayMax = hud::lastKeyTime(offsetCurve, alphaCurve, scaleCurve);
}

// Dereferences obj, so the caller must test it first, as Add does.
HUDObject::Entry& HUDObject::Create() {
    return hud::takeCopy(*this, mList, mUnused, *obj, counter, [](Entry&, engine::SceneObject&) {});
}

void HUDObject::Add() {
    if (!isActiveAndEnabled() || !obj) return;
    Entry& e = Create();
    e.active = true;
    e.time = hud::gameTime(*this);
    if (gui::Widget* w = e.sprite.get()) {
        w->sceneObject().setActive(true);
        w->transform().setLocalScale(engine::Vector3::one());
    }
}

void HUDObject::update() {
    const float now = hud::gameTime(*this);
    // Runs backwards because recycling erases entry i and shifts only entries already visited.
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Widget* w = e.sprite.get();
        if (!w) continue;
        const float t = now - e.time;
        hud::animate(e, *w, w->transform(), 0.0f, offsetCurve.evaluate(t) * float(postionYMax),
                     alphaCurve, scaleCurve, t, t);
        if (t > stayMax) {
            e.active = false;
            hud::recycleAt(mList, mUnused, i, w->sceneObject());
        } else if (!w->enabled()) {
            w->setEnabled(true);
        }
    }
    // Runs after the animation because each step uses the new scale.
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry&) { return 0.0f; },
        [this](Entry& e) {
            return yDis * e.sprite->transform().localScale().y * float(e.sprite->height());
        });
}

}  // namespace ui
