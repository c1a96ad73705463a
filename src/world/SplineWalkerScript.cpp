// SplineWalker for scripts: its spline, pass time, facing and mode.
#include "platform/script/Registry.h"
#include "world/SplineWalker.h"
#include "world/WorldScript.h"

namespace world {

// Scripts can set up a walk but not follow or rewind it, since progress and goingForward are not
// bound. mode is the SplineWalkerMode enum, so the numbers in its description must match that
// enum's values.
void registerSplineWalker(script::Registry& r) {
    r.cls<SplineWalker>("SplineWalker", "Walks its object along a spline")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&SplineWalker::spline>("spline", "The spline walked along")
        .variable<&SplineWalker::duration>("duration", "Seconds for one pass")
        .variable<&SplineWalker::lookForward>("lookForward", "Whether the object faces ahead")
        .variable<&SplineWalker::mode>("mode", "0 once, 1 loop, 2 back and forth")
        .end();
}

}  // namespace world
