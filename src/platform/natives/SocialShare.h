// The social sharing SDK: a component beside the game's share component, holding the
// services' application keys and carrying shares out through a share service.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

namespace natives {

// The SDK's share states, as its result handler reports them.
enum class ShareState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// The SDK's service numbers.
namespace SharePlatform {
constexpr int SinaWeibo = 1, QZone = 6, Facebook = 10, WeChat = 22, WeChatMoments = 23, QQ = 24;
}

// What one share carries: the content type and named entries ("text", "imageUrl",
// "imagePath", "title", "titleUrl", "site", "siteUrl", "url", "comment", "musicUrl").
struct ShareContent {
    int type = 0;
    std::vector<std::pair<std::string, std::string>> entries;
    void set(const std::string& key, std::string value);
    // The entry's value, or nullptr.
    const std::string* find(const std::string& key) const;
};

struct ShareSettings {
    std::string appKey, appSecret;
    std::map<int, std::map<std::string, std::string>> platforms;  // service number -> keys
};

// Carries a share out. `done` may be called on any thread, once.
class ShareService {
public:
    using Done = std::function<void(ShareState, nlohmann::json result)>;
    virtual ~ShareService() = default;
    virtual void share(int platform, const ShareSettings& settings, const ShareContent& content,
                       Done done) = 0;
};

// Never reports: no share happens.
class InertShareService final : public ShareService {
public:
    void share(int, const ShareSettings&, const ShareContent&, Done) override {}
};

class SocialShare : public engine::Component {
public:
    using ResultHandler = std::function<void(int reqID, ShareState state, int platform,
                                             const nlohmann::json& result)>;

    void setResultHandler(ResultHandler handler) { handler_ = std::move(handler); }
    void setAppKey(std::string appKey, std::string appSecret);
    void setPlatformConfig(int platform, std::map<std::string, std::string> keys);
    const ShareSettings& settings() const { return settings_; }
    void initialize() { initialized_ = true; }
    bool initialized() const { return initialized_; }
    // Starts a share; its result reaches the handler on the main thread. Returns its id.
    int shareContent(int platform, const ShareContent& content);

    void awake() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    ShareService* service_ = nullptr;
    InertShareService inert_;
    ShareSettings settings_;
    ResultHandler handler_;
    bool initialized_ = false;
    int nextRequest_ = 1;
};

}  // namespace natives
