// Script registration of the networking classes: Tavrin.ByteBuffer, Tavrin.GameSocket and
// Tavrin.NetMgr.
#pragma once

namespace script {
class Registry;
}

namespace net {

void registerScriptClasses(script::Registry& registry);

}  // namespace net
