// The utility subsystem's script classes.
#include "util/UtilScript.h"

namespace util {

void registerScriptClasses(script::Registry& registry) {
    registerUtil2(registry);
}

}  // namespace util
