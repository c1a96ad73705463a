// SceneCtrl for scripts: the group and the call that switches it on.
#include "platform/script/Registry.h"
#include "world/SceneCtrl.h"
#include "world/WorldScript.h"

namespace world {

void registerSceneCtrl(script::Registry& r) {
    r.cls<SceneCtrl>("SceneCtrl", "Keeps a group of scene objects off until DoStart")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&SceneCtrl::DoStart>("DoStart", "c:DoStart(): every present object goes on")
        .variable<&SceneCtrl::objs>("objs", "The group (switched off when the component starts)")
        .end();
}

}  // namespace world
