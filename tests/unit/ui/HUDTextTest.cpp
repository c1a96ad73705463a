// The head-up list components driven by game time in fixed-step frames: lifetimes, curves,
// stacking, reuse order, and the amplitude mend.
#include <string>

#include "platform/engine/Clock.h"
#include "platform/gui/Label.h"
#include "ui/HUDObject.h"
#include "ui/HUDSkill.h"
#include "ui/HUDText2.h"
#include "unit/gui/GuiFixture.h"

namespace guitest {
namespace {

using ui::HUDText2;

// Runs the list components on game time and checks when entries expire, how they rise and stack,
// and in what order they are reused. An entry made by Add lives in mList until an update finds its
// stay over, then moves to mUnused, from which the next Add takes it back. The fixture supplies a
// template with three labels and runs one frame so that the component has started before a test
// adds anything. A step is about 1/30 s, so 60 frames are 2 s, and the frame counts below rest on
// that.
class HudTest : public GuiTest {
protected:
    HudTest() {
        holder = &child(*rootObject, "hud");
        hud = &holder->addComponent<HUDText2>();
        tpl = &child(*holder, "tpl");
        tpl->addComponent<gui::Widget>();
        // Entries expose these labels as hp1, hp21 and hp22. The font size of 20 is also the
        // height the stacking test counts on for its gaps.
        for (const char* n : {"Hp1", "Hp21", "Hp22"})
            child(*tpl, n).addComponent<gui::Label>().setFontSize(20);
        hud->hp2 = *tpl;
        // With a single value in the list the tests can rely on 30 as the height of the rise,
        // whichever entry they look at.
        hud->positionYMaxs = {30};
        hud->positionXMaxs = {10};
        e.runFrames(1);  // start: the template is hidden
    }
    float now() const { return static_cast<float>(e.clock().time()); }
    engine::Transform& tr(const HUDText2::Entry& en) const { return en.sprite->transform(); }

    engine::SceneObject* holder = nullptr;
    engine::SceneObject* tpl = nullptr;
    HUDText2* hud = nullptr;
};

TEST_F(HudTest, EntryIsRecycledInTheFirstUpdateAfterItsStay) {
    EXPECT_FALSE(tpl->activeSelf());
    // With the third argument true the second text lands in hp21 and hp22 stays empty, as the
    // checks below show.
    hud->Add("12", "3", true, 2.0f);
    ASSERT_EQ(hud->mList.size(), 1u);
    const float t0 = hud->mList[0].time;
    EXPECT_EQ(hud->mList[0].hp1->text(), "12");
    EXPECT_EQ(hud->mList[0].hp21->text(), "3");
    EXPECT_EQ(hud->mList[0].hp22->text(), "");
    int frames = 0;
    bool reachedFull = false;
    float lastOffset = 0;
    while (!hud->mList.empty() && frames < 200) {
        e.runFrames(1);
        ++frames;
        const float elapsed = now() - t0;
        // Must come before the size check and the read of mList[0]: once the stay is over the list
        // is empty, and indexing it would be out of range.
        if (elapsed > 2.0f) break;
        ASSERT_EQ(hud->mList.size(), 1u) << "recycled early at " << elapsed;
        const HUDText2::Entry& en = hud->mList[0];
        const float s = tr(en).localScale().y;
        // Full size from t = 0.25 (0.5 s of a 2 s stay), smaller before.
        if (elapsed >= 0.5f) {
            EXPECT_FLOAT_EQ(s, 1.0f) << elapsed;
            reachedFull = true;
        } else {
            EXPECT_LT(s, 1.0f) << elapsed;
        }
        // The curve is read at the share of the stay that has passed, not at seconds: 1 s into a 2
        // s stay reads it at 0.5, and the amplitude of 30 scales the result.
        EXPECT_FLOAT_EQ(en.offset, hud->offsetCurve.evaluate(elapsed / 2.0f) * 30.0f);
        // Kept outside the entry because the list is empty by the time the final height is
        // checked.
        lastOffset = en.offset;
    }
    EXPECT_TRUE(reachedFull);
    EXPECT_TRUE(hud->mList.empty()) << "still live after " << now() - t0;
    ASSERT_EQ(hud->mUnused.size(), 1u);
    EXPECT_FALSE(hud->mUnused[0].active);
    EXPECT_FALSE(hud->mUnused[0].sprite->sceneObject().activeSelf());
    // 2 s at 30 frames a second are 60 frames. One more is allowed, since the summed time may land
    // on either side of exactly 2 s.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    // The rise stops at t = 1, a third of the way along the default keys (0, 0)-(3, 40).
    EXPECT_NEAR(lastOffset, hud->offsetCurve.evaluate(1.0f) * 30.0f, 0.5f);
    // The limit is 360. Reaching the curve's last key would give 30 * 40 = 1200, and a straight
    // line between the keys would already give 400 at t = 1.
    EXPECT_LT(lastOffset, 30.0f * 40.0f * 0.3f);
}

TEST_F(HudTest, StackedEntriesKeepTheirDistanceNewestLowest) {
    hud->yDis = 1.0f;
    // Zero amplitude removes the rise, so the differences in height come from stacking alone.
    hud->positionYMaxs = {0};
    for (int i = 0; i < 3; ++i) {
        hud->Add(std::to_string(i), "", true, 3.0f);
        e.runFrames(1);
    }
    e.runFrames(20);  // past t = 0.25 of every entry: all at scale 1
    ASSERT_EQ(hud->mList.size(), 3u);
    const float y0 = tr(hud->mList[0]).localPosition().y;  // oldest
    const float y1 = tr(hud->mList[1]).localPosition().y;
    const float y2 = tr(hud->mList[2]).localPosition().y;  // newest
    EXPECT_FLOAT_EQ(y2, 0.0f);
    // Font size 20 times yDis 1 makes 20 units the least distance between neighbours. Index 0 is
    // the oldest entry and ends up highest.
    EXPECT_GE(y1 - y2, 20.0f);
    EXPECT_GE(y0 - y1, 20.0f);
}

TEST_F(HudTest, StackingStepsRoundHalvesToEven) {
    hud->positionYMaxs = {0};
    hud->yDis = 0.5f;
    // The gap is font size times yDis, rounded: 5 * 0.5 = 2.5 gives 2 and 9 * 0.5 = 4.5 gives 4,
    // where rounding halves up would give 3 and 5. The sizes 7 and 3 land on even numbers by going
    // up.
    const struct {
        int fontSize;
        float gap;
    } cases[] = {{5, 2.0f}, {7, 4.0f}, {9, 4.0f}, {3, 2.0f}};  // 2.5, 3.5, 4.5, 1.5
    for (const auto& c : cases) {
        // The template covers entries still to be created. Live and pooled entries own their
        // labels, so they need the new size as well, or a reused entry would stack with the
        // previous case's size.
        tpl->find("Hp1")->getComponent<gui::Label>()->setFontSize(c.fontSize);
        for (auto& en : hud->mList) en.hp1->setFontSize(c.fontSize);
        for (auto& en : hud->mUnused) en.hp1->setFontSize(c.fontSize);
        while (hud->mList.size() < 2) hud->Add("x", "", true, 5.0f);
        // Full size comes at a quarter of the 5 s stay, 1.25 s, and 45 frames are 1.5 s.
        e.runFrames(45);  // both at full size (t > 0.25 of 5 s)
        ASSERT_EQ(hud->mList.size(), 2u);
        EXPECT_FLOAT_EQ(tr(hud->mList[0]).localPosition().y - tr(hud->mList[1]).localPosition().y,
                        c.gap)
            << c.fontSize;
        e.runFrames(200);  // recycle both
        // Stops the test here if an entry is left over, because the next case expects to fill an
        // empty list with exactly two.
        ASSERT_TRUE(hud->mList.empty());
    }
}

TEST_F(HudTest, DisabledComponentTakesNoEntry) {
    hud->setEnabled(false);
    hud->Add("1", "2", false, 1.0f);
    EXPECT_TRUE(hud->mList.empty());
    EXPECT_TRUE(hud->mUnused.empty());
    // An unchanged counter shows that no object was created and no name used up, beyond both lists
    // being empty.
    EXPECT_EQ(hud->counter, 0);
}

TEST_F(HudTest, TenEntriesNamedByCounterReusedMostRecentlyRecycledFirst) {
    // Stays run from 1.0 to 1.9 s, 0.1 s or about three frames apart, so the entries expire in
    // index order and the pool's order is known.
    for (int i = 0; i < 10; ++i) hud->Add("n", "", true, 1.0f + 0.1f * float(i));
    ASSERT_EQ(hud->counter, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(hud->mList[std::size_t(i)].sprite->sceneObject().name(), std::to_string(i));
    e.runFrames(80);  // every entry expired, the longest-lived (9) last
    ASSERT_EQ(hud->mUnused.size(), 10u);
    hud->Add("again", "", false, 1.0f);
    // Still 10: the entry came from the pool, and the counter moves only when a new object has to
    // be made.
    EXPECT_EQ(hud->counter, 10);
    ASSERT_EQ(hud->mList.size(), 1u);
    EXPECT_EQ(hud->mList[0].sprite->sceneObject().name(), "9");
    EXPECT_TRUE(hud->mList[0].sprite->sceneObject().activeSelf());
    EXPECT_EQ(hud->mList[0].hp22->text(), "");
    EXPECT_EQ(hud->mUnused.size(), 9u);
    hud->Add("again", "", false, 1.0f);
    // Entry 9 was taken by the previous Add, so 8 is now the one most recently recycled: last in,
    // first out.
    EXPECT_EQ(hud->mList[1].sprite->sceneObject().name(), "8");
}

TEST_F(HudTest, ShortOrEmptyAmplitudeListsGiveAmplitudeZero) {
    // The lists differ in length on purpose. An entry whose randomSize is 2 in the second case
    // finds no third height in {40}, so its rise is 0, while index 0 would give 40.
    const struct { std::vector<int> ys, xs; } cases[] = {{{}, {7}}, {{40}, {3, 5, 8, 9}}, {{}, {}}};
    for (const auto& c : cases) {
        hud->positionYMaxs = c.ys;
        hud->positionXMaxs = c.xs;
        for (int i = 0; i < 8; ++i) hud->Add("n", "", true, 2.0f);
        // 30 frames are 1 s, half of the 2 s stay, which is why the curve is read at 0.5 below.
        e.runFrames(30);
        for (const auto& en : hud->mList) {
            const int y =
                std::size_t(en.randomSize) < c.ys.size() ? c.ys[std::size_t(en.randomSize)] : 0;
            EXPECT_FLOAT_EQ(en.offset, hud->offsetCurve.evaluate(0.5f) * float(y));
            EXPECT_FLOAT_EQ(en.curX, 0.0f);  // the default sideways curve is flat
        }
        // 130 frames in all outlast the 2 s stay, so the next case starts without live entries
        // made under the old lists.
        e.runFrames(100);
    }
}

TEST_F(GuiTest, HudObjectEntriesLiveThreeSecondsWithTheDefaultCurves) {
    // The value is static and outlives a test. Clearing it first proves that the 3 s read below
    // were set by this component, and the reset at the end keeps it from leaking into later tests.
    ui::HUDObject::stayMax = 0.0f;
    engine::SceneObject& holder = child(*rootObject, "objs");
    auto& hud = holder.addComponent<ui::HUDObject>();
    engine::SceneObject& tpl = child(holder, "fx");
    tpl.addComponent<gui::Widget>().setHeight(10);
    hud.obj = tpl;
    hud.yDis = 1.0f;
    e.runFrames(1);
    EXPECT_FLOAT_EQ(ui::HUDObject::stayMax, 3.0f);
    EXPECT_TRUE(tpl.activeSelf());  // the effect template is left alone
    hud.Add();
    const float t0 = hud.mList.at(0).time;
    int frames = 0;
    while (!hud.mList.empty() && frames < 200) {
        e.runFrames(1);
        ++frames;
        // The entry has to be present only up to 3 s of age. In the frame that passes this mark it
        // may already be recycled, and the loop then ends.
        if (static_cast<float>(e.clock().time()) - t0 <= 3.0f) {
            ASSERT_EQ(hud.mList.size(), 1u);
        }
    }
    EXPECT_GE(frames, 90);
    EXPECT_LE(frames, 91);
    ui::HUDObject::stayMax = 0.0f;
}

TEST_F(GuiTest, HudSkillFillsIconAndNameAndHidesItsTemplate) {
    engine::SceneObject& holder = child(*rootObject, "skills");
    auto& hud = holder.addComponent<ui::HUDSkill>();
    engine::SceneObject& tpl = child(holder, "banner");
    tpl.addComponent<gui::Widget>();
    child(tpl, "Icon").addComponent<gui::Texture>();
    child(tpl, "Name").addComponent<gui::Label>().setFontSize(20);
    hud.skill = tpl;
    // The template is hidden in this first frame, so it has to be assigned before it.
    e.runFrames(1);
    EXPECT_FALSE(tpl.activeSelf());
    engine::Material mat("Tavrin/Unlit");
    mat.setName("SkillIcons");
    mat.setTextureName("_MainTex", "fire.png");
    hud.Add(&mat, "火球", 1.0f);
    ASSERT_EQ(hud.mList.size(), 1u);
    EXPECT_EQ(hud.mList[0].SkillName->text(), "火球");
    // The material's name and its main texture's name are both expected on the icon, so the two
    // are set on the material before Add.
    EXPECT_EQ(hud.mList[0].SkillIcon->materialName, "SkillIcons");
    EXPECT_EQ(hud.mList[0].SkillIcon->textureName, "fire.png");
    EXPECT_EQ(hud.mList[0].sprite->sceneObject().name(), "0");
}

}  // namespace
}  // namespace guitest
