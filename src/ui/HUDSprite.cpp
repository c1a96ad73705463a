// Sprite entries: rise and fade start once their stay is over; scale runs from their start.
#include "ui/HUDSprite.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/gui/Bounds.h"

namespace ui {

// Shows atlas sprites that stay for a time and then rise and fade. Add takes an entry from Create,
// which reuses a recycled sprite or adds a new widget, and sorts the list by the end of each stay.
// Each frame update animates the entries, recycles finished ones and stacks the rest; onDisable
// only switches the sprites off.
HUDSprite::Entry& HUDSprite::Create() {
    if (mUnused.empty()) {
        gui::Sprite& s = gui::addWidget<gui::Sprite>(sceneObject());
        s.sceneObject().setName(std::to_string(counter));
        s.transform().setLocalScale({0.001f, 0.001f, 0.001f});
        Entry e;
        e.sprite = engine::Ref<gui::Sprite>(s);
        mList.push_back(std::move(e));
        ++counter;
    } else {
        mList.push_back(std::move(mUnused.back()));
        mUnused.pop_back();
        Entry& e = mList.back();
        if (gui::Sprite* s = e.sprite.get()) {
            s->setDepth(gui::nextDepth(sceneObject()));
            s->sceneObject().setActive(true);
        }
        e.offset = 0.0f;
    }
    Entry& e = mList.back();
    e.time = hud::realTime(*this);
    return e;
}

void HUDSprite::Add(const std::string& spriteName, float stayDuration) {
    if (!isActiveAndEnabled()) return;
    Entry& e = Create();
    e.stay = stayDuration;
    if (gui::Sprite* s = e.sprite.get()) {
        s->atlas = uiAtlas;
        s->spriteName = spriteName;
    }
    // Moves entries within mList, so e must not be used afterwards. A sprite added at 10 s for 3 s
    // ends at 13 and goes after one added at 11 s for 1 s; equal ends keep their order.
    std::stable_sort(mList.begin(), mList.end(), [](const Entry& a, const Entry& b) {
        return a.time + a.stay < b.time + b.stay;
    });
}

void HUDSprite::onDisable() {
    // Drops entries without a sprite first, since the loop below dereferences each Ref untested.
    std::erase_if(mList, [](const Entry& e) { return !e.sprite; });
    for (Entry& e : mList) e.sprite->setEnabled(false);
}

void HUDSprite::update() {
    const float now = hud::realTime(*this);
    const float end = hud::lastKeyTime(offsetCurve, alphaCurve, scaleCurve);
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Sprite* s = e.sprite.get();
        if (!s) continue;
        // Negative during the stay: added at 10 s for 2 s, a sprite has t = -1 at 11 s and t = 1
        // at 13 s.
        const float t = now - (e.time + e.stay);
        e.offset = offsetCurve.evaluate(t);
        s->transform().setLocalPosition({0.0f, e.offset, 0.0f});
        s->setAlpha(alphaCurve.evaluate(t));
        const float sc = hud::scaleValue(scaleCurve, now - e.time);
        s->transform().setLocalScale({sc, sc, sc});
        // With the default curves end is 3, so a sprite with a 2 s stay is recycled about 5 s
        // after it was added.
        if (t > end) {
            s->sceneObject().setActive(false);
            mUnused.push_back(std::move(e));
            mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!s->enabled()) {
            // Also brings back sprites that onDisable switched off.
            s->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.sprite ? &e.sprite->transform() : nullptr; },
        [](Entry&) { return 0.0f; },
        [](Entry& e) { return e.sprite->transform().localScale().y * float(e.sprite->height()); });
}

}  // namespace ui
