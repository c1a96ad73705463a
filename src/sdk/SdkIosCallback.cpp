// Answers that carry JSON are checked before the script sees them: anything that is not an
// object with the listed text fields is dropped (with a warning for the developer).
#include "sdk/SdkIosCallback.h"

#include <array>
#include <cstdint>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "sdk/JsonText.h"
#include "sdk/ScriptEvent.h"

namespace sdk {

engine::Ref<SdkIosCallback> SdkIosCallback::_instance;

namespace {
using Entry = engine::MessageEntry<SdkIosCallback>;
// The strings must equal the names the native side sends, including spellings such as
// logout_sucess. They are separate from the event names that scripts receive.
constexpr std::array kAnswers{
    Entry{"on_init_success", &SdkIosCallback::on_init_success},
    Entry{"on_init_failed", &SdkIosCallback::on_init_failed},
    Entry{"fb_share_code", &SdkIosCallback::fb_share_code},
    Entry{"on_login_success", &SdkIosCallback::on_login_success},
    Entry{"on_login_failed", &SdkIosCallback::on_login_failed},
    Entry{"logout_sucess", &SdkIosCallback::logout_sucess},
    Entry{"on_logout", &SdkIosCallback::on_logout},
    Entry{"on_pay_sucess", &SdkIosCallback::on_pay_sucess},
    Entry{"on_pay_failed", &SdkIosCallback::on_pay_failed},
    Entry{"sdk_log", &SdkIosCallback::sdk_log},
};

// Each list serves as the required fields of an answer and, where the handler logs them, as the
// order of the log lines. Adding a key makes it mandatory: answers without it are dropped. The
// values must be JSON strings, so a timestamp sent as a bare number fails the check.
const std::vector<std::string_view> kLoginSuccessFields{
    "partnerUid", "uid", "sign", "timestamp", "chanelId", "channelLable", "sysType", "type"};
const std::vector<std::string_view> kLoginFailedFields{"code", "errorMsg", "sysType", "type"};
const std::vector<std::string_view> kLogoutFields{"code"};
const std::vector<std::string_view> kPayFields{"code", "msg", "sysType"};
}  // namespace

void SdkIosCallback::awake() {
    native_ = engine().services().find<natives::IosEntryPoints>();
    // From here on native_ is not null, and the operations below rely on that by using it without
    // a test. They must therefore not run before awake. The fallback is a member, so it lives as
    // long as the component.
    if (!native_) native_ = &inert_;
}

std::string SdkIosCallback::newOrderId() {
    std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        // Each 32-bit word fills four bytes, lowest first: 0x11223344 gives 44, 33, 22, 11. The
        // cast keeps just the low eight bits of the shifted word.
        for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    // The masks keep the random low bits and fix the high ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in the next line. The result is 32 hex digits without dashes, the 13th of them
    // a 4 and the 17th one of 8, 9, a or b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (uint8_t b : bytes) {
        id.push_back(kHex[b >> 4]);
        id.push_back(kHex[b & 15]);
    }
    return id;
}

void SdkIosCallback::writeLog(const std::string& text) {
    // The flag silences just these info lines; the warnings about dropped answers go to the log
    // directly.
    if (_isLog) engine().log().info(text);
}

void SdkIosCallback::init() {
    native_->DravoInit();
}
void SdkIosCallback::login() {
    native_->DravoLogin();
}
void SdkIosCallback::open_user_center() {
    native_->DravoUserCenter();
}
void SdkIosCallback::logout() {
    native_->DravoLoginOut();
}
void SdkIosCallback::switch_account() {
    native_->dravoSwitchAccount();
}

void SdkIosCallback::pay(double _money, const std::string& _server_id,
                         const std::string& _server_name, const std::string& _player_id,
                         const std::string& _player_name, const std::string& _product_id,
                         const std::string& _product_name, const std::string& _product_ext) {
    // A fresh order id is made for every call and goes between the product name and the extra
    // text. It is not returned, so the script does not learn it here, and repeating a payment call
    // starts a different order.
    native_->DravoPay(_money, _server_id, _server_name, _player_id, _player_name, _product_id,
                      _product_name, newOrderId(), _product_ext);
}

void SdkIosCallback::upload_stats(const std::string& _server_id, const std::string& _server_name,
                                  const std::string& _player_id, const std::string& _player_name,
                                  const std::string& _level, const std::string& _stats_info,
                                  const std::string& _extend1, const std::string& _extend2) {
    // Eight strings matched by position alone; a swapped pair would compile and send wrong data.
    native_->dravoDataCount(_server_id, _server_name, _player_id, _player_name, _level, _stats_info,
                            _extend1, _extend2);
}

std::string SdkIosCallback::GetGameLogo() {
    return native_->dravoGetGameLogo();
}
std::string SdkIosCallback::GetGameBg() {
    return native_->dravoGetGameBg();
}
void SdkIosCallback::CopyToClipboard(const std::string& input) {
    native_->CopyStringToPasteBoard(input);
}
std::string SdkIosCallback::GetTextFromClipboard() {
    return native_->CopyStringFromPasteBoard();
}
std::string SdkIosCallback::GetSysLan() {
    return native_->SdkGetSysLan();
}
void SdkIosCallback::FbShare(const std::string& _imgPath, const std::string& _contentUrl) {
    native_->dravoFbShare(_imgPath, _contentUrl);
}
double SdkIosCallback::FreeDisk() {
    return native_->SdkFreeDisk();
}

void SdkIosCallback::sdk_log(const std::string& _msg) {
    // Native log text ends here: it raises no script event, and it is lost while _isLog is off.
    writeLog(_msg);
}

void SdkIosCallback::SetLuaFun(script::FunctionRef f) {
    luaFun = std::move(f);
}

// The native side's text is not passed on: scripts get "1" or "0".
void SdkIosCallback::on_init_success(const std::string&) {
    callEvent(luaFun, "OnInitSDK", std::string("1"));
}

void SdkIosCallback::on_init_failed(const std::string&) {
    callEvent(luaFun, "OnInitSDK", std::string("0"));
}

void SdkIosCallback::fb_share_code(const std::string& msg) {
    // Passed on as it came, without the JSON check that the login and payment answers get.
    callEvent(luaFun, "ShareCallBack", msg);
}

namespace {
std::optional<std::map<std::string, std::string>> fieldsOrWarn(
    engine::Log& log, const char* answer, const std::string& msg,
    const std::vector<std::string_view>& keys) {
    // The result is empty when the check fails, and the handlers then return without raising their
    // event. The warning names the answer but leaves out its text, so no account data reaches the
    // log this way.
    auto fields = readTextFields(msg, keys);
    if (!fields)
        log.warning(std::string("SdkIosCallback: ") + answer +
                    " dropped: not a JSON object with the expected text fields");
    return fields;
}
}  // namespace

// The signature stays out of the log, and so does the whole answer that carries it.
void SdkIosCallback::on_login_success(const std::string& msg) {
    auto fields = fieldsOrWarn(engine().log(), "on_login_success", msg, kLoginSuccessFields);
    if (!fields) return;
    // at() cannot throw here, because readTextFields has stored every key of this same list.
    for (std::string_view key : kLoginSuccessFields)
        if (key != "sign") writeLog(std::string(key) + ":" + fields->at(std::string(key)));
    // The script gets the original JSON text, so fields outside the list reach it too.
    callEvent(luaFun, "SDKLogin", msg);
}

void SdkIosCallback::on_login_failed(const std::string& msg) {
    // Logged before the check, so a malformed answer can still be read in the log when _isLog is
    // on.
    writeLog(msg);
    auto fields = fieldsOrWarn(engine().log(), "on_login_failed", msg, kLoginFailedFields);
    if (!fields) return;
    for (std::string_view key : kLoginFailedFields)
        writeLog(std::string(key) + ":" + fields->at(std::string(key)));
    // Success and failure share the event "SDKLogin"; the script has to tell them apart by the
    // fields, such as code and errorMsg here.
    callEvent(luaFun, "SDKLogin", msg);
}

void SdkIosCallback::logout_sucess(const std::string& msg) {
    auto fields = fieldsOrWarn(engine().log(), "logout_sucess", msg, kLogoutFields);
    if (!fields) return;
    // The data is the bare value of code: {"code":"1"} reaches the script as 1.
    callEvent(luaFun, "SDKLogout", fields->at("code"));
}

void SdkIosCallback::on_logout(const std::string& msg) {
    writeLog(msg);
    // Same event as logout_sucess but without data, so the script's function must cope with a
    // missing second argument.
    callEvent(luaFun, "SDKLogout");
}

void SdkIosCallback::on_pay_sucess(const std::string& msg) {
    auto fields = fieldsOrWarn(engine().log(), "on_pay_sucess", msg, kPayFields);
    if (!fields) return;
    for (std::string_view key : kPayFields)
        writeLog(std::string(key) + ":" + fields->at(std::string(key)));
    // Success hands over the whole JSON text, unlike on_pay_failed.
    callEvent(luaFun, "SDKRecharge", msg);
}

void SdkIosCallback::on_pay_failed(const std::string& msg) {
    auto fields = fieldsOrWarn(engine().log(), "on_pay_failed", msg, kPayFields);
    if (!fields) return;
    for (std::string_view key : kPayFields)
        writeLog(std::string(key) + ":" + fields->at(std::string(key)));
    // Only the message text goes to the script; code and sysType are left to the log lines above.
    callEvent(luaFun, "SDKRechargeFaile", fields->at("msg"));
}

bool SdkIosCallback::receiveMessage(std::string_view method, const std::string& text) {
    // Same dispatch as in SDKCallBack: a name from kAnswers selects the member that receives the
    // text.
    return engine::callMessageMethod<SdkIosCallback>(*this, kAnswers, method, text);
}

}  // namespace sdk
