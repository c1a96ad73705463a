// Input driver that replays events scheduled for given frames (tests and tools).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputDriver.h"

namespace engine {

// Events for a frame run in the order they were scheduled, once, when that frame starts.
// Events scheduled for a frame that has already started never run.
class ScriptedInputDriver final : public InputDriver {
public:
    using Event = std::function<void(Input&)>;

    void feed(Input& input, std::int64_t frame) override;

    ScriptedInputDriver& at(std::int64_t frame, Event event);
    // Frames still holding events.
    std::size_t pendingFrames() const { return events_.size(); }
    // Last frame that holds an event, or -1.
    std::int64_t lastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }

    ScriptedInputDriver& keyDown(std::int64_t frame, KeyCode key);
    ScriptedInputDriver& keyUp(std::int64_t frame, KeyCode key);
    // Down at `frame`, up at frame + 1.
    ScriptedInputDriver& keyPress(std::int64_t frame, KeyCode key);
    ScriptedInputDriver& mouseMove(std::int64_t frame, Vector2 position);
    ScriptedInputDriver& mouseDown(std::int64_t frame, Vector2 position, int button = 0);
    ScriptedInputDriver& mouseUp(std::int64_t frame, Vector2 position, int button = 0);
    // Down at `frame`, up at frame + 1, both at `position`.
    ScriptedInputDriver& click(std::int64_t frame, Vector2 position, int button = 0);
    ScriptedInputDriver& scroll(std::int64_t frame, Vector2 delta);
    ScriptedInputDriver& touchBegin(std::int64_t frame, int fingerId, Vector2 position);
    ScriptedInputDriver& touchMove(std::int64_t frame, int fingerId, Vector2 position);
    ScriptedInputDriver& touchEnd(std::int64_t frame, int fingerId, Vector2 position);
    ScriptedInputDriver& touchCancel(std::int64_t frame, int fingerId);
    // Begin at `frame`, end at frame + 1 at the same place.
    ScriptedInputDriver& tap(std::int64_t frame, int fingerId, Vector2 position);
    // Begin at `frame` at `from`, move in `steps` equal steps over the following frames, end at
    // `to` one frame after the last move. Returns the frame of the end event.
    std::int64_t drag(std::int64_t frame, int fingerId, Vector2 from, Vector2 to, int steps);
    ScriptedInputDriver& acceleration(std::int64_t frame, Vector3 value);

private:
    std::map<std::int64_t, std::vector<Event>> events_;
};

}  // namespace engine
