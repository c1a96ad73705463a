// Results hop to the main thread through the engine's posted tasks and are dropped when the
// component went away meanwhile.
#include "platform/natives/SocialShare.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace natives {

// Keeps share entries and settings, and passes each share to the service found at awake, or to the
// inert one. awake must run before shareContent, because the service pointer starts out null. The
// service's callback only posts a task; that task looks the component up again and calls the
// handler with the request's id.
void ShareContent::set(const std::string& key, std::string value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    entries.emplace_back(key, std::move(value));
}

const std::string* ShareContent::find(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

void SocialShare::awake() {
    service_ = engine().services().find<ShareService>();
    if (!service_) service_ = &inert_;
}

void SocialShare::setAppKey(std::string appKey, std::string appSecret) {
    settings_.appKey = std::move(appKey);
    settings_.appSecret = std::move(appSecret);
}

void SocialShare::setPlatformConfig(int platform, std::map<std::string, std::string> keys) {
    settings_.platforms[platform] = std::move(keys);
}

int SocialShare::shareContent(int platform, const ShareContent& content) {
    const int reqID = nextRequest_++;
    engine::Engine* eng = &engine();
    engine::Ref<SocialShare> self(*this);
    // The engine is captured as a bare pointer, so it must outlive pending shares; the component
    // is held through a Ref that may come back null.
    service_->share(platform, settings_, content,
                    [eng, self, reqID, platform](ShareState state, nlohmann::json result) {
                        eng->post([self, reqID, platform, state, result = std::move(result)] {
                            SocialShare* share = self.get();
                            if (share && share->handler_)
                                share->handler_(reqID, state, platform, result);
                        });
                    });
    return reqID;
}

}  // namespace natives
