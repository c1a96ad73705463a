// PrefabData for scripts: the authored curves, positions and reward template.
#include "platform/script/Registry.h"
#include "world/PrefabData.h"
#include "world/WorldScript.h"

namespace world {

// Exposes all nine PrefabData fields and no functions, as the component only holds data. The
// member pointers tie each entry to the header, so a renamed field stops the build, while the
// quoted names are what scripts depend on.
void registerPrefabData(script::Registry& r) {
    // camera3Curves is a list of curves, unlike the single curves of the first two cameras; it and
    // dropPoses start empty.
    r.cls<PrefabData>("PrefabData", "Authored curves and positions for scripts")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&PrefabData::camera1Curve>("camera1Curve", "First camera move")
        .variable<&PrefabData::camera2Curve>("camera2Curve", "Second camera move")
        .variable<&PrefabData::dropPosYCurve>("dropPosYCurve",
                                              "Height of a dropped reward over time")
        .variable<&PrefabData::dropRotYCurve>("dropRotYCurve", "Turn of a dropped reward over time")
        .variable<&PrefabData::dropWait>("dropWait", "Seconds a dropped reward waits")
        .variable<&PrefabData::dropReward>("dropReward", "The reward object template")
        .variable<&PrefabData::dropPoses>("dropPoses", "Drop positions")
        .variable<&PrefabData::camera3Curves>("camera3Curves", "Third camera moves")
        .variable<&PrefabData::winTimeScale>("winTimeScale", "Time scale after a win")
        .end();
}

}  // namespace world
