// Two helpers for UI widgets: greying sprites out and measuring what an object's widgets cover.
#pragma once

#include "platform/engine/Vector3.h"

namespace engine {
class SceneObject;
}

namespace util {

class CommonMethod {
public:
    /// Every sprite on obj and its active descendants turns black (bGary) or white.
    static void SetObjAllGary(engine::SceneObject& obj, bool bGary);
    /// Size of the box around every widget under obj, in obj's own space; zero for none.
    static engine::Vector3 CalcObjChildLength(engine::SceneObject* obj);
};

}  // namespace util
