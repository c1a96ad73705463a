// The SDK bridges' registrations, in the order of the script API listing.
#include "sdk/SdkScript.h"

namespace sdk {

void registerScriptClasses(script::Registry& registry) {
    registerSDKCallBack(registry);
    registerSdkIosCallback(registry);
    registerSharekitTool(registry);
    registerVocalCallBack(registry);
}

}  // namespace sdk
