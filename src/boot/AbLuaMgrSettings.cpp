// curTime is fixed at its first read, like the class's other start-up values.
#include "boot/AbLuaMgrSettings.h"

#include "util/Util2.h"

namespace boot {

std::int32_t AbLuaMgrSettings::curTime() {
    static const std::int32_t value = util::Util2::NowSec();
    return value;
}

}  // namespace boot
