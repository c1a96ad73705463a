// The networking subsystem's script classes, in the order of their script API listing.
#include "net/NetScript.h"

namespace net {

void registerScriptClasses(script::Registry& registry) {
    registerByteBuffer(registry);
    registerGameSocket(registry);
    registerNetMgr(registry);
}

}  // namespace net
