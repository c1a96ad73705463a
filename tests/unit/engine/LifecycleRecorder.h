// Test helper: a component that writes every hook it receives into a shared event list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace enginetest {

using Events = std::vector<std::string>;

// Records "<label>.<hook>" for each hook; optional actions run inside update / start.
class Recorder : public engine::Component {
public:
    // The list is borrowed, not owned: it must outlive the recorder, because late hooks such as
    // onDestroy still push to it. Several recorders may share one list, which then shows the order
    // of hooks across components.
    Recorder(Events* events, std::string label) : events_(events), label_(std::move(label)) {}

    // Each action is run after its hook has been noted, so whatever the action causes is listed
    // behind the hook itself. An empty function is skipped.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onAwake;

    void awake() override {
        note("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { note("onEnable"); }
    void start() override {
        note("start");
        if (onStart) onStart(*this);
    }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onPreRender() override { note("onPreRender"); }
    void onRenderObject() override { note("onRenderObject"); }
    void onPostRender() override { note("onPostRender"); }
    void onGUI() override { note("onGUI"); }
    void onEndOfFrame() override { note("onEndOfFrame"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationFocus(bool f) override { note(f ? "focus" : "unfocus"); }
    void onApplicationPause(bool p) override { note(p ? "pause" : "resume"); }
    // The name comes from the other collider, so recorder "a" touching "b" gives
    // "a.triggerEnter:b".
    void onTriggerEnter(engine::Collider& o) override { note("triggerEnter:" + o.name()); }
    void onTriggerStay(engine::Collider& o) override { note("triggerStay:" + o.name()); }
    void onTriggerExit(engine::Collider& o) override { note("triggerExit:" + o.name()); }

    void note(const std::string& hook) { events_->push_back(label_ + "." + hook); }
    const std::string& label() const { return label_; }

private:
    Events* events_;
    std::string label_;
};

// An engine whose log goes to a capture instead of stderr.
struct QuietEngine {
    engine::Engine engine;
    std::shared_ptr<engine::CaptureLogSink> captured;
    // Clearing has to come first: the capture is itself a sink, and clearSinks would detach it
    // too.
    QuietEngine() {
        engine.log().clearSinks();
        captured = engine.log().capture();
    }
};

// rfind with position 0 can match only at the very start, so prefix "a." keeps "a.update" but not
// "ba.update". An empty prefix keeps everything, and order is preserved.
inline Events only(const Events& all, const std::string& prefix) {
    Events out;
    for (const auto& e : all)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// The size test guards the subtraction: for an event shorter than the suffix the unsigned
// difference would wrap and compare would throw. Suffix ".update" keeps "a.update" and "b.update"
// but not "a.lateUpdate".
inline Events endingWith(const Events& all, const std::string& suffix) {
    Events out;
    for (const auto& e : all)
        if (e.size() >= suffix.size() &&
            e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}

}  // namespace enginetest
