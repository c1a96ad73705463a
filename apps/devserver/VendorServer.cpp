// Every request and answer is a JSON object whose values are texts, as the SDKs' own are.
#include "VendorServer.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace devserver {

namespace {
using Json = nlohmann::ordered_json;

// A JSON object body, or an answer of 400 (and nullopt).
std::optional<Json> readBody(const httplib::Request& req, httplib::Response& res) {
    // Parsing with exceptions off turns bad JSON into a discarded value, so broken text and valid
    // non-objects such as [1] share the one 400 path. Handlers must return at once on nullopt,
    // because the answer is already filled in.
    Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_discarded() && body.is_object()) return body;
    res.status = 400;
    res.set_content(R"({"code":"400","msg":"the body must be a JSON object"})", "application/json");
    return std::nullopt;
}

// A missing key and a value that is not a string both come back as an empty text, so {"account":
// 5} is handled like a login without an account.
std::string text(const Json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Invalid UTF-8 is replaced, where dump would otherwise throw. Texts taken from the query string,
// such as fileid, have not been through the JSON parser's own UTF-8 check.
void answer(httplib::Response& res, const Json& body) {
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// Two 64-bit draws, each padded to 16 digits, give exactly 32 characters; without the padding a
// small draw would shorten the text. The generator is per thread, so handlers on different workers
// need no lock here.
std::string randomHex32() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return fmt::format("{:016x}{:016x}", rng(), rng());
}

// Stable per name within one build of the server: the same account gets the same id.
uint64_t stableId(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    // Folds the hash into eight digits for any name: a remainder of 0 gives 10000000 and the
    // largest, 89999999, gives 99999999. Two names can still share an id.
    return 10000000 + h % 90000000;
}
}  // namespace

// Registers the routes and binds the port but runs no listener yet, so port() is already valid
// when start() is called.
VendorServer::VendorServer(VendorServerOptions options, LogFn log)
    : options_(std::move(options)),
      log_(std::move(log)),
      server_(std::make_unique<httplib::Server>()) {
    // The random suffix keeps servers running side by side out of each other's directory. Only a
    // directory made up here sets ownVoiceDir_, so the destructor leaves one given by the caller
    // in place.
    if (options_.voiceDir.empty()) {
        options_.voiceDir = std::filesystem::temp_directory_path() /
                            fmt::format("tavrin-vendor-voice-{}", randomHex32().substr(0, 12));
        ownVoiceDir_ = true;
    }
    std::filesystem::create_directories(options_.voiceDir);
    // The limit holds for every route, not just voice uploads; the default of 8u << 20 is 8388608
    // bytes.
    server_->set_payload_max_length(options_.maxUpload);
    // The HTTP library calls this from its worker threads, which is why the counter is atomic and
    // needs no mutex_.
    server_->set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
    routeAccounts();
    routeOrders();
    routePush();
    routeShare();
    routeVoice();
    routeControl();
    if (options_.port == 0) {
        const int bound = server_->bind_to_any_port("127.0.0.1");
        if (bound <= 0) throw std::runtime_error("cannot bind a vendor port on 127.0.0.1");
        port_ = static_cast<uint16_t>(bound);
    } else {
        if (!server_->bind_to_port("127.0.0.1", options_.port))
            throw std::runtime_error(fmt::format("cannot bind vendor port {}", options_.port));
        port_ = options_.port;
    }
}

// The listener has to be down before the directory goes, or a handler could still be writing a
// voice file into it. The error code overload keeps a failed removal from throwing out of the
// destructor.
VendorServer::~VendorServer() {
    stop();
    if (ownVoiceDir_) {
        std::error_code ec;
        std::filesystem::remove_all(options_.voiceDir, ec);
    }
}

// Call it once per run: assigning over a thread that is still joinable would terminate the
// process.
void VendorServer::start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// Does nothing before start() or on a second call, so the destructor can call it after an explicit
// stop.
void VendorServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string VendorServer::voiceUrl(uint64_t id) const {
    return fmt::format("http://127.0.0.1:{}/vendor/voice/files/{}", port_, id);
}

void VendorServer::routeAccounts() {
    server_->Post("/vendor/login", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        const std::string account = text(*body, "account");
        // Held to the end of the handler, since both the control_ check and the new token depend
        // on shared state.
        std::lock_guard lock(mutex_);
        if (account.empty() || control_.login == "refuse") {
            log_(fmt::format("[vendor] login of '{}' refused", account));
            answer(res, {{"code", "1"},
                         {"msg", account.empty() ? "no account given" : "login refused"}});
            return;
        }
        const std::string token = randomHex32();
        // Each login adds a token and keeps the earlier ones, so one account can hold several at a
        // time until each is logged out.
        tokens_[token] = account;
        log_(fmt::format("[vendor] login of '{}'", account));
        answer(res, {{"code", "0"},
                     {"account", account},
                     {"userid", std::to_string(stableId(account))},
                     {"token", token}});
    });
    server_->Post("/vendor/logout", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        std::lock_guard lock(mutex_);
        // erase reports how many entries went, so a second logout with the same token gets code 1.
        const bool known = tokens_.erase(text(*body, "token")) > 0;
        answer(res, known ? Json{{"code", "0"}, {"msg", "logged out"}}
                          : Json{{"code", "1"}, {"msg", "unknown token"}});
    });
    server_->Post("/vendor/roles", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        log_("[vendor] role data " + body->dump());
        answer(res, {{"code", "0"}});
    });
}

void VendorServer::routeOrders() {
    server_->Post("/vendor/orders", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        std::lock_guard lock(mutex_);
        // The keys keep their insertion order, so orderid comes first in the answer. Codes here
        // are 0 for paid, 1 for denied and 2 for cancelled.
        Json order{{"orderid", randomHex32()}};
        if (control_.pay == "cancel")
            order.update(Json{{"code", "2"}, {"state", "cancel"}, {"msg", "payment cancelled"}});
        else if (control_.pay == "deny")
            order.update(Json{{"code", "1"}, {"state", "denied"}, {"msg", "payment denied"}});
        else
            order.update(Json{{"code", "0"}, {"state", "success"}, {"msg", "paid"}});
        order["extend"] = text(*body, "extend");
        // The request is added to a copy, so the log entry shows what was asked while the client's
        // answer stays without it.
        Json logged = order;
        logged["request"] = *body;
        orders_.push_back(logged.dump());
        log_(fmt::format("[vendor] order {} {}", order["orderid"].get<std::string>(),
                         order["state"].get<std::string>()));
        answer(res, order);
    });
    server_->Get("/vendor/orders", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        Json list = Json::array();
        for (const std::string& o : orders_) list.push_back(Json::parse(o));
        answer(res, list);
    });
}

void VendorServer::routePush() {
    server_->Post(
        "/vendor/push/alias", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = readBody(req, res);
            if (!body) return;
            const std::string device = text(*body, "device"), alias = text(*body, "alias");
            std::lock_guard lock(mutex_);
            // A later call for the same device replaces its alias. Setting an empty alias reads
            // back just like a device that was never set.
            aliases_[device] = alias;
            answer(res, {{"code", "0"}, {"op", "set"}, {"alias", alias}});
        });
    server_->Get("/vendor/push/alias", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        auto it = aliases_.find(req.get_param_value("device"));
        answer(res,
               {{"code", "0"}, {"op", "get"}, {"alias", it == aliases_.end() ? "" : it->second}});
    });
}

void VendorServer::routeShare() {
    server_->Post("/vendor/share", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        std::lock_guard lock(mutex_);
        // The codes differ from the other routes: 1 means shared, 2 failed and 3 cancelled, so a 1
        // is a success here but a refusal at login.
        Json result;
        if (control_.share == "fail")
            result = {{"code", "2"},
                      {"msg", "the service refused the post"},
                      {"stack", "vendor.share.post"}};
        else if (control_.share == "cancel")
            result = {{"code", "3"}, {"msg", "cancelled by the player"}};
        else
            result = {
                {"code", "1"}, {"msg", "shared"}, {"postId", std::to_string(shares_.size() + 1)}};
        // Refused and cancelled posts are logged too and count towards postId: after one failed
        // and one successful share, the next success gets "3". Numbering and appending happen
        // under one lock, so no two posts share an id.
        Json entry = *body;
        entry["result"] = result["code"];
        shares_.push_back(entry.dump());
        log_(fmt::format("[vendor] share to {} -> {}", text(*body, "platform"),
                         result["code"].get<std::string>()));
        answer(res, result);
    });
    server_->Get("/vendor/share", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        Json list = Json::array();
        for (const std::string& s : shares_) list.push_back(Json::parse(s));
        answer(res, list);
    });
}

void VendorServer::routeVoice() {
    server_->Post("/vendor/voice/login", [this](const httplib::Request& req,
                                                httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        // The account is itself JSON carried as a text, so it is parsed a second time. A missing
        // or broken one is not an object, which leaves uid empty and ends in the refusal below.
        const Json account = Json::parse(text(*body, "account"), nullptr, false);
        const std::string uid = account.is_object() ? text(account, "uid") : "";
        std::lock_guard lock(mutex_);
        if (uid.empty() || control_.voiceLogin == "refuse") {
            answer(res,
                   {{"code", "1"},
                    {"msg", uid.empty() ? "the account text has no uid" : "voice login refused"}});
            return;
        }
        // The "voice:" prefix makes the hash input differ from the login route's, so uid 7 and
        // account 7 are hashed as different names.
        answer(res, {{"code", "0"},
                     {"userid", std::to_string(stableId("voice:" + uid))},
                     {"nickname", text(account, "nickname")}});
    });
    server_->Post("/vendor/voice/files", [this](const httplib::Request& req,
                                                httplib::Response& res) {
        uint64_t id = 0;
        {
            // Only the id is taken under the lock; writing the upload outside it keeps a large
            // file from holding up the other routes.
            std::lock_guard lock(mutex_);
            id = nextVoiceId_++;
        }
        // The body is the raw file, not JSON. The temporary stream closes at the end of this
        // statement, before the URL is handed out.
        std::ofstream(options_.voiceDir / std::to_string(id), std::ios::binary) << req.body;
        log_(fmt::format("[vendor] voice file {} ({} bytes)", id, req.body.size()));
        answer(res,
               {{"code", "0"}, {"url", voiceUrl(id)}, {"fileid", req.get_param_value("fileid")}});
    });
    // The pattern accepts digits only, matching the names the upload handler gives its files, so
    // the captured text can serve as the file name.
    server_->Get(R"(/vendor/voice/files/(\d+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     std::ifstream in(options_.voiceDir / req.matches[1].str(), std::ios::binary);
                     if (!in) {
                         res.status = 404;
                         return;
                     }
                     std::ostringstream data;
                     data << in.rdbuf();
                     res.set_content(std::move(data).str(), "audio/ogg");
                 });
}

void VendorServer::routeControl() {
    server_->Post("/vendor/control", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = readBody(req, res);
        if (!body) return;
        std::lock_guard lock(mutex_);
        // The value pointers lead straight into control_, so the lock above must stay held for as
        // long as the table is used.
        struct Switch {
            const char* key;
            std::string* value;
            std::vector<std::string> allowed;
        } switches[] = {{"login", &control_.login, {"accept", "refuse"}},
                        {"pay", &control_.pay, {"success", "cancel", "deny"}},
                        {"share", &control_.share, {"success", "fail", "cancel"}},
                        {"voiceLogin", &control_.voiceLogin, {"accept", "refuse"}}};
        // Every given switch is checked before any is set. With pay "deny" and login "maybe" the
        // answer is 400 and pay keeps its old value. A value that is not a text reads as empty and
        // is refused as well.
        for (const Switch& s : switches) {
            if (!body->contains(s.key)) continue;
            const std::string v = text(*body, s.key);
            if (std::find(s.allowed.begin(), s.allowed.end(), v) == s.allowed.end()) {
                res.status = 400;
                answer(res, {{"code", "400"}, {"msg", fmt::format("{} cannot be '{}'", s.key, v)}});
                return;
            }
        }
        for (const Switch& s : switches)
            if (body->contains(s.key)) *s.value = text(*body, s.key);
        // All four settings are returned whatever was sent, so posting {} reads them without a
        // change.
        answer(res, {{"login", control_.login},
                     {"pay", control_.pay},
                     {"share", control_.share},
                     {"voiceLogin", control_.voiceLogin}});
    });
}

}  // namespace devserver
