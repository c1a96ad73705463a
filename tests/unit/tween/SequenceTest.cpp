// Sequences: timelines of tweens, intervals and callbacks, and sequences as tweens.
#include <gmock/gmock.h>

#include "TweenTestSupport.h"

namespace tween {
namespace {

using ::testing::ElementsAre;
using SequenceTest = testing::TweenFixture;

// Callbacks take no time on the timeline, so they are ordered by position alone: "begin" at 0, a
// from 0 to 1, the interval from 1 to 2, "after interval" at 2, b from 2 to 3.
TEST_F(SequenceTest, IntervalsAndCallbacksRunInOrder) {
    float a = 0, b = 0;
    std::vector<std::string> log;
    Sequence s = tweens.sequence();
    // The begin callback shares time 0 with the tween after it. It logs a=0 although the first
    // step carries a to 5, so it has to run before that tween writes.
    s.appendCallback([&] { log.push_back("begin a=" + std::to_string(int(a))); })
        .append(tweens.to(&a, 10.0f, 1.0f))
        .appendInterval(1.0f)
        .appendCallback([&] { log.push_back("after interval a=" + std::to_string(int(a))); })
        .append(tweens.to(&b, 4.0f, 1.0f).onComplete([&] { log.push_back("b done"); }))
        .onComplete([&] { log.push_back("sequence done"); });
    EXPECT_FLOAT_EQ(s.duration(), 3);
    step(0.5f);
    EXPECT_FLOAT_EQ(a, 5);
    step(1.0f);  // 1.5: inside the interval
    EXPECT_FLOAT_EQ(a, 10);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_THAT(log, ElementsAre("begin a=0"));
    step(0.5f);  // 2.0: the callback after the interval
    EXPECT_THAT(log, ElementsAre("begin a=0", "after interval a=10"));
    step(0.5f);
    EXPECT_FLOAT_EQ(b, 2);
    // The last step ends b and the sequence in the same frame, and the nested onComplete has to
    // come before the sequence's own.
    step(1.0f);
    EXPECT_FLOAT_EQ(b, 4);
    EXPECT_THAT(log, ElementsAre("begin a=0", "after interval a=10", "b done", "sequence done"));
    EXPECT_FALSE(s.isActive());
}

// A single 5 s frame covers the whole 0.75 s timeline. Events fire by their time, not by the order
// they were added: 1 at 0, 4 at 0.1, 2 at 0.5 when the tween ends, 3 at 0.75.
TEST_F(SequenceTest, OneLongFrameStillFiresEverythingInTimeOrder) {
    std::vector<int> order;
    float v = 0;
    Sequence s = tweens.sequence();
    s.appendCallback([&] { order.push_back(1); })
        .append(tweens.to(&v, 1.0f, 0.5f).onComplete([&] { order.push_back(2); }))
        .appendInterval(0.25f)
        .appendCallback([&] { order.push_back(3); })
        .insertCallback(0.1f, [&] { order.push_back(4); });
    step(5.0f);
    EXPECT_THAT(order, ElementsAre(1, 4, 2, 3));
    EXPECT_FLOAT_EQ(v, 1);
}

// join starts b together with the tween appended just before it, at 0, and insert puts c at the
// absolute time 0.5. The ends are 1, 2 and 1.5, so the duration is the latest of them, 2, and not
// the sum.
TEST_F(SequenceTest, InsertAndJoinOverlap) {
    float a = 0, b = 0, c = 0;
    Sequence s = tweens.sequence();
    s.append(tweens.to(&a, 1.0f, 1.0f))
        .join(tweens.to(&b, 2.0f, 2.0f))
        .insert(0.5f, tweens.to(&c, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(s.duration(), 2);
    step(1.0f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    // At time 1, c has run for 0.5 of its 1 s, while b is half way through its 2 s.
    EXPECT_FLOAT_EQ(c, 0.5f);
}

// The nested delay becomes part of the tween's length, 0.5 + 1 = 1.5, and v holds its start value
// until the delay is over.
TEST_F(SequenceTest, NestedDelayCountsInsideTheSequence) {
    float v = 0;
    Sequence s = tweens.sequence();
    s.append(tweens.to(&v, 1.0f, 1.0f).setDelay(0.5f));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0);
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(SequenceTest, LoopsRestartTheTimelineAndRepeatCallbacks) {
    float v = 0;
    int begins = 0, steps = 0;
    Sequence s = tweens.sequence();
    s.appendCallback([&] { ++begins; }).append(tweens.to(&v, 10.0f, 1.0f));
    s.setLoops(3).onStep([&] { ++steps; });
    std::vector<float> seen;
    // Six steps of 0.5 s play the 1 s timeline three times. A step that lands exactly on a loop's
    // end shows 10, that loop's last value, and the next loop begins with the following step. That
    // is why the callback at time 0 runs three times and not four.
    for (int i = 0; i < 6; ++i) {
        step(0.5f);
        seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<float>{5, 10, 5, 10, 5, 10}));
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(s.isActive());
}

// The first pass takes 2 s and the second mirrors it, so a total time of 2.5 s is timeline
// position 1.5, and 3.5 s is position 0.5.
TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
    float a = 0, b = 0;
    std::vector<std::string> marks;
    Sequence s = tweens.sequence();
    s.append(tweens.to(&a, 1.0f, 1.0f))
        .appendCallback([&] { marks.push_back("middle"); })
        .append(tweens.to(&b, 1.0f, 1.0f));
    s.setLoops(2, LoopType::Yoyo);
    step(2.0f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    step(0.5f);  // backwards: b first
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(a, 1);
    // Going from position 1.5 to 0.5 crosses the callback at 1 again, hence the second "middle"
    // mark. In the same step b returns to its start and a is left half way.
    step(1.0f);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_THAT(marks, ElementsAre("middle", "middle"));
    step(0.5f);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, SequenceInsideASequence) {
    float a = 0, b = 0;
    Sequence inner = tweens.sequence();
    inner.append(tweens.to(&a, 1.0f, 1.0f)).appendInterval(0.5f);
    Sequence outer = tweens.sequence();
    outer.append(inner).append(tweens.to(&b, 1.0f, 1.0f));
    // The inner sequence counts with its trailing interval, 1 + 0.5, and b adds 1. At 1.75 s b has
    // therefore run for 0.25 s.
    EXPECT_FLOAT_EQ(outer.duration(), 2.5f);
    step(1.75f);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.25f);
}

// Once appended, t is driven by s alone: play() on its own handle only logs a warning, and pausing
// or playing s decides whether v moves.
TEST_F(SequenceTest, NestedTweensFollowTheSequenceNotThemselves) {
    float v = 0;
    Tween t = tweens.to(&v, 1.0f, 1.0f).setLoops(-1);
    Sequence s = tweens.sequence();
    s.append(t);
    EXPECT_TRUE(t.isNested());
    EXPECT_FLOAT_EQ(s.duration(), 1);  // infinite loops are cut to one inside a sequence
    t.play();
    EXPECT_THAT(lines, ElementsAre("[W] a tween inside a sequence is played by its sequence"));
    s.pause();
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0);
    s.play();
    step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(SequenceTest, KillingTheSequenceKillsItsTweens) {
    float v = 0;
    int kills = 0;
    Tween t = tweens.to(&v, 1.0f, 1.0f).onKill([&] { ++kills; });
    Sequence s = tweens.sequence();
    // Both onKill callbacks raise the same counter, so the expected 2 means one call for the tween
    // and one for the sequence.
    s.append(t).onKill([&] { ++kills; });
    step(0.25f);
    s.kill();
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(kills, 2);
    // A further step shows that the killed tween no longer writes: v stays at the 0.25 it had when
    // the sequence was killed.
    step(0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(SequenceTest, RejectsBadContent) {
    float v = 0;
    Sequence s = tweens.sequence();
    // Paused, s does not start during the step that starts the other tween, so the three appends
    // below are refused because of what is added and not because s is running.
    s.pause().setAutoKill(false);
    Tween started = tweens.to(&v, 1.0f, 1.0f);
    step(0.1f);
    s.append(started);
    s.append(s);
    Sequence other = tweens.sequence();
    Tween t = tweens.to(&v, 1.0f, 1.0f);
    other.append(t);
    s.append(t);
    EXPECT_THAT(lines,
                ElementsAre("[W] a tween that started or sits in a sequence cannot be added",
                            "[W] a sequence cannot contain itself",
                            "[W] a tween that started or sits in a sequence cannot be added"));
    s.play();
    // This step starts s, which is still empty after the refused appends. With auto-kill off its
    // handle still answers, so the interval is refused with the message about a started sequence.
    step(0.1f);
    s.appendInterval(1);
    EXPECT_EQ(lines.back(), "[W] a sequence cannot change once it has started");
}

TEST_F(SequenceTest, NestedSequenceIsFixedOnceItsParentStarted) {
    float v = 0;
    Sequence inner = tweens.sequence();
    Sequence outer = tweens.sequence();
    // The inner sequence sits at time 1 and is empty, so it adds nothing to the outer duration. At
    // 0.5 s the outer one has not reached it, yet inner is already closed to changes.
    outer.appendInterval(1).append(inner);
    step(0.5f);
    inner.append(tweens.to(&v, 1.0f, 1.0f));
    EXPECT_THAT(lines, ElementsAre("[W] a sequence cannot change once it has started"));
    EXPECT_FLOAT_EQ(outer.duration(), 1);
}

TEST_F(SequenceTest, RewindAndRestartResetTheTweens) {
    float a = 0, b = 0;
    Sequence s = tweens.sequence();
    s.append(tweens.to(&a, 1.0f, 1.0f)).append(tweens.to(&b, 1.0f, 1.0f));
    s.setAutoKill(false);
    step(1.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // rewind writes the start values of both tweens at once, without a step, and leaves the
    // sequence paused; restart is what sets it playing again.
    s.rewind();
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FALSE(s.isPlaying());
    s.restart();
    step(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    // complete jumps from 0.5 s to the end, so b gets its end value although its turn has not come
    // since the restart.
    s.complete();
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_TRUE(s.isComplete());
}

// Each prepend pushes the existing content back. After b is put in front, a starts at 0.5; after
// the interval, b runs from 0.5 to 1 and a from 1 to 2. At 0.75 s b is half way, and at 1.5 s a
// is.
TEST_F(SequenceTest, PrependShiftsTheTimeline) {
    float a = 0, b = 0;
    Sequence s = tweens.sequence();
    s.append(tweens.to(&a, 1.0f, 1.0f)).prepend(tweens.to(&b, 1.0f, 0.5f)).prependInterval(0.5f);
    EXPECT_FLOAT_EQ(s.duration(), 2);
    step(0.75f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(a, 0);
    step(0.75f);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

}  // namespace
}  // namespace tween
