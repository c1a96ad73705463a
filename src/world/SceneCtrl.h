// A group of scene objects kept off from the start until a script switches them on.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace world {

class SceneCtrl : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> objs;  // entries may be empty

    void DoStart() { setAll(true); }
    void start() override { setAll(false); }

private:
    void setAll(bool active);
};

}  // namespace world
