// SDKCallBack for scripts: the Android bridge's operations and its answer methods.
#include "platform/script/Registry.h"
#include "sdk/SDKCallBack.h"
#include "sdk/SdkScript.h"

namespace sdk {

// Scripts are expected to call Init first, then SetLuaFun, then InitSDK. Without Init no operation
// reaches the activity, and without SetLuaFun the answers are dropped in callEvent. The operations
// return before their outcome is known: Login, for example, hands over to the activity, and the
// "SDKLogin" event comes only when the activity sends its LoginCallBack message.
void registerSDKCallBack(script::Registry& r) {
    using S = SDKCallBack;
    // The answer methods are bound beside the operations, so a script can call one directly and
    // its own function receives the event as if the activity had answered. The message route does
    // not use this list: it goes through kAnswers in SDKCallBack.cpp, so a new answer needs an
    // entry in both places. The argument order of SendRoleData and Recharge is the one the
    // activity receives, and scripts must keep to it.
    r.cls<S>("SDKCallBack", "Android bridge to the account, payment and push SDKs")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&S::Init>("Init", "Takes the game's activity once; call it first")
        .function<&S::SetLuaFun>("SetLuaFun", "Sets the function that receives (event, data)")
        .function<&S::InitSDK>("InitSDK", "Starts the SDK; \"OnInitSDK\" follows")
        .function<&S::InitSDKCallBack>("InitSDKCallBack", "Answer: reports \"OnInitSDK\"")
        .function<&S::Login>("Login", "Opens the SDK login; \"SDKLogin\" follows")
        .function<&S::Logout>("Logout", "Logs out; \"SDKLogout\" follows")
        .function<&S::LoginCallBack>("LoginCallBack", "Answer: reports \"SDKLogin\"")
        .function<&S::LogoutCallBack>("LogoutCallBack", "Answer: reports \"SDKLogout\" alone")
        .function<&S::Exit>("Exit", "Asks the activity to exit")
        .function<&S::SendRoleData>("SendRoleData", "Reports the role's data (eight texts)")
        .function<&S::Recharge>("Recharge", "Starts a payment (ten texts)")
        .function<&S::RechargeCallBack>("RechargeCallBack", "Answer: reports \"SDKRecharge\"")
        .function<&S::RechargeFaileCallBack>("RechargeFaileCallBack",
                                             "Answer: reports \"SDKRechargeFaile\"")
        .function<&S::RechargeOrderIdCallBack>("RechargeOrderIdCallBack",
                                               "Answer: reports \"SDKRechargeOrderIdCallBack\"")
        .function<&S::ShareCallBack>("ShareCallBack", "Answer: reports \"ShareCallBack\"")
        .function<&S::InitKpush>("InitKpush", "Starts the push SDK (needs the activity)")
        .function<&S::KpSetAlias>("KpSetAlias",
                                  "Sets the push alias; \"SDKKpAliasOpResult\" follows")
        .function<&S::KpGetAlias>("KpGetAlias",
                                  "Reads the push alias; \"SDKKpAliasOpResult\" follows")
        .function<&S::OnKpAliasOpResult>("OnKpAliasOpResult",
                                         "Answer: reports \"SDKKpAliasOpResult\"")
        .function<&S::GetGameLogo>("GetGameLogo", "The game logo the activity names")
        .function<&S::GetGameBg>("GetGameBg", "The background the activity names")
        .function<&S::CopyToClipboard>("CopyToClipboard", "Puts the text on the clipboard")
        .function<&S::GetTextFromClipboard>("GetTextFromClipboard", "The clipboard's text")
        .function<&S::GetSysLan>("GetSysLan", "The system language")
        .function<&S::FbShare>("FbShare", "Shares an image and a link; \"ShareCallBack\" follows")
        .function<&S::FreeDisk>("FreeDisk", "Free disk space as the activity reports it")
        .end();
}

}  // namespace sdk
