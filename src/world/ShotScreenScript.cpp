// ShotScreen for scripts.
#include "platform/script/Registry.h"
#include "world/ShotScreen.h"
#include "world/WorldScript.h"

namespace world {

// Scripts reach the output path and the end-of-frame capture only. ssname and capture(), which
// works at once and reports failure through its bool, are not bound, so a script gets no result
// back from ShotScreenMeth.
void registerShotScreen(script::Registry& r) {
    r.cls<ShotScreen>("ShotScreen", "Captures the screen into a PNG file for sharing")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&ShotScreen::SetStrImagePath>("SetStrImagePath", "Replaces the output path")
        .function<&ShotScreen::GetStrImagePath>("GetStrImagePath", "The output path")
        .function<&ShotScreen::ShotScreenMeth>("ShotScreenMeth",
                                               "Starts a capture written at the end of the frame")
        .end();
}

}  // namespace world
