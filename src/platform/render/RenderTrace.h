// A record of one frame's rendering work, for tests to assert on: blits with their sizes, pass
// and the property values they saw, temporary targets taken and given back, callbacks of
// cameras and their command lists, with the temporary pool's balance at each step.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace render {

struct TraceEvent {
    enum class Kind {
        cameraBegin,  // name = camera object's name
        cameraEnd,
        getTemporary,  // dest size
        releaseTemporary,
        blit,           // src and dest sizes, pass (-1: plain copy), values
        commandList,    // name = list name
        callbackBegin,  // name = component type ("image effect" callbacks)
        callbackEnd,
        setGlobal,  // name = property
        uiPass,
    };
    explicit TraceEvent(Kind k) : kind(k) {}
    Kind kind;
    std::string name;
    int pass = -1;
    int srcWidth = 0, srcHeight = 0;
    int destWidth = 0, destHeight = 0;
    // Float properties of the material seen by a blit, and its textures as "WxH" (or "none").
    std::map<std::string, float> floats;
    std::map<std::string, std::string> textures;
    std::string program;  // shader program of a blit's material
    int poolInUse = 0;    // temporary targets out of the pool after this event
};

class RenderTrace {
public:
    // Off by default: a traced frame allocates; tests switch it on.
    bool enabled = false;
    void beginFrame() { events_.clear(); }
    void add(TraceEvent e) {
        if (enabled) events_.push_back(std::move(e));
    }
    // Builds an event only when tracing: fill(event) sets its fields.
    template <class Fill>
    void record(TraceEvent::Kind kind, Fill&& fill) {
        if (!enabled) return;
        TraceEvent e(kind);
        fill(e);
        events_.push_back(std::move(e));
    }
    const std::vector<TraceEvent>& events() const { return events_; }
    std::vector<const TraceEvent*> of(TraceEvent::Kind kind) const;
    // One line per event, for failure messages.
    std::string text() const;

private:
    std::vector<TraceEvent> events_;
};

}  // namespace render
