// SdkIosCallback for scripts: the iOS bridge's operations and its static instance.
#include "platform/script/Registry.h"
#include "sdk/SdkIosCallback.h"
#include "sdk/SdkScript.h"

namespace sdk {

// Binds the iOS bridge to the script side, so that scripts can drive it by name. A script normally
// sets its receiving function through SetLuaFun first, then starts the SDK with init, and gets
// later answers as events. The methods that take the native side's answers are not bound here, so
// scripts see results only through that function.
void registerSdkIosCallback(script::Registry& r) {
    using S = SdkIosCallback;
    // The quoted names are what scripts call, while the template arguments pick the C++ members. A
    // member can be renamed freely as long as its text stays the same. Instance is read-only here,
    // so a script cannot store one.
    r.cls<S>("SdkIosCallback", "iOS bridge to the account, payment and sharing SDKs")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&S::sdk_log>("sdk_log", "Writes the text to the log while _isLog is on")
        .function<&S::init>("init", "Starts the SDK; \"OnInitSDK\" follows")
        .function<&S::login>("login", "Opens the SDK login; \"SDKLogin\" follows")
        .function<&S::upload_stats>("upload_stats", "Reports the player's data (eight texts)")
        .function<&S::switch_account>("switch_account", "Opens the account switch")
        .function<&S::open_user_center>("open_user_center", "Opens the user centre")
        .function<&S::logout>("logout", "Logs out; \"SDKLogout\" follows")
        .function<&S::pay>("pay", "Starts a payment under a new order id")
        .function<&S::SetLuaFun>("SetLuaFun", "Sets the function that receives (event, data)")
        .function<&S::GetGameLogo>("GetGameLogo", "The game logo the app names")
        .function<&S::GetGameBg>("GetGameBg", "The background the app names")
        .function<&S::CopyToClipboard>("CopyToClipboard", "Puts the text on the pasteboard")
        .function<&S::GetTextFromClipboard>("GetTextFromClipboard", "The pasteboard's text")
        .function<&S::GetSysLan>("GetSysLan", "The system language")
        .function<&S::FbShare>("FbShare", "Shares an image and a link; \"ShareCallBack\" follows")
        .function<&S::FreeDisk>("FreeDisk", "Free disk space (99999999 without the native side)")
        .staticReadOnly<&S::Instance>("Instance", "The stored instance, or nil")
        .end();
}

}  // namespace sdk
