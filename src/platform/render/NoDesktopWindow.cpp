// Builds without SDL2: the window is refused with a clear reason.
#include "platform/render/DesktopWindow.h"

namespace render {

bool desktopWindowAvailable() {
    return false;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(engine::Engine&, const std::string&,
                                                   std::string& error) {
    error = "this build has no desktop window (SDL2 was not found)";
    return nullptr;
}

}  // namespace render
