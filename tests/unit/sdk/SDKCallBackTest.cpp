// The Android bridge: activity calls by name and argument order, answers as script events.
#include <gtest/gtest.h>

#include "RecordingNatives.h"
#include "SdkFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/Messages.h"
#include "sdk/SDKCallBack.h"

namespace sdk::test {
namespace {

// Drives the SDKCallBack component from Lua and checks both directions of the Android bridge.
// Script calls end as lines in the recording activity, while answers are posted as engine messages
// to the object named "SDKCallBack" and come back through the function given to SetLuaFun. The
// activity is fetched by the script's Init, so tests that expect native calls run it first. Posted
// answers and key presses take effect when a frame runs.
class SDKCallBackTest : public SdkFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it registers the script classes and defines
        // `record`, both of which the script below uses.
        SdkFixture::SetUp();
        // The service is given a plain pointer; the fixture keeps the recorder as a member and
        // reads its lists directly.
        eng.services().provide<natives::AndroidPlayerClass>(&player);
        lua.doString(R"(
            sdkObject = SceneObject.New("SDKCallBack")
            sdk = sdkObject:AddComponent(SDKCallBack)
            sdk:SetLuaFun(record)
        )");
    }
    const std::vector<std::string>& calls() { return player.activity->calls; }
    RecordingPlayerClass player;
};

// Init fetches the activity and sends nothing to it; the "init()" line comes from InitSDK. Calling
// Init twice must not fetch the activity again.
TEST_F(SDKCallBackTest, OperationsCallTheActivityMethodsByName) {
    lua.doString(R"(
        sdk:Init()
        sdk:Init()
        sdk:InitSDK() sdk:Login() sdk:Logout() sdk:Exit()
        sdk:SendRoleData("s1", "srv", "r1", "role", "9", "on", "100", "200")
        sdk:Recharge("s1", "srv", "r1", "role", "9", "6", "item7", "gem", "doc", "ext")
        sdk:InitKpush() sdk:KpSetAlias("al") sdk:KpGetAlias()
        logo = sdk:GetGameLogo() bg = sdk:GetGameBg()
        sdk:CopyToClipboard("clip") clip = sdk:GetTextFromClipboard() lan = sdk:GetSysLan()
        sdk:FbShare("/tmp/a.png", "http://x") disk = sdk:FreeDisk()
    )");
    EXPECT_EQ(player.fields, std::vector<std::string>{"currentActivity"});  // taken once
    // Several activity names differ from the script names: CopyToClipboard arrives as
    // copyTextToClipboard, FbShare as dravoFbShare and FreeDisk as SdkFreeDisk. The list is
    // compared whole, so a missing, extra or reordered call fails.
    const std::vector<std::string> expected{"init()",
                                            "login()",
                                            "logout()",
                                            "exit()",
                                            "sendRoleData(s1,srv,r1,role,9,on,100,200)",
                                            "recharge(s1,srv,r1,role,9,6,item7,gem,doc,ext)",
                                            "initKpush()",
                                            "KpSetAlias(al)",
                                            "KpGetAlias()",
                                            "getGameLogo()",
                                            "getGameBg()",
                                            "copyTextToClipboard(clip)",
                                            "getTextFromClipboard()",
                                            "SdkGetSysLan()",
                                            "dravoFbShare(/tmp/a.png,http://x)",
                                            "SdkFreeDisk()"};
    EXPECT_EQ(calls(), expected);
    // The recorder answers "text of " plus the method name, so this shows that each script query
    // returns the reply to its own native call.
    EXPECT_EQ(luaText("logo .. ',' .. bg .. ',' .. clip .. ',' .. lan"),
              "text of getGameLogo,text of getGameBg,text of getTextFromClipboard,"
              "text of SdkGetSysLan");
    EXPECT_EQ(luaNumber("disk"), 1234.5);
    for (const char* line :
         {"[I] SDKCallBack InitSDK", "[I] SDKCallBack Login", "[I] SDKCallBack Logout",
          "[I] SDKCallBack InitKpush", "[I] SDKCallBack KpSetAlias", "[I] SDKCallBack KpGetAlias"})
        EXPECT_TRUE(logs->contains(line)) << line;
}

TEST_F(SDKCallBackTest, BeforeInitNothingIsCalledAndQueriesAnswerEmpty) {
    lua.doString(R"(
        sdk:InitSDK() sdk:InitKpush() sdk:KpSetAlias("a") sdk:KpGetAlias() sdk:Recharge("", "", "", "", "", "", "", "", "", "")
        logo = sdk:GetGameLogo() clip = sdk:GetTextFromClipboard() disk = sdk:FreeDisk()
    )");
    EXPECT_TRUE(player.fields.empty());
    EXPECT_TRUE(calls().empty());
    // Both queries gave an empty string, which leaves just the separator. A nil answer would have
    // failed in the Lua concatenation.
    EXPECT_EQ(luaText("logo .. '|' .. clip"), "|");
    EXPECT_EQ(luaNumber("disk"), 0);
    EXPECT_FALSE(logs->contains("[I] SDKCallBack InitKpush"));  // the push calls need the activity
}

TEST_F(SDKCallBackTest, AnswersSentToTheObjectReachTheScriptAsEvents) {
    // Pairs of message method and text. "ignored" must not reach the script, since the logout
    // event carries no data, while the quote in ext"1 and the JSON text must arrive unchanged.
    const std::pair<const char*, const char*> answers[] = {
        {"InitSDKCallBack", "ok"},       {"LoginCallBack", "abc"},
        {"LogoutCallBack", "ignored"},   {"RechargeCallBack", "ext\"1"},
        {"RechargeFaileCallBack", "no"}, {"RechargeOrderIdCallBack", "o-17"},
        {"ShareCallBack", "1"},          {"OnKpAliasOpResult", "{\"alias\":\"a\"}"},
    };
    for (const auto& [method, text] : answers)
        engine::postMessage(eng, "SDKCallBack", method, text);
    // One frame delivers all the queued messages, and the events keep the order in which they were
    // posted.
    eng.runFrame();
    EXPECT_EQ(events(),
              "OnInitSDK|ok\nSDKLogin|abc\nSDKLogout\nSDKRecharge|ext\"1\nSDKRechargeFaile|no\n"
              "SDKRechargeOrderIdCallBack|o-17\nShareCallBack|1\n"
              "SDKKpAliasOpResult|{\"alias\":\"a\"}");
}

TEST_F(SDKCallBackTest, AnswersWithoutAReceiverAreDropped) {
    // Clearing the function leaves the component alive, so the message still finds its object but
    // has no script function to go to.
    lua.doString("sdk:SetLuaFun(nil)");
    engine::postMessage(eng, "SDKCallBack", "LoginCallBack", "abc");
    eng.runFrame();
    EXPECT_EQ(events(), "");
    // The drop must also be silent: rfind with position 0 matches only at the start of a line, so
    // this looks for error entries and ignores "[E]" further in.
    for (const auto& line : logs->lines())
        EXPECT_EQ(line.rfind("[E]", 0), std::string::npos) << line;
}

TEST_F(SDKCallBackTest, TheBackKeyCallsExitEachTimeItGoesDown) {
    bool press = false;
    // Key state is set in the Input phase of each frame from `press`, so a held key is pressed
    // again every frame, and the bridge has to react to the change and not to the state.
    eng.addFrameCallback(engine::FramePhase::Input, [&] {
        if (press)
            eng.input().pressKey(engine::KeyCode::Escape);
        else
            eng.input().releaseKey(engine::KeyCode::Escape);
    });
    auto frameWithKey = [&](bool down) {
        press = down;
        eng.runFrame();
    };
    frameWithKey(true);  // no activity yet: nothing happens
    frameWithKey(false);
    EXPECT_TRUE(calls().empty());
    lua.doString("sdk:Init()");
    frameWithKey(true);
    frameWithKey(true);  // held, not down again
    frameWithKey(false);
    frameWithKey(true);
    // After Init the frames run down, down, up, down. The first and last are new presses and give
    // one exit() each; the second is a hold and gives none. The press made before Init is not made
    // up for later.
    EXPECT_EQ(calls(), (std::vector<std::string>{"exit()", "exit()"}));
}

TEST_F(SDKCallBackTest, WithoutANativeSideTheInertActivityAnswersEmpty) {
    // A null provider takes the recorder's place. Init and Login must still run without a Lua
    // error, and the recorder must see no lookup.
    eng.services().provide<natives::AndroidPlayerClass>(nullptr);
    lua.doString("sdk:Init() sdk:Login() logo = sdk:GetGameLogo() disk = sdk:FreeDisk()");
    EXPECT_EQ(luaText("logo"), "");
    EXPECT_EQ(luaNumber("disk"), 0);
    EXPECT_TRUE(player.fields.empty());
}

TEST_F(SDKCallBackTest, MisuseRaisesLuaErrors) {
    // The cases are a nil self, a table where a string is expected, and a component whose object
    // has been destroyed.
    for (const char* code :
         {"SDKCallBack.Login(nil)", "sdk:KpSetAlias({})",
          "local o = SceneObject.New('x'); local s = o:AddComponent(SDKCallBack); "
          "Engine.DestroyImmediate(o); s:Login()"}) {
        // pcall turns a raised error into false, and the parentheses around it cut its results to
        // that one flag, so r.at(0) tells whether the code ran through.
        auto r = lua.doString(std::string("return (pcall(function() ") + code + " end))");
        EXPECT_FALSE(r.at(0).boolean()) << code;
    }
}

}  // namespace
}  // namespace sdk::test
