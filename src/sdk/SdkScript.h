// Registration of the SDK bridges for scripts (all at the global level).
#pragma once

namespace script {
class Registry;
}

namespace sdk {

void registerScriptClasses(script::Registry& registry);

// One per class, beside the class; registerScriptClasses runs them in the listing's order.
void registerSDKCallBack(script::Registry& registry);
void registerSdkIosCallback(script::Registry& registry);
void registerSharekitTool(script::Registry& registry);
void registerVocalCallBack(script::Registry& registry);

}  // namespace sdk
