// The resource subsystem's script classes, in the order of their script API listing.
#include "resources/ResourcesScript.h"

namespace resources {

void registerScriptClasses(script::Registry& registry) {
    registerBaseUtil(registry);
    registerResMgr(registry);
    registerSceneMgr(registry);
}

}  // namespace resources
