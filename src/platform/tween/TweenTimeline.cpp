// The timeline shared by tweens and sequences: locating a time in loops, rendering values,
// walking a sequence's entries in order, and building sequences.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

namespace tween {

namespace {

// Moves tweens and sequences to absolute times. goTo turns the old and new times into Locations,
// captures the start value on the first start, renders, and then updates the flags and fires
// callbacks. For a sequence, rendering means walking its entries, and each child tween is moved by
// goTo in turn, so nesting is recursion. Setters and callbacks run foreign code that may end the
// tween, hence the repeated generation checks. The building methods keep entries sorted by time
// and let span measure the length, which is fixed once the sequence starts.
constexpr int32_t kMaxLoopsPerStep = 64;

// Number of UTF-8 code points in s, and the byte offset of code point n.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a character of several
    // bytes once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// For "aéb" and n = 2 the result is 3: "a" takes one byte and "é" two. When n is at or past the
// number of characters the result is the full size, so render may ask beyond the end of the
// shorter text.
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

// T must be the type the tween was created with: the stored bytes are read as a T, and a function
// pointer may only be called after a cast back to its real type.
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

// ---------------------------------------------------------------------------------------------
// The timeline

TweenManager::Location TweenManager::locate(const Record& r, double total) const {
    Location l;
    const double active = total - r.delay;
    // A default Location already says "before", at loop 0 and position 0.
    if (active < 0) {
        return l;
    }
    l.before = false;
    // A nested tween counts as one loop even if set to run for ever, because its sequence needs a
    // finite length.
    const int32_t loops = r.loops < 0 && (r.flags & kNested) ? 1 : r.loops;
    // Without a duration there is nothing to divide by, so the tween is at its end as soon as the
    // delay is over. pos stays 0 here, and render uses t = 1 for this case.
    if (r.duration <= 0) {
        l.loop = loops > 0 ? loops - 1 : 0;
        l.done = true;
        return l;
    }
    // With a duration of 2 and 3 loops, 7 active seconds give loop 2 at position 2, done: the end
    // of the last loop, however far past it the time lies.
    if (loops > 0 && active >= static_cast<double>(r.duration) * loops) {
        l.loop = loops - 1;
        l.pos = r.duration;
        l.done = true;
        return l;
    }
    const double q = std::floor(active / r.duration);
    // The clamp comes before the cast because converting a double outside the range of int32_t is
    // undefined. A duration of 2 and 5 active seconds give loop 2, position 1.
    l.loop = static_cast<int32_t>(std::min(q, double(std::numeric_limits<int32_t>::max() - 1)));
    l.pos = std::max(0.0, active - q * r.duration);
    if (l.pos == 0 && l.loop > 0) {
        // Exactly on a boundary: show the end of the loop just finished, not the next start.
        --l.loop;
        l.pos = r.duration;
        // With a duration of 2, exactly 4 active seconds become loop 1 at position 2. goTo adds
        // loopEnd to the loop index, so that still counts as 2 completed loops.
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
    // If the getter failed there is no start value to blend from, so nothing is written.
    if (!(r.flags & kStartKnown)) return;
    float t = r.duration > 0 ? static_cast<float>(at.pos * r.invDuration) : 1.0f;
    if (at.before) t = 0;
    // Flipped before easing, so an odd loop retraces the same eased path backwards.
    if (r.loopType == LoopType::Yoyo && (at.loop & 1)) t = 1 - t;
    double f = eased(slot, r, t);
    // Whole loops are added after easing, so each loop continues where the last one ended: halfway
    // through loop 2 a linear tween has f = 2.5.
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
            // Overshooting eases and incremental loops can take f outside 0 to 1, hence the clamp.
            // With f = 0.5, "hello" replacing "abcd" rounds 2.5 to 3 characters and shows "held".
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
    // Reached only when the read succeeded; a getter that throws leaves the flag clear.
    records_[slot].flags |= kStartKnown;
}

// Full length in seconds: a delay of 0.5 and 3 loops of 2 give 6.5, and an endless tween counts as
// one loop. A sequence not yet started is first measured from its entries, recursively: children
// of span 2 at 0 and span 1 at 1.5 make it 2.5 long. Killed children add nothing.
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
    // locate needs the duration, so an unstarted sequence is measured before either Location is
    // computed.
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
        // kStarted and kStartFired stay set, so leaving the delay again neither reads the start
        // value nor fires onStart a second time.
        r->flags &= ~kComplete;
        return;
    }
    if (!(flags & kStarted)) {
        // Set before the getter runs, so a getter that failed is not tried again by the next goTo.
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
    // Kept apart from kStarted: a silent move can start the timeline, and the first firing move
    // after it still reports the start.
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
    // One long update can finish several loops, and onStep then fires once for each. Moving
    // backwards makes this negative and fires none.
    const int32_t steps = r->completedLoops - oldCompleted;
    if (r->flags & kOnUpdate) {
        fireCallback(slot, &Extras::onUpdate, "update");
        if (!alive()) return;
    }
    for (int32_t i = 0; i < steps && (records_[slot].flags & kOnStep); ++i) {
        fireCallback(slot, &Extras::onStep, "step");
        if (!alive()) return;
    }
    // Only the change to complete counts, so moving again to the end of a finished tween stays
    // silent.
    if (to.done && !wasComplete) {
        if (records_[slot].flags & kOnComplete) {
            fireCallback(slot, &Extras::onComplete, "complete");
            if (!alive()) return;
        }
        // Flags are read again because onComplete may have moved the tween off its end or turned
        // auto-kill off; either keeps it. Nested tweens are not killed here, since their sequence
        // may play them again.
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
    // Odd yoyo loops run backwards: in a sequence of length 4, position 1 of loop 1 is local time
    // 3.
    auto local = [&](int32_t loop, double pos) { return yoyo && (loop & 1) ? length - pos : pos; };
    int32_t loop = from.before ? 0 : from.loop;
    if (to.loop < loop) {
        // Backwards over loop boundaries (rewinding a parent): replay silently from the start.
        resetChildren(slot);
        loop = 0;
        fire = false;
    }
    // Bounds the work of one update: going from loop 0 to loop 1000 starts at loop 936, and the
    // loops before it are skipped together with their callbacks.
    loop = std::max(loop, to.loop - kMaxLoopsPerStep);
    for (; loop < to.loop; ++loop) {
        sequenceSegment(slot, local(loop, length), fire);
        if (records_[slot].generation != generation) return;
        // A yoyo sequence turns round at the point it has reached, so its children must stay where
        // they are.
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
            // Picks the nearest event strictly between cur and target; strict tests keep the walk
            // from stopping where it already stands. From 0 to 5, with a callback at 2 and a tween
            // ending at 3, the steps are 0 to 2, 2 to 3 and 3 to 5.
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
        // Backwards, later entries are undone first, so when two tweens share a variable the
        // earlier one writes last.
        const Entry& e = x.entries[forward ? k : n - 1 - k];
        if (e.mark) {
            continue;
        } else if (e.fn) {
            // The interval leaves out where the step began and includes where it ends, so a
            // callback lying on a stop fires in one of the two steps that meet there, not in both.
            const bool crossed =
                forward ? (from < e.at && e.at <= target) : (target <= e.at && e.at < from);
            if (crossed && fire) invokeEntry(slot, e.fn);
        } else if (Record* c = find(e.slot, e.generation)) {
            if (safe && (c->flags & kHasTarget) && targetLost(e.slot)) {
                lose(e.slot);
                continue;
            }
            const double childSpan = c->delay + double(c->duration) * std::max(c->loops, 1);
            // Before its entry a child is held at 0, and after its end at its full span: a child
            // at 1.5 with span 2 gets 0.5 when the target is 2, and 2 when it is 5.
            const double childTime = std::clamp(target - e.at, 0.0, childSpan);
            const bool reached = target >= e.at;
            // Children whose time did not change are left alone, which avoids needless updates.
            // One that has just been reached at time 0 must still be started.
            if (childTime != c->total || (reached && !(c->flags & kStarted)))
                goTo(e.slot, childTime, fire);
        }
        if (records_[slot].generation != generation) return;
    }
}

void TweenManager::resetChildren(uint32_t slot) {
    Extras& x = extras_[slot];
    // Last to first, so that a variable shared by several children ends up with the start value of
    // the earliest.
    for (size_t k = x.entries.size(); k-- > 0;) {
        const Entry& e = x.entries[k];
        if (e.fn || e.mark) continue;
        Record* c = find(e.slot, e.generation);
        if (!c || !(c->flags & kStarted)) continue;
        // A nested sequence has no value to write, so its children are reset and its own clock is
        // cleared by hand.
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
    // -1 lies before time 0, so callbacks placed at 0 count as crossed when the next loop begins.
    x.cursor = -1;
}

// ---------------------------------------------------------------------------------------------
// Building sequences

bool TweenManager::canAdd(uint32_t seq, const Tween* child) {
    const Record& s = records_[seq];
    if (s.flags & kStarted) {
        report(LogLevel::Warning, "a sequence cannot change once it has started");
        return false;
    }
    // An outer sequence that has started has fixed its length, so the sequences inside it may not
    // change either.
    for (uint32_t up = extras_[seq].parent; up != UINT32_MAX; up = extras_[up].parent) {
        if (records_[up].flags & kStarted) {
            report(LogLevel::Warning, "a sequence cannot change once it has started");
            return false;
        }
    }
    // Callbacks and intervals bring no tween, so the remaining checks do not apply.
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
    // Starts at seq itself, so it catches both adding a sequence to itself and adding one of its
    // ancestors. Such a cycle would make span recurse without end.
    for (uint32_t up = seq; up != UINT32_MAX; up = extras_[up].parent) {
        if (up == child->slot_) {
            report(LogLevel::Warning, "a sequence cannot contain itself");
            return false;
        }
    }
    return true;
}

// span is called for its effect of refreshing the duration; the result is one loop, without the
// sequence's delay or loop count.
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
        // From here on the sequence moves the child through sequenceStep, so it no longer plays by
        // itself.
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
    // upper_bound places the entry after those with the same time, so entries at equal times run
    // in the order they were added.
    const auto pos = std::upper_bound(entries.begin(), entries.end(), at,
                                      [](double t, const Entry& x) { return t < x.at; });
    entries.insert(pos, std::move(e));
    span(seq);
}

void TweenManager::shiftEntries(uint32_t seq, double by) {
    // Moving every entry by the same amount keeps them sorted. lastAppend moves along so that it
    // still marks the same append.
    for (Entry& e : extras_[seq].entries) e.at += by;
    extras_[seq].lastAppend += by;
    span(seq);
}

}  // namespace tween
