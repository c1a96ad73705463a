// Network manager: socket handles, the locked event queue and its per-frame delivery, and the
// four HTTP routines plus the blocking request.
#include "net/NetMgr.h"

#include <functional>

#include "net/NetIo.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextAsset.h"
#include "platform/http/HttpClient.h"
#include "resources/BaseUtil.h"
#include "resources/ResMgr.h"

namespace net {

// Null while no manager is awake. It is set and cleared only under m_lockObject, so a thread
// holding that lock can use the manager it finds here without it being torn down meanwhile.
std::atomic<NetMgr*> NetMgr::gInstance{nullptr};
// Guards mNetMsg as well as changes to gInstance. It is static because the network thread has to
// lock it before it knows whether a manager exists.
std::mutex NetMgr::m_lockObject;
std::atomic<int32_t> NetMgr::nGetTextTimeOut{30};
// Guards log_ alone. No function here holds it together with m_lockObject, so the two locks have
// no order to respect; keep it that way when adding code.
std::mutex NetMgr::logMutex_;
engine::Log* NetMgr::log_ = nullptr;

namespace {

http::ClientOptions startupOptions() {
    http::ClientOptions o;
    o.maxConnectionsPerHost = 1024;
    o.noProxy = true;
    o.maxBodyBytes = NetMgr::maxHttpBodyBytes;
    return o;
}

// Shared by the four routines and the blocking GetTextByUrl, so a change here affects every
// request the manager makes. The time-out is in seconds.
http::Request makeRequest(const char* method, const std::string& url, int32_t timeoutSeconds) {
    http::Request r;
    r.method = method;
    r.url = url;
    r.timeoutSeconds = timeoutSeconds;
    r.keepAlive = true;
    r.disableCache = true;
    return r;
}

// Calls a script function; a script error (message and stack trace) goes to the engine log
// instead of unwinding into the frame loop.
template <class... A>
void callScript(engine::Log& log, const script::FunctionRef& f, A&&... args) {
    // Only exceptions derived from std::exception stop here. Callers rely on returning normally
    // after a script error: callOnce still has to release its function, and update still has to
    // deliver the rest of its batch.
    try {
        f.invoke<void>(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        log.error(e.what());
    }
}

// The meeting point of a request and the routine waiting for it: an empty optional means still in
// flight. Both sides hold it by shared_ptr, so it stays valid whichever of them goes first.
struct PendingResponse {
    std::optional<http::Response> response;
};

// `overLimit` logs a body refused for its size, which then takes the request's no-response path.
std::shared_ptr<PendingResponse> sendRequest(http::Client& client, http::Request request,
                                             std::function<void(const std::string&)> overLimit) {
    auto p = std::make_shared<PendingResponse>();
    // Copied before the request is moved into send, because the completion still needs the URL for
    // its log line.
    std::string url = request.url;
    client.send(std::move(request), [p, url, overLimit](http::Response&& r) {
        if (r.tooLarge && overLimit) overLimit("HTTP " + r.error + ", Url = " + url);
        // Stored for failures too. The routines wait for the optional to be filled and only then
        // look at `received`, so a completion that skipped this would leave its routine waiting
        // forever.
        p->response = std::move(r);
    });
    return p;
}

// A view, not a copy: the string must stay alive and unchanged while the span is in use.
std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The text asset `abName` of a bundle held in memory. Outer empty: not a loadable bundle;
// inner empty: the bundle has no such text asset.
std::optional<std::optional<std::string>> textFromBundle(engine::AssetSystem& assets,
                                                         const std::string& body,
                                                         const std::string& abName) {
    engine::AssetBundle* bundle = assets.loadFromMemory(engine::Bytes(body.begin(), body.end()));
    if (!bundle) return std::nullopt;
    std::optional<std::string> text;
    if (auto* asset = bundle->load<engine::TextAsset>(abName)) text = std::string(asset->text());
    // The text is copied out, so the asset goes with the bundle rather than living on unowned.
    bundle->unload(true);
    // Wraps the inner optional even when it is empty, so a missing asset comes back as a filled
    // outer optional holding nothing. HttpByGetAbText depends on that to tell -3 (no such asset)
    // from -4 (not a bundle).
    return text;
}

}  // namespace

// Defines the same function as GameSocketDefaults.cpp, so a program links one or the other; with
// this one, events reach the manager's queue.
GameSocket::Hooks GameSocket::defaultHooks() {
    return NetMgr::socketHooks();
}

GameSocket::Hooks NetMgr::socketHooks() {
    GameSocket::Hooks h;
    // None of these hooks captures a manager. Each looks up the current one when called, so a
    // socket's hooks can outlive the manager without holding a dangling pointer.
    h.post = [](int32_t handle, ByteBufferPtr b) { TcpAddMsg(handle, std::move(b)); };
    h.postFrames = [](int32_t handle, std::span<ByteBufferPtr> frames) {
        // One lock for the whole batch keeps the frames of a read next to each other and in stream
        // order in the queue, and saves locking once per frame.
        std::lock_guard lock(m_lockObject);
        if (NetMgr* m = Instance())
            for (ByteBufferPtr& b : frames) m->mNetMsg.emplace_back(handle, std::move(b));
    };
    h.logError = [](std::string_view line) {
        // The pointer is tested and used under the same lock that onDestroy takes to clear it, so
        // clearing waits for a line that is being written.
        std::lock_guard lock(logMutex_);
        if (log_) log_->error(line);
    };
    return h;
}

NetMgr::NetMgr() = default;

NetMgr::~NetMgr() {
    // Normally onDestroy has run; this only makes sure no socket thread can reach a dead
    // manager.
    {
        std::lock_guard lock(m_lockObject);
        // compare_exchange_strong overwrites its expected value on failure, hence a local instead
        // of `this`. The exchange clears the pointer only if it still names this manager, leaving
        // another one that has since been published in place.
        NetMgr* self = this;
        gInstance.compare_exchange_strong(self, nullptr);
    }
    std::lock_guard lock(logMutex_);
    if (myLog_ && log_ == myLog_) log_ = nullptr;
}

// The client and the log are set up before the pointer is published, so whoever finds the manager
// through gInstance finds both ready.
void NetMgr::awake() {
    http_ = std::make_unique<http::Client>(startupOptions());
    {
        std::lock_guard lock(logMutex_);
        log_ = myLog_ = &engine().log();
    }
    {
        std::lock_guard lock(m_lockObject);
        gInstance.store(this, std::memory_order_release);
    }
    pollCallback_ =
        engine().addFrameCallback(engine::FramePhase::Update, [this] { http_->poll(); });
}

// The order matters: the manager is unpublished first so that nothing more is queued, then the
// sockets go, then the log pointer, and the client last, after the frame callback that polls it.
void NetMgr::onDestroy() {
    {
        std::lock_guard lock(m_lockObject);
        NetMgr* self = this;
        gInstance.compare_exchange_strong(self, nullptr);
        // Events still queued are dropped without reaching scripts.
        mNetMsg.clear();
    }
    // Sockets go quietly; their late completions find no manager to post to.
    socketsDict.clear();
    {
        std::lock_guard lock(logMutex_);
        if (log_ == myLog_) log_ = nullptr;
    }
    // The callback captures `this` and dereferences http_, so it has to be removed before the
    // client is reset.
    if (pollCallback_) engine().removeFrameCallback(pollCallback_);
    pollCallback_ = 0;
    http_.reset();
}

void NetMgr::logError(const std::string& text) {
    engine().log().error(text);
}

// For a routine's final report. The function is released even if it was empty or the script
// failed, so the routine does not keep script objects alive.
template <class... A>
void NetMgr::callOnce(script::FunctionRef& f, A&&... args) {
    if (f) callScript(engine().log(), f, std::forward<A>(args)...);
    f.release();
}

// ---- sockets -------------------------------------------------------------------------------

int32_t NetMgr::createNewSocket() {
    // Handles count upwards and are not reused, so an event still queued for a deleted socket
    // cannot reach a newer one.
    const int32_t handle = ++nHandelIdx;
    socketsDict.emplace(handle, std::make_unique<GameSocket>(handle, NetIo::of(engine())));
    return handle;
}

void NetMgr::setSocketCall(int32_t handle, script::FunctionRef funCall) {
    if (GameSocket* s = socket(handle)) return s->setCallFun(std::move(funCall));
    logError("setSocketCall not found socket " + std::to_string(handle));
}

// False means either an unknown handle, which is logged, or that ConnectServer refused; true only
// means the outcome will follow as an event.
bool NetMgr::socketConnect(int32_t handle, const std::string& url, int32_t port, int32_t timeOut) {
    if (GameSocket* s = socket(handle)) return s->ConnectServer(url, port, timeOut);
    logError("socketConnect not found socket " + std::to_string(handle));
    return false;
}

// The result tells whether the handle exists, not whether a connection was open.
bool NetMgr::socketDisConnct(int32_t handle) {
    if (GameSocket* s = socket(handle)) {
        s->Close(1);
        return true;
    }
    logError("socketDisConnct not found socket " + std::to_string(handle));
    return false;
}

void NetMgr::socketSend(int32_t handle, std::span<const uint8_t> bytes) {
    if (GameSocket* s = socket(handle)) [[likely]]
        return s->Send(bytes);
    logError("socketSend not found socket " + std::to_string(handle));
}

// Events of this socket that are already queued stay there; deliver later finds no socket for
// them, logs that and drops them.
void NetMgr::socketDestory(int32_t handle) {
    auto it = socketsDict.find(handle);
    if (it == socketsDict.end()) {
        logError("socketDestory not found socket " + std::to_string(handle));
        return;
    }
    it->second->Close(1);
    it->second->getCallFun().release();
    socketsDict.erase(it);
}

void NetMgr::AddNetMsg(int32_t handle, ByteBufferPtr buffMsg) {
    std::lock_guard lock(m_lockObject);
    mNetMsg.emplace_back(handle, std::move(buffMsg));
}

namespace {
constexpr std::size_t kKeptQueueSlots = 4096;
}  // namespace

// Delivers one batch per call, in the order the events were posted across all sockets.
void NetMgr::update() {
    {
        std::lock_guard lock(m_lockObject);
        if (mNetMsg.empty()) return;
        // Swapping keeps the lock short: the network thread waits for an exchange of two
        // containers, not for the scripts. delivering_ was emptied by the previous call, so
        // mNetMsg starts empty again.
        delivering_.swap(mNetMsg);
    }
    // Scripts run outside the lock; whatever sockets post meanwhile waits for the next frame.
    for (const Msg& msg : delivering_) deliver(msg);
    delivering_.clear();
    // A burst's queue does not keep its memory once delivered.
    if (delivering_.capacity() > kKeptQueueSlots) delivering_ = {};
}

void NetMgr::deliver(const Msg& msg) {
    const auto& [handle, buffer] = msg;
    GameSocket* s = socket(handle);
    // Possible in normal use: an earlier event of the same batch may have led its script to delete
    // the socket.
    if (!s) {
        logError("setSocketCall not found socket " + std::to_string(handle));
        return;
    }
    // Credited before the callback check, so frames dropped for want of a callback count as
    // delivered too. Otherwise they would add up to kMaxUndelivered and the socket would stop
    // reading. A frame of 872 bytes gives back 872 + 128 = 1000.
    if (buffer->getMsgType() == GameSocket::RecvMsg) s->delivered(GameSocket::receiveCost(*buffer));
    // A copy: the callback may delete its own socket.
    const script::FunctionRef fn = s->getCallFun();
    if (!fn) {
        logError("socket " + std::to_string(handle) + " has no callback, event " +
                 std::to_string(buffer->getMsgType()) + " dropped");
        return;
    }
    // A script error is reported with its stack trace; the rest of the batch still goes out.
    callScript(engine().log(), fn, buffer, buffer->getMsgType());
}

// ---- statics -------------------------------------------------------------------------------

int32_t NetMgr::NewTcpSocket() {
    // Like the other statics, this is harmless without a manager: here the caller gets -1,
    // elsewhere false, an empty optional or no effect.
    NetMgr* m = Instance();
    return m ? m->createNewSocket() : -1;
}

void NetMgr::SetTcpCall(int32_t handle, script::FunctionRef funCall) {
    if (NetMgr* m = Instance()) m->setSocketCall(handle, std::move(funCall));
}

bool NetMgr::TcpConnect(int32_t handle, const std::string& strUrl, int32_t nPort,
                        int32_t nOutTime) {
    NetMgr* m = Instance();
    return m && m->socketConnect(handle, strUrl, nPort, nOutTime);
}

bool NetMgr::TcpShutDown(int32_t handle) {
    NetMgr* m = Instance();
    return m && m->socketDisConnct(handle);
}

void NetMgr::TcpSend(int32_t handle, const ByteBuffer& buffer) {
    // Framed straight from the buffer's bytes: the socket copies them into its send queue.
    if (NetMgr* m = Instance()) m->socketSend(handle, buffer.ToBytesView());
}

void NetMgr::TcpAddMsg(int32_t handle, ByteBufferPtr buffMsg) {
    // The manager cannot go away while the lock is held: its destruction takes it too.
    std::lock_guard lock(m_lockObject);
    if (NetMgr* m = Instance()) m->mNetMsg.emplace_back(handle, std::move(buffMsg));
}

void NetMgr::TcpDelete(int32_t handle) {
    if (NetMgr* m = Instance()) m->socketDestory(handle);
}

void NetMgr::GetContentByUrl(const std::string& url, script::FunctionRef callFun,
                             int32_t nTimeOut) {
    if (NetMgr* m = Instance()) m->GetUrlContent(url, std::move(callFun), nTimeOut);
}

void NetMgr::PostContentByUrl(const std::string& url, script::FunctionRef callFun,
                              int32_t nTimeOut) {
    if (NetMgr* m = Instance()) m->PostUrlContent(url, std::move(callFun), nTimeOut);
}

void NetMgr::GetAbContentByUrl(const std::string& url, const std::string& abName,
                               script::FunctionRef callFun, const std::string& md5Code,
                               int32_t nTimeOut) {
    if (NetMgr* m = Instance())
        m->GetUrlAbContent(url, abName, std::move(callFun), md5Code, nTimeOut);
}

void NetMgr::DownLoadFileToUpdateByUrl(const std::string& url, const std::string& FileName,
                                       const std::string& Dir, const std::string& md5Code,
                                       script::FunctionRef callFun, int32_t timeout) {
    if (NetMgr* m = Instance())
        m->DownLoadFileToUpdate(url, FileName, Dir, md5Code, std::move(callFun), timeout);
}

// Blocks the calling thread until the request ends, unlike the routines. An empty body is still a
// value; only a failure gives nullopt.
std::optional<std::string> NetMgr::GetTextByUrl(const std::string& method, const std::string& url) {
    NetMgr* m = Instance();
    if (!m) return std::nullopt;
    http::Request request = makeRequest(method.c_str(), url, GetTextTimeOut());
    const http::Response r = m->httpClient().perform(request);
    std::string failure = r.error;
    // An error status is a failure here, as for any web request that reads a body.
    if (r.received && r.status >= 400) failure = "HTTP status " + std::to_string(r.status);
    // A received response can fail too, through its error text or its status: 404 becomes "HTTP
    // status 404", while 399 passes.
    if (!r.received || !failure.empty()) {
        m->logError("Http请求异常，info = " + failure + "，Url = " + url);
        return std::nullopt;
    }
    return r.body;
}

// Turns the query of a URL into form fields, copying names and values as written, with no
// percent-decoding. request.url is left alone, and a URL without '?' adds no fields.
void NetMgr::ArgsGetToPost(const std::string& url, http::Request& request) {
    const size_t q = url.find('?');
    if (q == std::string::npos) return;
    const std::string_view query = std::string_view(url).substr(q + 1);
    size_t start = 0;
    // `<=` lets the scan end cleanly after a trailing '&'. For "a=1&" the second pass starts at 4,
    // the size, finds an empty piece, and moves start to 5, which ends the loop.
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string_view::npos) amp = query.size();
        const std::string_view piece = query.substr(start, amp - start);
        start = amp + 1;
        if (piece.empty()) continue;  // "a=1&&b=2" or a trailing "&": no field
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            // A bare flag is a field with an empty value.
            request.formFields.emplace_back(std::string(piece), "");
            continue;
        }
        // The value stops at a second '='. For "a=b=c", eq is 1 and eq2 is 3, so the length is 3 -
        // 1 - 1 = 1 and the field is a with value "b".
        const size_t eq2 = piece.find('=', eq + 1);
        const std::string_view value =
            piece.substr(eq + 1, (eq2 == std::string_view::npos ? piece.size() : eq2) - eq - 1);
        request.formFields.emplace_back(std::string(piece.substr(0, eq)), std::string(value));
    }
}

// ---- HTTP routines -------------------------------------------------------------------------

void NetMgr::GetUrlContent(const std::string& url, script::FunctionRef callFun, int32_t timeOut) {
    startRoutine(HttpByGet(url, std::move(callFun), timeOut));
}

void NetMgr::PostUrlContent(const std::string& url, script::FunctionRef callFun, int32_t timeOut) {
    startRoutine(HttpByPost(url, std::move(callFun), timeOut));
}

void NetMgr::GetUrlAbContent(const std::string& url, const std::string& abName,
                             script::FunctionRef callFun, const std::string& md5Code,
                             int32_t timeOut) {
    startRoutine(HttpByGetAbText(url, abName, std::move(callFun), md5Code, timeOut));
}

void NetMgr::DownLoadFileToUpdate(const std::string& url, const std::string& fileName,
                                  const std::string& saveDir, const std::string& md5Code,
                                  script::FunctionRef callFun, int32_t timeOut) {
    startRoutine(OnDownToUpdate(url, fileName, saveDir, md5Code, std::move(callFun), timeOut));
}

std::function<void(const std::string&)> NetMgr::overLimitLog() {
    return [this](const std::string& line) { logError(line); };
}

// The parameters are taken by value because the coroutine runs on after its caller has returned;
// references would dangle at the first co_await.
engine::Routine NetMgr::HttpByGet(std::string url, script::FunctionRef callFun, int32_t timeout) {
    auto pending = sendRequest(*http_, makeRequest("GET", url, timeout), overLimitLog());
    while (!pending->response) co_await engine::nextFrame();
    const http::Response& r = *pending->response;
    // Unlike GetTextByUrl, the status is not looked at: an error page that was received reaches
    // the script as 1 with its body. Every failure without a response is reported as "time out".
    if (r.received)
        callOnce(callFun, 1, r.body);
    else
        callOnce(callFun, -1, std::string("time out"));
}

engine::Routine NetMgr::HttpByPost(std::string url, script::FunctionRef callFun, int32_t timeout) {
    http::Request request = makeRequest("POST", url, timeout);
    // Has to come before the request is moved into sendRequest, which sends it at once.
    ArgsGetToPost(url, request);
    auto pending = sendRequest(*http_, std::move(request), overLimitLog());
    while (!pending->response) co_await engine::nextFrame();
    const http::Response& r = *pending->response;
    if (r.received)
        callOnce(callFun, 1, r.body);
    else
        callOnce(callFun, -1, std::string("time out"));
}

engine::Routine NetMgr::HttpByGetAbText(std::string url, std::string abName,
                                        script::FunctionRef callFun, std::string md5Code,
                                        int32_t timeout) {
    auto pending = sendRequest(*http_, makeRequest("GET", url, timeout), overLimitLog());
    while (!pending->response) co_await engine::nextFrame();
    const http::Response& r = *pending->response;
    if (!r.received) {
        callOnce(callFun, -1, std::string("time out"));
        co_return;
    }
    const std::string md5 = resources::BaseUtil::md5(bytesOf(r.body));
    // The check cannot be skipped: an empty md5Code does not match either, whereas OnDownToUpdate
    // takes it to mean no check. The comparison is exact, so the case of the digits counts.
    if (md5 != md5Code) {
        callOnce(callFun, -5, std::string("md5 does not match"));
        logError("版本文件md5不对, cur = " + md5 + ", need = " + md5Code);
        co_return;
    }
    const auto text = textFromBundle(engine().assets(), r.body, abName);
    if (!text)
        callOnce(callFun, -4, std::string());
    else if (*text)
        callOnce(callFun, 1, **text);
    else
        callOnce(callFun, -3, "not fond file " + abName + "in" + url);
}

// Each report ends with fileName, so one script function can serve several downloads. The codes
// are 1 for saved, -1 for no response, -2 for a wrong md5 and -3 for a failed save.
engine::Routine NetMgr::OnDownToUpdate(std::string url, std::string fileName, std::string saveDir,
                                       std::string md5Code, script::FunctionRef callFun,
                                       int32_t timeout) {
    auto pending = sendRequest(*http_, makeRequest("GET", url, timeout), overLimitLog());
    while (!pending->response) co_await engine::nextFrame();
    const http::Response& r = *pending->response;
    if (!r.received) {
        callOnce(callFun, -1, std::string("error"), fileName);
        co_return;
    }
    const std::string md5 = resources::BaseUtil::md5(bytesOf(r.body));
    if (!md5Code.empty() && md5Code != md5) {
        callOnce(callFun, -2, std::string("md5_verify_fail"), fileName);
        logError("更新的文件md5不相同，文件名=" + fileName + ",my=" + md5Code + ", cur=" + md5);
        co_return;
    }
    // Saved (atomically) and recorded before the script hears "good", so a failed write is
    // never reported as a success.
    try {
        resources::BaseUtil::SaveFileToUpdateDir(fileName, saveDir, bytesOf(r.body));
    } catch (const std::exception& e) {
        logError("更新的文件保存失败，文件名=" + fileName + ", info = " + e.what());
        callOnce(callFun, -3, std::string("save_fail"), fileName);
        co_return;
    }
    // Reached only after a successful save, so a file that failed its check or its write is not
    // recorded.
    resources::ResMgr::Add2Update(fileName);
    callOnce(callFun, 1, std::string("good"), fileName);
}

}  // namespace net
