// Registration of the resource classes for scripts: BaseUtil, ResMgr and SceneMgr in Tavrin.
#pragma once

namespace script {
class Registry;
}

namespace resources {

// Needs the engine bindings (Component, EngineObject) registered first.
void registerScriptClasses(script::Registry& registry);

}  // namespace resources
