// Content is rebuilt at each share from the fields, so a script may change any of them
// between shares.
#include "sdk/SharekitTool.h"

#include <filesystem>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace sdk {

// Shares text, links and images through the social sharing SDK and hands a small result code back
// to a script function. InitSharekit has to run first, as it finds the SDK component; the keys
// then go in through SetPlantFormParams, which also starts the SDK. Content fields are filled
// separately and turned into a ShareContent at the moment of sharing. The SDK's answer comes back
// through OnShareResultHandler, which calls the function stored by the latest share.
void SharekitTool::awake() {
    // Joins with ssname as it stands now; changing ssname after awake does not move this path.
    strImagtPath = (std::filesystem::path(engine().app().temporaryCacheDir()) / ssname).string();
}

void SharekitTool::InitSharekit() {
    // An SDK component already on the scene object is reused, so a second call does not add
    // another one.
    ssdk = sceneObject().getComponent<natives::SocialShare>();
    if (!ssdk) ssdk = &sceneObject().addComponent<natives::SocialShare>();
    // The handler holds a Ref and not a plain pointer, because the SDK may answer after this
    // component is gone; get() then gives null and the result is dropped.
    ssdk->setResultHandler(
        [self = engine::Ref<SharekitTool>(*this)](int reqID, natives::ShareState state,
                                                  int platform, const nlohmann::json& result) {
            if (SharekitTool* tool = self.get())
                tool->OnShareResultHandler(reqID, state, platform, result);
        });
}

void SharekitTool::SetPlantFormParams(
    const std::string& appKey, const std::string& appSecret, const std::string& wechatAppId,
    const std::string& wechatAppSecret, const std::string& qqAppId, const std::string& qqAppKey,
    const std::string& sinaAppKey, const std::string& sinaAppSecret,
    const std::string& facebookConsumerKey, const std::string& facebookConsumerSecret) {
    namespace P = natives::SharePlatform;
    if (!ssdk) return;
    // The app key and every platform's settings go in before initialize, which comes last so that
    // the SDK starts with all of them in place.
    ssdk->setAppKey(appKey, appSecret);
    // WeChat's keys serve WeChat Moments too, and QQ's serve QZone.
    for (int p : {P::WeChat, P::WeChatMoments})
        ssdk->setPlatformConfig(p, {{"AppId", wechatAppId}, {"AppSecret", wechatAppSecret}});
    for (int p : {P::QQ, P::QZone})
        ssdk->setPlatformConfig(p, {{"AppId", qqAppId}, {"AppKey", qqAppKey}});
    ssdk->setPlatformConfig(P::SinaWeibo, {{"AppKey", sinaAppKey}, {"AppSecret", sinaAppSecret}});
    ssdk->setPlatformConfig(P::Facebook, {{"ConsumerKey", facebookConsumerKey},
                                          {"ConsumerSecret", facebookConsumerSecret}});
    ssdk->initialize();
}

void SharekitTool::InitShareContentPramas(
    const std::string& strdes, const std::string& strurl, const std::string& strimagtpath,
    const std::string& strurldes, int32_t contenttype, const std::string& strimageurl,
    const std::string& strtile, const std::string& strtitleurl, const std::string& strsite,
    const std::string& strsiteurl, const std::string& strcoment, const std::string& strmusicurl) {
    strDes = strdes;
    strUrl = strurl;
    // Only the image path survives an empty argument, which keeps the default from awake or an
    // earlier path. Every other field is overwritten, so an empty text clears what a previous
    // share used.
    if (!strimagtpath.empty()) strImagtPath = strimagtpath;
    strUrlDes = strurldes;
    contentType = contenttype;
    strImageUrl = strimageurl;
    strTitile = strtile;
    strTitleUrl = strtitleurl;
    strSite = strsite;
    strSiteUrl = strsiteurl;
    strComent = strcoment;
    strMusicUrl = strmusicurl;
}

// Builds a fresh content object from the fields and changes none of them. Empty texts are left out
// altogether, so the SDK sees a missing key and not an empty value.
natives::ShareContent SharekitTool::buildContent() const {
    natives::ShareContent content;
    auto setIf = [&content](const char* key, const std::string& value) {
        if (!value.empty()) content.set(key, value);
    };
    setIf("text", strDes);
    // Type 1 carries only the text, title and site entries; image, url, comment and music fields
    // are ignored even when filled. Every other type takes the branch below, where a non-empty
    // image URL wins over the local path and just one of the two is set.
    if (contentType == 1) {
        setIf("title", strTitile);
        setIf("titleUrl", strTitleUrl);
        setIf("site", strSite);
        setIf("siteUrl", strSiteUrl);
    } else {
        // The local path is always set, so the default screenshot file is what gets shared.
        if (!strImageUrl.empty())
            content.set("imageUrl", strImageUrl);
        else
            content.set("imagePath", strImagtPath);
        setIf("title", strTitile);
        setIf("titleUrl", strTitleUrl);
        setIf("site", strSite);
        setIf("siteUrl", strSiteUrl);
        setIf("url", strUrl);
        setIf("comment", strComent);
        setIf("musicUrl", strMusicUrl);
    }
    content.type = contentType;
    return content;
}

int32_t SharekitTool::servicePlatform(int32_t plantform) {
    namespace P = natives::SharePlatform;
    // The listed services pass through unchanged. WeChat Moments is not listed but comes out the
    // same through the default: 23 gives 23, and so does an unknown number such as 0.
    switch (plantform) {
        case P::SinaWeibo:
        case P::QZone:
        case P::Facebook:
        case P::WeChat:
        case P::QQ:
            return plantform;
        default:
            return P::WeChatMoments;
    }
}

void SharekitTool::SharekitByPlantForm(int32_t plantform, script::FunctionRef f) {
    // Without the SDK component the function is dropped uncalled, so the script gets no code for
    // this share.
    if (!ssdk) return;
    const natives::ShareContent content = buildContent();
    // Stored before the share starts, so that an answer finds it in place. One function is held at
    // a time: a newer share replaces it, and an answer still due from an earlier share then goes
    // to the newer function.
    luaFun = std::move(f);
    ssdk->shareContent(servicePlatform(plantform), content);
}

namespace {
// Reads one entry for the log. A result that is not an object, or lacks the key, gives an empty
// text. Strings come back without quotes and other values as JSON text, so the number 7 gives 7.
std::string entry(const nlohmann::json& result, const char* key) {
    if (!result.is_object() || !result.contains(key)) return {};
    const auto& v = result.at(key);
    return v.is_string() ? v.get<std::string>() : v.dump();
}
}  // namespace

void SharekitTool::OnShareResultHandler(int, natives::ShareState state, int,
                                        const nlohmann::json& result) {
    engine::Log& log = engine().log();
    // The code starts at 1 and only Cancel (3) and Fail (2) change it; the Success branch just
    // adds a log line.
    int code = 1;
    if (state == natives::ShareState::Cancel) {
        log.info("cancel !");
        code = 3;
    } else if (state == natives::ShareState::Fail) {
        log.info("fail! throwable stack = " + entry(result, "stack") +
                 "; error msg = " + entry(result, "msg"));
        code = 2;
    } else if (state == natives::ShareState::Success) {
        // The replace handler puts a substitute character in place of invalid UTF-8, where the
        // default setting of dump would throw.
        log.info("share result :" +
                 result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    log.info("分享的结果回调函数xxxxxxxxxxxxxxxxxxxxxx" + std::to_string(static_cast<int>(state)) +
             "-------" + std::to_string(code));
    // The function is kept after the call, so a further result reaches it too.
    if (luaFun.valid()) luaFun.tryInvoke(code);
}

}  // namespace sdk
