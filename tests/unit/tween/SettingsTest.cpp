// Library-wide settings: defaults taken by new tweens, pause-all / play-all, log behaviour.
#include <gmock/gmock.h>

#include "TweenTestSupport.h"

namespace tween {
namespace {

using ::testing::ElementsAre;
using SettingsTest = testing::TweenFixture;

// The start-up configuration of the game: every default differs from the library's own.
Settings gameDefaults() {
    Settings s;
    s.safeMode = true;
    s.editorReport = false;
    s.logBehaviour = LogBehaviour::ErrorsOnly;
    s.drawGizmos = true;
    s.defaultRecyclable = false;
    // With None, tweens and sequences made from these settings wait for play().
    s.defaultAutoPlay = AutoPlay::None;
    s.defaultUpdateType = UpdateType::Normal;
    s.defaultTimeScaleIndependent = false;
    s.defaultEase = Ease::Linear;
    s.defaultEaseOvershootOrAmplitude = 1.70158f;
    s.defaultEasePeriod = 0;
    s.defaultAutoKill = true;
    s.defaultLoopType = LoopType::Restart;
    return s;
}

TEST_F(SettingsTest, LibraryDefaultsDifferFromTheGamesWhereItMatters) {
    const Settings library;
    EXPECT_EQ(library.defaultAutoPlay, AutoPlay::All);
    EXPECT_EQ(library.defaultEase, Ease::OutQuad);
    EXPECT_EQ(library.logBehaviour, LogBehaviour::Default);
}

TEST_F(SettingsTest, GameDefaultsApplyToNewTweens) {
    // The settings have to be in place before the tween is created, because a new tween takes its
    // defaults at that moment.
    tweens.settings() = gameDefaults();
    float v = 0;
    Tween t = tweens.to(&v, 10.0f, 1.0f);
    EXPECT_EQ(t.ease(), Ease::Linear);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0);  // no auto-play: waits for play()
    EXPECT_FALSE(t.isPlaying());
    t.play();
    // The step taken before play() did not count as elapsed time, so this one brings v to 5 and
    // not to 10.
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 5);  // linear
    step(0.5f);
    EXPECT_FALSE(t.isActive());  // auto-kill
    Sequence s = tweens.sequence();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(SettingsTest, EveryDefaultIsTakenAtCreation) {
    Settings& s = tweens.settings();
    s.defaultEase = Ease::InOutElastic;
    s.defaultEaseOvershootOrAmplitude = 1.0f;
    s.defaultEasePeriod = 0.45f;
    s.defaultAutoKill = false;
    s.defaultLoopType = LoopType::Yoyo;
    s.defaultUpdateType = UpdateType::Late;
    s.defaultTimeScaleIndependent = true;
    s.defaultRecyclable = true;
    // Sequences splits the two kinds: the plain tween below has to be started by hand, while the
    // sequence plays from its creation.
    s.defaultAutoPlay = AutoPlay::Sequences;
    float v = 0;
    Tween t = tweens.to(&v, 1.0f, 1.0f).setLoops(2);  // loop type from the default
    Sequence seq = tweens.sequence();
    s = Settings{};  // later changes do not reach existing tweens
    EXPECT_EQ(t.ease(), Ease::InOutElastic);
    EXPECT_FALSE(t.isPlaying());
    EXPECT_TRUE(seq.isPlaying());
    t.play();
    tweens.update(UpdateType::Normal, 0.25f, 0.25f);
    EXPECT_FLOAT_EQ(v, 0);                         // late update type
    // The scaled delta is 0 and the unscaled one 0.25, so v can only move if the tween runs on
    // unscaled time.
    tweens.update(UpdateType::Late, 0.0f, 0.25f);  // independent of game time
    // The overshoot of 1 and the period of 0.45 come from the defaults set above, which the tween
    // kept after the reset.
    EXPECT_NEAR(v, easeValue(Ease::InOutElastic, 0.25f, 1.0f, 0.45f), 1e-6f);
    // Total time is now 1.5 s, which is 0.5 s into the second, backward pass. InOutElastic is
    // symmetric about its middle and gives 0.5 there.
    tweens.update(UpdateType::Late, 0.0f, 1.25f);  // yoyo: back to 0.5 of the way
    EXPECT_NEAR(v, 0.5f, 1e-6f);
    tweens.update(UpdateType::Late, 0.0f, 0.5f);
    EXPECT_TRUE(t.isComplete());
    EXPECT_TRUE(t.isActive());  // no auto-kill
    const uint32_t slot = t.slot();
    t.kill();
    // No time passes in this update. It comes between the kill and the checks that the slot has
    // gone to the pool and is handed to the next tween.
    tweens.update(UpdateType::Late, 0.0f, 0.0f);
    EXPECT_EQ(tweens.pooledCount(), 1u);
    EXPECT_EQ(tweens.to(&v, 0.0f, 1.0f).slot(), slot);
}

TEST_F(SettingsTest, PauseAllAndPlayAll) {
    float a = 0, b = 0, c = 0;
    tweens.to(&a, 1.0f, 1.0f);
    tweens.to(&b, 1.0f, 1.0f);
    tweens.settings().defaultAutoPlay = AutoPlay::None;
    Tween never = tweens.to(&c, 1.0f, 1.0f);
    EXPECT_FALSE(never.isPlaying());
    step(0.25f);
    // pauseAll returns how many tweens it paused. The third tween was not playing, so it is not
    // counted here, but playAll below starts it as well and returns 3.
    EXPECT_EQ(tweens.pauseAll(), 2);
    step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(c, 0);
    EXPECT_EQ(tweens.playingCount(), 0);
    EXPECT_EQ(tweens.playAll(), 3);
    // a and b continue from 0.25 to 0.5, while c has its first 0.25 s; the paused step added
    // nothing to any of them.
    step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(c, 0.25f);
    EXPECT_EQ(tweens.killAll(), 3);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// The manager holds a sequence and its nested tween, yet each bulk call counts 1, the sequence
// alone. completeAll still brings v to its end, through the sequence.
TEST_F(SettingsTest, PauseAllLeavesNestedTweensToTheirSequence) {
    float v = 0;
    Sequence s = tweens.sequence();
    Tween t = tweens.to(&v, 1.0f, 1.0f);
    s.append(t);
    EXPECT_EQ(tweens.pauseAll(), 1);
    EXPECT_EQ(tweens.playAll(), 1);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(tweens.completeAll(), 1);
    EXPECT_FLOAT_EQ(v, 1);
}

// ErrorsOnly lets just the error through, Default adds warnings and Verbose adds infos. Of the six
// reports three arrive, one from each mode.
TEST_F(SettingsTest, LogBehaviourFiltersReports) {
    tweens.settings().logBehaviour = LogBehaviour::ErrorsOnly;
    tweens.report(LogLevel::Info, "i");
    tweens.report(LogLevel::Warning, "w");
    tweens.report(LogLevel::Error, "e");
    tweens.settings().logBehaviour = LogBehaviour::Default;
    tweens.report(LogLevel::Info, "i");
    tweens.report(LogLevel::Warning, "w");
    tweens.settings().logBehaviour = LogBehaviour::Verbose;
    tweens.report(LogLevel::Info, "i");
    EXPECT_THAT(lines, ElementsAre("[E] e", "[W] w", "[I] i"));
}

TEST_F(SettingsTest, SummaryCountsTweens) {
    float v = 0;
    tweens.to(&v, 1.0f, 1.0f);
    // A paused tween still counts as active but not as playing, which gives 2 and 1. Nothing has
    // been killed, so the pool is empty.
    tweens.to(&v, 1.0f, 1.0f).pause();
    EXPECT_EQ(tweens.summary(), "tweens: 2 active, 1 playing, 0 pooled");
}

}  // namespace
}  // namespace tween
