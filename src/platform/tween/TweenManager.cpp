// The pool of tween records, the per-frame pass, whole-library controls and reporting.
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/tween/TweenRecord.h"

namespace tween {

TweenManager::TweenManager(const Settings& settings) : settings_(settings) {}

TweenManager::~TweenManager() {
    // The frame callbacks hold a pointer to this manager, so they are removed before it goes away.
    detach();
}

// ---------------------------------------------------------------------------------------------
// Creation and the pool

uint32_t TweenManager::allocate() {
    // The slot freed last is reused first. Otherwise records_ and extras_ grow together, because
    // one slot number indexes both.
    if (!free_.empty()) {
        const uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    records_.emplace_back();
    extras_.emplace_back();
    return static_cast<uint32_t>(records_.size() - 1);
}

// Sets up a record for every kind of tween: plain values arrive as raw bytes, text and sequences
// pass null and size 0. The settings are copied in here, so later changes to the defaults do not
// reach existing tweens.
Tween TweenManager::create(ValueKind kind, void* ctx, RawFn set, RawFn get, const void* start,
                           const void* end, size_t size, float duration,
                           std::shared_ptr<void> owned) {
    const uint32_t slot = allocate();
    Record& r = records_[slot];
    // The generation must survive the reset of the record, or handles from the slot's earlier
    // tweens could match again.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.kind = kind;
    r.ctx = ctx;
    r.set = set;
    r.get = get;
    r.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    // Kept so that the update pass multiplies instead of dividing; a zero duration gets 0 and
    // avoids a division by zero.
    r.invDuration = r.duration > 0 ? 1 / double(r.duration) : 0;
    if (end != nullptr) std::memcpy(r.end, end, size);
    // Without a start value kStartKnown stays clear, which keeps the tween off the fast update
    // paths.
    if (start != nullptr) {
        std::memcpy(r.start, start, size);
        r.flags |= kStartKnown;
    }
    r.ease = settings_.defaultEase == Ease::Unset ? Ease::Linear : settings_.defaultEase;
    r.overshoot = settings_.defaultEaseOvershootOrAmplitude;
    r.period = settings_.defaultEasePeriod;
    r.loopType = settings_.defaultLoopType;
    r.updateType = settings_.defaultUpdateType;
    r.flags |= kAlive;
    if (settings_.defaultAutoKill) r.flags |= kAutoKill;
    if (settings_.defaultRecyclable) r.flags |= kRecyclable;
    if (settings_.defaultTimeScaleIndependent) r.flags |= kIndependent;
    const AutoPlay ap = settings_.defaultAutoPlay;
    const bool isSequence = kind == ValueKind::None;
    if (isSequence) r.flags |= kSequence;
    // With AutoPlay::Tweens a sequence is created paused, with AutoPlay::Sequences a plain tween
    // is; All starts both.
    if (ap == AutoPlay::All || (isSequence ? ap == AutoPlay::Sequences : ap == AutoPlay::Tweens))
        r.flags |= kPlaying;
    // Shared ownership of the accessor keeps the raw ctx pointer in the record valid until the
    // slot is released.
    extras_[slot].owned = std::move(owned);
    return Tween(this, slot, r.generation);
}

Tween TweenManager::toText(std::function<std::string()> get,
                           std::function<void(const std::string&)> set, std::string end,
                           float duration) {
    auto a = std::make_shared<Accessor<std::string>>(std::move(get), std::move(set));
    // Taken before a is moved into create(), since a is null afterwards.
    void* ctx = a.get();
    Tween t = create(ValueKind::Text, ctx, reinterpret_cast<RawFn>(&Accessor<std::string>::write),
                     reinterpret_cast<RawFn>(&Accessor<std::string>::read), nullptr, nullptr, 0,
                     duration, std::move(a));
    // A std::string cannot be copied as raw bytes into the record, so the text values live in
    // extras_.
    extras_[t.slot()].textEnd = std::move(end);
    return t;
}

Tween TweenManager::fromToText(std::function<void(const std::string&)> set, std::string start,
                               std::string end, float duration) {
    auto a = std::make_shared<Accessor<std::string>>(nullptr, std::move(set));
    void* ctx = a.get();
    Tween t = create(ValueKind::Text, ctx, reinterpret_cast<RawFn>(&Accessor<std::string>::write),
                     nullptr, nullptr, nullptr, 0, duration, std::move(a));
    Extras& x = extras_[t.slot()];
    x.textStart = std::move(start);
    x.textEnd = std::move(end);
    // create() got no start bytes and left this flag clear, so it is set by hand now that
    // textStart is filled.
    records_[t.slot()].flags |= kStartKnown;
    return t;
}

Sequence TweenManager::sequence() {
    Tween t = create(ValueKind::None, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, {});
    return Sequence(t);
}

// A handle reaches its record only while the slot exists, the generation matches and the tween is
// alive. The pointer leads into records_, so do not keep it across calls that may create tweens.
TweenManager::Record* TweenManager::find(uint32_t slot, uint32_t generation) {
    if (slot >= records_.size()) return nullptr;
    Record& r = records_[slot];
    return (r.generation == generation && (r.flags & kAlive)) ? &r : nullptr;
}

const TweenManager::Record* TweenManager::find(uint32_t slot, uint32_t generation) const {
    return const_cast<TweenManager*>(this)->find(slot, generation);
}

Tween TweenManager::handle(uint32_t slot) {
    return Tween(this, slot, records_[slot].generation);
}

// Marks the record dead and bumps its generation before any callback runs, so old handles already
// read as inactive in onKill and a nested call to kill() returns at once. The slot is only queued
// here; its extras are still needed for the children and the callback.
void TweenManager::kill(uint32_t slot, bool quiet) {
    Busy busy(*this);
    Record& r = records_[slot];
    if (!(r.flags & kAlive)) return;
    const bool notify = !quiet && (r.flags & kOnKill);
    const bool isSequence = r.flags & kSequence;
    r.flags &= ~(kAlive | kPlaying);
    ++r.generation;
    // On wrap-around 0 is skipped, because it is the generation of an empty handle.
    if (r.generation == 0) r.generation = 1;
    pendingFree_.push_back(slot);
    if (isSequence) {
        // Children die with their sequence, and their onKill callbacks run before the sequence's
        // own. Callback and interval entries have no tween to kill.
        for (const Entry& e : extras_[slot].entries)
            if (!e.fn && !e.mark && find(e.slot, e.generation)) kill(e.slot, quiet);
    }
    // The record is already dead at this point, but the callback can still be read because
    // release() has not run.
    if (notify) fireCallback(slot, &Extras::onKill, "kill");
}

void TweenManager::release(uint32_t slot) {
    Record& r = records_[slot];
    Extras& x = extras_[slot];
    if (r.flags & kRecyclable) {
        // Pooled with its buffers: the next tween in this slot reuses their capacity.
        x.onStart = x.onUpdate = x.onStep = x.onComplete = x.onKill = nullptr;
        x.owned.reset();
        x.curve.reset();
        x.textStart.clear();
        x.textEnd.clear();
        x.textBuffer.clear();
        x.entries.clear();
        x.target = {};
        x.cursor = -1;
        x.lastAppend = 0;
        x.parent = UINT32_MAX;
    } else {
        x = Extras{};
    }
    // Everything but the generation is reset, so handles to the released tween keep failing in
    // find().
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    free_.push_back(slot);
}

void TweenManager::flush() {
    // Releasing runs destructors of user callbacks, which may create or kill tweens themselves.
    ++busy_;
    // Each round takes the whole list away first, so kills made during a release go into a new
    // list instead of changing the one being walked. The loop ends when a round adds nothing.
    while (!pendingFree_.empty()) {
        std::vector<uint32_t> batch;
        batch.swap(pendingFree_);
        for (uint32_t slot : batch) release(slot);
    }
    --busy_;
}

// ---------------------------------------------------------------------------------------------
// Per-frame driving

namespace {

// The hottest case, inlined into the update pass: a float tween inside its current loop, no
// per-update callbacks, an ease by value. Gives the value to write, or false for the general
// path. The arithmetic is render()'s, step for step, so both paths give the same values.
[[gnu::always_inline]] inline bool floatWithinLoop(TweenRecordBase& r, double step, float& out) {
    constexpr uint32_t kNeed = kStarted | kStartFired | kStartKnown;
    constexpr uint32_t kSlow = kSequence | kOnUpdate | kOnStep;
    // One masked comparison checks that all needed flags are set and no slow one is.
    if ((r.flags & (kNeed | kSlow)) != kNeed || r.ease == Ease::Curve || r.duration <= 0)
        return false;
    const double total = r.total + step;
    // Position in the current loop: with delay 1, duration 2, one completed loop and total 3.5,
    // pos is 3.5 - 1 - 2 = 0.5.
    const double pos = total - r.delay - double(r.duration) * r.completedLoops;
    // Both bounds are strict, so a step landing exactly on a loop's edge takes the general path.
    // The negated form rejects NaN too.
    if (!(pos > 0 && pos < r.duration)) return false;
    // Written only after all the tests, so a false return leaves the record untouched for the next
    // path to try.
    r.total = total;
    float t = static_cast<float>(pos * r.invDuration);
    // Odd loops of a Yoyo run backwards: t = 0.25 becomes 0.75 before easing.
    if (r.loopType == LoopType::Yoyo && (r.completedLoops & 1)) t = 1 - t;
    double f = r.ease == Ease::Linear ? t : easeValue(r.ease, t, r.overshoot, r.period);
    // Each finished loop adds one whole distance: an eased 0.5 after two loops becomes 2.5.
    if (r.loopType == LoopType::Incremental) f += r.completedLoops;
    float from, to;
    std::memcpy(&from, r.start, sizeof from);
    std::memcpy(&to, r.end, sizeof to);
    out = ValueTraits<float>::at(from, to, f);
    return true;
}

}  // namespace

// Advances the playing top-level tweens of one update type, trying the inlined float path, then
// advanceWithinLoop(), then goTo(), which copes with loop ends and events.
void TweenManager::update(UpdateType type, float dt, float unscaledDt) {
    Busy busy(*this);
    const double scaled = double(dt) * timeScale_;
    // The manager's own timeScale_ applies here as well, so independent tweens ignore only the
    // engine's time scale.
    const double unscaled = double(unscaledDt) * timeScale_;
    const bool safe = settings_.safeMode;
    // Tweens created by callbacks during this pass wait for the next one. A callback may also
    // grow the records, so nothing below keeps a reference across a call into user code.
    const size_t n = records_.size();
    for (uint32_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        // One comparison drops dead, paused and nested records; nested tweens are moved by their
        // sequence.
        if ((r.flags & (kAlive | kPlaying | kNested)) != (kAlive | kPlaying) ||
            r.updateType != type)
            continue;
        // Checked before the step, so nothing is written to a target that is gone.
        if (safe && (r.flags & kHasTarget) && targetLost(i)) {
            lose(i);
            continue;
        }
        const double step = ((r.flags & kIndependent) ? unscaled : scaled) * r.timeScale;
        // Zero steps, from stopped time or a zero scale, end here, so no update callbacks fire for
        // them.
        if (!(step > 0)) continue;
        float v;
        // Without a setter, ctx points at the float itself and the value is stored directly.
        if (r.kind == ValueKind::Float && floatWithinLoop(r, step, v)) {
            if (r.set == nullptr)
                *static_cast<float*>(r.ctx) = v;
            else
                setFloat(i, v);
            continue;
        }
        // A false result means no user code ran and total did not change, so r is still valid and
        // the same step can be applied again.
        if (!advanceWithinLoop(i, step)) goTo(i, r.total + step, true);
    }
}

// An exception from the setter is logged and goes no further, so the other tweens still get their
// step and this one stays alive.
void TweenManager::setFloat(uint32_t slot, float v) {
    const Record& r = records_[slot];
    try {
        reinterpret_cast<Setter<float>>(r.set)(r.ctx, v);
    } catch (const std::exception& e) {
        fail(slot, "setter", e.what());
    } catch (...) {
        fail(slot, "setter", "unknown exception");
    }
}

// The common case of a running tween that stays inside its current loop and has no
// per-update callbacks: no loop arithmetic, no events. Anything else takes goTo().
bool TweenManager::advanceWithinLoop(uint32_t slot, double step) {
    Record& r = records_[slot];
    constexpr uint32_t kNeed = kStarted | kStartFired | kStartKnown;
    constexpr uint32_t kSlow = kSequence | kOnUpdate | kOnStep;
    if ((r.flags & (kNeed | kSlow)) != kNeed || r.duration <= 0) return false;
    const double total = r.total + step;
    const double pos = total - r.delay - double(r.duration) * r.completedLoops;
    if (!(pos > 0 && pos < r.duration)) return false;
    r.total = total;
    Location at;
    at.before = false;
    at.loop = r.completedLoops;
    // Position and loop are already known from the flags and the range test, so locate() is not
    // needed.
    at.pos = pos;
    guardedRender(slot, at);
    return true;
}

int TweenManager::pauseAll() {
    int n = 0;
    for (Record& r : records_) {
        // Only tweens that change state are counted, so a second call returns 0.
        if ((r.flags & (kAlive | kPlaying | kNested)) == (kAlive | kPlaying)) {
            r.flags &= ~kPlaying;
            ++n;
        }
    }
    return n;
}

int TweenManager::playAll() {
    int n = 0;
    for (Record& r : records_) {
        // Completed tweens are left out, as in play(); they need a rewind or restart first.
        if ((r.flags & (kAlive | kPlaying | kNested | kComplete)) == kAlive) {
            r.flags |= kPlaying;
            ++n;
        }
    }
    return n;
}

int TweenManager::killAll(bool completeFirst) {
    Busy busy(*this);
    int n = 0;
    // The count is fixed beforehand, so tweens that callbacks add in new slots are not killed by
    // this call.
    const size_t count = records_.size();
    for (uint32_t i = 0; i < count; ++i) {
        if ((records_[i].flags & (kAlive | kNested)) != kAlive) continue;
        if (completeFirst) complete(i);
        // Completing may already have killed the tween; kill() then returns at its alive test, and
        // the tween is still counted once.
        kill(i, false);
        ++n;
    }
    return n;
}

int TweenManager::completeAll() {
    Busy busy(*this);
    int n = 0;
    const size_t count = records_.size();
    for (uint32_t i = 0; i < count; ++i) {
        const Record& r = records_[i];
        // Infinite tweens are skipped here because complete() ignores them, and counting them
        // would make the result wrong.
        if ((r.flags & (kAlive | kNested | kComplete)) != kAlive || r.loops < 0) continue;
        complete(i);
        ++n;
    }
    return n;
}

// Nested tweens count here but not in playingCount(), so a playing sequence with two children
// gives 3 active and 1 playing.
int TweenManager::activeCount() const {
    int n = 0;
    for (const Record& r : records_) n += (r.flags & kAlive) != 0;
    return n;
}

int TweenManager::playingCount() const {
    int n = 0;
    for (const Record& r : records_)
        n += (r.flags & (kAlive | kPlaying | kNested)) == (kAlive | kPlaying);
    return n;
}

std::string TweenManager::summary() const {
    return "tweens: " + std::to_string(activeCount()) + " active, " +
           std::to_string(playingCount()) + " playing, " + std::to_string(pooledCount()) +
           " pooled";
}

// ---------------------------------------------------------------------------------------------
// Controls behind the handles

void TweenManager::play(uint32_t slot) {
    Record& r = records_[slot];
    if (r.flags & kNested) {
        report(LogLevel::Warning, "a tween inside a sequence is played by its sequence");
        return;
    }
    // A completed tween stays stopped until rewind() or restart() clears kComplete.
    if (!(r.flags & kComplete)) r.flags |= kPlaying;
}

void TweenManager::restart(uint32_t slot) {
    rewind(slot);
    // Looked up only after rewind(), which can run a user setter that grows records_. kPlaying has
    // to be set last because rewind() clears it.
    Record& r = records_[slot];
    if (!(r.flags & kNested)) r.flags |= kPlaying;
}

void TweenManager::rewind(uint32_t slot) {
    Busy busy(*this);
    if (records_[slot].flags & kNested) {
        report(LogLevel::Warning, "a tween inside a sequence is rewound by its sequence");
        return;
    }
    // A tween that has not started has no progress to undo, so nothing is written for it.
    if (records_[slot].flags & kStarted) {
        if (records_[slot].flags & kSequence)
            resetChildren(slot);
        else
            guardedRender(slot, Location{});
    }
    // Fetched after rendering, as user code may have moved the records.
    Record& r = records_[slot];
    r.total = 0;
    r.completedLoops = 0;
    r.flags &= ~(kComplete | kPlaying);
}

void TweenManager::complete(uint32_t slot) {
    Busy busy(*this);
    Record& r = records_[slot];
    // Infinite loops have no end to jump to, and a nested tween's position belongs to its
    // sequence.
    if ((r.flags & kNested) || (r.flags & kComplete) || r.loops < 0) return;
    const double end = span(slot);
    goTo(slot, end, true);
}

void TweenManager::fireCallback(uint32_t slot, std::shared_ptr<const Callback> Extras::*which,
                                const char* name) {
    // A copy of the shared holder keeps the function alive if it replaces itself.
    const std::shared_ptr<const Callback> fn = extras_[slot].*which;
    if (!fn || !*fn) return;
    // Exceptions from user callbacks are logged here, so they cannot break off the pass over the
    // other tweens.
    try {
        (*fn)();
    } catch (const std::exception& e) {
        fail(slot, name, e.what());
    } catch (...) {
        fail(slot, name, "unknown exception");
    }
}

void TweenManager::invokeEntry(uint32_t slot, const Callback& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        fail(slot, "sequence callback", e.what());
    } catch (...) {
        fail(slot, "sequence callback", "unknown exception");
    }
}

void TweenManager::fail(uint32_t slot, const char* what, const char* message) {
    // Errors get through every log behaviour. The tween itself is not stopped or killed.
    report(LogLevel::Error, std::string("tween ") + what + " failed: " + message);
}

bool TweenManager::targetLost(uint32_t slot) const {
    // An object whose destruction is pending is as good as gone: nothing should write to it.
    const engine::Object* target = extras_[slot].target.get();
    return target == nullptr || target->destroying();
}

void TweenManager::lose(uint32_t slot) {
    report(LogLevel::Info, "tween killed: its target was destroyed");
    // A quiet kill runs no onKill callback, neither of this tween nor of its children.
    kill(slot, true);
}

void TweenManager::report(LogLevel level, std::string_view text) const {
    switch (settings_.logBehaviour) {
        case LogBehaviour::Verbose:
            break;
        case LogBehaviour::Default:
            // Default hides only Info, so the notice about a lost target appears only with
            // Verbose.
            if (level == LogLevel::Info) return;
            break;
        case LogBehaviour::ErrorsOnly:
            if (level != LogLevel::Error) return;
            break;
    }
    if (sink_) {
        sink_(level, text);
        return;
    }
    // Indexed by the numeric value of the level, so the order must match LogLevel and a new level
    // needs its own tag.
    static constexpr const char* kTags[] = {"[I] ", "[W] ", "[E] "};
    std::cerr << kTags[static_cast<int>(level)] << text << '\n';
}

}  // namespace tween
