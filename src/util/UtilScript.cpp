// The utility subsystem's script classes, in the order of their script API listing.
#include "util/UtilScript.h"

namespace util {

void registerScriptClasses(script::Registry& registry) {
    registerCommonMethod(registry);
    registerUtil2(registry);
    registerTools2(registry);
}

}  // namespace util
