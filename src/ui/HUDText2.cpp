// Taking, animating, recycling and stacking the number-pair entries.
#include "ui/HUDText2.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/gui/Bounds.h"

namespace ui {

namespace {

gui::Label* labelOf(engine::SceneObject& root, std::string_view child) {
    engine::SceneObject* o = root.find(child);
    return o ? o->getComponent<gui::Label>() : nullptr;
}

}  // namespace

void HUDText2::start() {
    if (hp2) hp2->setActive(false);
}

HUDText2::Entry& HUDText2::Create() {
    if (mUnused.empty()) {
        engine::SceneObject& tpl = *hp2;
        engine::SceneObject& copy = engine().instantiate(tpl, tpl.transform().parent());
        copy.transform().setLocalScale(engine::Vector3::one());
        Entry e;
        e.sprite = engine::Ref<gui::Widget>(copy.getComponent<gui::Widget>());
        e.hp1 = engine::Ref<gui::Label>(labelOf(copy, "Hp1"));
        e.hp21 = engine::Ref<gui::Label>(labelOf(copy, "Hp21"));
        e.hp22 = engine::Ref<gui::Label>(labelOf(copy, "Hp22"));
        copy.setName(std::to_string(counter));
        mList.push_back(std::move(e));
        ++counter;
    } else {
        mList.push_back(std::move(mUnused.back()));
        mUnused.pop_back();
        Entry& e = mList.back();
        if (e.sprite) {
            e.sprite->setDepth(gui::nextDepth(sceneObject()));
            e.sprite->sceneObject().setActive(true);
        }
    }
    Entry& e = mList.back();
    if (e.sprite) {
        e.sprite->sceneObject().setActive(true);
        e.sprite->transform().setLocalScale(engine::Vector3::zero());
    }
    e.time = hud::gameTime(*this);
    const int n = static_cast<int>(positionXMaxs.size());
    e.randomSize = engine().random().rangeInt(0, n);
    return e;
}

void HUDText2::Add(const std::string& hp1, const std::string& hp2Text, bool bAdd,
                   float stayDuration) {
    if (!isActiveAndEnabled() || !hp2) return;
    Entry& e = Create();
    e.active = true;
    e.time = hud::gameTime(*this);
    e.stay = stayDuration;
    if (!e.sprite) return;
    e.sprite->sceneObject().setActive(true);
    if (e.hp1) e.hp1->setText(hp1);
    if (e.hp21) e.hp21->setText(bAdd ? hp2Text : std::string());
    if (e.hp22) e.hp22->setText(bAdd ? std::string() : hp2Text);
    e.sprite->transform().setLocalScale(engine::Vector3::one());
}

void HUDText2::update() {
    const float now = hud::gameTime(*this);
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        if (!e.sprite) continue;
        const float t = (now - e.time) / e.stay;
        e.offset = offsetCurve.evaluate(t) * float(hud::amplitudeAt(positionYMaxs, e.randomSize));
        e.curX = horizontalCurve.evaluate(t) * float(hud::amplitudeAt(positionXMaxs, e.randomSize));
        e.tempPos = {e.curX, e.offset, 0.0f};
        engine::Transform& tr = e.sprite->transform();
        tr.setLocalPosition(e.tempPos);
        e.sprite->setAlpha(alphaCurve.evaluate(t));
        const float s = hud::scaleValue(scaleCurve, t);
        e.tempRot = {s, s, s};
        tr.setLocalScale(e.tempRot);
        if (now - e.time > e.stay) {
            e.active = false;
            e.sprite->sceneObject().setActive(false);
            mUnused.push_back(std::move(e));
            mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!e.sprite->enabled()) {
            e.sprite->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry& e) { return e.curX; },
        [this](Entry& e) {
            const float size = e.hp1 ? float(e.hp1->fontSize()) : 0.0f;
            return yDis * e.sprite->transform().localScale().y * size;
        });
}

}  // namespace ui
