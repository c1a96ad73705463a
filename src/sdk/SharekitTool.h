// The share bridge: scripts set the services' keys and the content (the screenshot file by
// default), pick a service and get a result code back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/natives/SocialShare.h"
#include "platform/script/Reference.h"

namespace sdk {

class SharekitTool : public engine::Component {
public:
    natives::SocialShare* ssdk = nullptr;  // the sharing SDK beside this component
    script::FunctionRef luaFun;
    std::string ssname = "shareShot.png";
    std::string strDes;
    std::string strImagtPath;  // the temporary cache directory joined with ssname
    std::string strUrl;
    std::string strUrlDes;
    int32_t contentType = 2;
    std::string strImageUrl;
    std::string strTitile;
    std::string strTitleUrl;
    std::string strSite;
    std::string strSiteUrl;
    std::string strComent;
    std::string strMusicUrl;

    void InitSharekit();
    // Until InitSharekit has run, the other operations do nothing.
    void SetPlantFormParams(const std::string& appKey, const std::string& appSecret,
                            const std::string& wechatAppId, const std::string& wechatAppSecret,
                            const std::string& qqAppId, const std::string& qqAppKey,
                            const std::string& sinaAppKey, const std::string& sinaAppSecret,
                            const std::string& facebookConsumerKey,
                            const std::string& facebookConsumerSecret);
    void InitShareContentPramas(const std::string& strdes, const std::string& strurl,
                                const std::string& strimagtpath, const std::string& strurldes,
                                int32_t contenttype, const std::string& strimageurl,
                                const std::string& strtile, const std::string& strtitleurl,
                                const std::string& strsite, const std::string& strsiteurl,
                                const std::string& strcoment, const std::string& strmusicurl);
    void SharekitByPlantForm(int32_t plantform, script::FunctionRef f);

    // What a share to the SDK carries, built from the fields.
    natives::ShareContent buildContent() const;
    // Services 1, 6, 10, 22 and 24 as they are; any other number is WeChat Moments (23).
    static int32_t servicePlatform(int32_t plantform);
    // The SDK's result handler: logs, maps the state to 1 / 2 / 3, calls the script.
    void OnShareResultHandler(int reqID, natives::ShareState state, int platform,
                              const nlohmann::json& result);

    void awake() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

}  // namespace sdk
