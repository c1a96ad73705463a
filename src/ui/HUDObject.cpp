// Effect-object entries on absolute time since their start.
#include "ui/HUDObject.h"

#include "platform/engine/Engine.h"
#include "platform/gui/Bounds.h"

namespace ui {

float HUDObject::stayMax = 0.0f;
int HUDObject::counter = 0;

void HUDObject::start() {
    if (stayMax <= 0.0f) stayMax = hud::lastKeyTime(offsetCurve, alphaCurve, scaleCurve);
}

HUDObject::Entry& HUDObject::Create() {
    if (mUnused.empty()) {
        engine::SceneObject& tpl = *obj;
        engine::SceneObject& copy = engine().instantiate(tpl, tpl.transform().parent());
        copy.transform().setLocalScale(engine::Vector3::one());
        Entry e;
        e.sprite = engine::Ref<gui::Widget>(copy.getComponent<gui::Widget>());
        copy.setName(std::to_string(counter));
        mList.push_back(std::move(e));
        ++counter;
    } else {
        mList.push_back(std::move(mUnused.back()));
        mUnused.pop_back();
        if (gui::Widget* w = mList.back().sprite.get()) {
            w->setDepth(gui::nextDepth(sceneObject()));
            w->sceneObject().setActive(true);
        }
    }
    Entry& e = mList.back();
    if (gui::Widget* w = e.sprite.get()) {
        w->sceneObject().setActive(true);
        w->transform().setLocalScale(engine::Vector3::zero());
    }
    e.time = hud::gameTime(*this);
    return e;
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
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Widget* w = e.sprite.get();
        if (!w) continue;
        const float t = now - e.time;
        e.offset = offsetCurve.evaluate(t) * float(postionYMax);
        e.tempPos = {0.0f, e.offset, 0.0f};
        w->transform().setLocalPosition(e.tempPos);
        w->setAlpha(alphaCurve.evaluate(t));
        const float s = hud::scaleValue(scaleCurve, t);
        e.tempRot = {s, s, s};
        w->transform().setLocalScale(e.tempRot);
        if (t > stayMax) {
            e.active = false;
            w->sceneObject().setActive(false);
            mUnused.push_back(std::move(e));
            mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!w->enabled()) {
            w->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry&) { return 0.0f; },
        [this](Entry& e) {
            return yDis * e.sprite->transform().localScale().y * float(e.sprite->height());
        });
}

}  // namespace ui
