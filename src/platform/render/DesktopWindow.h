// The optional desktop window: shows the back buffer after every frame and feeds the mouse,
// touches and keys into the engine's input and the window's focus into the application's focus
// and pause events. Built when SDL2 is found (TAVRIN_HAS_WINDOW).
#pragma once

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace render {

class DesktopWindow {
public:
    // Opens a window of the engine's screen size; nullptr with `error` when there is no display.
    static std::unique_ptr<DesktopWindow> open(engine::Engine& engine, const std::string& title,
                                               std::string& error);
    virtual ~DesktopWindow() = default;
    // Frames shown so far.
    virtual long presented() const = 0;
};

// Whether this build has the desktop window at all.
bool desktopWindowAvailable();

}  // namespace render
