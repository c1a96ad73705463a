// The world subsystem's script classes, in the order of their script API listing.
#include "world/WorldScript.h"

namespace world {

void registerScriptClasses(script::Registry& registry) {
    registerCreateNPCCamera(registry);
    registerShotScreen(registry);
}

}  // namespace world
