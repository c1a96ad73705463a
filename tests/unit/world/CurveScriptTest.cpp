// The curve and effect classes as scripts see them: names, overloads, variables and errors.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "world/AnimationIds.h"
#include "world/Bezier.h"
#include "world/StateIdle.h"
#include "world/WorldScript.h"

namespace world {
namespace {

// Every test gets its own engine and script state. Globals set by one run stay visible to later
// runs in the same test, which is how a script hands objects over across frames.
class CurveScriptTest : public ::testing::Test {
protected:
    CurveScriptTest() {
        // Frames last 0.1 s, and the step counts and positions expected below depend on that.
        e.clock().setTargetFrameRate(10);
        // The engine's own classes are bound first, then the world classes are registered in the
        // same state.
        script::bindEngine(state, e);
        script::Registry r = state.registry();
        registerScriptClasses(r);
    }
    // null_v is static and outlives the fixture. One test writes to it from a script, so it is put
    // back here for the tests that run later in the same process.
    ~CurveScriptTest() override { Bezier::null_v = {-99999, -99999, -99999}; }
    // A failed assert in a script comes out as an exception, which makes the test fail.
    void run(const std::string& code) { state.doString(code, "test"); }
    // Returns the message of the expected error, or an empty string when the script ran through.
    // The searches below then find nothing and fail.
    std::string error(const std::string& code) {
        try {
            run(code);
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return "";
    }

    // The engine is declared before the state, so the state is destroyed first and scripts let go
    // of their objects while the engine still exists.
    engine::Engine e;
    script::State state;
};

TEST_F(CurveScriptTest, BezierFromScripts) {
    // The number of vectors passed to New selects a line, a quadratic or a cubic. walk and steps
    // are left global on purpose, because the loop below goes on using them.
    run(R"(
        local function near(a, b) return (a - b).magnitude < 1e-4 end
        local v = Vector3.New
        local b = Bezier.New(v(0, 0, 0), v(4, 0, 0), 4)
        local pts = b:GetVerTexArr()
        assert(#pts == 4 and near(pts[4], v(3, 0, 0)), "samples stop at 0.75")
        assert(b:GetVerTexArr() == pts, "the same table on every call")
        local other = Bezier.New(v(0, 0, 0), v(4, 0, 0), 4)
        assert(other:GetVerTexArr() ~= pts, "one table per object")
        assert(near(b:NextPos(0.5), v(2, 0, 0)))
        local q = Bezier.New(v(0, 0, 0), v(4, 0, 0), v(0, 4, 0), 1)
        assert(near(q:NextPos(0.5), v(1, 2, 0)))
        local c = Bezier.New(v(0, 0, 0), v(4, 0, 0), v(0, 4, 0), v(4, 4, 0), 1)
        assert(near(c:NextPos(0.5), v(2, 3, 0)))
        c:SetCurve({0, 0, 0, 0, 0, 1, 0, 0, 0, 0})
        assert(near(c:NextPos(0.9), v(0, 0, 0)), "curve array")
        c:SetCurve(AnimationCurve.Linear(0, 1, 1, 1))
        assert(near(c:NextPos(0.2), v(4, 0, 0)), "curve object")
        assert(#Bezier.EvalAll(v(0, 0, 0), v(1, 0, 0), 0) == 0)
        assert(#Bezier.EvalAll(v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), 3) == 3)
        assert(#Bezier.EvalAll(v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0), 5) == 5)
        assert(near(Bezier.null_v, v(-99999, -99999, -99999)))
        walk = Bezier.New(v(0, 0, 0), v(1, 0, 0), 0.5)
        steps = 0
    )");
    // NextPos without a parameter advances by the frame time. A walk of 0.5 s gives a point in 5
    // of the ten frames, and the others must return the sentinel without starting over.
    for (int i = 0; i < 10; ++i) {
        e.runFrame();
        run(R"(
            local p = walk:NextPos()
            if p ~= Bezier.null_v then steps = steps + 1 end
        )");
    }
    run(R"(assert(steps == 5, "half a second of 0.1 s frames: " .. steps))");
    // The new sentinel equals the control point passed in, so the curve becomes a line with its
    // middle at (0.5, 0, 0). As a real control point it would give (0.75, 1, 1.5).
    run(R"(
        Bezier.null_v = Vector3.New(1, 2, 3)
        local b = Bezier.New(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), Vector3.New(1, 2, 3), 1)
        assert((b:NextPos(0.5) - Vector3.New(0.5, 0, 0)).magnitude < 1e-5, "null_v is writable")
    )");
    // A method called with a dot and nil as its object must raise a script error that names the
    // method, not crash.
    EXPECT_NE(
        error("Bezier.GetVerTexArr(nil)").find("attempt to index GetVerTexArr on a nil value"),
        std::string::npos);
    // 2 ^ 31 is one more than a signed 32-bit integer can hold. The error is raised when the
    // samples are asked for.
    EXPECT_NE(error("Bezier.New(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), 2 ^ 31):GetVerTexArr()")
                  .find("samples asked for"),
              std::string::npos);
    // Two numbers fit none of the constructor's overloads, so the call is refused with the
    // constructor's name in the message.
    EXPECT_NE(error("Bezier.New(1, 2)").find("invalid arguments to ctor method: Bezier.New"),
              std::string::npos);
    const std::string nilSelf = error("Bezier.NextPos(nil, 0.5)");
    EXPECT_NE(nilSelf.find("attempt to index NextPos on a nil value"), std::string::npos)
        << nilSelf;
}

TEST_F(CurveScriptTest, SplineComponentsFromScripts) {
    // A new curve adds 3 points because it shares one with the curve before. Moving the shared
    // point 3 up by 2 takes point 2 along, and a mode set at point 2 is read back at point 4, on
    // the other side of the same joint.
    run(R"(
        local o = Engine.CreateObject("Spline")
        local s = o:AddComponent(BezierSpline)
        assert(s.ControlPointCount == 4 and s.CurveCount == 1)
        s:AddCurve()
        assert(s.ControlPointCount == 7 and s.CurveCount == 2)
        s:SetControlPoint(3, Vector3.New(4, 2, 0))
        assert((s:GetControlPoint(2) - Vector3.New(3, 2, 0)).magnitude < 1e-5)
        s:SetControlPointMode(2, 2)
        assert(s:GetControlPointMode(4) == 2)
        assert(not s.Loop)
        s.Loop = true
        assert(s.Loop and (s:GetControlPoint(6) - s:GetControlPoint(0)).magnitude < 1e-5)
        assert((s:GetPoint(0) - Vector3.New(1, 0, 0)).magnitude < 1e-5)
        assert(s:GetDirection(0.5).magnitude > 0.99)
        s:Reset()
        assert(s.ControlPointCount == 4)
        local ok, err = pcall(function() s:GetControlPoint(9) end)
        assert(not ok and tostring(err):find("no control point 9"), tostring(err))
        ok = pcall(function() s.CurveCount = 3 end)
        assert(not ok, "read-only")
        local w = Engine.CreateObject("Walker"):AddComponent(SplineWalker)
        w.spline = s
        w.duration = 2
        w.mode = 1
        w.lookForward = true
        assert(w.spline == s and w.duration == 2 and w.mode == 1 and w.lookForward)
        walker = w
    )");
    // Five frames are 0.5 s, a quarter of the walker's 2 s. The reset spline runs straight from x
    // = 1 to x = 4 with evenly spaced points, so x = 1 + 3 * 0.25 = 1.75.
    e.runFrames(5);
    run(R"(
        local p = walker.transform.localPosition
        assert((p - Vector3.New(1.75, 0, 0)).magnitude < 1e-4, tostring(p))
    )");
}

TEST_F(CurveScriptTest, LineScriptCallsItsFunctionAfterRendering) {
    // The first call to OnRenderObject comes before a function is set and must do nothing. Only
    // the second one counts, so calls is 1 before any frame runs.
    run(R"(
        calls = 0
        line = Engine.CreateObject("Lines"):AddComponent(LineScript)
        assert(line.lineMaterial == nil)
        line:OnRenderObject()
        line:SetLuaFun(function() calls = calls + 1 end)
        line:OnRenderObject()
    )");
    // Two cameras are needed to show that the function runs once per camera and not once per
    // frame: 1 + 2 * 3 = 7.
    e.createObject("Main Camera").addComponent<render::Camera>();
    e.createObject("Side Camera").addComponent<render::Camera>().depth = 1;
    e.runFrames(3);
    run(R"(assert(calls == 7, "once by hand, then after each of two cameras a frame: " .. calls))");
}

TEST_F(CurveScriptTest, ParticleScaleAndPrefabDataFromScripts) {
    // Curve fields are read as copies, so a key added to the result is lost. To change such a
    // field, a script assigns a whole curve, as with camera1Curve. That curve rises from 0 to 4 in
    // 2 s, hence 2 at 1.
    run(R"(
        local o = Engine.CreateObject("Fx")
        local p = o:AddComponent(ParticleSystemScale)
        p.psScale = Vector3.New(2, 2, 2)
        assert(p.psScale.x == 2)
        p:SetScaleInParticleSystem(Vector3.New(3, 1, 1))
        local d = o:AddComponent(PrefabData)
        d.dropWait = 1.5
        d.dropPoses = {Vector3.New(1, 0, 0), Vector3.New(2, 0, 0)}
        d.camera1Curve = AnimationCurve.Linear(0, 0, 2, 4)
        d.camera3Curves = {AnimationCurve.Linear(0, 0, 1, 1)}
        d.dropReward = o
        assert(d.dropWait == 1.5 and #d.dropPoses == 2 and d.dropPoses[2].x == 2)
        assert(math.abs(d.camera1Curve:Evaluate(1) - 2) < 1e-5)
        assert(#d.camera3Curves == 1 and d.dropReward == o)
        local curve = d.winTimeScale
        curve:AddKey(0, 1)
        assert(d.winTimeScale.length == 0, "scripts get a copy of a curve field")
    )");
}

TEST_F(CurveScriptTest, ScriptsDriveAnimationIdsAndParticles) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->addParameter(AnimationNames::argState, AnimationIds::idle);
    // Idle carries the behaviour that the second script relies on: entering the state writes 51
    // into the parameter.
    controller->addState(
        {AnimationIds::idle, "idle", nullptr, 1.0f, {std::make_shared<StateIdle>()}});
    // Win has no behaviour, so the parameter keeps the 35 that the script wrote.
    controller->addState({AnimationIds::win, "win", nullptr, 1.0f, {}});
    // As each rule compares with its own target's id, a script changes state just by writing that
    // id.
    for (int id : {AnimationIds::idle, AnimationIds::win})
        controller->addTransition({engine::AnimatorTransition::kAnyState, id,
                                   AnimationNames::argState, engine::ConditionMode::Equals, id,
                                   false, false});
    e.createObject("10203_npc_wolf").addComponent<engine::Animator>(controller);
    // The animator needs a frame to reach idle before the script can expect state 51.
    e.runFrame();
    // The animator and the particle system are stored in globals so that the second script can
    // check them after the frames.
    run(R"(
        local a = Engine.Find("10203_npc_wolf"):GetComponent(Animator)
        assert(a.currentState == 51)
        a:SetInteger("aniState", 35)
        animator = a
        local p = Engine.CreateObject("Fx"):AddComponent(ParticleSystem)
        p.emissionRate = 100
        particles = p
    )");
    // Two frames are 0.2 s. At 100 particles a second that is enough for some to exist, and the
    // test asks only for more than none.
    e.runFrames(2);
    // Play works at once, so the parameter already reads 51 on the same line. If it still held 35,
    // the any-state rule would lead straight back to win. Clear must stop the system as well as
    // empty it.
    run(R"(
        assert(animator.currentState == 35 and animator:GetInteger("aniState") == 35)
        assert(animator:Play(51) and animator:GetInteger("aniState") == 51, "StateIdle resets it")
        assert(not animator:Play(7))
        assert(particles.isPlaying and particles.particleCount > 0)
        particles:Clear()
        assert(not particles.isPlaying and particles.particleCount == 0)
    )");
}

}  // namespace
}  // namespace world
