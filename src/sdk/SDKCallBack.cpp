// Every activity call is synchronous; the answers come back later as messages.
#include "sdk/SDKCallBack.h"

#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "sdk/ScriptEvent.h"

namespace sdk {

namespace {
using Entry = engine::MessageEntry<SDKCallBack>;
// Pairs the message names the activity sends with the methods that handle them; receiveMessage
// passes this table to the engine. The strings are the contract with the Java side, so renaming a
// C++ method must leave its string alone, and a new answer needs an entry here to arrive as a
// message.
constexpr std::array kAnswers{
    Entry{"InitSDKCallBack", &SDKCallBack::InitSDKCallBack},
    Entry{"LoginCallBack", &SDKCallBack::LoginCallBack},
    Entry{"LogoutCallBack", &SDKCallBack::LogoutCallBack},
    Entry{"RechargeCallBack", &SDKCallBack::RechargeCallBack},
    Entry{"RechargeFaileCallBack", &SDKCallBack::RechargeFaileCallBack},
    Entry{"RechargeOrderIdCallBack", &SDKCallBack::RechargeOrderIdCallBack},
    Entry{"ShareCallBack", &SDKCallBack::ShareCallBack},
    Entry{"OnKpAliasOpResult", &SDKCallBack::OnKpAliasOpResult},
};
}  // namespace

void SDKCallBack::Init() {
    // Only a held activity ends the call early. If getStatic returned none, jo is still empty and
    // a later Init tries again.
    if (jo) return;
    jc = engine().services().find<natives::AndroidPlayerClass>();
    // The fallback points at a member of this same component, so jc must not be used after the
    // component is gone.
    if (!jc) jc = &inertClass_;
    jo = jc->getStatic("currentActivity");
}

void SDKCallBack::SetLuaFun(script::FunctionRef f) {
    // Replaces the earlier function, so one receiver gets the answers of all operations. Answers
    // that arrive before this call are lost, since callEvent does nothing without a function and
    // nothing is queued.
    luaFun = std::move(f);
}

void SDKCallBack::callActivity(const char* method, const std::vector<std::string>& args) {
    // Without an activity the call is dropped silently, and the caller gets no sign of it.
    if (jo) jo->call(method, args);
}

void SDKCallBack::debugLine(const char* operation) {
    engine().log().info(std::string("SDKCallBack ") + operation);
}

void SDKCallBack::InitSDK() {
    // Written before the activity is tested, so for this call, Login and Logout the line in the
    // log does not prove that the activity was reached.
    debugLine("InitSDK");
    callActivity("init");
}

void SDKCallBack::Login() {
    debugLine("Login");
    callActivity("login");
}

void SDKCallBack::Logout() {
    debugLine("Logout");
    callActivity("logout");
}

void SDKCallBack::Exit() {
    callActivity("exit");
}

void SDKCallBack::SendRoleData(const std::string& serverId, const std::string& serverName,
                               const std::string& roleId, const std::string& roleName,
                               const std::string& roleLevel, const std::string& status,
                               const std::string& roleCreateTime,
                               const std::string& roleUpLevelTime) {
    // The activity receives a plain list, so position alone gives each text its meaning. All eight
    // are strings, and the compiler would not notice two of them swapped.
    callActivity("sendRoleData", {serverId, serverName, roleId, roleName, roleLevel, status,
                                  roleCreateTime, roleUpLevelTime});
}

void SDKCallBack::Recharge(const std::string& serverId, const std::string& serverName,
                           const std::string& roleId, const std::string& roleName,
                           const std::string& roleLevel, const std::string& mon,
                           const std::string& itemID, const std::string& itemName,
                           const std::string& itemDoc, const std::string& extend) {
    // Position matters here as in SendRoleData. The amount and the item travel as text too, with
    // no check or conversion on this side.
    callActivity("recharge", {serverId, serverName, roleId, roleName, roleLevel, mon, itemID,
                              itemName, itemDoc, extend});
}

// The push calls and the back key check for the activity themselves; without one they do
// nothing, not even their debug line.
void SDKCallBack::InitKpush() {
    if (!jo) return;
    debugLine("InitKpush");
    callActivity("initKpush");
}

void SDKCallBack::KpSetAlias(const std::string& alias) {
    if (!jo) return;
    debugLine("KpSetAlias");
    callActivity("KpSetAlias", {alias});
}

void SDKCallBack::KpGetAlias() {
    if (!jo) return;
    debugLine("KpGetAlias");
    callActivity("KpGetAlias");
}

std::string SDKCallBack::GetGameLogo() {
    // An empty text can mean that there is no activity as well as an empty answer; the other text
    // getters behave the same way.
    return jo ? jo->callText("getGameLogo", {}) : std::string();
}

std::string SDKCallBack::GetGameBg() {
    return jo ? jo->callText("getGameBg", {}) : std::string();
}

void SDKCallBack::CopyToClipboard(const std::string& input) {
    callActivity("copyTextToClipboard", {input});
}

std::string SDKCallBack::GetTextFromClipboard() {
    return jo ? jo->callText("getTextFromClipboard", {}) : std::string();
}

std::string SDKCallBack::GetSysLan() {
    return jo ? jo->callText("SdkGetSysLan", {}) : std::string();
}

void SDKCallBack::FbShare(const std::string& _imgPath, const std::string& _contentUrl) {
    callActivity("dravoFbShare", {_imgPath, _contentUrl});
}

double SDKCallBack::FreeDisk() {
    // Zero also stands for a missing activity, so a script should not read it as proof of a full
    // disk.
    return jo ? jo->callDouble("SdkFreeDisk", {}) : 0.0;
}

void SDKCallBack::InitSDKCallBack(const std::string& str) {
    // The event name is what scripts compare and often differs from the method name: the message
    // InitSDKCallBack reaches them as "OnInitSDK". Changing either string breaks a different side.
    callEvent(luaFun, "OnInitSDK", str);
}

void SDKCallBack::LoginCallBack(const std::string& str) {
    callEvent(luaFun, "SDKLogin", str);
}

// The logout answer's text is not passed on: the script gets the event name alone.
void SDKCallBack::LogoutCallBack(const std::string&) {
    callEvent(luaFun, "SDKLogout");
}

void SDKCallBack::RechargeCallBack(const std::string& extend) {
    callEvent(luaFun, "SDKRecharge", extend);
}

void SDKCallBack::RechargeFaileCallBack(const std::string& msg) {
    // The iOS bridge raises this same event, but there its data is the msg field taken out of the
    // answer; here it is the activity's whole text.
    callEvent(luaFun, "SDKRechargeFaile", msg);
}

void SDKCallBack::RechargeOrderIdCallBack(const std::string& orderId) {
    callEvent(luaFun, "SDKRechargeOrderIdCallBack", orderId);
}

void SDKCallBack::ShareCallBack(const std::string& result) {
    callEvent(luaFun, "ShareCallBack", result);
}

void SDKCallBack::OnKpAliasOpResult(const std::string& jsonData) {
    callEvent(luaFun, "SDKKpAliasOpResult", jsonData);
}

void SDKCallBack::update() {
    // The activity is tested first, so without one the key is not even queried. On Android the
    // back key arrives as Escape; getKeyDown reports the press itself, so holding the key does not
    // ask for exit again every frame.
    if (!jo || !engine().input().getKeyDown(engine::KeyCode::Escape)) return;
    debugLine("back key: exit");
    callActivity("exit");
}

bool SDKCallBack::receiveMessage(std::string_view method, const std::string& text) {
    // The engine matches the method name against kAnswers and calls the member found with the
    // text; its result goes back to the sender unchanged.
    return engine::callMessageMethod<SDKCallBack>(*this, kAnswers, method, text);
}

}  // namespace sdk
