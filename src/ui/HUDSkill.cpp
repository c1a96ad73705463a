// Skill banner entries on normalised time.
#include "ui/HUDSkill.h"

#include "platform/engine/Engine.h"
#include "platform/gui/Bounds.h"

namespace ui {

void HUDSkill::start() {
    if (skill) skill->setActive(false);
}

HUDSkill::Entry& HUDSkill::Create() {
    if (mUnused.empty()) {
        engine::SceneObject& tpl = *skill;
        engine::SceneObject& copy = engine().instantiate(tpl, tpl.transform().parent());
        copy.transform().setLocalScale(engine::Vector3::one());
        Entry e;
        e.sprite = engine::Ref<gui::Widget>(copy.getComponent<gui::Widget>());
        if (engine::SceneObject* icon = copy.find("Icon"))
            e.SkillIcon = engine::Ref<gui::Texture>(icon->getComponent<gui::Texture>());
        if (engine::SceneObject* name = copy.find("Name"))
            e.SkillName = engine::Ref<gui::Label>(name->getComponent<gui::Label>());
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
        icon->textureName.clear();
        if (mat)
            if (auto slot = mat->textures().find("_MainTex"); slot != mat->textures().end())
                icon->textureName = slot->second.asset;
    }
    if (gui::Label* name = e.SkillName.get()) name->setText(skillName);
    w->transform().setLocalScale(engine::Vector3::one());
}

void HUDSkill::update() {
    const float now = hud::gameTime(*this);
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Widget* w = e.sprite.get();
        if (!w) continue;
        const float t = (now - e.time) / e.stay;
        e.offset = offsetCurve.evaluate(t) * float(postionYMax);
        e.tempPos = {0.0f, e.offset, 0.0f};
        w->transform().setLocalPosition(e.tempPos);
        w->setAlpha(alphaCurve.evaluate(t));
        const float s = hud::scaleValue(scaleCurve, t);
        e.tempRot = {s, s, s};
        w->transform().setLocalScale(e.tempRot);
        if (now - e.time > e.stay) {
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
            const float size = e.SkillName ? float(e.SkillName->fontSize()) : 0.0f;
            return yDis * e.sprite->transform().localScale().y * size;
        });
}

}  // namespace ui
