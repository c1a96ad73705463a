// Registration of the resource classes for scripts: BaseUtil, ResMgr and SceneMgr in Tavrin.
#pragma once

namespace script {
class Registry;
}

namespace resources {

// Needs the engine bindings (Component, EngineObject) registered first.
void registerScriptClasses(script::Registry& registry);

// One per class, in <Class>Script.cpp; registerScriptClasses runs them in this order.
void registerBaseUtil(script::Registry& registry);
void registerResMgr(script::Registry& registry);
void registerSceneMgr(script::Registry& registry);

}  // namespace resources
