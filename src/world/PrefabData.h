// Authored curves and positions that scripts read; no behaviour of its own.
#pragma once

#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"

namespace world {

class PrefabData : public engine::Component {
public:
    engine::AnimationCurve camera1Curve;
    engine::AnimationCurve camera2Curve;
    std::vector<engine::AnimationCurve> camera3Curves;
    engine::AnimationCurve dropPosYCurve;  // height of a dropped reward over time
    engine::AnimationCurve dropRotYCurve;  // its turn over time
    float dropWait = 0.0f;
    engine::Ref<engine::SceneObject> dropReward;
    std::vector<engine::Vector3> dropPoses;
    engine::AnimationCurve winTimeScale;  // time scale after a win
};

}  // namespace world
