// Skill banner entries on normalised time.
#include "ui/HUDSkill.h"

#include "platform/engine/Engine.h"
#include "platform/gui/Bounds.h"

namespace ui {

// Shows skill banners as copies of a template, which start hides. Add takes an entry from Create
// and gives it an icon, a text and its own stay. Each frame update animates the live banners,
// recycles those whose stay is over and stacks the others, with the newest lowest.
void HUDSkill::start() {
    if (skill) skill->setActive(false);
}

// The lambda runs for new copies only; a recycled entry still holds the Refs to its children. The
// skill template must be set, which Add checks.
HUDSkill::Entry& HUDSkill::Create() {
    return hud::takeCopy(*this, mList, mUnused, *skill, counter,
                         [](Entry& e, engine::SceneObject& copy) {
                             if (engine::SceneObject* icon = copy.find("Icon"))
                                 e.SkillIcon = icon->getComponent<gui::Texture>();
                             if (engine::SceneObject* name = copy.find("Name"))
                                 e.SkillName = name->getComponent<gui::Label>();
                         });
}

void HUDSkill::Add(engine::Material* mat, const std::string& skillName, float stayDuration) {
    if (!isActiveAndEnabled() || !skill) return;
    Entry& e = Create();
    e.active = true;
    e.time = hud::gameTime(*this);
    e.stay = stayDuration;
    gui::Widget* w = e.sprite.get();
    if (!w) return;
    w->sceneObject().setActive(true);
    if (gui::Texture* icon = e.SkillIcon.get()) {
        icon->materialName = mat ? mat->name() : std::string();
        // Cleared first, so a recycled banner does not keep the previous skill's texture when
        // there is no material or it has no _MainTex slot.
        icon->textureName.clear();
        if (mat)
            if (auto slot = mat->textures().find("_MainTex"); slot != mat->textures().end())
                icon->textureName = slot->second.asset;
    }
    if (gui::Label* name = e.SkillName.get()) name->setText(skillName);
    // Undoes the zero scale that takeCopy leaves on the widget.
    w->transform().setLocalScale(engine::Vector3::one());
}

void HUDSkill::update() {
    const float now = hud::gameTime(*this);
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Widget* w = e.sprite.get();
        if (!w) continue;
        // Each banner runs on its own stay: 1 s into a stay of 4 s gives 0.25.
        const float t = (now - e.time) / e.stay;
        hud::animate(e, *w, w->transform(), 0.0f, offsetCurve.evaluate(t) * float(postionYMax),
                     alphaCurve, scaleCurve, t, t);
        if (now - e.time > e.stay) {
            e.active = false;
            hud::recycleAt(mList, mUnused, i, w->sceneObject());
        } else if (!w->enabled()) {
            w->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry&) { return 0.0f; },
        [this](Entry& e) {
            const float size = e.SkillName ? float(e.SkillName->fontSize()) : 0.0f;
            // With yDis 1.5, scale 1 and font size 23 the step is 34.5, which stackEntries rounds
            // to 34.
            return yDis * e.sprite->transform().localScale().y * size;
        });
}

}  // namespace ui
