// SharekitTool for scripts: keys, content and the share itself.
#include "platform/script/Registry.h"
#include "sdk/SdkScript.h"
#include "sdk/SharekitTool.h"

namespace sdk {

// Makes the share bridge available to scripts, which call InitSharekit, then SetPlantFormParams,
// then set the content and share.
void registerSharekitTool(script::Registry& r) {
    using S = SharekitTool;
    // buildContent, servicePlatform and OnShareResultHandler stay unbound: they run inside a share
    // or its answer, and a script meets only their outcome, the code passed to f.
    r.cls<S>("SharekitTool", "Share bridge: content to a social service, a result code back")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&S::InitSharekit>("InitSharekit", "Takes (or adds) the sharing SDK; call first")
        .function<&S::InitShareContentPramas>(
            "InitShareContentPramas", "Sets the content; an empty image path keeps the previous")
        .function<&S::SharekitByPlantForm>(
            "SharekitByPlantForm", "Shares to a service; f gets 1 success, 2 failure, 3 cancelled")
        .function<&S::SetPlantFormParams>("SetPlantFormParams",
                                          "Stores the services' keys and starts the SDK")
        .end();
}

}  // namespace sdk
