// Synchronous queries are answered at once; everything that talks to the vendor services runs
// on the session's worker and answers through messages, as the phones' native sides do.
#include "platform/natives/DesktopAccounts.h"

#include <chrono>
#include <filesystem>

namespace natives {

namespace {
// A call with fewer arguments than its method names gets empty text for the rest instead of
// reading past the end.
std::string at(const std::vector<std::string>& args, std::size_t i) {
    return i < args.size() ? args[i] : std::string();
}
// Gives a value only when the key holds a JSON string. {"code":"0"} yields "0", but a numeric
// {"code":0} yields "", which the callers' comparison with "0" does not take for success.
std::string field(const VendorJson& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Dumps on one line. The replace handler substitutes invalid UTF-8, where the default handler
// would throw, here in the middle of a worker job.
std::string textOf(const VendorJson& doc) {
    return doc.dump(-1, ' ', false, VendorJson::error_handler_t::replace);
}
}  // namespace

// client_ reads the URL from options_, not from the parameter, which has been moved from by then.
// This relies on options_ being declared before client_.
DesktopAccountSession::DesktopAccountSession(DesktopAccountOptions options, DesktopDevice& device)
    : options_(std::move(options)), device_(device), client_(options_.vendorUrl) {}

VendorJson DesktopAccountSession::login() {
    VendorJson r = client_.postJson("/vendor/login", {{"account", options_.account}});
    // A refused login leaves the earlier token in place; only code "0" replaces it.
    if (field(r, "code") == "0") token_ = field(r, "token");
    return r;
}

VendorJson DesktopAccountSession::logout() {
    VendorJson r = client_.postJson("/vendor/logout", {{"token", token_}});
    // Cleared after the request, which still has to send it, and whatever the server answers, so
    // the session counts as signed out even when the request was refused.
    token_.clear();
    return r;
}

VendorJson DesktopAccountSession::order(const VendorJson& request) {
    VendorJson body = request;
    // Set after the copy, so the session's account replaces any "account" entry the caller put in
    // the request.
    body["account"] = options_.account;
    return client_.postJson("/vendor/orders", body);
}

VendorJson DesktopAccountSession::roles(const VendorJson& request) {
    return client_.postJson("/vendor/roles", request);
}

VendorJson DesktopAccountSession::setAlias(const std::string& alias) {
    return client_.postJson("/vendor/push/alias", {{"device", options_.device}, {"alias", alias}});
}

VendorJson DesktopAccountSession::getAlias() {
    return client_.getJson("/vendor/push/alias?device=" + options_.device);
}

std::string DesktopAccountSession::share(const std::string& platform, const std::string& imagePath,
                                         const std::string& url) {
    // With an error_code a missing or unreadable image is reported through `ec` instead of an
    // exception, and the share ends as "2" with no request sent.
    std::error_code ec;
    const auto size = std::filesystem::file_size(imagePath, ec);
    if (ec) return "2";  // nothing to share: the SDK's own failure
    VendorJson r = client_.postJson("/vendor/share", {{"platform", platform},
                                                      {"type", "2"},
                                                      {"imagePath", imagePath},
                                                      {"imageSize", std::to_string(size)},
                                                      {"url", url}});
    const std::string code = field(r, "code");
    // Narrows the reply to three results: "1" and "3" pass through, while anything else, including
    // a missing code, becomes "2". A reply of "0" is therefore handed on as "2".
    return code == "1" || code == "3" ? code : "2";
}

VendorJson DesktopAccountSession::postShare(const VendorJson& body) {
    return client_.postJson("/vendor/share", body);
}

DesktopActivity::DesktopActivity(DesktopAccountSession& session, AnswerFn answer)
    : session_(session), answer_(std::move(answer)) {}

void DesktopActivity::later(std::function<void()> job) {
    session_.worker().post(std::move(job));
}

// Dispatches on the method name. Arguments are turned into owned values before a job is queued,
// because `args` may be gone when the worker runs. A name that matches no branch does nothing and
// gives no answer.
void DesktopActivity::call(const std::string& method, const std::vector<std::string>& args) {
    DesktopAccountSession& s = session_;
    // The lambdas below capture `answer` by value, which copies the function itself although this
    // is a reference. Queued jobs thus do not need the activity, but they do need the session,
    // which they hold by reference.
    const AnswerFn& answer = answer_;
    if (method == "init") {
        // Needs no request, yet goes through the worker so that the answer comes from the same
        // thread as the others and not from inside call().
        later([answer] { answer("InitSDKCallBack", "success"); });
    } else if (method == "login") {
        later([&s, answer] { answer("LoginCallBack", textOf(s.login())); });
    } else if (method == "logout") {
        later([&s, answer] {
            // The server's reply is dropped; the callback follows with empty text either way.
            s.logout();
            answer("LogoutCallBack", "");
        });
    } else if (method == "exit") {
        // Counts the request and sends no answer; exitCalls() reads the count.
        ++exitCalls_;
    } else if (method == "sendRoleData") {
        // The order is the argument order: args[0] is serverId and args[7] is roleUpLevelTime. The
        // loop bound must change together with this list.
        const char* keys[] = {"serverId",  "serverName", "roleId",         "roleName",
                              "roleLevel", "status",     "roleCreateTime", "roleUpLevelTime"};
        VendorJson body = VendorJson::object();
        for (std::size_t i = 0; i < 8; ++i) body[keys[i]] = at(args, i);
        later([&s, body] { s.roles(body); });
    } else if (method == "recharge") {
        // Positional like the role data, with ten entries: args[5] is the amount and args[9] the
        // extend text that a successful payment hands back.
        const char* keys[] = {"serverId", "serverName", "roleId",   "roleName", "roleLevel",
                              "amount",   "itemId",     "itemName", "itemDoc",  "extend"};
        VendorJson body = VendorJson::object();
        for (std::size_t i = 0; i < 10; ++i) body[keys[i]] = at(args, i);
        // One recharge can give two answers, order id first. A reply {"code":"0","orderid":"A7"}
        // sends "A7" to RechargeOrderIdCallBack, then the request's own extend text to
        // RechargeCallBack. With another code the second answer is RechargeFaileCallBack carrying
        // the server's msg.
        later([&s, answer, body] {
            const VendorJson r = s.order(body);
            if (!field(r, "orderid").empty())
                answer("RechargeOrderIdCallBack", field(r, "orderid"));
            if (field(r, "code") == "0")
                answer("RechargeCallBack", field(body, "extend"));
            else
                answer("RechargeFaileCallBack", field(r, "msg"));
        });
    } else if (method == "KpSetAlias") {
        later([&s, answer, alias = at(args, 0)] {
            answer("OnKpAliasOpResult", textOf(s.setAlias(alias)));
        });
    } else if (method == "KpGetAlias") {
        later([&s, answer] { answer("OnKpAliasOpResult", textOf(s.getAlias())); });
    } else if (method == "copyTextToClipboard") {
        // Runs on the calling thread, so a following getTextFromClipboard already sees the text;
        // the device guards the clipboard with its own mutex.
        s.device().copy(at(args, 0));
    } else if (method == "dravoFbShare") {
        later([&s, answer, image = at(args, 0), url = at(args, 1)] {
            answer("ShareCallBack", s.share("10", image, url));
        });
    }
    // "initKpush" needs nothing on the desktop: aliases are kept per device id.
}

// Answers on the calling thread without waiting for queued jobs. An unknown method gives empty
// text.
std::string DesktopActivity::callText(const std::string& method, const std::vector<std::string>&) {
    if (method == "getGameLogo") return session_.device().options().logo;
    if (method == "getGameBg") return session_.device().options().background;
    if (method == "getTextFromClipboard") return session_.device().paste();
    if (method == "SdkGetSysLan") return session_.device().language();
    return {};
}

double DesktopActivity::callDouble(const std::string& method, const std::vector<std::string>&) {
    return method == "SdkFreeDisk" ? session_.device().freeDiskMiB() : 0.0;
}

DesktopIosEntryPoints::DesktopIosEntryPoints(DesktopAccountSession& session, AnswerFn answer)
    : session_(session), answer_(std::move(answer)) {}

void DesktopIosEntryPoints::DravoInit() {
    session_.worker().post([answer = answer_] { answer("on_init_success", R"({"code":"0"})"); });
}

// Worker thread: the login record of the iOS SDK, every value a text. The iOS jobs hold the
// session and the answer function, never the entry points object itself.
static void iosLogin(DesktopAccountSession& session, const AnswerFn& answer) {
    const VendorJson r = session.login();
    // A reply without a text code also counts as a failure; errorMsg is then whatever msg holds,
    // possibly empty.
    if (field(r, "code") != "0") {
        answer("on_login_failed", textOf({{"code", field(r, "code")},
                                          {"errorMsg", field(r, "msg")},
                                          {"sysType", "ios"},
                                          {"type", "1"}}));
        return;
    }
    // The reply's time is not used: the timestamp is this machine's clock in whole seconds since
    // the epoch, written as text like the other values.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    answer("on_login_success",
           textOf({{"partnerUid", field(r, "userid")},
                   {"uid", field(r, "account")},
                   {"sign", field(r, "token")},
                   {"timestamp",
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count())},
                   {"chanelId", "desktop"},
                   {"channelLable", "desktop"},
                   {"sysType", "ios"},
                   {"type", "1"}}));
}

void DesktopIosEntryPoints::DravoLogin() {
    // Captures the session's address and a copy of the answer function rather than `this`. The
    // session must therefore outlive its queued jobs.
    session_.worker().post([s = &session_, answer = answer_] { iosLogin(*s, answer); });
}

void DesktopIosEntryPoints::DravoUserCenter() {
    session_.worker().post([s = &session_, answer = answer_] {
        // Makes no request; queueing keeps this line in order with the answers of jobs posted
        // earlier.
        answer("sdk_log", "user centre of " + s->options().account);
    });
}

void DesktopIosEntryPoints::DravoLoginOut() {
    session_.worker().post([s = &session_, answer = answer_] {
        // logout_sucess is sent for a refused logout too; the receiver has to look at the code to
        // tell the difference.
        const VendorJson r = s->logout();
        answer("logout_sucess", textOf({{"code", field(r, "code")}}));
    });
}

void DesktopIosEntryPoints::dravoSwitchAccount() {
    // Logout, its answer and the new login form a single job, so no other job of this worker can
    // run between them. The on_logout text is fixed and does not depend on the server's reply.
    session_.worker().post([s = &session_, answer = answer_] {
        s->logout();
        answer("on_logout", R"({"code":"0","msg":"switching account"})");
        iosLogin(*s, answer);
    });
}

void DesktopIosEntryPoints::DravoPay(double money, const std::string& serverId,
                                     const std::string& serverName, const std::string& playerId,
                                     const std::string& playerName, const std::string& productId,
                                     const std::string& productName, const std::string& orderId,
                                     const std::string& productExt) {
    // std::to_string writes a double with six decimals, so 6.5 is sent as "6.500000". The account
    // is missing here because order() adds it.
    VendorJson body{{"amount", std::to_string(money)},
                    {"serverId", serverId},
                    {"serverName", serverName},
                    {"roleId", playerId},
                    {"roleName", playerName},
                    {"itemId", productId},
                    {"itemName", productName},
                    {"clientOrderId", orderId},
                    {"extend", productExt}};
    session_.worker().post([s = &session_, answer = answer_, body] {
        const VendorJson r = s->order(body);
        // Any code other than "0", or none at all, is answered as on_pay_failed, with code and msg
        // passed along.
        const bool paid = field(r, "code") == "0";
        answer(paid ? "on_pay_sucess" : "on_pay_failed",
               textOf({{"code", field(r, "code")}, {"msg", field(r, "msg")}, {"sysType", "ios"}}));
    });
}

void DesktopIosEntryPoints::dravoDataCount(const std::string& serverId,
                                           const std::string& serverName,
                                           const std::string& playerId,
                                           const std::string& playerName, const std::string& level,
                                           const std::string& statsInfo, const std::string& extend1,
                                           const std::string& extend2) {
    // Built before posting, since the parameters are references that may not survive until the job
    // runs.
    VendorJson body{{"serverId", serverId},   {"serverName", serverName}, {"roleId", playerId},
                    {"roleName", playerName}, {"roleLevel", level},       {"stats", statsInfo},
                    {"extend1", extend1},     {"extend2", extend2}};
    // The reply is ignored, so the game hears nothing about a failed upload.
    session_.worker().post([s = &session_, body] { s->roles(body); });
}

std::string DesktopIosEntryPoints::dravoGetGameLogo() {
    return session_.device().options().logo;
}
std::string DesktopIosEntryPoints::dravoGetGameBg() {
    return session_.device().options().background;
}
void DesktopIosEntryPoints::CopyStringToPasteBoard(const std::string& text) {
    session_.device().copy(text);
}
std::string DesktopIosEntryPoints::CopyStringFromPasteBoard() {
    return session_.device().paste();
}
std::string DesktopIosEntryPoints::SdkGetSysLan() {
    return session_.device().language();
}

void DesktopIosEntryPoints::dravoFbShare(const std::string& imagePath,
                                         const std::string& contentUrl) {
    // The result code of share() is handed on as bare text, "1", "2" or "3", without a JSON
    // wrapper.
    session_.worker().post([s = &session_, answer = answer_, imagePath, contentUrl] {
        answer("fb_share_code", s->share("10", imagePath, contentUrl));
    });
}

double DesktopIosEntryPoints::SdkFreeDisk() {
    return session_.device().freeDiskMiB();
}

}  // namespace natives
