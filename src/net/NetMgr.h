// The network manager: game sockets under handles, their event queue, and HTTP requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/GameSocket.h"
#include "platform/engine/Component.h"
#include "platform/script/Reference.h"

namespace engine {
class Log;
}
namespace http {
class Client;
struct Request;
}  // namespace http

namespace net {

// One component on the boot object. Socket threads only ever queue events (TcpAddMsg); the
// per-frame update swaps the whole queue out under the lock and calls scripts outside it.
// Every other member is for the main thread.
class NetMgr : public engine::Component {
public:
    NetMgr();
    ~NetMgr() override;

    static NetMgr* Instance() { return gInstance.load(std::memory_order_acquire); }

    // Script-facing statics; without a manager they return -1 / false / nothing.
    static int32_t NewTcpSocket();
    static void SetTcpCall(int32_t handle, script::FunctionRef funCall);
    static bool TcpConnect(int32_t handle, const std::string& strUrl, int32_t nPort,
                           int32_t nOutTime);
    static bool TcpShutDown(int32_t handle);
    static void TcpSend(int32_t handle, const ByteBuffer& buffer);
    // Any thread.
    static void TcpAddMsg(int32_t handle, ByteBufferPtr buffMsg);
    static void TcpDelete(int32_t handle);
    static void GetContentByUrl(const std::string& url, script::FunctionRef callFun,
                                int32_t nTimeOut);
    static void PostContentByUrl(const std::string& url, script::FunctionRef callFun,
                                 int32_t nTimeOut);
    static void GetAbContentByUrl(const std::string& url, const std::string& abName,
                                  script::FunctionRef callFun, const std::string& md5Code,
                                  int32_t nTimeOut);
    static void DownLoadFileToUpdateByUrl(const std::string& url, const std::string& FileName,
                                          const std::string& Dir, const std::string& md5Code,
                                          script::FunctionRef callFun, int32_t timeout);
    // Blocks for at most GetTextTimeOut() seconds; none on any failure (logged).
    static std::optional<std::string> GetTextByUrl(const std::string& method,
                                                   const std::string& url);

    // Adds the query pairs of `url` as form fields of `request`.
    static void ArgsGetToPost(const std::string& url, http::Request& request);

    // Limit of the blocking request, in seconds (default 30): a silent server must not hold
    // the main thread for ever.
    /// The most bytes an HTTP response body may bring, after decompression (read when the
    /// manager is created). A larger body fails its request as one without a response would,
    /// with a log line.
    inline static std::size_t maxHttpBodyBytes = std::size_t{256} << 20;
    static int32_t GetTextTimeOut() { return nGetTextTimeOut.load(); }
    static void SetGetTextTimeOut(int32_t seconds) { nGetTextTimeOut.store(seconds); }

    // Instance operations behind the statics.
    int32_t createNewSocket();
    void setSocketCall(int32_t handle, script::FunctionRef funCall);
    bool socketConnect(int32_t handle, const std::string& url, int32_t port, int32_t timeOut);
    bool socketDisConnct(int32_t handle);
    void socketSend(int32_t handle, std::span<const uint8_t> bytes);
    void socketDestory(int32_t handle);
    void AddNetMsg(int32_t handle, ByteBufferPtr buffMsg);
    void GetUrlContent(const std::string& url, script::FunctionRef callFun, int32_t timeOut);
    void PostUrlContent(const std::string& url, script::FunctionRef callFun, int32_t timeOut);
    void GetUrlAbContent(const std::string& url, const std::string& abName,
                         script::FunctionRef callFun, const std::string& md5Code, int32_t timeOut);
    void DownLoadFileToUpdate(const std::string& url, const std::string& fileName,
                              const std::string& saveDir, const std::string& md5Code,
                              script::FunctionRef callFun, int32_t timeOut);

    GameSocket* socket(int32_t handle) {
        auto it = socketsDict.find(handle);
        return it == socketsDict.end() ? nullptr : it->second.get();
    }
    http::Client& httpClient() { return *http_; }

    // Hooks for sockets: the queue and the engine log, usable from any thread.
    static GameSocket::Hooks socketHooks();

    void awake() override;
    void update() override;
    void onDestroy() override;

    static std::atomic<NetMgr*> gInstance;
    static std::mutex m_lockObject;  // guards mNetMsg of the live manager

    int32_t nHandelIdx = 0;
    std::map<int32_t, std::unique_ptr<GameSocket>> socketsDict;

private:
    using Msg = std::pair<int32_t, ByteBufferPtr>;

    engine::Routine HttpByGet(std::string url, script::FunctionRef callFun, int32_t timeout);
    engine::Routine HttpByPost(std::string url, script::FunctionRef callFun, int32_t timeout);
    engine::Routine HttpByGetAbText(std::string url, std::string abName,
                                    script::FunctionRef callFun, std::string md5Code,
                                    int32_t timeout);
    engine::Routine OnDownToUpdate(std::string url, std::string fileName, std::string saveDir,
                                   std::string md5Code, script::FunctionRef callFun,
                                   int32_t timeout);
    void deliver(const Msg& msg);
    void logError(const std::string& text);
    std::function<void(const std::string&)> overLimitLog();
    // A one-shot callback: called once, then released.
    template <class... A>
    void callOnce(script::FunctionRef& f, A&&... args);

    static std::atomic<int32_t> nGetTextTimeOut;
    static std::mutex logMutex_;
    static engine::Log* log_;  // the live manager's engine log, under logMutex_

    std::vector<Msg> mNetMsg;      // under m_lockObject
    std::vector<Msg> delivering_;  // main thread: the batch being delivered
    std::unique_ptr<http::Client> http_;
    int pollCallback_ = 0;
    engine::Log* myLog_ = nullptr;
};

}  // namespace net
