// Tween and Sequence handles: each call checks the generation, then forwards to the manager.
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

namespace tween {

namespace {
// Turns NaN and both infinities into 0 so the clamps in the setters only see finite numbers:
// setDelay(NaN) stores 0, and so does setDelay(INFINITY).
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
}  // namespace

// The manager's record for a handle, or null once the tween is gone.
#define TWEEN_RECORD(r) auto* r = manager_ ? manager_->find(slot_, generation_) : nullptr

// A default handle has no manager and is dead from the start. Otherwise the slot must still hold a
// living record of the same generation.
bool Tween::live() const {
    return manager_ && manager_->find(slot_, generation_);
}
bool Tween::isActive() const {
    return live();
}

bool Tween::isPlaying() const {
    TWEEN_RECORD(r);
    return r && (r->flags & kPlaying);
}

bool Tween::isComplete() const {
    TWEEN_RECORD(r);
    return r && (r->flags & kComplete);
}

bool Tween::isSequence() const {
    TWEEN_RECORD(r);
    return r && (r->flags & kSequence);
}

bool Tween::isNested() const {
    TWEEN_RECORD(r);
    return r && (r->flags & kNested);
}

float Tween::elapsed(bool includeLoops) const {
    TWEEN_RECORD(r);
    if (!r) return 0;
    // Time spent waiting in the delay counts as 0. With delay 1, duration 2, 3 loops and total 6,
    // active is 5; at total 9 the min below caps it at 6.
    const double active = std::max(0.0, r->total - r->delay);
    if (includeLoops) {
        const int32_t loops = r->loops < 0 ? -1 : std::max(r->loops, 1);
        if (loops < 0) return static_cast<float>(active);
        return static_cast<float>(std::min(active, double(r->duration) * loops));
    }
    const auto at = manager_->locate(*r, r->total);
    return static_cast<float>(at.before ? 0.0 : (at.done ? r->duration : at.pos));
}

float Tween::duration(bool includeLoops) const {
    TWEEN_RECORD(r);
    if (!r) return 0;
    // A sequence's span() is called before duration is read and its result dropped, so the call
    // matters only for its effect on the record.
    if (r->flags & kSequence) manager_->span(slot_);
    if (!includeLoops) return r->duration;
    // Infinite loops give INFINITY, and a stored count below 1 counts as one loop: duration 2 with
    // 3 loops gives 6.
    return r->loops < 0 ? INFINITY : r->duration * std::max(r->loops, 1);
}

float Tween::delay() const {
    TWEEN_RECORD(r);
    return r ? r->delay : 0.0f;
}

int Tween::loops() const {
    TWEEN_RECORD(r);
    return r ? r->loops : 0;
}

int Tween::completedLoops() const {
    TWEEN_RECORD(r);
    return r ? r->completedLoops : 0;
}

Ease Tween::ease() const {
    TWEEN_RECORD(r);
    return r ? r->ease : Ease::Unset;
}

Tween& Tween::play() {
    if (live()) manager_->play(slot_);
    return *this;
}

// Only the flag is cleared, so the position is kept and play() goes on from there. A nested tween
// is left alone without the warning that play() reports.
Tween& Tween::pause() {
    TWEEN_RECORD(r);
    if (r && !(r->flags & kNested)) r->flags &= ~kPlaying;
    return *this;
}

Tween& Tween::togglePause() {
    return isPlaying() ? pause() : play();
}

Tween& Tween::restart() {
    if (live()) manager_->restart(slot_);
    return *this;
}

Tween& Tween::rewind() {
    if (live()) manager_->rewind(slot_);
    return *this;
}

Tween& Tween::complete() {
    if (live()) manager_->complete(slot_);
    return *this;
}

void Tween::kill(bool completeFirst) {
    if (!live()) return;
    if (completeFirst) manager_->complete(slot_);
    // Completing runs user callbacks, which may already have killed this tween, so the generation
    // is checked again before the slot is touched.
    if (live()) manager_->kill(slot_, false);
}

// Moves along the record's total time, which counts the delay as well: with delay 1, goTo(3) aims
// at total 4. Negative or non-finite seconds go to the end of the delay. Nested tweens are refused
// with a warning.
Tween& Tween::goTo(float seconds, bool fire) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    if (r->flags & kNested) {
        manager_->report(LogLevel::Warning, "a tween inside a sequence is moved by its sequence");
        return *this;
    }
    TweenManager::Busy busy(*manager_);
    const double end = manager_->span(slot_);
    double total = r->delay + std::max(0.0f, finiteOrZero(seconds));
    // Only a finite loop count has an end to stop at; an infinite tween may be moved as far as
    // asked.
    if (r->loops >= 0) total = std::min(total, end);
    manager_->goTo(slot_, total, fire);
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    TWEEN_RECORD(r);
    if (r) r->delay = std::max(0.0f, finiteOrZero(seconds));
    return *this;
}

Tween& Tween::setLoops(int loops) {
    TWEEN_RECORD(r);
    return r ? setLoops(loops, manager_->settings().defaultLoopType) : *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    // Inside a sequence a tween cannot loop for ever: the sequence would never reach its end.
    if (loops < 0 && (r->flags & kNested)) loops = 1;
    // Every negative count is stored as -1 and 0 becomes 1, so the rest of the code can test loops
    // < 0 for infinite.
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = type;
    return *this;
}

Tween& Tween::setEase(Ease ease) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    const Settings& s = manager_->settings();
    return setEase(ease, s.defaultEaseOvershootOrAmplitude, s.defaultEasePeriod);
}

Tween& Tween::setEase(Ease ease, float overshootOrAmplitude) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    return setEase(ease, overshootOrAmplitude, manager_->settings().defaultEasePeriod);
}

// The other two Ease overloads fill in the missing parameters from the settings and end here.
Tween& Tween::setEase(Ease ease, float amplitude, float period) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    if (ease == Ease::Unset) ease = manager_->settings().defaultEase;
    // Ease::Curve needs a curve object, which this overload does not take, so it falls back to
    // Linear, as does a default that is itself Unset.
    if (ease == Ease::Unset || ease == Ease::Curve) ease = Ease::Linear;
    r->ease = ease;
    r->overshoot = finiteOrZero(amplitude);
    r->period = finiteOrZero(period);
    // Drops a curve set earlier, so the tween no longer shares ownership of it.
    manager_->extras_[slot_].curve.reset();
    return *this;
}

Tween& Tween::setEase(std::shared_ptr<const engine::AnimationCurve> curve) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    // A null curve means Linear, and going through the Ease overload also drops any curve stored
    // before.
    if (!curve) return setEase(Ease::Linear);
    r->ease = Ease::Curve;
    manager_->extras_[slot_].curve = std::move(curve);
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    TWEEN_RECORD(r);
    if (r) r->flags = autoKill ? (r->flags | kAutoKill) : (r->flags & ~kAutoKill);
    return *this;
}

Tween& Tween::setRecyclable(bool recyclable) {
    TWEEN_RECORD(r);
    if (r) r->flags = recyclable ? (r->flags | kRecyclable) : (r->flags & ~kRecyclable);
    return *this;
}

// update() compares this type with the pass it is running, so the change takes effect from the
// next matching pass.
Tween& Tween::setUpdate(UpdateType type) {
    TWEEN_RECORD(r);
    if (r) r->updateType = type;
    return *this;
}

Tween& Tween::setUpdate(UpdateType type, bool timeScaleIndependent) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    r->updateType = type;
    r->flags = timeScaleIndependent ? (r->flags | kIndependent) : (r->flags & ~kIndependent);
    return *this;
}

// Negative scales become 0, so a tween cannot run backwards this way. At 0 it stays flagged as
// playing, but update() skips it because its step is not positive.
Tween& Tween::setTimeScale(float scale) {
    TWEEN_RECORD(r);
    if (r) r->timeScale = std::max(0.0f, finiteOrZero(scale));
    return *this;
}

Tween& Tween::setTarget(engine::Ref<engine::Object> target) {
    TWEEN_RECORD(r);
    if (!r) return *this;
    manager_->extras_[slot_].target = target;
    // The flag mirrors whether a target is set, so update() can skip the target check without
    // touching extras_. Passing a null target turns the check off.
    r->flags = target.get() ? (r->flags | kHasTarget) : (r->flags & ~kHasTarget);
    return *this;
}

// Stores the callback in a shared holder and mirrors its presence in a flag; an empty function
// clears both. The flags let the update pass choose its fast paths without looking at extras_. The
// test for emptiness has to come before fn is moved from.
#define TWEEN_CALLBACK(method, member, flag)                                 \
    Tween& Tween::method(Callback fn) {                                      \
        TWEEN_RECORD(r);                                                     \
        if (!r) return *this;                                                \
        const bool set = static_cast<bool>(fn);                              \
        manager_->extras_[slot_].member =                                    \
            set ? std::make_shared<const Callback>(std::move(fn)) : nullptr; \
        r->flags = set ? (r->flags | flag) : (r->flags & ~flag);             \
        return *this;                                                        \
    }
TWEEN_CALLBACK(onStart, onStart, kOnStart)
TWEEN_CALLBACK(onUpdate, onUpdate, kOnUpdate)
TWEEN_CALLBACK(onStep, onStep, kOnStep)
TWEEN_CALLBACK(onComplete, onComplete, kOnComplete)
TWEEN_CALLBACK(onKill, onKill, kOnKill)
#undef TWEEN_CALLBACK

// ---------------------------------------------------------------------------------------------

Sequence::Sequence(const Tween& t) : Tween(t.isSequence() ? t : Tween()) {}

// Places t at the current end of the content and remembers that time for join(): with 3 seconds of
// content, t starts at 3 and a following join() also starts at 3.
Sequence& Sequence::append(Tween t) {
    if (!live() || !manager_->canAdd(slot_, &t)) return *this;
    const double at = manager_->contentLength(slot_);
    manager_->addEntry(slot_, at, t, nullptr, false);
    manager_->extras_[slot_].lastAppend = at;
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (!live() || !manager_->canAdd(slot_, nullptr)) return *this;
    const double at = manager_->contentLength(slot_);
    // An interval is an entry without tween or callback, placed where the gap ends. With 2 seconds
    // of content and a 1 second interval, the entry sits at 3 while lastAppend is 2, so join()
    // starts together with the gap.
    manager_->addEntry(slot_, at + std::max(0.0f, finiteOrZero(seconds)), Tween(), nullptr, true);
    manager_->extras_[slot_].lastAppend = at;
    return *this;
}

Sequence& Sequence::appendCallback(Callback fn) {
    if (!live() || !manager_->canAdd(slot_, nullptr)) return *this;
    const double at = manager_->contentLength(slot_);
    manager_->addEntry(slot_, at, Tween(), std::move(fn), false);
    manager_->extras_[slot_].lastAppend = at;
    return *this;
}

// The time counts from the start of the sequence, with negative values taken as 0. lastAppend is
// not changed, so a later join() still lines up with the last append.
Sequence& Sequence::insert(float atSeconds, Tween t) {
    if (live() && manager_->canAdd(slot_, &t))
        manager_->addEntry(slot_, std::max(0.0f, finiteOrZero(atSeconds)), t, nullptr, false);
    return *this;
}

Sequence& Sequence::insertCallback(float atSeconds, Callback fn) {
    if (live() && manager_->canAdd(slot_, nullptr))
        manager_->addEntry(slot_, std::max(0.0f, finiteOrZero(atSeconds)), Tween(), std::move(fn),
                           false);
    return *this;
}

// lastAppend is read but not moved, so several joins in a row all share one start time.
Sequence& Sequence::join(Tween t) {
    if (live() && manager_->canAdd(slot_, &t))
        manager_->addEntry(slot_, manager_->extras_[slot_].lastAppend, t, nullptr, false);
    return *this;
}

Sequence& Sequence::prepend(Tween t) {
    if (!live() || !manager_->canAdd(slot_, &t)) return *this;
    // The existing entries move back by the full span of t before t is added at 0; in the other
    // order t would be shifted too.
    manager_->shiftEntries(slot_, manager_->span(t.slot()));
    manager_->addEntry(slot_, 0, t, nullptr, false);
    return *this;
}

// No entry is added: the gap at the front comes only from moving the existing entries later.
Sequence& Sequence::prependInterval(float seconds) {
    if (live() && manager_->canAdd(slot_, nullptr))
        manager_->shiftEntries(slot_, std::max(0.0f, finiteOrZero(seconds)));
    return *this;
}

#undef TWEEN_RECORD

}  // namespace tween
