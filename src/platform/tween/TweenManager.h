// Owns every tween: contiguous records advanced in one pass per update type, a pool of slots.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/tween/Settings.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Values.h"

namespace engine {
class Engine;
}

namespace tween {

using LogLevel = engine::LogLevel;
using LogSink = std::function<void(LogLevel, std::string_view)>;

// Plain accessors: the cheapest way to reach a value that is not a plain variable.
template <class T>
using Getter = T (*)(void* context);
template <class T>
using Setter = void (*)(void* context, const T& value);

class TweenManager {
public:
    explicit TweenManager(const Settings& settings = {});
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Defaults apply to tweens created after the change.
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // The library's own time scale, on top of the engine's; it also scales independent tweens.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    // Where reports go (failing callbacks, safe-mode kills); stderr until set.
    void setLogSink(LogSink sink) { sink_ = std::move(sink); }

    // Drives the tweens from the engine's frame loop (fixed steps, update, late update) and
    // reports through the engine's log. Detach, or destroy the manager, before the engine.
    void attach(engine::Engine& engine);
    void detach();
    engine::Engine* engine() const { return engine_; }
    // Makes the engine's own manager (replacing one it had) and attaches it; the engine
    // destroys it with its other services.
    static TweenManager& install(engine::Engine& engine, const Settings& settings = {});
    // The engine's own manager, or null when none was installed.
    static TweenManager* of(const engine::Engine& engine);

    // Creation. A tween reads its start value (through the getter, unless given) when its
    // delay ends, and writes that start value before moving on in the same update. Main
    // thread only, like everything here.
    //
    // Tween of a plain variable, which must outlive the tween.
    template <TweenValue T>
    Tween to(T* target, const T& end, float duration) {
        return create(ValueTraits<T>::kKind, target, nullptr, nullptr, nullptr, &end, sizeof(T),
                      duration, {});
    }
    template <TweenValue T>
    Tween fromTo(T* target, const T& start, const T& end, float duration) {
        return create(ValueTraits<T>::kKind, target, nullptr, nullptr, &start, &end, sizeof(T),
                      duration, {});
    }
    // Tween through plain functions and a context pointer that outlives the tween.
    template <TweenValue T>
    Tween to(Getter<T> get, Setter<T> set, void* context, const T& end, float duration) {
        return create(ValueTraits<T>::kKind, context, reinterpret_cast<RawFn>(set),
                      reinterpret_cast<RawFn>(get), nullptr, &end, sizeof(T), duration, {});
    }
    template <TweenValue T>
    Tween fromTo(Setter<T> set, void* context, const T& start, const T& end, float duration) {
        return create(ValueTraits<T>::kKind, context, reinterpret_cast<RawFn>(set), nullptr, &start,
                      &end, sizeof(T), duration, {});
    }
    // Tween through function objects (closures, script callbacks).
    template <TweenValue T>
    Tween to(std::function<T()> get, std::function<void(const T&)> set, const T& end,
             float duration) {
        auto a = std::make_shared<Accessor<T>>(std::move(get), std::move(set));
        void* ctx = a.get();
        return create(ValueTraits<T>::kKind, ctx, reinterpret_cast<RawFn>(&Accessor<T>::write),
                      reinterpret_cast<RawFn>(&Accessor<T>::read), nullptr, &end, sizeof(T),
                      duration, std::move(a));
    }
    template <TweenValue T>
    Tween fromTo(std::function<void(const T&)> set, const T& start, const T& end, float duration) {
        auto a = std::make_shared<Accessor<T>>(nullptr, std::move(set));
        void* ctx = a.get();
        return create(ValueTraits<T>::kKind, ctx, reinterpret_cast<RawFn>(&Accessor<T>::write),
                      nullptr, &start, &end, sizeof(T), duration, std::move(a));
    }
    // Text typed out: after a fraction f of the tween the first f of the end text's
    // characters (UTF-8 code points) have replaced the start text's.
    Tween toText(std::function<std::string()> get, std::function<void(const std::string&)> set,
                 std::string end, float duration);
    Tween fromToText(std::function<void(const std::string&)> set, std::string start,
                     std::string end, float duration);

    Sequence sequence();

    // Advances the tweens of one update type: dt is game time, unscaledDt real time.
    void update(UpdateType type, float dt, float unscaledDt);

    // Whole-library controls over the tweens not nested in a sequence; each returns the
    // number of tweens it changed.
    int pauseAll();
    int playAll();
    int killAll(bool completeFirst = false);
    int completeAll();

    int activeCount() const;   // alive tweens, nested ones included
    int playingCount() const;  // top-level tweens that are playing
    size_t pooledCount() const { return free_.size(); }
    // One line: counts of live, playing and pooled tweens.
    std::string summary() const;

    // Reports through the sink, filtered by the log behaviour setting.
    void report(LogLevel level, std::string_view text) const;

private:
    friend class Tween;
    friend class Sequence;
    using RawFn = void (*)();

    template <class T>
    struct Accessor {
        Accessor(std::function<T()> g, std::function<void(const T&)> s)
            : get(std::move(g)), set(std::move(s)) {}
        static T read(void* self) { return static_cast<Accessor*>(self)->get(); }
        static void write(void* self, const T& v) { static_cast<Accessor*>(self)->set(v); }
        std::function<T()> get;
        std::function<void(const T&)> set;
    };

    struct Record;
    struct Extras;
    struct Entry;
    struct Location;
    class Busy;

    Tween create(ValueKind kind, void* ctx, RawFn set, RawFn get, const void* start,
                 const void* end, size_t size, float duration, std::shared_ptr<void> owned);
    uint32_t allocate();
    Record* find(uint32_t slot, uint32_t generation);
    const Record* find(uint32_t slot, uint32_t generation) const;
    Tween handle(uint32_t slot);

    void goTo(uint32_t slot, double total, bool fire);
    bool advanceWithinLoop(uint32_t slot, double step);
    void setFloat(uint32_t slot, float value);
    Location locate(const Record& r, double total) const;
    void render(uint32_t slot, const Location& at);
    void guardedRender(uint32_t slot, const Location& at);
    void renderSequence(uint32_t slot, const Location& from, const Location& to, bool fire);
    void sequenceSegment(uint32_t slot, double local, bool fire);
    void sequenceStep(uint32_t slot, double from, double to, bool fire);
    void resetChildren(uint32_t slot);
    void captureStart(uint32_t slot);
    float eased(uint32_t slot, const Record& r, float t) const;
    double span(uint32_t slot);
    bool targetLost(uint32_t slot) const;

    void play(uint32_t slot);
    void restart(uint32_t slot);
    void rewind(uint32_t slot);
    void complete(uint32_t slot);
    void kill(uint32_t slot, bool quiet);
    void release(uint32_t slot);
    void flush();

    // Sequence building; canAdd reports why a sequence or a tween cannot take part.
    bool canAdd(uint32_t seq, const Tween* child);
    double contentLength(uint32_t seq);
    void addEntry(uint32_t seq, double at, Tween child, Callback fn, bool mark);
    void shiftEntries(uint32_t seq, double by);

    void fireCallback(uint32_t slot, std::shared_ptr<const Callback> Extras::*which,
                      const char* name);
    void invokeEntry(uint32_t slot, const Callback& fn);
    void fail(uint32_t slot, const char* what, const char* message);
    void lose(uint32_t slot);  // safe mode: the target is gone

    Settings settings_;
    float timeScale_ = 1;
    LogSink sink_;
    std::vector<Record> records_;
    std::deque<Extras> extras_;  // a deque: callbacks may create tweens while one runs
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingFree_;
    int busy_ = 0;
    engine::Engine* engine_ = nullptr;
    std::vector<int> frameCallbacks_;
};

}  // namespace tween
