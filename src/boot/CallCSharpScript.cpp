/*
 * Makes CallCSharp visible to scripts by adding its one static function and an argumentless
 * constructor to the registry passed in, with help text for each.
 */
#include "boot/CallCSharp.h"

#include "boot/BootScript.h"
#include "platform/script/Registry.h"

namespace boot {

void registerCallCSharp(script::Registry& r) {
    r.cls<CallCSharp>("CallCSharp", "Calls from scripts into the client's native tools")
        .function<&CallCSharp::BTCameraTime>(
            "BTCameraTime",
            "CallCSharp.BTCameraTime(time): hands the battle camera editor its time")
        .constructor<>("CallCSharp.New(): an instance (every member is static)")
        .end();
}

}  // namespace boot
