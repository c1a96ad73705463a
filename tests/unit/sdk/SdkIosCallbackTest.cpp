// The iOS bridge: entry points, JSON answers checked and passed on, logging without secrets.
#include <set>

#include <gtest/gtest.h>

#include "RecordingNatives.h"
#include "SdkFixture.h"
#include "platform/engine/Messages.h"
#include "sdk/SdkIosCallback.h"

namespace sdk::test {
namespace {

// Checks the iOS bridge from both ends. Script calls on the component end as lines in the
// recording entry points, and native answers are posted by name to the object "SdkIosCallback",
// where they become script events and log lines. Every test gets a fresh component with `record`
// as its event function. JSON answers have to carry the expected string fields before an event is
// raised, and the signature in a login answer goes to the script but must stay out of the log.
class SdkIosCallbackTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        // Provided before the script creates the component, so the recorder is in place from the
        // component's start.
        eng.services().provide<natives::IosEntryPoints>(&ios);
        lua.doString(R"(
            iosObject = SceneObject.New("SdkIosCallback")
            ios = iosObject:AddComponent(SdkIosCallback)
            ios:SetLuaFun(record)
        )");
    }
    void answer(const char* method, const std::string& text) {
        engine::postMessage(eng, "SdkIosCallback", method, text);
        // Running a frame per answer delivers each one before the next is posted.
        eng.runFrame();
    }
    RecordingIos ios;
};

TEST_F(SdkIosCallbackTest, OperationsCallTheEntryPoints) {
    lua.doString(R"(
        ios:init() ios:login() ios:open_user_center() ios:logout() ios:switch_account()
        ios:pay(6.5, "s1", "srv", "p1", "hero", "gem60", "60 gems", "extra")
        ios:upload_stats("s1", "srv", "p1", "hero", "12", "info", "e1", "e2")
        ios:CopyToClipboard("c") ios:FbShare("/i.png", "http://l")
        got = table.concat({ios:GetGameLogo(), ios:GetGameBg(), ios:GetTextFromClipboard(),
                            ios:GetSysLan(), tostring(ios:FreeDisk())}, ",")
    )");
    // The script passes eight values to pay and the entry point gets nine: the bridge puts its own
    // order id just before the last one. The getters add no lines here; their answers are checked
    // through `got`.
    const std::vector<std::string> expected{
        "DravoInit()",
        "DravoLogin()",
        "DravoUserCenter()",
        "DravoLoginOut()",
        "dravoSwitchAccount()",
        "DravoPay(6.500000,s1,srv,p1,hero,gem60,60 gems,<order>,extra)",
        "dravoDataCount(s1,srv,p1,hero,12,info,e1,e2)",
        "CopyStringToPasteBoard(c)",
        "dravoFbShare(/i.png,http://l)"};
    EXPECT_EQ(ios.calls, expected);
    EXPECT_EQ(luaText("got"), "logo.png,bg.png,pasted,fr,77");
}

TEST_F(SdkIosCallbackTest, EveryPaymentGetsItsOwnVersion4OrderId) {
    lua.doString("for i = 1, 50 do ios:pay(1, '', '', '', '', '', '', '') end");
    ASSERT_EQ(ios.orderIds.size(), 50u);
    // A set drops duplicates, so 50 ids in it mean that no two payments shared one.
    std::set<std::string> distinct(ios.orderIds.begin(), ios.orderIds.end());
    EXPECT_EQ(distinct.size(), 50u);
    for (const std::string& id : ios.orderIds) {
        // The id is a UUID in 32 hex digits without dashes. The length is asserted first so that
        // the indexing below stays in range.
        ASSERT_EQ(id.size(), 32u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        // In the 8-4-4-4-12 layout the third group starts at index 12, and its first digit is the
        // version.
        EXPECT_EQ(id[12], '4') << id;
        // The fourth group starts at index 16. Its first digit has the top bits 10, which leaves
        // 8, 9, a or b.
        EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos) << id;
    }
}

TEST_F(SdkIosCallbackTest, AnswersBecomeScriptEvents) {
    const std::string login =
        R"({"partnerUid":"p9","uid":"u1","sign":"SECRET","timestamp":"17","chanelId":"c",)"
        R"("channelLable":"l","sysType":"ios","type":"1"})";
    const std::string loginFailed = R"({"code":"5","errorMsg":"bad","sysType":"ios","type":"1"})";
    answer("on_init_success", "whatever");
    answer("on_init_failed", "boom");
    answer("on_login_success", login);
    answer("on_login_failed", loginFailed);
    answer("logout_sucess", R"({"code":"0"})");
    answer("on_logout", "bye");
    answer("on_pay_sucess", R"({"code":"0","msg":"paid","sysType":"ios"})");
    answer("on_pay_failed", R"({"code":"2","msg":"denied","sysType":"ios"})");
    answer("fb_share_code", "3");
    // How much of an answer is passed on differs. Init results become 1 or 0 and their text is
    // dropped; both login results share the event SDKLogin with the whole JSON. logout_sucess
    // passes just its code and on_logout nothing. A successful payment passes the whole JSON, a
    // failed one only its msg.
    EXPECT_EQ(events(), "OnInitSDK|1\nOnInitSDK|0\nSDKLogin|" + login + "\nSDKLogin|" +
                            loginFailed + "\nSDKLogout|0\nSDKLogout\nSDKRecharge|" +
                            R"({"code":"0","msg":"paid","sysType":"ios"})" +
                            "\nSDKRechargeFaile|denied\nShareCallBack|3");
}

TEST_F(SdkIosCallbackTest, LogsTheFieldsButNeverTheSignature) {
    const std::string login =
        R"({"partnerUid":"p9","uid":"u1","sign":"SECRET","timestamp":"17","chanelId":"c",)"
        R"("channelLable":"l","sysType":"ios","type":"1"})";
    answer("on_login_success", login);
    answer("on_login_failed", R"({"code":"5","errorMsg":"bad","sysType":"ios","type":"1"})");
    answer("on_pay_failed", R"({"code":"2","msg":"denied","sysType":"ios"})");
    answer("sdk_log", "native says hi");
    // Searches every captured line, so it would also catch the signature inside a raw dump of the
    // login answer.
    for (const auto& line : logs->lines())
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    // The fields appear one per line. The failed login is logged as raw JSON as well, since it
    // holds no signature.
    for (const char* line :
         {"[I] partnerUid:p9", "[I] uid:u1", "[I] timestamp:17", "[I] chanelId:c",
          "[I] channelLable:l", "[I] sysType:ios", "[I] type:1", "[I] errorMsg:bad", "[I] code:5",
          "[I] msg:denied", "[I] code:2", "[I] native says hi",
          R"([I] {"code":"5","errorMsg":"bad","sysType":"ios","type":"1"})"})
        EXPECT_TRUE(logs->contains(line)) << line;

    // Cleared so that the final check sees only what is logged after the switch is turned off.
    logs->clear();
    // The flag silences the field lines and the native side's own sdk_log text alike.
    eng.findObject("SdkIosCallback")->getComponent<SdkIosCallback>()->_isLog = false;
    answer("on_login_failed", R"({"code":"5","errorMsg":"bad","sysType":"ios","type":"1"})");
    answer("sdk_log", "quiet now");
    EXPECT_TRUE(logs->lines().empty());
}

TEST_F(SdkIosCallbackTest, MalformedJsonAnswersAreDropped) {
    // One way to be wrong per row: no JSON at all, missing fields, an array in place of an object,
    // a number for a string, sysType left out, and null for a string.
    const std::pair<const char*, const char*> bad[] = {
        {"on_login_success", "not json"},
        {"on_login_success", R"({"partnerUid":"p","uid":"u"})"},
        {"on_login_failed", R"(["code","errorMsg"])"},
        {"logout_sucess", R"({"code":0})"},
        {"on_pay_sucess", R"({"code":"0","msg":"x"})"},
        {"on_pay_failed", R"({"code":"1","msg":null,"sysType":"ios"})"},
    };
    for (const auto& [method, text] : bad) answer(method, text);
    // None of the answers may raise an event, not even one with the fields that happened to be
    // readable.
    EXPECT_EQ(events(), "");
}

TEST_F(SdkIosCallbackTest, InstanceIsNoneUntilStoredAndInertEntryPointsAnswerDefaults) {
    // Creating the component in SetUp does not fill the instance; it stays nil until code stores
    // one.
    EXPECT_EQ(luaText("SdkIosCallback.Instance"), "nil");
    SdkIosCallback::_instance = eng.findObject("SdkIosCallback")->getComponent<SdkIosCallback>();
    EXPECT_EQ(luaText("SdkIosCallback.Instance == ios"), "true");
    // The instance is static and would otherwise carry over into later tests.
    SdkIosCallback::_instance.reset();

    // A second component is created after the recorder is withdrawn, so it has to work with the
    // inert entry points.
    eng.services().provide<natives::IosEntryPoints>(nullptr);
    lua.doString(R"(
        local other = SceneObject.New("bare"):AddComponent(SdkIosCallback)
        other:init() other:pay(1, "", "", "", "", "", "", "")
        got = other:GetGameLogo() .. "|" .. other:GetSysLan() .. "|" .. tostring(other:FreeDisk())
    )");
    // Logo and language are empty, hence the two bars. Free disk space has a large default here,
    // while the inert Android activity answers 0.
    EXPECT_EQ(luaText("got"), "||99999999");
    // Neither init nor pay on the second component reached the withdrawn recorder.
    EXPECT_TRUE(ios.calls.empty());
}

}  // namespace
}  // namespace sdk::test
