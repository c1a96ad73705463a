// The boot subsystem's script classes: the global ones first, then the core managers' module.
#include "boot/BootScript.h"

#include "boot/ScriptRegistration.h"

namespace boot {

void registerBootClasses(script::Registry& r, engine::Engine&) {
    registerCallCSharp(r);
    registerDelay(r);
    registerGameMgr(r);
    registerLuaComponent(r);
    registerLuaMgr(r);
}

}  // namespace boot
