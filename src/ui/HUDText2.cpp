// Taking, animating, recycling and stacking the number-pair entries.
#include "ui/HUDText2.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/gui/Bounds.h"

namespace ui {

namespace {

// Floats pairs of numbers built from copies of the hp2 template. Add takes an entry through
// Create, which finds the copy's three labels by child name, and then stamps its time and writes
// the texts. From then on update drives it along the curves and hands it to mUnused once its stay
// is over. A child that is missing or has no label gives null here, so each use of a label checks
// it first.
gui::Label* labelOf(engine::SceneObject& root, std::string_view child) {
    engine::SceneObject* o = root.find(child);
    return o ? o->getComponent<gui::Label>() : nullptr;
}

}  // namespace

// The template only serves as a source for copies, so it is hidden itself.
void HUDText2::start() {
    if (hp2) hp2->setActive(false);
}

HUDText2::Entry& HUDText2::Create() {
    // Dereferences hp2, so callers must check it first, as Add does.
    Entry& e = hud::takeCopy(*this, mList, mUnused, *hp2, counter,
                             [](Entry& en, engine::SceneObject& copy) {
                                 en.hp1 = labelOf(copy, "Hp1");
                                 en.hp21 = labelOf(copy, "Hp21");
                                 en.hp22 = labelOf(copy, "Hp22");
                             });
    // The index is drawn anew on each take, so a recycled entry can follow other amplitudes than
    // before.
    e.randomSize = engine().random().rangeInt(0, static_cast<int>(positionXMaxs.size()));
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
    // Both labels are written each time, which clears what a recycled copy showed before: with
    // bAdd true, Hp21 gets the text and Hp22 becomes empty.
    if (e.hp21) e.hp21->setText(bAdd ? hp2Text : std::string());
    if (e.hp22) e.hp22->setText(bAdd ? std::string() : hp2Text);
    e.sprite->transform().setLocalScale(engine::Vector3::one());
}

void HUDText2::update() {
    const float now = hud::gameTime(*this);
    // Counts down so that taking entry i out of mList leaves the lower indices valid.
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        if (!e.sprite) continue;
        const float t = (now - e.time) / e.stay;
        e.curX = horizontalCurve.evaluate(t) * float(hud::amplitudeAt(positionXMaxs, e.randomSize));
        const float rise =
            offsetCurve.evaluate(t) * float(hud::amplitudeAt(positionYMaxs, e.randomSize));
        hud::animate(e, *e.sprite, e.sprite->transform(), e.curX, rise, alphaCurve, scaleCurve, t,
                     t);
        if (now - e.time > e.stay) {
            e.active = false;
            hud::recycleAt(mList, mUnused, i, e.sprite->sceneObject());
        } else if (!e.sprite->enabled()) {
            e.sprite->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry& e) { return e.curX; },
        [this](Entry& e) {
            // The height follows Hp1's font size alone; without that label it is 0.
            const float size = e.hp1 ? float(e.hp1->fontSize()) : 0.0f;
            return yDis * e.sprite->transform().localScale().y * size;
        });
}

}  // namespace ui
