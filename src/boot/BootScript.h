// The boot subsystem's script classes, one registration function per class in <Class>Script.cpp;
// registerBootClasses (ScriptRegistration.h) runs them in this order.
#pragma once

namespace script {
class Registry;
}

namespace boot {

void registerCallCSharp(script::Registry& r);
void registerDelay(script::Registry& r);
void registerGameMgr(script::Registry& r);
void registerLuaComponent(script::Registry& r);
void registerLuaMgr(script::Registry& r);

}  // namespace boot
