// The resource layer cannot include the boot layer above it, so it reaches it through hooks.
#include "boot/ResourceLinks.h"

#include "boot/GameMgr.h"
#include "resources/GameLinks.h"

namespace boot {

void linkResources() {
    resources::GameLinks::appName = [] { return GameMgr::AppName; };
    resources::GameLinks::basicVersion = [] { return GameMgr::BasicVersion; };
}

}  // namespace boot
