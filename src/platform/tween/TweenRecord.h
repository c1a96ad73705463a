// Internal: the per-tween records of TweenManager (hot timing data, cold extras, entries).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/tween/TweenManager.h"

namespace engine {
class AnimationCurve;
}

namespace tween {

enum RecordFlags : uint32_t {
    kAlive = 1u << 0,
    kPlaying = 1u << 1,
    kStarted = 1u << 2,  // the timeline began; the start value is known
    kComplete = 1u << 3,
    kIndependent = 1u << 4,
    kAutoKill = 1u << 5,
    kRecyclable = 1u << 6,
    kSequence = 1u << 7,
    kNested = 1u << 8,
    kHasTarget = 1u << 9,
    kStartKnown = 1u << 10,
    kStartFired = 1u << 11,
    kOnStart = 1u << 12,
    kOnUpdate = 1u << 13,
    kOnStep = 1u << 14,
    kOnComplete = 1u << 15,
    kOnKill = 1u << 16,
};

// What the update pass reads for every tween, kept small and in one array.
struct TweenRecordBase {
    double total = 0;        // seconds since the tween began, delay included
    double invDuration = 0;  // value tweens: 1 / duration, so the update pass needs no division
    float duration = 0;
    float delay = 0;
    float timeScale = 1;
    float overshoot = 1.70158f;
    float period = 0;
    int32_t loops = 1;  // -1: for ever
    int32_t completedLoops = 0;
    uint32_t flags = 0;
    uint32_t generation = 1;
    ValueKind kind = ValueKind::None;
    UpdateType updateType = UpdateType::Normal;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    void* ctx = nullptr;      // the variable itself when set is null, else the accessor's context
    void (*set)() = nullptr;  // Setter<T> of the value kind
    void (*get)() = nullptr;  // Getter<T>; null when the start value was given
    alignas(16) unsigned char start[16] = {};
    alignas(16) unsigned char end[16] = {};
};

struct TweenManager::Record : TweenRecordBase {};

struct TweenManager::Entry {
    double at = 0;
    uint32_t slot = 0;
    uint32_t generation = 0;
    Callback fn;        // set for callback entries, which have no tween
    bool mark = false;  // the end of an interval: neither tween nor callback
};

// What only some tweens need; touched when a flag says so.
struct TweenManager::Extras {
    std::shared_ptr<const Callback> onStart, onUpdate, onStep, onComplete, onKill;
    std::shared_ptr<void> owned;  // keeps function accessors alive
    std::shared_ptr<const engine::AnimationCurve> curve;
    std::string textStart, textEnd, textBuffer;
    engine::Ref<engine::Object> target;
    std::vector<Entry> entries;    // sequences: sorted by time, stable
    double cursor = -1;            // sequences: local time last rendered, -1 before the first
    double lastAppend = 0;         // sequences: start time of the last append, for join
    uint32_t parent = UINT32_MAX;  // nested tweens: the sequence's slot
};

struct TweenManager::Location {
    int32_t loop = 0;
    double pos = 0;        // seconds into the loop
    bool done = false;     // at the end of the last loop
    bool loopEnd = false;  // exactly at the end of a loop that is not the last
    bool before = true;    // still in the delay
};

// Defers slot release while callbacks may still run on the stack: a callback can kill its own
// tween, and that tween's callbacks and sequence entries must stay in place until we return.
class TweenManager::Busy {
public:
    explicit Busy(TweenManager& m) : m_(m) { ++m_.busy_; }
    ~Busy() {
        if (--m_.busy_ == 0) m_.flush();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenManager& m_;
};

// Compound value kinds and curve eases, kept apart from the timeline core.
void renderCompoundValue(const TweenRecordBase& r, double f);
void readCompoundValue(TweenRecordBase& r);
float evaluateCurve(const engine::AnimationCurve& curve, float t);

}  // namespace tween
