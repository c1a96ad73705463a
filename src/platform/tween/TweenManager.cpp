// The tween records, the timeline arithmetic shared by tweens and sequences, and the pool.
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>

#include "platform/tween/TweenRecord.h"

namespace tween {

namespace {

constexpr int32_t kMaxLoopsPerStep = 64;

// Number of UTF-8 code points in s, and the byte offset of code point n.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

size_t byteOffset(const std::string& s, size_t n) {
    size_t i = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == 0) return i;
            --n;
        }
        ++i;
    }
    return s.size();
}

template <class T>
T load(const unsigned char* bytes) {
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

template <class T>
void writeValue(const TweenRecordBase& r, double f) {
    const T v = ValueTraits<T>::at(load<T>(r.start), load<T>(r.end), f);
    if (r.set == nullptr)
        *static_cast<T*>(r.ctx) = v;
    else
        reinterpret_cast<Setter<T>>(r.set)(r.ctx, v);
}

template <class T>
void readValue(TweenRecordBase& r) {
    T v = r.get == nullptr ? *static_cast<T*>(r.ctx) : reinterpret_cast<Getter<T>>(r.get)(r.ctx);
    std::memcpy(r.start, &v, sizeof(T));
}

}  // namespace

TweenManager::TweenManager(const Settings& settings) : settings_(settings) {}

TweenManager::~TweenManager() {
    detach();
}

// ---------------------------------------------------------------------------------------------
// Creation and the pool

uint32_t TweenManager::allocate() {
    if (!free_.empty()) {
        const uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    records_.emplace_back();
    extras_.emplace_back();
    return static_cast<uint32_t>(records_.size() - 1);
}

Tween TweenManager::create(ValueKind kind, void* ctx, RawFn set, RawFn get, const void* start,
                           const void* end, size_t size, float duration,
                           std::shared_ptr<void> owned) {
    const uint32_t slot = allocate();
    Record& r = records_[slot];
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.kind = kind;
    r.ctx = ctx;
    r.set = set;
    r.get = get;
    r.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    r.invDuration = r.duration > 0 ? 1 / double(r.duration) : 0;
    if (end != nullptr) std::memcpy(r.end, end, size);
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
    if (ap == AutoPlay::All || (isSequence ? ap == AutoPlay::Sequences : ap == AutoPlay::Tweens))
        r.flags |= kPlaying;
    extras_[slot].owned = std::move(owned);
    return Tween(this, slot, r.generation);
}

Tween TweenManager::toText(std::function<std::string()> get,
                           std::function<void(const std::string&)> set, std::string end,
                           float duration) {
    auto a = std::make_shared<Accessor<std::string>>(std::move(get), std::move(set));
    void* ctx = a.get();
    Tween t = create(ValueKind::Text, ctx, reinterpret_cast<RawFn>(&Accessor<std::string>::write),
                     reinterpret_cast<RawFn>(&Accessor<std::string>::read), nullptr, nullptr, 0,
                     duration, std::move(a));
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
    records_[t.slot()].flags |= kStartKnown;
    return t;
}

Sequence TweenManager::sequence() {
    Tween t = create(ValueKind::None, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, {});
    return Sequence(t);
}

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

void TweenManager::kill(uint32_t slot, bool quiet) {
    Busy busy(*this);
    Record& r = records_[slot];
    if (!(r.flags & kAlive)) return;
    const bool notify = !quiet && (r.flags & kOnKill);
    const bool isSequence = r.flags & kSequence;
    r.flags &= ~(kAlive | kPlaying);
    ++r.generation;
    if (r.generation == 0) r.generation = 1;
    pendingFree_.push_back(slot);
    if (isSequence) {
        for (const Entry& e : extras_[slot].entries)
            if (!e.fn && !e.mark && find(e.slot, e.generation)) kill(e.slot, quiet);
    }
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
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    free_.push_back(slot);
}

void TweenManager::flush() {
    // Releasing runs destructors of user callbacks, which may create or kill tweens themselves.
    ++busy_;
    while (!pendingFree_.empty()) {
        std::vector<uint32_t> batch;
        batch.swap(pendingFree_);
        for (uint32_t slot : batch) release(slot);
    }
    --busy_;
}

// ---------------------------------------------------------------------------------------------
// The timeline

TweenManager::Location TweenManager::locate(const Record& r, double total) const {
    Location l;
    const double active = total - r.delay;
    if (active < 0) {
        return l;
    }
    l.before = false;
    const int32_t loops = r.loops < 0 && (r.flags & kNested) ? 1 : r.loops;
    if (r.duration <= 0) {
        l.loop = loops > 0 ? loops - 1 : 0;
        l.done = true;
        return l;
    }
    if (loops > 0 && active >= static_cast<double>(r.duration) * loops) {
        l.loop = loops - 1;
        l.pos = r.duration;
        l.done = true;
        return l;
    }
    const double q = std::floor(active / r.duration);
    l.loop = static_cast<int32_t>(std::min(q, double(std::numeric_limits<int32_t>::max() - 1)));
    l.pos = std::max(0.0, active - q * r.duration);
    if (l.pos == 0 && l.loop > 0) {
        // Exactly on a boundary: show the end of the loop just finished, not the next start.
        --l.loop;
        l.pos = r.duration;
        l.loopEnd = true;
    }
    return l;
}

float TweenManager::eased(uint32_t slot, const Record& r, float t) const {
    if (r.ease == Ease::Linear) return t;
    if (r.ease == Ease::Curve) {
        const auto& curve = extras_[slot].curve;
        return curve ? evaluateCurve(*curve, t) : t;
    }
    return easeValue(r.ease, t, r.overshoot, r.period);
}

void TweenManager::render(uint32_t slot, const Location& at) {
    const Record& r = records_[slot];
    if (!(r.flags & kStartKnown)) return;
    float t = r.duration > 0 ? static_cast<float>(at.pos * r.invDuration) : 1.0f;
    if (at.before) t = 0;
    if (r.loopType == LoopType::Yoyo && (at.loop & 1)) t = 1 - t;
    double f = eased(slot, r, t);
    if (r.loopType == LoopType::Incremental && !at.before) f += at.loop;
    switch (r.kind) {
        case ValueKind::Float:
            writeValue<float>(r, f);
            break;
        case ValueKind::Double:
            writeValue<double>(r, f);
            break;
        case ValueKind::Int32:
            writeValue<int32_t>(r, f);
            break;
        case ValueKind::Int64:
            writeValue<int64_t>(r, f);
            break;
        case ValueKind::UInt32:
            writeValue<uint32_t>(r, f);
            break;
        case ValueKind::UInt64:
            writeValue<uint64_t>(r, f);
            break;
        case ValueKind::Text: {
            Extras& x = extras_[slot];
            const size_t count = codePoints(x.textEnd);
            const double typed = std::clamp(std::round(f * count), 0.0, double(count));
            const size_t n = static_cast<size_t>(typed);
            x.textBuffer.assign(x.textEnd, 0, byteOffset(x.textEnd, n));
            x.textBuffer.append(x.textStart, byteOffset(x.textStart, n));
            reinterpret_cast<Setter<std::string>>(r.set)(r.ctx, x.textBuffer);
            break;
        }
        default:
            renderCompoundValue(r, f);
            break;
    }
}

void TweenManager::captureStart(uint32_t slot) {
    Record& r = records_[slot];
    if (r.flags & kStartKnown) return;
    switch (r.kind) {
        case ValueKind::None:
            return;
        case ValueKind::Float:
            readValue<float>(r);
            break;
        case ValueKind::Double:
            readValue<double>(r);
            break;
        case ValueKind::Int32:
            readValue<int32_t>(r);
            break;
        case ValueKind::Int64:
            readValue<int64_t>(r);
            break;
        case ValueKind::UInt32:
            readValue<uint32_t>(r);
            break;
        case ValueKind::UInt64:
            readValue<uint64_t>(r);
            break;
        case ValueKind::Text: {
            std::string s = reinterpret_cast<Getter<std::string>>(r.get)(r.ctx);
            extras_[slot].textStart = std::move(s);
            break;
        }
        default:
            readCompoundValue(r);
            break;
    }
    records_[slot].flags |= kStartKnown;
}

double TweenManager::span(uint32_t slot) {
    Record& r = records_[slot];
    if ((r.flags & kSequence) && !(r.flags & kStarted)) {
        double length = 0;
        for (const Entry& e : extras_[slot].entries) {
            if (e.fn || e.mark)
                length = std::max(length, e.at);
            else if (find(e.slot, e.generation))
                length = std::max(length, e.at + span(e.slot));
        }
        records_[slot].duration = static_cast<float>(length);
    }
    const Record& s = records_[slot];
    const int32_t loops = s.loops < 0 ? 1 : s.loops;
    return s.delay + static_cast<double>(s.duration) * loops;
}

void TweenManager::goTo(uint32_t slot, double total, bool fire) {
    Record* r = &records_[slot];
    const uint32_t generation = r->generation;
    const uint32_t flags = r->flags;
    const bool isSequence = flags & kSequence;
    if (isSequence && !(flags & kStarted)) span(slot);
    r = &records_[slot];
    const Location from = locate(*r, r->total);
    const int32_t oldCompleted = r->completedLoops;
    r->total = total;
    const Location to = locate(*r, total);
    auto alive = [&] { return records_[slot].generation == generation; };

    if (to.before) {
        // Moved back into the delay: show the start again.
        if ((flags & kStarted) && !from.before) {
            if (isSequence)
                resetChildren(slot);
            else
                guardedRender(slot, to);
        }
        r = &records_[slot];
        r->completedLoops = 0;
        r->flags &= ~kComplete;
        return;
    }
    if (!(flags & kStarted)) {
        r->flags |= kStarted;
        try {
            captureStart(slot);
        } catch (const std::exception& e) {
            fail(slot, "getter", e.what());
        } catch (...) {
            fail(slot, "getter", "unknown exception");
        }
        // A tween shows where it starts before it moves on: the first value a setter sees is
        // the start value, even when the first update already lands further along.
        const bool atStart = to.loop == 0 && to.pos == 0 && !to.done;
        if (!isSequence && !atStart) {
            Location start;
            start.before = false;
            guardedRender(slot, start);
            if (!alive()) return;
        }
    }
    if (fire && !(records_[slot].flags & kStartFired)) {
        records_[slot].flags |= kStartFired;
        if (records_[slot].flags & kOnStart) {
            fireCallback(slot, &Extras::onStart, "start");
            if (!alive()) return;
        }
    }
    if (isSequence)
        renderSequence(slot, from, to, fire);
    else
        guardedRender(slot, to);
    if (!alive()) return;

    r = &records_[slot];
    const bool wasComplete = r->flags & kComplete;
    r->completedLoops = to.done ? std::max<int32_t>(r->loops, 1) : to.loop + to.loopEnd;
    if (to.done)
        r->flags = (r->flags | kComplete) & ~kPlaying;
    else
        r->flags &= ~kComplete;
    if (!fire) return;
    const int32_t steps = r->completedLoops - oldCompleted;
    if (r->flags & kOnUpdate) {
        fireCallback(slot, &Extras::onUpdate, "update");
        if (!alive()) return;
    }
    for (int32_t i = 0; i < steps && (records_[slot].flags & kOnStep); ++i) {
        fireCallback(slot, &Extras::onStep, "step");
        if (!alive()) return;
    }
    if (to.done && !wasComplete) {
        if (records_[slot].flags & kOnComplete) {
            fireCallback(slot, &Extras::onComplete, "complete");
            if (!alive()) return;
        }
        const uint32_t f = records_[slot].flags;
        if ((f & kAutoKill) && !(f & kNested) && (f & kComplete)) kill(slot, false);
    }
}

void TweenManager::guardedRender(uint32_t slot, const Location& at) {
    try {
        render(slot, at);
    } catch (const std::exception& e) {
        fail(slot, "setter", e.what());
    } catch (...) {
        fail(slot, "setter", "unknown exception");
    }
}

void TweenManager::renderSequence(uint32_t slot, const Location& from, const Location& to,
                                  bool fire) {
    const uint32_t generation = records_[slot].generation;
    const double length = records_[slot].duration;
    const bool yoyo = records_[slot].loopType == LoopType::Yoyo;
    auto local = [&](int32_t loop, double pos) { return yoyo && (loop & 1) ? length - pos : pos; };
    int32_t loop = from.before ? 0 : from.loop;
    if (to.loop < loop) {
        // Backwards over loop boundaries (rewinding a parent): replay silently from the start.
        resetChildren(slot);
        loop = 0;
        fire = false;
    }
    loop = std::max(loop, to.loop - kMaxLoopsPerStep);
    for (; loop < to.loop; ++loop) {
        sequenceSegment(slot, local(loop, length), fire);
        if (records_[slot].generation != generation) return;
        if (!yoyo) resetChildren(slot);
    }
    sequenceSegment(slot, local(to.loop, to.pos), fire);
}

void TweenManager::sequenceSegment(uint32_t slot, double target, bool fire) {
    // Move in sub-steps that stop at every entry's start and end, so that within one long
    // frame callbacks and tween completions still happen in timeline order.
    const uint32_t generation = records_[slot].generation;
    double cur = extras_[slot].cursor;
    const bool forward = target >= cur;
    while (true) {
        double next = target;
        for (const Entry& e : extras_[slot].entries) {
            // Callbacks and tween ends order events; a tween's start needs no stop of its own.
            double m = e.at;
            if (!e.fn) {
                const Record* c = e.mark ? nullptr : find(e.slot, e.generation);
                if (c == nullptr) continue;
                m = e.at + c->delay + double(c->duration) * std::max(c->loops, 1);
            }
            if (forward ? (m > cur && m < next) : (m < cur && m > next)) next = m;
        }
        sequenceStep(slot, cur, next, fire);
        if (records_[slot].generation != generation || next == target) return;
        cur = next;
    }
}

void TweenManager::sequenceStep(uint32_t slot, double from, double target, bool fire) {
    const uint32_t generation = records_[slot].generation;
    Extras& x = extras_[slot];
    x.cursor = target;
    const bool forward = target >= from;
    const bool safe = settings_.safeMode;
    const size_t n = x.entries.size();
    for (size_t k = 0; k < n; ++k) {
        const Entry& e = x.entries[forward ? k : n - 1 - k];
        if (e.mark) {
            continue;
        } else if (e.fn) {
            const bool crossed =
                forward ? (from < e.at && e.at <= target) : (target <= e.at && e.at < from);
            if (crossed && fire) invokeEntry(slot, e.fn);
        } else if (Record* c = find(e.slot, e.generation)) {
            if (safe && (c->flags & kHasTarget) && targetLost(e.slot)) {
                lose(e.slot);
                continue;
            }
            const double childSpan = c->delay + double(c->duration) * std::max(c->loops, 1);
            const double childTime = std::clamp(target - e.at, 0.0, childSpan);
            const bool reached = target >= e.at;
            if (childTime != c->total || (reached && !(c->flags & kStarted)))
                goTo(e.slot, childTime, fire);
        }
        if (records_[slot].generation != generation) return;
    }
}

void TweenManager::resetChildren(uint32_t slot) {
    Extras& x = extras_[slot];
    for (size_t k = x.entries.size(); k-- > 0;) {
        const Entry& e = x.entries[k];
        if (e.fn || e.mark) continue;
        Record* c = find(e.slot, e.generation);
        if (!c || !(c->flags & kStarted)) continue;
        if (c->flags & kSequence) {
            resetChildren(e.slot);
            c = &records_[e.slot];
            c->total = 0;
            c->completedLoops = 0;
            c->flags &= ~kComplete;
        } else {
            goTo(e.slot, 0, false);
        }
    }
    x.cursor = -1;
}

// ---------------------------------------------------------------------------------------------
// Per-frame driving

void TweenManager::update(UpdateType type, float dt, float unscaledDt) {
    Busy busy(*this);
    const double scaled = double(dt) * timeScale_;
    const double unscaled = double(unscaledDt) * timeScale_;
    const bool safe = settings_.safeMode;
    // Tweens created by callbacks during this pass wait for the next one.
    const size_t n = records_.size();
    for (uint32_t i = 0; i < n; ++i) {
        const Record& r = records_[i];
        if ((r.flags & (kAlive | kPlaying | kNested)) != (kAlive | kPlaying) ||
            r.updateType != type)
            continue;
        if (safe && (r.flags & kHasTarget) && targetLost(i)) {
            lose(i);
            continue;
        }
        const double step = ((r.flags & kIndependent) ? unscaled : scaled) * r.timeScale;
        if (!(step > 0)) continue;
        if (!advanceWithinLoop(i, step)) goTo(i, r.total + step, true);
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
    at.pos = pos;
    try {
        render(slot, at);
    } catch (const std::exception& e) {
        fail(slot, "setter", e.what());
    } catch (...) {
        fail(slot, "setter", "unknown exception");
    }
    return true;
}

int TweenManager::pauseAll() {
    int n = 0;
    for (Record& r : records_) {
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
    const size_t count = records_.size();
    for (uint32_t i = 0; i < count; ++i) {
        if ((records_[i].flags & (kAlive | kNested)) != kAlive) continue;
        if (completeFirst) complete(i);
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
        if ((r.flags & (kAlive | kNested | kComplete)) != kAlive || r.loops < 0) continue;
        complete(i);
        ++n;
    }
    return n;
}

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
    if (!(r.flags & kComplete)) r.flags |= kPlaying;
}

void TweenManager::restart(uint32_t slot) {
    rewind(slot);
    Record& r = records_[slot];
    if (!(r.flags & kNested)) r.flags |= kPlaying;
}

void TweenManager::rewind(uint32_t slot) {
    Busy busy(*this);
    if (records_[slot].flags & kNested) {
        report(LogLevel::Warning, "a tween inside a sequence is rewound by its sequence");
        return;
    }
    if (records_[slot].flags & kStarted) {
        if (records_[slot].flags & kSequence)
            resetChildren(slot);
        else
            guardedRender(slot, Location{});
    }
    Record& r = records_[slot];
    r.total = 0;
    r.completedLoops = 0;
    r.flags &= ~(kComplete | kPlaying);
}

void TweenManager::complete(uint32_t slot) {
    Busy busy(*this);
    Record& r = records_[slot];
    if ((r.flags & kNested) || (r.flags & kComplete) || r.loops < 0) return;
    const double end = span(slot);
    goTo(slot, end, true);
}

bool TweenManager::canAdd(uint32_t seq, const Tween* child) {
    const Record& s = records_[seq];
    if (s.flags & kStarted) {
        report(LogLevel::Warning, "a sequence cannot change once it has started");
        return false;
    }
    for (uint32_t up = extras_[seq].parent; up != UINT32_MAX; up = extras_[up].parent) {
        if (records_[up].flags & kStarted) {
            report(LogLevel::Warning, "a sequence cannot change once it has started");
            return false;
        }
    }
    if (child == nullptr) return true;
    const Record* c = child->manager_ == this ? find(child->slot_, child->generation_) : nullptr;
    if (c == nullptr) {
        report(LogLevel::Warning, "only a live tween of the same library joins a sequence");
        return false;
    }
    if (c->flags & (kNested | kStarted)) {
        report(LogLevel::Warning, "a tween that started or sits in a sequence cannot be added");
        return false;
    }
    for (uint32_t up = seq; up != UINT32_MAX; up = extras_[up].parent) {
        if (up == child->slot_) {
            report(LogLevel::Warning, "a sequence cannot contain itself");
            return false;
        }
    }
    return true;
}

double TweenManager::contentLength(uint32_t seq) {
    span(seq);
    return records_[seq].duration;
}

void TweenManager::addEntry(uint32_t seq, double at, Tween child, Callback fn, bool mark) {
    Entry e;
    e.at = at;
    e.mark = mark;
    if (child.manager_ == this && find(child.slot_, child.generation_)) {
        Record& c = records_[child.slot_];
        c.flags = (c.flags | kNested) & ~kPlaying;
        if (c.loops < 0) c.loops = 1;
        extras_[child.slot_].parent = seq;
        e.slot = child.slot_;
        e.generation = child.generation_;
    } else if (fn) {
        e.fn = std::move(fn);
    } else if (!mark) {
        return;  // an empty callback adds nothing
    }
    auto& entries = extras_[seq].entries;
    const auto pos = std::upper_bound(entries.begin(), entries.end(), at,
                                      [](double t, const Entry& x) { return t < x.at; });
    entries.insert(pos, std::move(e));
    span(seq);
}

void TweenManager::shiftEntries(uint32_t seq, double by) {
    for (Entry& e : extras_[seq].entries) e.at += by;
    extras_[seq].lastAppend += by;
    span(seq);
}

void TweenManager::fireCallback(uint32_t slot, std::shared_ptr<const Callback> Extras::*which,
                                const char* name) {
    // A copy of the shared holder keeps the function alive if it replaces itself.
    const std::shared_ptr<const Callback> fn = extras_[slot].*which;
    if (!fn || !*fn) return;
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
    report(LogLevel::Error, std::string("tween ") + what + " failed: " + message);
}

bool TweenManager::targetLost(uint32_t slot) const {
    // An object whose destruction is pending is as good as gone: nothing should write to it.
    const engine::Object* target = extras_[slot].target.get();
    return target == nullptr || target->destroying();
}

void TweenManager::lose(uint32_t slot) {
    report(LogLevel::Info, "tween killed: its target was destroyed");
    kill(slot, true);
}

void TweenManager::report(LogLevel level, std::string_view text) const {
    switch (settings_.logBehaviour) {
        case LogBehaviour::Verbose:
            break;
        case LogBehaviour::Default:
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
    static constexpr const char* kTags[] = {"[I] ", "[W] ", "[E] "};
    std::cerr << kTags[static_cast<int>(level)] << text << '\n';
}

}  // namespace tween
