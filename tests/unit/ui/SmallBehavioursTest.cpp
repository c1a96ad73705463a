// The small UI behaviours that need no script: the sprite frame animation, the particle scale
// fix, the wrap-content filler's range, the event-delegate entries and the notification times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Screen.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/InputField.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Tweens.h"
#include "platform/gui/WrapContent.h"
#include "ui/AddItemDate.h"
#include "ui/NotifyMessage.h"
#include "ui/TextureExpression.h"
#include "ui/UIEventDelegateListener.h"
#include "ui/UIParticleScale.h"

namespace {

using engine::Vector3;

// Covers small UI components one at a time, each test with an engine of its own where it needs one
// and no shared fixture. Setup comes first, then one or more frames for components that work per
// frame, or direct calls for those that act at once. The tests then read plain fields of the
// neighbouring component, such as a sprite name, a local scale or an index range.
TEST(TextureExpression, LoopsOverTheAtlasFramesOnePerFrameTime) {
    engine::Engine e;
    e.clock().setMode(engine::ClockMode::FixedStep);
    // At 50 frames a second a step is 0.02 s, so one animation frame of 0.2 s spans about ten
    // engine frames.
    e.clock().setTargetFrameRate(50);
    e.clock().setFixedDeltaTime(0.02);
    engine::SceneObject& o = e.createObject("face");
    auto& atlas = o.addComponent<gui::Atlas>();
    // The names are the eName set below plus an underscore and a number from 1, which is how the
    // component finds its frames in the atlas.
    for (int i = 1; i <= 4; ++i) atlas.addSprite({"walk_" + std::to_string(i), 0, 0, 8, 8});
    auto& sprite = o.addComponent<gui::Sprite>();
    sprite.atlas = atlas;
    auto& t = o.addComponent<ui::TextureExpression>();
    t.eName = "walk";
    std::vector<std::string> shown;
    for (int frame = 0; frame < 70; ++frame) {
        e.runFrame();
        // Only changes are recorded, so walk_1 shown twice in a row counts once, and the check is
        // on the order rather than on exact frame numbers. The 70 frames, 1.4 s, are enough to
        // wrap round to walk_2.
        if (shown.empty() || shown.back() != sprite.spriteName) shown.push_back(sprite.spriteName);
    }
    // walk_1 from the start, again at the first step past 0.2 s; then one frame per 0.2 s.
    EXPECT_EQ(shown, (std::vector<std::string>{"walk_1", "walk_2", "walk_3", "walk_4", "walk_1",
                                               "walk_2"}));
    // The last sprite shown was walk_2, so the checks prove that the restart happens inside the
    // call, without waiting for a frame.
    t.SetTexture("walk");
    EXPECT_EQ(sprite.spriteName, "walk_1");
    EXPECT_EQ(t.curIndex, 1);
}

TEST(UIParticleScale, NarrowScreensShrinkEverySystemWideOnesRestore) {
    // The factor is the screen's aspect over 16:9, capped at 1: 800 / 600 is 1.333, and 1.333 /
    // 1.778 is 0.75. 1280 x 720 is exactly 16:9, and 2400 x 1080 is wider, so neither changes the
    // scale.
    for (auto [w, h, factor] :
         {std::tuple{800, 600, 0.75f}, std::tuple{1280, 720, 1.0f}, std::tuple{2400, 1080, 1.0f}}) {
        engine::Engine e;
        e.screen().setSize(w, h);
        engine::SceneObject& fx = e.createObject("fx");
        engine::SceneObject& a = e.createObject("a");
        engine::SceneObject& b = e.createObject("b");
        // The systems sit one and two levels below the component, so a search of direct children
        // alone would miss b. On the narrow screen a goes from 2 to 1.5 and b's y from 3 to 2.25.
        a.transform().setParent(&fx.transform());
        b.transform().setParent(&a.transform());
        a.transform().setLocalScale(Vector3(2, 2, 2));
        b.transform().setLocalScale(Vector3(1, 3, 1));
        a.addComponent<engine::ParticleSystem>();
        b.addComponent<engine::ParticleSystem>();
        b.setActive(false);  // inactive systems are recorded too
        fx.addComponent<ui::UIParticleScale>();
        e.runFrame();
        EXPECT_FLOAT_EQ(a.transform().localScale().x, 2 * factor);
        EXPECT_FLOAT_EQ(b.transform().localScale().y, 3 * factor);
    }
}

TEST(AddItemDate, TakesTheWrapContentAndItsRange) {
    engine::Engine e;
    engine::SceneObject& o = e.createObject("list");
    auto& wrap = o.addComponent<gui::WrapContent>();
    // The wrap content has to be on the object first. The range and the callback are checked with
    // no frame run, so they are set while the component is being added.
    auto& filler = o.addComponent<ui::AddItemDate>();
    EXPECT_EQ(wrap.minIndex, -10);
    EXPECT_EQ(wrap.maxIndex, 0);
    EXPECT_TRUE(bool(wrap.onInitializeItem));
    filler.SetWarpContentSize(-3, 7);
    EXPECT_EQ(wrap.minIndex, -3);
    EXPECT_EQ(wrap.maxIndex, 7);
    wrap.onInitializeItem(&o, 1, 2);  // no script function: nothing happens
}

TEST(UIEventDelegateListener, AddThenDeleteLeavesTheListAsItWas) {
    engine::Engine e;
    engine::SceneObject& o = e.createObject("field");
    auto& field = o.addComponent<gui::InputField>();
    // The first Get adds the listener, as nothing else here does. The second has to return the
    // same one, or handlers would be spread over several listeners.
    ui::UIEventDelegateListener* l = ui::UIEventDelegateListener::Get(&o);
    EXPECT_EQ(ui::UIEventDelegateListener::Get(&o), l);
    std::vector<std::string> got;
    using VoidDelegate = ui::UIEventDelegateListener::VoidDelegate;
    l->onSubmit =
        VoidDelegate([&](engine::SceneObject* go) { got.push_back("submit:" + go->name()); });
    l->onChange =
        VoidDelegate([&](engine::SceneObject* go) { got.push_back("change:" + go->name()); });
    l->Add_OnSubmit(field.onSubmit);
    l->Add_OnChange(field.onChange);
    field.setValue("a");
    field.submit();
    // The order shows that setting the value reports a change on its own, before submit is called.
    EXPECT_EQ(got, (std::vector<std::string>{"change:field", "submit:field"}));
    l->Del_OnSubmit(field.onSubmit);
    l->Del_OnChange(field.onChange);
    EXPECT_TRUE(field.onSubmit.empty());
    EXPECT_TRUE(field.onChange.empty());
    field.submit();
    EXPECT_EQ(got.size(), 2u);
    // A list that outlives the listener calls nothing.
    l->Add_OnFinished(field.onSubmit);
    // The pointer l is dead after this line, while the field's list still holds the entry added
    // through it.
    e.destroyImmediate(*l);
    field.submit();
    EXPECT_EQ(got.size(), 2u);
}

TEST(NotifyMessage, FireTimes) {
    std::tm nine{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is the twelfth month. The empty braces
    // above leave minutes and seconds at 0.
    nine.tm_year = 126;
    nine.tm_mon = 11;
    nine.tm_mday = 25;
    nine.tm_hour = 9;
    // The day is kept and the hour replaced: 9 becomes 20, even though the hour given is later
    // than the start time.
    const std::tm at = ui::NotifyMessage::FixedTime(nine, 20);
    EXPECT_EQ(at.tm_year, 126);
    EXPECT_EQ(at.tm_mon, 11);
    EXPECT_EQ(at.tm_mday, 25);
    EXPECT_EQ(at.tm_hour, 20);
    EXPECT_EQ(at.tm_min, 0);
    EXPECT_EQ(at.tm_sec, 0);
    // The timestamp form is the local time of those seconds.
    const std::int64_t ts = 1766660400;  // 2025-12-25 11:00:00 UTC
    const std::tm local = ui::NotifyMessage::LocalTimeOf(ts);
    // mktime may rewrite its argument, so it gets a copy. Converting back to seconds makes the
    // check independent of the machine's time zone.
    std::tm copy = local;
    EXPECT_EQ(static_cast<std::int64_t>(std::mktime(&copy)), ts);
    ui::NotifyMessage::NotificationMessageFixedTime("m", "t", 20, true);  // schedules nothing
    ui::NotifyMessage::NotificationMessageTS("m", "t", ts, false);
}

}  // namespace
