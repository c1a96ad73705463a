// The share bridge: keys, content built per share, service numbers and result codes.
#include <thread>

#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "platform/natives/SocialShare.h"
#include "sdk/SharekitTool.h"

namespace sdk::test {
namespace {

// Answers each share from a thread of its own with the state the test sets.
class ScriptedShareService : public natives::ShareService {
public:
    void share(int platform, const natives::ShareSettings& settings,
               const natives::ShareContent& content, Done done) override {
        platforms.push_back(platform);
        contents.push_back(content);
        lastSettings = settings;
        // `done` runs on a foreign thread, but the join means it has finished before share()
        // returns. Tests therefore need no waiting, just a frame to bring the result to the
        // script.
        std::thread([done, s = state, r = result] { done(s, r); }).join();
    }
    natives::ShareState state = natives::ShareState::Success;
    // Starts as an empty object, not as JSON null, which is what a default-constructed value would
    // be.
    nlohmann::json result = nlohmann::json::object();
    std::vector<int> platforms;
    std::vector<natives::ShareContent> contents;
    natives::ShareSettings lastSettings;
};

class SharekitToolTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        // The service has to be provided before the script below calls InitSharekit.
        eng.services().provide<natives::ShareService>(&service);
        lua.doString(R"(
            share = SceneObject.New("Share"):AddComponent(SharekitTool)
            share:InitSharekit()
            share:SetPlantFormParams("k", "s", "wx", "wxs", "qq", "qqk", "wb", "wbs", "fb", "fbs")
            codes = {}
            function onShare(code) codes[#codes + 1] = code end
        )");
    }
    // Lies in the cache directory that the base fixture sets, under the file name the bridge uses
    // for its screenshot.
    std::string shotPath() { return (dir / "cache" / "shareShot.png").string(); }
    std::string entries(const natives::ShareContent& c) {
        std::string out = std::to_string(c.type);
        // Writes the type and then each entry as key=value, for example "1 text=body title=T
        // site=site". Comparing the whole text also shows that nothing extra was sent.
        for (const auto& [k, v] : c.entries) out += " " + k + "=" + v;
        return out;
    }
    ScriptedShareService service;
};

TEST_F(SharekitToolTest, KeysGoToTheSdkSettingsWithWeChatAndQqSharedByTheirSiblings) {
    // The settings are read from what the service received, so one share is needed to see them.
    lua.doString("share:SharekitByPlantForm(22, onShare)");
    eng.runFrame();
    const auto& s = service.lastSettings;
    EXPECT_EQ(s.appKey + "," + s.appSecret, "k,s");
    using M = std::map<std::string, std::string>;
    EXPECT_EQ(s.platforms.at(22), (M{{"AppId", "wx"}, {"AppSecret", "wxs"}}));
    // 22 and 23 get one pair of keys and 24 and 6 another, although the script passes each pair
    // once.
    EXPECT_EQ(s.platforms.at(23), s.platforms.at(22));
    EXPECT_EQ(s.platforms.at(24), (M{{"AppId", "qq"}, {"AppKey", "qqk"}}));
    EXPECT_EQ(s.platforms.at(6), s.platforms.at(24));
    EXPECT_EQ(s.platforms.at(1), (M{{"AppKey", "wb"}, {"AppSecret", "wbs"}}));
    EXPECT_EQ(s.platforms.at(10), (M{{"ConsumerKey", "fb"}, {"ConsumerSecret", "fbs"}}));
    EXPECT_TRUE(eng.findObject("Share")->getComponent<natives::SocialShare>()->initialized());
}

TEST_F(SharekitToolTest, ServiceNumbersMapToTheSdkPlatforms) {
    lua.doString(
        "for _, p in ipairs({1, 6, 10, 22, 23, 24, 5, 0, -3, 99}) do "
        "share:SharekitByPlantForm(p, onShare) end");
    // The six supported numbers pass through unchanged; 5, 0, -3 and 99 all fall back to 23.
    EXPECT_EQ(service.platforms, (std::vector<int>{1, 6, 10, 22, 23, 24, 23, 23, 23, 23}));
}

TEST_F(SharekitToolTest, ImageContentCarriesTheScreenshotPathWithoutAWebImage) {
    lua.doString("share:SharekitByPlantForm(10, onShare)");
    ASSERT_EQ(service.contents.size(), 1u);
    // No content has been set yet, so this is the default: an image share that carries only the
    // screenshot path.
    EXPECT_EQ(entries(service.contents[0]), "2 imagePath=" + shotPath());

    lua.doString(R"(
        share:InitShareContentPramas("body", "http://l", "", "ld", 2, "http://img", "T", "http://t",
                                     "site", "http://s", "nice", "http://m")
        share:SharekitByPlantForm(10, onShare)
        share:InitShareContentPramas("body", "http://l", "", "ld", 1, "", "T", "", "site", "", "", "")
        share:SharekitByPlantForm(10, onShare)
        share:InitShareContentPramas("", "", "/other.png", "", 4, "", "", "", "", "", "", "")
        share:SharekitByPlantForm(10, onShare)
        share:InitShareContentPramas("", "", "", "", 2, "", "", "", "", "", "", "")
        share:SharekitByPlantForm(10, onShare)
    )");
    // The list keeps growing over the test: index 0 is the share above, 1 to 4 are the four in the
    // script.
    ASSERT_EQ(service.contents.size(), 5u);
    // Given a web image, the content carries imageUrl and leaves out imagePath.
    EXPECT_EQ(entries(service.contents[1]),
              "2 text=body imageUrl=http://img title=T titleUrl=http://t site=site "
              "siteUrl=http://s url=http://l comment=nice musicUrl=http://m");
    // Type 1 carries neither an image nor the link, although a link was passed. Empty parameters
    // leave no entry at all.
    EXPECT_EQ(entries(service.contents[2]), "1 text=body title=T site=site");
    // The third parameter replaces the screenshot path, and with no web image it is what gets
    // sent.
    EXPECT_EQ(entries(service.contents[3]), "4 imagePath=/other.png");
    EXPECT_EQ(entries(service.contents[4]), "2 imagePath=/other.png");  // empty path keeps it
}

TEST_F(SharekitToolTest, ResultStatesBecomeCodesForTheLatestSharesFunction) {
    // `code` is the number the script function receives, and `line` a log entry that has to appear
    // in that round.
    struct Case {
        natives::ShareState state;
        nlohmann::json result;
        int code;
        const char* line;
    } cases[] = {
        {natives::ShareState::Success,
         {{"postId", "77"}},
         1,
         "[I] share result :{\"postId\":\"77\"}"},
        {natives::ShareState::Fail,
         {{"stack", "at x"}, {"msg", "no image"}},
         2,
         "[I] fail! throwable stack = at x; error msg = no image"},
        {natives::ShareState::Cancel, nlohmann::json::object(), 3, "[I] cancel !"},
        {natives::ShareState::Begin, nlohmann::json::object(), 1,
         "[I] 分享的结果回调函数xxxxxxxxxxxxxxxxxxxxxx0-------1"},
    };
    // Each round shares twice before a frame runs, first with an empty function and then with
    // onShare. Both results arrive in that frame and both go to onShare, the latest one.
    for (const Case& c : cases) {
        service.state = c.state;
        service.result = c.result;
        lua.doString(
            "share:SharekitByPlantForm(1, function() end) share:SharekitByPlantForm(1, onShare)");
        eng.runFrame();
        EXPECT_TRUE(logs->contains(c.line)) << c.line;
    }
    // The rounds give 1, 2, 3 and 1, each doubled. Begin is reported with the same code as
    // Success.
    EXPECT_EQ(luaText("table.concat(codes, ',')"), "1,1,2,2,3,3,1,1");  // two results per round
    // Looks back at the failure round, since the log is not cleared between rounds.
    EXPECT_TRUE(logs->contains("[I] 分享的结果回调函数xxxxxxxxxxxxxxxxxxxxxx2-------2"));
}

TEST_F(SharekitToolTest, BeforeInitSharekitNothingIsShared) {
    lua.doString(R"(
        local bare = SceneObject.New("Bare"):AddComponent(SharekitTool)
        bare:SetPlantFormParams("k", "s", "", "", "", "", "", "", "", "")
        bare:SharekitByPlantForm(22, onShare)
    )");
    // A frame is run so that a share put off until later would show up as well.
    eng.runFrame();
    EXPECT_TRUE(service.platforms.empty());
    // The platform component is missing too: setting keys and asking for a share do not add it
    // without InitSharekit.
    EXPECT_EQ(eng.findObject("Bare")->getComponent<natives::SocialShare>(), nullptr);
}

}  // namespace
}  // namespace sdk::test
