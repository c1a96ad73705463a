// Script registration of the world classes, at the global level.
#pragma once

namespace script {
class Registry;
}

namespace world {

void registerScriptClasses(script::Registry& registry);

// One per class, in <Class>Script.cpp; registerScriptClasses runs them in this order.
void registerCreateNPCCamera(script::Registry& registry);
void registerShotScreen(script::Registry& registry);

}  // namespace world
