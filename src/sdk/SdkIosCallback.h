// The iOS bridge to the account, payment and sharing SDKs: operations call the app's exported
// entry points; answers, mostly JSON texts, arrive as messages to this component's object.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Ref.h"
#include "platform/natives/IosEntryPoints.h"
#include "platform/script/Reference.h"

namespace sdk {

class SdkIosCallback : public engine::Component, public engine::MessageTarget {
public:
    bool _isLog = true;
    script::FunctionRef luaFun;
    // Never set by the component itself: reads as none unless other code stores one.
    static engine::Ref<SdkIosCallback> _instance;
    static SdkIosCallback* Instance() { return _instance.get(); }

    void init();
    void login();
    void open_user_center();
    void logout();
    void switch_account();
    // Makes a fresh order id (a random UUID, 32 lower-case hexadecimal digits) for each call.
    void pay(double _money, const std::string& _server_id, const std::string& _server_name,
             const std::string& _player_id, const std::string& _player_name,
             const std::string& _product_id, const std::string& _product_name,
             const std::string& _product_ext);
    void upload_stats(const std::string& _server_id, const std::string& _server_name,
                      const std::string& _player_id, const std::string& _player_name,
                      const std::string& _level, const std::string& _stats_info,
                      const std::string& _extend1, const std::string& _extend2);
    std::string GetGameLogo();
    std::string GetGameBg();
    void CopyToClipboard(const std::string& input);
    std::string GetTextFromClipboard();
    std::string GetSysLan();
    void FbShare(const std::string& _imgPath, const std::string& _contentUrl);
    double FreeDisk();
    void sdk_log(const std::string& _msg);
    void SetLuaFun(script::FunctionRef f);

    // Answers of the native side.
    void on_init_success(const std::string& msg);
    void on_init_failed(const std::string& msg);
    void fb_share_code(const std::string& msg);
    void on_login_success(const std::string& msg);
    void on_login_failed(const std::string& msg);
    void logout_sucess(const std::string& msg);
    void on_logout(const std::string& msg);
    void on_pay_sucess(const std::string& msg);
    void on_pay_failed(const std::string& msg);

    void awake() override;
    bool receiveMessage(std::string_view method, const std::string& text) override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    // A version-4 UUID as 32 lower-case hexadecimal digits, no hyphens.
    static std::string newOrderId();

private:
    void writeLog(const std::string& text);

    natives::IosEntryPoints* native_ = nullptr;
    natives::InertIosEntryPoints inert_;
};

}  // namespace sdk
