// Script registration of the networking classes: Tavrin.ByteBuffer, Tavrin.GameSocket and
// Tavrin.NetMgr.
#pragma once

namespace script {
class Registry;
}

namespace net {

void registerScriptClasses(script::Registry& registry);

// One per class, in <Class>Script.cpp; registerScriptClasses runs them in this order.
void registerByteBuffer(script::Registry& registry);
void registerGameSocket(script::Registry& registry);
void registerNetMgr(script::Registry& registry);

}  // namespace net
