// The one icon-and-name entry: rebuilt by every Set, hidden with its object when time is up.
#include "ui/HUDIconName.h"

#include "platform/engine/SceneObject.h"

namespace ui {

// Runs a single entry on the component's own object. Set looks up the widgets again and replaces
// the whole entry, so a second call restarts the animation even if the first is still running.
// From then on update derives rise, opacity and scale from the time since Set, and hides the
// object once the stay is over.
void HUDIconName::Set(const std::string& spriteIcon, const std::string& skillName,
                      float stayDuration) {
    Entry e;
    engine::SceneObject& self = sceneObject();
    e.sprite = engine::Ref<gui::Widget>(self.getComponent<gui::Widget>());
    if (engine::SceneObject* icon = self.find("Icon"))
        e.Icon = engine::Ref<gui::Sprite>(icon->getComponent<gui::Sprite>());
    if (engine::SceneObject* name = self.find("Name"))
        e.Name = engine::Ref<gui::Label>(name->getComponent<gui::Label>());
    self.setActive(true);
    e.active = true;
    e.time = hud::gameTime(*this);
    e.stay = stayDuration;
    if (gui::Sprite* icon = e.Icon.get()) icon->spriteName = spriteIcon;
    if (gui::Label* name = e.Name.get()) name->setText(skillName);
    transform().setLocalScale(engine::Vector3::one());
    entry = std::move(e);
}

void HUDIconName::update() {
    if (!entry) return;
    Entry& e = *entry;
    const float now = hud::gameTime(*this);
    // Age as a fraction of the stay: 0.5 s into a stay of 2 s gives 0.25, where the default scale
    // curve reaches 1.
    const float t = (now - e.time) / e.stay;
    e.offset = offsetCurve.evaluate(t) * float(postionYMax);
    e.tempPos = {0.0f, e.offset, 0.0f};
    transform().setLocalPosition(e.tempPos);
    if (gui::Widget* w = e.sprite.get()) w->setAlpha(alphaCurve.evaluate(t));
    const float s = hud::scaleValue(scaleCurve, t);
    e.tempRot = {s, s, s};
    transform().setLocalScale(e.tempRot);
    // The entry itself stays stored; the next Set replaces it and shows the object again.
    if (now - e.time > e.stay) {
        e.active = false;
        sceneObject().setActive(false);
    }
}

}  // namespace ui
