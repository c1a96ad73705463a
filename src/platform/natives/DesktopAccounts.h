// The desktop account, payment and push sides: the Android activity and the iOS entry
// points backed by the development server's vendor services. Answers are handed to `answer`
// (method name, text) from a worker thread; the host delivers them to the component's object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/natives/AndroidActivity.h"
#include "platform/natives/DesktopDevice.h"
#include "platform/natives/IosEntryPoints.h"
#include "platform/natives/VendorClient.h"
#include "platform/natives/WorkerThread.h"

namespace natives {

using AnswerFn = std::function<void(const std::string& method, const std::string& text)>;

struct DesktopAccountOptions {
    std::string vendorUrl;           ///< "http://127.0.0.1:PORT"
    std::string account = "player";  ///< the account the desktop login signs in as
    std::string device = "desktop";  ///< the device id push aliases are kept under
};

// What both systems' sides share: the session with the vendor services.
class DesktopAccountSession {
public:
    DesktopAccountSession(DesktopAccountOptions options, DesktopDevice& device);
    DesktopDevice& device() { return device_; }
    const DesktopAccountOptions& options() const { return options_; }
    WorkerThread& worker() { return worker_; }
    // Worker thread only.
    VendorJson login();
    VendorJson logout();
    VendorJson order(const VendorJson& request);
    VendorJson roles(const VendorJson& request);
    VendorJson setAlias(const std::string& alias);
    VendorJson getAlias();
    // A share from the image and link (the result code as a text: 1, 2 or 3).
    std::string share(const std::string& platform, const std::string& imagePath,
                      const std::string& url);
    VendorJson postShare(const VendorJson& body);

private:
    DesktopAccountOptions options_;
    DesktopDevice& device_;
    VendorClient client_;
    std::string token_;    // worker thread
    WorkerThread worker_;  // last: joined before the rest goes
};

class DesktopActivity final : public AndroidObject {
public:
    DesktopActivity(DesktopAccountSession& session, AnswerFn answer);
    void call(const std::string& method, const std::vector<std::string>& args) override;
    std::string callText(const std::string& method, const std::vector<std::string>& args) override;
    double callDouble(const std::string& method, const std::vector<std::string>& args) override;
    int exitCalls() const { return exitCalls_; }

private:
    void later(std::function<void()> job);
    DesktopAccountSession& session_;
    AnswerFn answer_;
    int exitCalls_ = 0;
};

class DesktopPlayerClass final : public AndroidPlayerClass {
public:
    explicit DesktopPlayerClass(std::shared_ptr<DesktopActivity> activity)
        : activity_(std::move(activity)) {}
    std::shared_ptr<AndroidObject> getStatic(const std::string& name) override {
        return name == "currentActivity" ? activity_ : nullptr;
    }

private:
    std::shared_ptr<DesktopActivity> activity_;
};

class DesktopIosEntryPoints final : public IosEntryPoints {
public:
    DesktopIosEntryPoints(DesktopAccountSession& session, AnswerFn answer);
    void DravoInit() override;
    void DravoLogin() override;
    void DravoUserCenter() override;
    void DravoLoginOut() override;
    void dravoSwitchAccount() override;
    void DravoPay(double money, const std::string& serverId, const std::string& serverName,
                  const std::string& playerId, const std::string& playerName,
                  const std::string& productId, const std::string& productName,
                  const std::string& orderId, const std::string& productExt) override;
    void dravoDataCount(const std::string& serverId, const std::string& serverName,
                        const std::string& playerId, const std::string& playerName,
                        const std::string& level, const std::string& statsInfo,
                        const std::string& extend1, const std::string& extend2) override;
    std::string dravoGetGameLogo() override;
    std::string dravoGetGameBg() override;
    void CopyStringToPasteBoard(const std::string& text) override;
    std::string CopyStringFromPasteBoard() override;
    std::string SdkGetSysLan() override;
    void dravoFbShare(const std::string& imagePath, const std::string& contentUrl) override;
    double SdkFreeDisk() override;

private:
    DesktopAccountSession& session_;
    AnswerFn answer_;
};

}  // namespace natives
