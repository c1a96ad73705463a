// The battle camera editor on the tool start-up: the real script host, started by the editor
// itself, running an editor script that notes every call it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BootFixture.h"
#include "boot/LuaCallUtil.h"
#include "boot/LuaMgr.h"
#include "boot/WorldHostLinks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/gui/ImmediateGui.h"
#include "world/BattleEditor.h"

namespace boot_test {
namespace {

using world::BattleEditor;

// Every function of the editor's call list; the skill list {0, 105, 3, -2}, attacker cameras
// 1, 12, 123 and defender cameras "9001", "ab", a table (no id at all).
constexpr const char* kEditorScript = R"(
BattleEdit = {}
calls = {}
local function note(...) calls[#calls + 1] = table.concat({...}, " ") end
function BattleEdit.Start(src, tar, ids, sc, tc, curves, open)
  note("Start", src.name, tar.name, "{" .. table.concat(ids, ",") .. "}", sc, tc, #curves,
       tostring(open))
end
function BattleEdit.GerSkills(id) note("GerSkills", id); return {0, 105, 3, -2} end
function BattleEdit.SetSkillID(id) note("SetSkillID", id) end
function BattleEdit.SrcCameras(id) note("SrcCameras", id); return {1, 12, 123} end
function BattleEdit.TarCameras(id) note("TarCameras", id); return {"9001", "ab", {}} end
function BattleEdit.SetCamera(c) note("SetCamera '" .. c .. "'") end
function BattleEdit.SetTimeScale(s) note("SetTimeScale", s) end
function BattleEdit.SaveFile()
  note("SaveFile")
  if timings then Tools2.WriteLuaFile("BattleCameraTime", timings) end
end
function BattleEdit.ShakeCamera() note("ShakeCamera") end
)";

// Puts the recording script where the tool start-up finds it and supplies the two prefab objects.
// The engine creates the editor on request, its first frame starts the script host, and the script
// then notes calls in the global table calls, which calls() reads back through the same host.
// clearCalls() separates the steps of a test.
struct EditorFixture : BootFixture {
    EditorFixture() {
        boot::WorldHostLinks::install(engine);
        // The tool start-up runs TestMain.Main, so an empty one keeps it from adding calls or
        // errors of its own.
        script("App/Logic/Test/TestMain.lua", "TestMain = { Main = function() end }");
        script("App/Logic/Test/BattleEdit.lua", kEditorScript);
        src = &engine.createObject("Hero");
        tar = &engine.createObject("Foe");
    }
    // The fields are set before the first frame, when the editor reads them. The values differ so
    // that a mix-up shows in the notes: gerid gives "GerSkills 7", and the counts, the one curve
    // and the flag end the Start line as "2 3 1 true".
    BattleEditor& addEditor() {
        BattleEditor& e = engine.createObject("Editor").addComponent<BattleEditor>();
        e.srcPrefab = src;
        e.tarPrefab = tar;
        e.srcCount = 2;
        e.tarCount = 3;
        e.gerid = 7;
        e.curves.resize(1);
        e.openCamera = true;
        return e;
    }
    // The notes cross from Lua as one string joined by bars, so a note must not contain a bar
    // itself.
    std::vector<std::string> calls() {
        const std::string all =
            boot::LuaCallUtil::DoString(engine, "return table.concat(calls, '|')")[0].string();
        // split would turn an empty string into a list with one empty entry, so no calls has to be
        // handled here.
        return all.empty() ? std::vector<std::string>{} : split(all);
    }
    static std::vector<std::string> split(const std::string& s) {
        std::vector<std::string> out(1);
        for (char c : s)
            if (c == '|')
                out.emplace_back();
            else
                out.back() += c;
        return out;
    }
    // note() looks up the global calls anew on each call, so replacing the table is enough.
    void clearCalls() { boot::LuaCallUtil::DoString(engine, "calls = {}"); }
    // Runs before the base class is torn down, so the script host goes while the engine and the
    // script files still exist. There may be no host if no frame ran.
    ~EditorFixture() {
        if (auto* host = boot::LuaMgr::Instance()) engine.destroyImmediate(host->sceneObject());
    }

    // Owned by the engine; the fixture just keeps pointers to hand to the editor.
    engine::SceneObject* src = nullptr;
    engine::SceneObject* tar = nullptr;
};

TEST(BattleEditor, StartsTheBattleOnTheFirstSkillAndListsItsCameras) {
    EditorFixture f;
    BattleEditor& editor = f.addEditor();
    f.engine.runFrame();
    ASSERT_EQ(BattleEditor::Instance(), &editor);
    // From {0, 105, 3, -2} the editor drops zero and the negative id and sorts the rest to {3,
    // 105}; the first of these becomes the current skill. Choosing a skill fetches both camera
    // lists and then clears the camera with an empty name.
    const std::vector<std::string> expected = {"GerSkills 7",  "Start Hero Foe {3,105} 2 3 1 true",
                                               "SetSkillID 3", "SrcCameras 3",
                                               "TarCameras 3", "SetCamera ''"};
    EXPECT_EQ(f.calls(), expected);
    EXPECT_EQ(*editor.skillIDs, (std::vector<int>{3, 105}));
    EXPECT_EQ(editor.curSkillID, 3);
    // Of 1, 12 and 123 just 123 is kept, and it becomes a string although the script returned a
    // number. Of "9001", "ab" and the empty table just "9001" is kept.
    EXPECT_EQ(editor.srcCameras, std::vector<std::string>{"123"});
    EXPECT_EQ(editor.tarCameras, std::vector<std::string>{"9001"});

    f.clearCalls();
    editor.SelectSkill(105);
    editor.SkillIDs();
    // 2.5 is exact as a float, so the script prints it as "2.5"; a value such as 0.1 would show
    // its rounding once widened to Lua's number.
    BattleEditor::SetTimeScale(2.5f);
    BattleEditor::SaveFile();
    editor.CallScript("ShakeCamera");
    editor.CallScript("Test");  // the script has none: logged, nothing else
    const std::vector<std::string> later = {"SetSkillID 105", "SrcCameras 105",   "TarCameras 105",
                                            "SetCamera ''",   "SetTimeScale 2.5", "SaveFile",
                                            "ShakeCamera"};
    EXPECT_EQ(f.calls(), later) << "the skill list is not fetched again";
    EXPECT_EQ(f.count("[E] 函数找不到 BattleEdit.Test"), 1);
    // Destroying the editor clears the instance but leaves the script host, which is why the notes
    // can still be read afterwards.
    f.engine.destroyImmediate(editor.sceneObject());
    EXPECT_EQ(BattleEditor::Instance(), nullptr);
    f.clearCalls();
    BattleEditor::SetTimeScale(1);
    BattleEditor::SaveFile();
    EXPECT_TRUE(f.calls().empty()) << "nothing without a live editor";
}

TEST(BattleEditor, PausingStopsGameTimeAndTheCameraTime) {
    EditorFixture f;
    BattleEditor& editor = f.addEditor();
    // A scale other than 1 shows that Resume restores the earlier value rather than a default.
    f.engine.clock().setTimeScale(0.5);
    f.engine.runFrame();
    // Hands over the current game time as the start of the camera move, so CameraTime grows from
    // here as frames run.
    boot::LuaCallUtil::DoString(f.engine, "CallCSharp.BTCameraTime(Clock.time)");
    for (int i = 0; i < 3; ++i) f.engine.runFrame();
    const float running = editor.CameraTime();
    EXPECT_GT(running, 0.0f);
    editor.Pause();
    EXPECT_EQ(f.engine.clock().timeScale(), 0);
    // The reference value is taken one frame after the pause; the five frames that follow must
    // leave both it and the game clock untouched.
    f.engine.runFrame();
    const float paused = editor.CameraTime();
    const double time = f.engine.clock().time();
    for (int i = 0; i < 5; ++i) f.engine.runFrame();
    EXPECT_EQ(editor.CameraTime(), paused);
    EXPECT_EQ(f.engine.clock().time(), time);
    editor.Resume();
    EXPECT_EQ(f.engine.clock().timeScale(), 0.5) << "the scale before the pause comes back";
    f.engine.runFrame();
    EXPECT_GT(editor.CameraTime(), paused);
}

TEST(BattleEditor, ReadsTheEditorTimeOfTheBattleScript) {
    EditorFixture f;
    BattleEditor& editor = f.addEditor();
    for (int i = 0; i < 4; ++i) f.engine.runFrame();
    // Set after the frames have run and given as a string, so Now() has to read it when called and
    // convert it. At a clock time of 0.20 it would return 0.15. MarkStart below takes the plain
    // clock time without this offset.
    boot::LuaCallUtil::DoString(f.engine, "BattleSkill = { EditorTime = '0.05' }");
    EXPECT_FLOAT_EQ(editor.Now(), float(f.engine.clock().time() - 0.05));
    editor.MarkStart();
    EXPECT_FLOAT_EQ(editor.StartTime(), float(f.engine.clock().time()));
}

// The editor script keeps its camera timings as entry lines and saves them through the tools'
// file writer; what it loads back is what it saved.
TEST(BattleEditor, SavedTimingsAreWhatTheEditorScriptReadsBack) {
    EditorFixture f;
    f.script("App/Config/.keep", "");
    BattleEditor& editor = f.addEditor();
    f.engine.runFrame();
    // timings is a global because BattleEdit.SaveFile writes the file just when it is set. Keeping
    // an entry on one line matters since LoadLuaKv works by lines. The second entry starts at 0.25
    // * 2 = 0.5, which is exact in binary and can be compared with EXPECT_EQ.
    boot::LuaCallUtil::DoString(f.engine, R"(
-- %q leaves a line break as a backslash and the break itself: one line wants "\n".
local function q(s) return (string.format("%q", s):gsub("\\\n", "\\n")) end
timings = {}
for i, cam in ipairs({"123", "9001"}) do
  timings[i] = string.format("[%d] = {skill = 3, camera = %s, start = %s, note = %s}", i, q(cam),
                             0.25 * i, q('the "slow" one\nthen fast'))
end)");
    BattleEditor::SaveFile();
    // Reads the file in both ways: dofile runs it as Lua, which undoes the quoting, while
    // LoadLuaKv must return the very text that was saved.
    const auto back = boot::LuaCallUtil::DoString(f.engine, R"(
local path = Tavrin.ResMgr.luaSrcPath .. "App/Config/BattleCameraTime.lua"
local t = dofile(path)
local kv = Tools2.LoadLuaKv(path)
local same = #t == 2 and kv["1"] == timings[1] and kv["2"] == timings[2]
return same, t[2].camera, t[2].start, t[1].note)");
    ASSERT_EQ(back.size(), 4u);
    EXPECT_TRUE(back[0].boolean());
    EXPECT_EQ(back[1].string(), "9001");
    EXPECT_EQ(back[2].number(), 0.5);
    EXPECT_EQ(back[3].string(), "the \"slow\" one\nthen fast");
    EXPECT_EQ(f.count("[I] 文件保存完成，保存数量 = 2"), 1);
    (void)editor;
}

// The panel through the immediate-mode GUI: recorded controls and clicks injected by label.
struct PanelFixture : EditorFixture {
    // The base class is complete by now, so src and tar are there for addEditor(). The screen size
    // is set before the first frame so that the panel is laid out for it from the start.
    PanelFixture() : editor(addEditor()) {
        engine.screen().setSize(640, 480);
        engine.runFrame();  // start: the battle, skill 3
        engine.runFrame();
    }
    gui::ImmediateGui& g() { return gui::ImmediateGui::of(engine); }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const gui::GuiControlRecord& c : g().lastFrame().controls)
            out.push_back(std::string(gui::guiControlKindName(c.kind)) + " " + c.text);
        return out;
    }
    // The text area after the label `name`.
    std::string areaAfter(const std::string& name) {
        const auto& cs = g().lastFrame().controls;
        // The bound i + 1 keeps a label that is the last control from reading past the end.
        for (std::size_t i = 0; i + 1 < cs.size(); ++i)
            if (cs[i].text == name) return cs[i + 1].text;
        return "(none)";
    }
    void click(const std::string& label) {
        // A failed ASSERT leaves just this function; the calling test goes on.
        ASSERT_TRUE(g().click(label)) << label;
        engine.runFrame();  // the press, during the GUI passes
        engine.runFrame();  // its effect, and the panel that shows it
    }
    BattleEditor& editor;
};

TEST(BattleEditor, PanelListsSkillsAndCamerasInTwoColumns) {
    PanelFixture f;
    // Controls come in the order they are drawn: the first column down to the test button, then
    // the camera column. The text areas show a time scale of 1 and a camera time of 0.
    const std::vector<std::string> expected = {
        "button 暂停",          "label 技能ID = 3", "label 当前TimeScale", "textArea 1",
        "label 当前镜头时间",   "textArea 0",       "button 技能-3",       "button 技能-105",
        "button 震屏",          "button 震屏-暴击", "button 测试",         "button 攻击相机-123",
        "button 防守相机-9001", "button 取消相机"};
    EXPECT_EQ(f.shown(), expected);
    const gui::GuiFrame& frame = f.g().lastFrame();
    const auto* pause = frame.find("暂停");
    const auto* camera = frame.find("攻击相机-123");
    // The pointers are used below, so the test has to stop here if a button is missing.
    ASSERT_TRUE(pause && camera);
    EXPECT_EQ(pause->rect.y, camera->rect.y) << "the columns start on one row";
    EXPECT_GT(camera->rect.x, pause->rect.x + pause->rect.width);
    for (const char* text : {"技能ID = 3", "当前TimeScale", "当前镜头时间"})
        EXPECT_EQ(frame.find(text)->color, engine::Color::red()) << text;
    for (const auto* area : frame.all(gui::GuiControlKind::textArea))
        EXPECT_EQ(area->color, engine::Color::red());
    EXPECT_EQ(frame.find("技能-3")->color, engine::Color::white());

    f.clearCalls();
    f.click("技能-105");
    f.click("攻击相机-123");
    f.click("取消相机");
    f.click("震屏");
    // The skill button gives the first four notes, the same sequence as SelectSkill(105). The
    // attack camera button passes its id, the cancel button passes an empty one.
    const std::vector<std::string> calls = {"SetSkillID 105", "SrcCameras 105",  "TarCameras 105",
                                            "SetCamera ''",   "SetCamera '123'", "SetCamera ''",
                                            "ShakeCamera"};
    EXPECT_EQ(f.calls(), calls);
    EXPECT_NE(f.g().lastFrame().find("技能ID = 105"), nullptr);
    // Clicking a skill reloads the camera buttons. That must not happen between two passes of one
    // frame, or the passes would disagree about the controls.
    EXPECT_EQ(f.count("[E] GUI: the controls of one frame changed between its passes"), 0);
}

TEST(BattleEditor, PausedPanelShowsResumeAndAStillCameraTime) {
    PanelFixture f;
    boot::LuaCallUtil::DoString(f.engine, "CallCSharp.BTCameraTime(Clock.time)");
    for (int i = 0; i < 3; ++i) f.engine.runFrame();
    const std::string running = f.areaAfter("当前镜头时间");
    EXPECT_NE(running, "0");
    f.click("暂停");
    EXPECT_TRUE(f.editor.pause);
    // Pause and resume share a place: while paused, the pause button is gone and the resume button
    // is drawn instead.
    EXPECT_EQ(f.g().lastFrame().find("暂停"), nullptr);
    EXPECT_NE(f.g().lastFrame().find(gui::GuiControlKind::button, "开始"), nullptr);
    EXPECT_EQ(f.areaAfter("当前TimeScale"), "0");
    const std::string paused = f.areaAfter("当前镜头时间");
    for (int i = 0; i < 5; ++i) f.engine.runFrame();
    EXPECT_EQ(f.areaAfter("当前镜头时间"), paused);
    f.click("开始");
    // The clock ran at its usual scale of 1 before the click, so that is what comes back.
    EXPECT_EQ(f.areaAfter("当前TimeScale"), "1");
    f.engine.runFrame();
    EXPECT_NE(f.areaAfter("当前镜头时间"), paused);
}

TEST(BattleEditor, SwitchesItselfOffUnderTheGamesScriptHost) {
    EditorFixture f;
    boot::LuaCallUtil::Ensure(f.engine);  // a host that was there before the editor
    BattleEditor& editor = f.addEditor();
    f.engine.runFrame();
    // The editor works with a host it started itself. Finding one already running, it deactivates
    // its object and does not register as the instance.
    EXPECT_FALSE(editor.sceneObject().activeSelf());
    EXPECT_EQ(BattleEditor::Instance(), nullptr);
    // The table calls was never created, so calls() cannot be used here: table.concat would raise
    // an error on nil.
    EXPECT_TRUE(boot::LuaCallUtil::DoString(f.engine, "return calls")[0].isNil())
        << "the editor script never ran";
}

}  // namespace
}  // namespace boot_test
