/*
 * Publishes the Delay component to scripts, binding delayTime to the member that Delay::start
 * reads once, so later changes do not affect a running wait.
 */
#include "boot/Delay.h"

#include "boot/BootScript.h"
#include "platform/script/Registry.h"

namespace boot {

void registerDelay(script::Registry& r) {
    r.cls<Delay>("Delay", "Hides its object when it starts, shows it after delayTime seconds")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&Delay::delayTime>("delayTime", "Seconds of game time before it shows")
        .end();
}

}  // namespace boot
