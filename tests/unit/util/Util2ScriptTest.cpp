// Util2 as scripts call it: conversions of tables and curve arrays, geometry, tweens that call
// back, engine services. Tables of cases run in Lua against the real registrations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FullScreenVideo.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenScript.h"
#include "util/Util2.h"
#include "util/UtilScript.h"
#include "world/WorldScript.h"

namespace util {
namespace {

namespace fs = std::filesystem;

// Drives Util2 from Lua through the same registrations that scripts use. The constructor joins an
// engine, a tween manager and a script state, then defines Lua helpers for comparing values and
// catching errors. Each test runs Lua chunks whose asserts are the checks, steps the engine
// between chunks where tweens or video need time, and reads the captured log from C++. Values that
// a later chunk needs are kept in Lua globals, because locals end with their chunk.
class Util2ScriptTest : public ::testing::Test {
protected:
    Util2ScriptTest() {
        // One frame is a tenth of a second, which the frame counts in the tween and movie tests
        // rely on.
        e.clock().setTargetFrameRate(10);
        // Tweens wait for an explicit Play, so a script can finish building a sequence before it
        // moves.
        tweens.settings().defaultAutoPlay = tween::AutoPlay::None;
        tweens.settings().defaultEase = tween::Ease::Linear;
        // Attaching lets the engine's frames advance the tweens; the destructor detaches them
        // while both objects still exist.
        tweens.attach(e);
        script::bindEngine(state, e);
        script::Registry r = state.registry();
        tween::registerTweens(r, tweens);
        registerScriptClasses(r);
        world::registerScriptClasses(r);
        log = e.log().capture();
        dir = fs::temp_directory_path() / ("tavrin-util2-" + std::to_string(::getpid()));
        fs::create_directories(dir / "StreamingAssets");
        e.app().setDataDir(dir.string());
        e.app().setStreamingAssetsDir((dir / "StreamingAssets").string());
        // Util2 holds the content path itself, outside the fixture, so it is reset here and again
        // at the end to keep one test's directory out of the next.
        Util2::resetAppContentPathForTests();
        // Checks shared by the scripts below.
        run(R"(
            function near(a, b, tol) return math.abs(a - b) < (tol or 1e-5) end
            function nearV(a, b) return (a - b).magnitude < 1e-4 end
            function fails(f, ...)
                local ok, err = pcall(f, ...)
                return not ok and tostring(err) or nil
            end
            state = coroutine.create(function() end)
        )");
    }
    ~Util2ScriptTest() override {
        tweens.detach();
        Util2::resetAppContentPathForTests();
        fs::remove_all(dir);
    }
    void run(const std::string& code) { state.doString(code, "test"); }
    void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Members are destroyed in reverse order: the script state goes first, then the tweens, then
    // the engine, so what the scripts are bound to outlives them.
    engine::Engine e;
    tween::TweenManager tweens;
    script::State state;
    std::shared_ptr<engine::CaptureLogSink> log;
    fs::path dir;
};

TEST_F(Util2ScriptTest, ReadLuaStrReadsTablesByTheNumberRule) {
    // The text may be a bare field list or start with a brace, even an unclosed one. Small
    // negative fractions lose their fraction, so -1.5 gives -1, while 2.5 and -3000000000.5 keep
    // theirs. The tolerance of 1e-3 is still fine enough to notice a lost half. The state argument
    // is the coroutine the fixture made, and a plain number in its place is refused.
    run(R"(
        local m = Util2.ReadLuaStr(state, "cfg", "a=1,b=2.5,c='x',d={1,2}")
        assert(m.a == 1)
        assert(near(m.b, 2.5) and m.c == "x" and #m.d == 2 and m.d[2] == 2)
        assert(cfg and cfg.a == 1, "the global is left defined")
        local cases = {
            {"{v=-1.5}", -1}, {"v=2.0", 2}, {"v=3", 3}, {"v=-2.25", -2},
            {"v=4294967296", 4294967296}, {"v=-3000000000.5", -3000000000.5},
            {"v=true", true}, {"{v='t'", "t"}, {"v={}", "empty"},
        }
        for _, c in ipairs(cases) do
            local got = Util2.ReadLuaStr(state, "row", c[1]).v
            if c[2] == "empty" then
                assert(type(got) == "table" and #got == 0, c[1])
            elseif type(c[2]) == "number" then
                assert(near(got, c[2], 1e-3), c[1] .. " -> " .. tostring(got))
            else
                assert(got == c[2], c[1])
            end
        end
        local withFunction = Util2.ReadLuaStr(state, "row", "f=print,n=1")
        assert(withFunction.f == "ERROR" and withFunction.n == 1)
        assert(fails(Util2.ReadLuaStr, state, "row", "[1]=2"), "keys must be text")
        assert(fails(Util2.ReadLuaStr, state, "row", "a="), "a syntax error is raised")
        assert(fails(Util2.ReadLuaStr, 42, "row", "a=1"), "a state is needed")
    )");
    bool logged = false;
    // The function value was replaced by the text ERROR and the other fields were still read, so
    // this log line is the trace of the bad field.
    for (const auto& l : log->lines()) logged |= l.rfind("[E] Lua数据类型错误 = function", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(Util2ScriptTest, ReadLuaTabByTheFirstElementsKind) {
    // The first element decides how the entire array is read, and a later element of another kind
    // raises an error, also between nested tables. Named fields such as x are left out. A first
    // element of an unsupported kind gives the string ERROR instead of a table.
    run(R"(
        local t = Util2.ReadLuaTab({})
        assert(type(t) == "table" and #t == 0)
        local n = Util2.ReadLuaTab({1, 2.5, 3})
        assert(#n == 3 and near(n[2], 2.5))
        local s = Util2.ReadLuaTab({"a", "b"})
        assert(s[1] == "a" and s[2] == "b")
        local b = Util2.ReadLuaTab({true, false})
        assert(b[1] == true and b[2] == false)
        local nested = Util2.ReadLuaTab({{1, 2}, {3}})
        assert(#nested == 2 and nested[1][2] == 2 and nested[2][1] == 3)
        local only = Util2.ReadLuaTab({1, 2, x = "ignored"})
        assert(#only == 2)
        for _, bad in ipairs({{1, "a"}, {"a", 1}, {true, 1}, {{1}, {"x"}}, {{1}, 2}}) do
            assert(fails(Util2.ReadLuaTab, bad), "mixed kinds raise")
        end
        assert(Util2.ReadLuaTab({print}) == "ERROR")
    )");
    EXPECT_TRUE(log->contains("[E] 未处理的表类型 = function"));
}

TEST_F(Util2ScriptTest, CurveArraysToCurvesAndBack) {
    // Five numbers make one key, with its time first and its value second, so 15 numbers give 3
    // keys and 12 give 2 with two left over. Fewer than five, or nil, give a linear curve of two
    // keys. CurveTime takes an array or a curve and returns the time of the last key: 2 for this
    // array, and 1 for the default curve.
    run(R"(
        local a = {0, 0, 1, 1, 0,  0.5, 2, 0, 0, 1,  2, 1, -1, -1, 3}
        local c = Util2.ArrayToCurve(a)
        assert(c.length == 3)
        local back = Util2.CurveToArray(c)
        assert(#back == #a)
        for i = 1, #a do assert(near(back[i], a[i]), i) end
        local twelve = Util2.ArrayToCurve({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 9, 9})
        assert(twelve.length == 2, "numbers past the last group of five are ignored")
        for _, short in ipairs({{1, 2, 3, 4}, {}}) do
            local l = Util2.ArrayToCurve(short)
            assert(l.length == 2 and near(l:Evaluate(0.25), 0.25), "the linear curve")
        end
        assert(Util2.ArrayToCurve(nil).length == 2)
        assert(near(Util2.CurveTime(a), 2))
        assert(near(Util2.CurveTime(nil), 1))
        assert(near(Util2.CurveTime(c), 2))
        assert(fails(Util2.CurveTime, "text"))
        assert(fails(Util2.CurveTime, {"a"}))
    )");
}

TEST_F(Util2ScriptTest, PlaneLineIntersectionAndLookAt) {
    // The arguments are the plane's normal, a point on the plane, the line's direction and a point
    // on the line. The direction need not have unit length: in the third case (2, 2, 0) from the
    // origin meets x = 4 at (4, 4, 0). A direction at right angles to the normal never meets the
    // plane and raises an error. LookAt only returns a rotation: the half turn still starts from
    // the unturned object after the full one was computed. LookAtDele returns a function that
    // turns the object when called.
    run(R"(
        local v = Vector3.New
        local cases = {
            {v(0, 1, 0), v(0, 0, 0), v(0, -1, 0), v(1, 5, 1), v(1, 0, 1)},
            {v(0, 1, 0), v(0, 2, 0), v(0, 1, 0), v(3, 0, 3), v(3, 2, 3)},
            {v(1, 0, 0), v(4, 0, 0), v(2, 2, 0), v(0, 0, 0), v(4, 4, 0)},
        }
        for i, c in ipairs(cases) do
            assert(nearV(Util2.CalPlaneLineIntersectPoint(c[1], c[2], c[3], c[4]), c[5]), i)
        end
        local err = fails(Util2.CalPlaneLineIntersectPoint, v(0, 1, 0), v(0, 0, 0), v(1, 0, 0), v(1, 5, 1))
        assert(err and err:find("直线与平面平行，无交点"), err)
        local o = Engine.CreateObject("Looker")
        local full = Util2.LookAt(o.transform, v(10, 0, 0), 1)
        assert(nearV(full * v(0, 0, 1), v(1, 0, 0)))
        local half = Util2.LookAt(o.transform, v(10, 0, 0), 0.5)
        assert(nearV(half * v(0, 0, 1), v(math.sqrt(0.5), 0, math.sqrt(0.5))))
        local turn = Util2.LookAtDele(o.transform, v(0, 0, -5))
        turn()
        assert(nearV(o.transform.forward, v(0, 0, -1)))
        local s = Tween.Sequence()
        s:AppendCallback(Util2.LookAtDele(o.transform, v(5, 0, 0)))
        s:Play()
        looker, seq = o, s
    )");
    // The sequence holds nothing but a callback, so a single frame is enough to reach it.
    e.runFrame();
    run(R"(
        assert(nearV(looker.transform.forward, Vector3.New(1, 0, 0)), "called by the sequence")
        Engine.DestroyImmediate(looker)
    )");
}

TEST_F(Util2ScriptTest, TweensThatCallScripts) {
    // The three parts follow one another: 0.5 for Nest, 0.5 for To and 1.5 for Curve, whose keys
    // run from 0.5 to 2, which makes 2.5 seconds. The second To callback raises an error on
    // purpose, to show that a failing script does not stop the tween.
    run(R"(
        nested, values, curved = {}, {}, {}
        local s = Tween.Sequence()
        Util2.Nest(s, 0.5, function(v) nested[#nested + 1] = v end, nil)
        Util2.To(s, 10, 20, 0.5, function(v)
            values[#values + 1] = v
            if #values == 2 then error("boom") end
        end, Ease.Linear)
        Util2.Curve(s, {0.5, 0, 0, 0, 0,  2, 3, 0, 0, 0}, function(v) curved[#curved + 1] = v end)
        assert(near(s:Duration(), 2.5), s:Duration())
        s:Play()
        seq = s
    )");
    // Thirty frames are 3 seconds, past the 2.5 of the sequence, so the last value of each part
    // has been delivered.
    e.runFrames(30);
    // Only first and last values are compared, because the number of steps between them depends on
    // the frames. A missing function or an unknown ease is refused when the tween is built, not
    // when it plays.
    run(R"(
        assert(near(nested[#nested], 0.5), "Nest ends at its seconds")
        assert(near(values[1], 10) and near(values[#values], 20), "To goes on after the error")
        assert(near(curved[1], 0), "the first Curve value is c at the first key")
        assert(near(curved[#curved], 3))
        local stepping = Tween.Sequence()
        assert(fails(Util2.To, stepping, 0, 1, 1, nil, nil), "a function is needed")
        assert(fails(Util2.Nest, stepping, 1, function() end, "ease?"))
    )");
    // Either the exact line or one with the right start and the error text will do, so the check
    // does not hang on how Lua names the chunk and line.
    EXPECT_TRUE(log->contains("[W] Tween回调函数异常=" + std::string("test:5: boom")) || [&] {
        for (const auto& l : log->lines())
            if (l.rfind("[W] Tween回调函数异常=", 0) == 0 && l.find("boom") != std::string::npos)
                return true;
        return false;
    }());
}

TEST_F(Util2ScriptTest, EngineServices) {
    e.scenes().registerScene(
        "City", [](engine::Engine& en, engine::Scene&) { en.createObject("CityRoot"); });
    // The explicit length keeps the zero byte in the middle, and the script's length check of 3
    // shows that it survives the way into Lua.
    write(dir / "lua/proto/login.pb", std::string("\x0a\x00\x01", 3));
    // The size differs from the 64 by 64 the script asks for, so the texture can only get 2 by 3
    // from the image.
    engine::Image image(2, 3);
    std::string error;
    auto png = image.encodePng(error);
    write(dir / "StreamingAssets/icon.png", std::string(png->begin(), png->end()));
    write(dir / "StreamingAssets/broken.png", "not an image");
    // The curve constructors take start, end, then control points. Halfway along the quadratic, x
    // is 0.25 * 4 = 1 and y is 0.5 * 4 = 2; for the cubic, x is 0.375 * 4 + 0.125 * 4 = 2 and y is
    // 2 * 0.375 * 4 = 3. ChildComponent accepts an object or a transform and gives nil alike for a
    // missing child, a component that is not there and an unknown type. Logging is switched off
    // last, so the errors raised before it are still captured.
    run(R"(
        Util2.LoadScene("City")
        assert(Util2.GetSceneName() == "City")
        Util2.LoadScene(0)
        assert(Util2.GetSceneName() == "Empty")
        assert(fails(Util2.LoadScene, true))
        local pb = Util2.GetPbBuffer("login")
        assert(#pb == 3 and pb:byte(3) == 1)
        assert(fails(Util2.GetPbBuffer, "missing"), "no bytes: an error instead of a value")
        local tex = Util2.LoadTexture(64, 64, "icon.png")
        assert(tex ~= nil and tex.width == 2 and tex.height == 3, "the image's own size")
        assert(Util2.LoadTexture(1, 1, "broken.png") == nil)
        assert(Util2.LoadTexture(1, 1, "absent.png") == nil)
        Util2.EditorState(3)
        local b = Util2.NewBezier1(Vector3.New(0, 0, 0), Vector3.New(4, 0, 0), Vector3.New(0, 4, 0), 4)
        assert(#b:GetVerTexArr() == 4 and nearV(b:NextPos(0.5), Vector3.New(1, 2, 0)))
        assert(#Util2.NewBezier0(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), 2):GetVerTexArr() == 2)
        local c = Util2.NewBezier2(Vector3.New(0, 0, 0), Vector3.New(4, 0, 0), Vector3.New(0, 4, 0), Vector3.New(4, 4, 0), 1)
        assert(nearV(c:NextPos(0.5), Vector3.New(2, 3, 0)))
        Util2.GC()
        local root = Engine.CreateObject("Root")
        local child = Engine.CreateObject("Child")
        child.transform:SetParent(root.transform)
        local grand = Engine.CreateObject("Spline")
        grand.transform:SetParent(child.transform)
        local spline = grand:AddComponent(BezierSpline)
        assert(Util2.ChildComponent(root, "Child/Spline", "BezierSpline") == spline)
        assert(Util2.ChildComponent(root.transform, "Child/Spline", "BezierSpline").CurveCount == 1)
        assert(Util2.ChildComponent(root, "Child/Nope", "BezierSpline") == nil)
        assert(Util2.ChildComponent(root, "Child/Spline", "SplineWalker") == nil)
        assert(Util2.ChildComponent(root, "Child/Spline", "NoSuchType") == nil)
        Util2.OpenLog(false)
    )");
    EXPECT_TRUE(log->contains("[E] path not found: " + dir.string() + "/lua/proto/missing.pb"));
    int imageErrors = 0;
    for (const auto& l : log->lines()) imageErrors += l.rfind("[E] 读取图片异常: ", 0) == 0;
    // One line for the file that is no image and one for the file that does not exist; the good
    // icon adds none.
    EXPECT_EQ(imageErrors, 2);
    // The script ended with logging off, so this line must not reach the sink, and the next one
    // must after switching it on again.
    e.log().info("dropped");
    EXPECT_FALSE(log->contains("[I] dropped"));
    run("Util2.OpenLog(true)");
    e.log().info("kept");
    EXPECT_TRUE(log->contains("[I] kept"));
}

TEST_F(Util2ScriptTest, PlayMovieRunsForTheFilesDuration) {
    // ftyp, then moov with a version-0 movie header: time scale 10, duration 3 (0.3 s).
    std::string movie(
        "\x00\x00\x00\x10"
        "ftypisom\x00\x00\x00\x00",
        16);
    // A box starts with its size, high byte first, and the size includes the 8 bytes of header, so
    // 0x6c means 108 bytes in all.
    std::string mvhd(
        "\x00\x00\x00\x6c"
        "mvhd",
        8);
    // Twelve zero bytes stand before the time scale and the duration. The literal needs its length
    // of 8, since it would otherwise end at its first zero.
    mvhd += std::string(12, '\0') + std::string("\x00\x00\x00\x0a\x00\x00\x00\x03", 8);
    // Padding fills the box up to the size it declares.
    mvhd += std::string(0x6c - mvhd.size(), '\0');
    // The outer box is 0x74 = 116 bytes: its own 8 of header and the 108 of the movie header.
    movie += std::string(
                 "\x00\x00\x00\x74"
                 "moov",
                 8) +
             mvhd;
    write(dir / "StreamingAssets/intro.mp4", movie);
    std::vector<engine::VideoEnd> ends;
    e.video().addEndListener([&](const engine::VideoEnd& end) { ends.push_back(end); });
    run(R"(Util2.PlayMovie("intro.mp4"))");
    EXPECT_TRUE(e.video().isPlaying());
    EXPECT_EQ(e.video().scalingMode(), engine::VideoScalingMode::Fill);
    // At 0.2 seconds the 0.3 second movie is still running; two more frames reach 0.4, and the end
    // must be reported exactly once.
    e.runFrames(2);
    EXPECT_TRUE(ends.empty());
    e.runFrames(2);
    ASSERT_EQ(ends.size(), 1u);
    // The script gave a bare file name, and the report carries the full path below the streaming
    // assets directory.
    EXPECT_EQ(ends[0].path, (dir / "StreamingAssets/intro.mp4").string());
}

}  // namespace
}  // namespace util
