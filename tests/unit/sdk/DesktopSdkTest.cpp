// The bridges over the desktop native sides and the dev server's vendor services, on loopback:
// accounts, payments, push and sharing.
#include <fstream>

#include "DesktopSdkFixture.h"

namespace sdk::test {
namespace {

// Plays whole SDK flows from Lua through the bridge components and the desktop native sides to the
// vendor services on loopback. A script makes the calls, the answers come back on later frames,
// and the test waits for the expected count before it reads them. Answers have the form
// "Name|payload" and are kept in the Lua table events, which each step empties so that indexes
// start at 1 again. control() sets the services' outcome and has to run before the call it is
// meant to affect.
TEST_F(DesktopSdkTest, AndroidLoginPaymentPushAndShareFlows) {
    install();
    lua.doString(R"(
        sdk = SceneObject.New("SDKCallBack"):AddComponent(SDKCallBack)
        sdk:SetLuaFun(record) sdk:Init() sdk:InitSDK() sdk:Login()
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "OnInitSDK|success");
    EXPECT_TRUE(matches(
        event(2),
        R"(SDKLogin\|\{"code":"0","account":"player","userid":"\d+","token":"[0-9a-f]{32}"\})"))
        << event(2);

    lua.doString(
        R"(events = {} sdk:Recharge("s1", "srv", "r1", "hero", "9", "6", "gem", "Gems", "", "ext-1"))");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_TRUE(matches(event(1), "SDKRechargeOrderIdCallBack\\|[0-9a-f]{32}"));
    EXPECT_EQ(event(2), "SDKRecharge|ext-1");
    // Kept as a C++ string because the next script replaces events.
    const std::string firstOrder = event(1);

    // Denial strikes at payment, after the order is made: the order id event still arrives first,
    // and the failure follows it.
    control(R"({"pay":"deny"})");
    lua.doString(
        R"(events = {} sdk:Recharge("s1", "srv", "r1", "hero", "9", "6", "gem", "Gems", "", "ext-2"))");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_NE(event(1), firstOrder);  // every order its own id
    EXPECT_EQ(event(2), "SDKRechargeFaile|payment denied");

    // The get comes right after the set, so its answer must already carry the new alias, and the
    // three answers must keep the order of the calls.
    lua.doString(R"(events = {} sdk:KpSetAlias("hero-7") sdk:KpGetAlias() sdk:Logout())");
    ASSERT_TRUE(eventsReach(3));
    EXPECT_EQ(event(1), R"(SDKKpAliasOpResult|{"code":"0","op":"set","alias":"hero-7"})");
    EXPECT_EQ(event(2), R"(SDKKpAliasOpResult|{"code":"0","op":"get","alias":"hero-7"})");
    EXPECT_EQ(event(3), "SDKLogout");

    // The temporary stream closes at once, so the picture exists before it is shared. The second
    // share names a file that does not exist and must end in code 2, not in silence.
    std::ofstream(dir / "pic.png") << "png bytes";
    lua.doString("events = {} sdk:FbShare('" + (dir / "pic.png").string() +
                 "', 'http://game') sdk:FbShare('/no/such.png', 'http://game')");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "ShareCallBack|1");
    EXPECT_EQ(event(2), "ShareCallBack|2");
    lua.doString("sdk:CopyToClipboard('copied') clip = sdk:GetTextFromClipboard()");
    EXPECT_EQ(luaText("clip"), "copied");
    EXPECT_GT(luaNumber("sdk:FreeDisk()"), 0);
}

TEST_F(DesktopSdkTest, IosAnswersAreTheSdksJsonRecords) {
    install();
    // Set before login() so that the first login is already refused.
    control(R"({"login":"refuse"})");
    lua.doString(R"(
        ios = SceneObject.New("SdkIosCallback"):AddComponent(SdkIosCallback)
        ios:SetLuaFun(record) ios:init() ios:login()
    )");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), "OnInitSDK|1");
    // A refusal is a full record with code 1 and a message, under the same event name as a
    // successful login.
    EXPECT_EQ(event(2),
              R"(SDKLogin|{"code":"1","errorMsg":"login refused","sysType":"ios","type":"1"})");
    control(R"({"login":"accept","pay":"deny"})");
    lua.doString("events = {} ios:login() ios:pay(6, 's', 'n', 'p', 'hero', 'gem', 'Gems', 'x')");
    ASSERT_TRUE(eventsReach(2));
    // The user id, sign and timestamp differ from run to run, so their shape alone is checked; the
    // other fields are fixed text.
    EXPECT_TRUE(matches(
        event(1),
        R"(SDKLogin\|\{"partnerUid":"\d+","uid":"player","sign":"[0-9a-f]{32}","timestamp":"\d+","chanelId":"desktop","channelLable":"desktop","sysType":"ios","type":"1"\})"))
        << event(1);
    EXPECT_EQ(event(2), "SDKRechargeFaile|payment denied");
    control(R"({"pay":"success"})");
    lua.doString("events = {} ios:pay(6, 's', 'n', 'p', 'hero', 'gem', 'Gems', 'x') ios:logout()");
    ASSERT_TRUE(eventsReach(2));
    EXPECT_EQ(event(1), R"(SDKRecharge|{"code":"0","msg":"paid","sysType":"ios"})");
    EXPECT_EQ(event(2), "SDKLogout|0");
    const std::string orders = get("/vendor/orders").body;
    // Two pay() calls were made, one denied and one paid, and both are on record. Index 1 is
    // therefore the later, paid order.
    ASSERT_EQ(jsonSize(orders), 2u);
    EXPECT_EQ(jsonAt(orders, "/1/request/clientOrderId").size(), 32u);
}

TEST_F(DesktopSdkTest, SharesTheScreenshotFileAndReportsTheServicesOutcome) {
    install();
    lua.doString(R"(
        share = SceneObject.New("Share"):AddComponent(SharekitTool)
        share:InitSharekit()
        share:SetPlantFormParams("k", "s", "wx", "wxs", "qq", "qqk", "wb", "wbs", "fb", "fbs")
        codes = {}
        function onShare(code) codes[#codes + 1] = code end
        share:SharekitByPlantForm(5, onShare)
    )");
    // This first share runs before the image file exists, so the failure is found while reading
    // it.
    ASSERT_TRUE(framesUntil("#codes == 1"));
    EXPECT_EQ(luaText("codes[1]"), "2");  // no screenshot yet: the SDK's own failure
    EXPECT_TRUE(
        logs->contains("[I] fail! throwable stack = desktop share: reading the image; "
                       "error msg = image file not found: " +
                       (dir / "cache" / "shareShot.png").string()));
    std::filesystem::create_directories(dir / "cache");
    std::ofstream(dir / "cache" / "shareShot.png") << "a screenshot";
    for (const char* outcome : {"success", "cancel", "fail"}) {
        control(std::string(R"({"share":")") + outcome + "\"}");
        lua.doString("share:SharekitByPlantForm(5, onShare)");
        // The target is the count read just after the request plus one: with one code present it
        // waits for two. This relies on the callback arriving on a later frame, not inside
        // doString.
        ASSERT_TRUE(framesUntil("#codes == " + std::to_string(luaNumber("#codes") + 1)));
    }
    // The leading 2 is the missing file; then success gives 1, cancel gives 3 and fail gives 2.
    EXPECT_EQ(luaText("table.concat(codes, ',')"), "2,1,3,2");
    const std::string log = get("/vendor/share").body;
    // Four shares were requested but three are logged, because the one without an image never
    // reached the service.
    ASSERT_EQ(jsonSize(log), 3u);
    EXPECT_EQ(jsonAt(log, "/0/platform"), "23");
    EXPECT_EQ(jsonAt(log, "/0/imagePath"), (dir / "cache" / "shareShot.png").string());
    // "a screenshot" is 12 bytes long, so the service saw the whole file.
    EXPECT_EQ(jsonAt(log, "/0/imageSize"), "12");
    EXPECT_EQ(jsonAt(log, "/0/configured"), "1");
}

TEST_F(DesktopSdkTest, TheVoiceStoreAnswersRangeRequests) {
    const Reply up = post("/vendor/voice/files?fileid=f1", "0123456789", "audio/ogg");
    ASSERT_EQ(up.status, 200);
    EXPECT_EQ(jsonAt(up.body, "/fileid"), "f1");
    // The service returns an absolute URL, while get() takes a path, so the fixture's base address
    // is cut off.
    const std::string path = jsonAt(up.body, "/url").substr(url.size());
    // Both ends of a byte range are included: 3 to 6 is four bytes, "3456". The status is 206 for
    // partial content.
    const Reply part = get(path, "bytes=3-6");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "3456");
    EXPECT_EQ(get("/vendor/voice/files/999").status, 404);
}

}  // namespace
}  // namespace sdk::test
