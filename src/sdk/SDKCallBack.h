// The Android bridge to the account, payment and push SDKs: operations call the game's
// activity by method name; its answers arrive as messages to this component's scene object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Messages.h"
#include "platform/natives/AndroidActivity.h"
#include "platform/script/Reference.h"

namespace sdk {

class SDKCallBack : public engine::Component, public engine::MessageTarget {
public:
    script::FunctionRef luaFun;
    // The player class comes from the engine's services (the inert one without them).
    natives::AndroidPlayerClass* jc = nullptr;
    std::shared_ptr<natives::AndroidObject> jo;

    // Takes the activity once; the other operations do nothing without it.
    void Init();
    void SetLuaFun(script::FunctionRef f);
    void InitSDK();
    void Login();
    void Logout();
    void Exit();
    void SendRoleData(const std::string& serverId, const std::string& serverName,
                      const std::string& roleId, const std::string& roleName,
                      const std::string& roleLevel, const std::string& status,
                      const std::string& roleCreateTime, const std::string& roleUpLevelTime);
    void Recharge(const std::string& serverId, const std::string& serverName,
                  const std::string& roleId, const std::string& roleName,
                  const std::string& roleLevel, const std::string& mon, const std::string& itemID,
                  const std::string& itemName, const std::string& itemDoc,
                  const std::string& extend);
    void InitKpush();
    void KpSetAlias(const std::string& alias);
    void KpGetAlias();
    std::string GetGameLogo();
    std::string GetGameBg();
    void CopyToClipboard(const std::string& input);
    std::string GetTextFromClipboard();
    std::string GetSysLan();
    void FbShare(const std::string& _imgPath, const std::string& _contentUrl);
    double FreeDisk();

    // Answers of the activity (messages by these names, or direct calls).
    void InitSDKCallBack(const std::string& str);
    void LoginCallBack(const std::string& str);
    void LogoutCallBack(const std::string& str);
    void RechargeCallBack(const std::string& extend);
    void RechargeFaileCallBack(const std::string& msg);
    void RechargeOrderIdCallBack(const std::string& orderId);
    void ShareCallBack(const std::string& result);
    void OnKpAliasOpResult(const std::string& jsonData);

    void update() override;
    bool receiveMessage(std::string_view method, const std::string& text) override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void callActivity(const char* method, const std::vector<std::string>& args = {});
    void debugLine(const char* operation);

    natives::InertAndroidPlayerClass inertClass_;
};

}  // namespace sdk
