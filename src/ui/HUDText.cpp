// Label entries: made as children of the component's object, reused last-recycled first.
#include "ui/HUDText.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/Bounds.h"
#include "platform/text/TextSystem.h"

namespace ui {

// Runs a pool of floating labels. Add takes an entry from Create and fills it in, update moves,
// fades and scales it from the share of its stay that has passed, and an entry whose stay is over
// goes from mList to mUnused, where the next Create picks it up. Entries are stacked after the
// animation loop, because their heights depend on the scales set there. Font names are sorted into
// dynamic and bitmap by asking the text system, and without an engine attached every name counts
// as not dynamic.
bool HUDText::isDynamic(const std::string& name) const {
    if (!attached()) return false;
    text::FontLibrary& fonts = text::TextSystem::of(engine()).fonts();
    const text::Font* f = fonts.find(name);
    return f && f->kind() == text::Font::Kind::dynamic;
}

const std::string& HUDText::ambigiousFont() const {
    if (!trueTypeFont.empty()) return trueTypeFont;
    if (!bitmapFont.empty()) return bitmapFont;
    return font;
}

void HUDText::setAmbigiousFont(const std::string& name) {
    if (isDynamic(name)) {
        trueTypeFont = name;
        bitmapFont.clear();
    } else {
        bitmapFont = name;
        trueTypeFont.clear();
    }
    font.clear();
}

// Sorts font once and empties it, so a later enable returns at the first line. A dynamic name
// replaces trueTypeFont, while any other name fills bitmapFont only if that is still empty.
void HUDText::onEnable() {
    if (font.empty()) return;
    if (isDynamic(font)) {
        trueTypeFont = font;
        mUseDynamicFont = true;
    } else {
        if (bitmapFont.empty()) bitmapFont = font;
        mUseDynamicFont = false;
    }
    font.clear();
}

void HUDText::onDisable() {
    // Entries whose label is gone are dropped first, since the loop below uses each label
    // unchecked. The others stay in mList, and update switches their labels on again.
    std::erase_if(mList, [](const Entry& e) { return !e.label; });
    for (Entry& e : mList) e.label->setEnabled(false);
}

// The returned reference points into mList and holds only until the list next grows, shrinks or is
// sorted.
HUDText::Entry& HUDText::Create() {
    if (mUnused.empty()) {
        gui::Label& label = gui::addWidget<gui::Label>(sceneObject());
        label.sceneObject().setName(std::to_string(counter));
        label.fontStyle = fontStyle;
        label.applyGradient = applyGradient;
        label.gradientTop = gradientTop;
        label.gradientBottom = gradienBottom;
        label.effect = effect;
        label.effectColor = effectColor;
        label.effectDistance = effectDistance;
        label.setOverflow(gui::LabelOverflow::ResizeFreely);
        label.alignment = gui::LabelAlignment::Center;
        Entry e;
        e.label = engine::Ref<gui::Label>(label);
        mList.push_back(std::move(e));
        ++counter;
    } else {
        mList.push_back(std::move(mUnused.back()));
        mUnused.pop_back();
        if (gui::Label* l = mList.back().label.get()) {
            l->setDepth(gui::nextDepth(sceneObject()));
            l->sceneObject().setActive(true);
        }
    }
    Entry& e = mList.back();
    if (gui::Label* l = e.label.get()) {
        l->sceneObject().setActive(true);
        // Font and size are set on every take, so changes reach recycled labels too; style,
        // gradient and effect stay as they were when the label was made.
        l->setFont(ambigiousFont());
        l->setFontSize(fontSize);
        l->supportEncoding = true;
        l->transform().setLocalScale(engine::Vector3::zero());
    }
    e.time = hud::gameTime(*this);
    // One index serves both amplitude lists, and its range comes from positionXMaxs alone.
    e.randomSize = engine().random().rangeInt(0, static_cast<int>(positionXMaxs.size()));
    return e;
}

void HUDText::Add(const std::optional<std::string>& obj, engine::Color c, float stayDuration) {
    if (!isActiveAndEnabled()) return;
    Entry& e = Create();
    e.stay = stayDuration;
    if (gui::Label* l = e.label.get()) {
        if (!(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0)) l->setColor(c);
        // Comes after setColor, which may bring its own alpha; the label stays unseen until update
        // evaluates the curve.
        l->setAlpha(0.0f);
        if (obj) l->setText(*obj);
    }
    // Sorting must come last, because afterwards e may name a different entry.
    if (obj)
        std::stable_sort(mList.begin(), mList.end(),
                         [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

void HUDText::update() {
    const float now = hud::gameTime(*this);
    // Counts down so that erasing entry i does not shift the entries still to be visited.
    for (std::size_t i = mList.size(); i-- > 0;) {
        Entry& e = mList[i];
        gui::Label* l = e.label.get();
        if (!l) continue;
        const float t = (now - e.time) / e.stay;
        e.offset = offsetCurve.evaluate(t) * float(hud::amplitudeAt(positionYMaxs, e.randomSize));
        e.curX = horizontalCurve.evaluate(t) * float(hud::amplitudeAt(positionXMaxs, e.randomSize));
        e.tempPos = {e.curX, e.offset, 0.0f};
        l->transform().setLocalPosition(e.tempPos);
        l->setAlpha(alphaCurve.evaluate(t));
        const float s = hud::scaleValue(scaleCurve, t);
        e.tempRot = {s, s, s};
        l->transform().setLocalScale(e.tempRot);
        // The test is strict: with a stay of 2, an entry 2.0 seconds old lives on, and one 2.1
        // seconds old is drawn at t = 1.05 and then recycled.
        if (now - e.time > e.stay) {
            l->sceneObject().setActive(false);
            mUnused.push_back(std::move(e));
            mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!l->enabled()) {
            l->setEnabled(true);
        }
    }
    hud::stackEntries(
        mList, [](Entry& e) { return e.label ? &e.label->transform() : nullptr; },
        [](Entry& e) { return e.curX; },
        [this](Entry& e) {
            // With yDis 1, scale 0.5 and font size 20 the entry takes a height of 10.
            return yDis * e.label->transform().localScale().y * float(e.label->fontSize());
        });
}

}  // namespace ui
