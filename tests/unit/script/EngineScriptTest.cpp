// Scripts driving the engine: components, destroyed objects, frame events, waits, quitting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Looper.h"
#include "platform/script/WaitScheduler.h"
#include "unit/script/ScriptTestUtil.h"

using script::testing::TestState;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Plain component with one number to change, bound to Lua as Tavrin.Health. Its method, variable
// and static function give the tests one member of each kind to call on live and destroyed
// objects.
class Health : public engine::Component {
public:
    int hp = 10;
    void damage(int d) { hp -= d; }
    // The null test has to come first, because a destroyed component passed from a script arrives
    // here as nullptr. A live component with hp of 0 or less also counts as not alive.
    static bool isAlive(Health* h) { return h != nullptr && h->hp > 0; }
};

// Bound with Health as its base, so scripts reach hp and Damage on an Armor without those being
// registered again, and a lookup for Health finds an Armor too.
class Armor : public Health {
public:
    int plates = 2;
};

class ScriptHost : public engine::Component {};

// Runs a real engine and a Lua state together. Scripts act on the engine through the bindings,
// while frames advanced from C++ drive the script events and waits through the looper component.
class EngineScript : public ::testing::Test {
protected:
    // The state is created unstarted so that the engine bindings and both component classes are
    // registered before start. The looper is bound to the started state, and the wait host is set
    // before a test can start a coroutine.
    EngineScript() : s(/*startNow=*/false) {
        e.log().setEnabled(false);
        script::bindEngine(s, e);
        s.registry()
            .cls<Health>("Tavrin.Health")
            .base<engine::Component>()
            .component()
            .addable()
            .variable<&Health::hp>("hp")
            .function<&Health::damage>("Damage")
            .function<&Health::isAlive>("IsAlive")
            .end()
            .cls<Armor>("Armor")
            .base<Health>()
            .component()
            .addable()
            .variable<&Armor::plates>("plates")
            .end();
        s.start();
        engine::SceneObject& hostObject = e.createObject("LuaMain");
        host = &hostObject.addComponent<ScriptHost>();
        looper = &hostObject.addComponent<script::Looper>();
        looper->bind(s);
        s.setWaitHost(host);
    }
    // Error texts carry a trace after the message, so only the part before the first newline is
    // fit for an exact comparison. Without a newline, find returns npos and the whole text is
    // kept.
    std::string firstLine(const std::string& t) { return t.substr(0, t.find('\n')); }

    // Declared before the state, so the engine is built first and destroyed last. The bindings
    // refer to the engine, so it must outlive the state.
    engine::Engine e;
    TestState s;
    ScriptHost* host = nullptr;
    script::Looper* looper = nullptr;
};

// Builds a scene from Lua, with asserts in the script and a second look from C++. The child sits
// at local x = 1 under a root at x = 10, which gives the world x of 11. Health drops 10 - 3 = 7 on
// the child, and the Armor on the root drops 10 - 4 = 6.
TEST_F(EngineScript, ScriptsBuildAndDriveScenes) {
    s.run(R"lua(
        local root = Engine.CreateObject("Root")
        local child = SceneObject.New("Child")
        child.transform:SetParent(root.transform)
        child.transform.localPosition = Vector3.New(1, 2, 3)
        root.transform.position = Vector3.New(10, 0, 0)
        assert(child.transform.position.x == 11, tostring(child.transform.position))
        assert(root:Find("Child") == child)
        assert(Engine.Find("Root/Child") == child)
        local h = child:AddComponent(Tavrin.Health)
        h:Damage(3)
        assert(child:GetComponent("Tavrin.Health").hp == 7)
        assert(h.sceneObject == child and h.transform == child.transform)
        local a = root:AddComponent(Armor)
        assert(root:GetComponent(Tavrin.Health) == a)   -- a derived component answers its base
        assert(a.plates == 2 and a.hp == 10)
        a:Damage(4)                                     -- inherited method
        assert(#root:GetComponents(Tavrin.Health) == 1)
        assert(not pcall(root.GetComponents, root, Vector3))
        assert(not pcall(root.GetComponents, root, "Vector3"))
        child:SetActive(false)
        assert(not child.activeInHierarchy)
        assert(Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1) == Vector3.New(2, 3, 4))
        assert(tostring(h) == "Child (Tavrin.Health)")
    )lua");
    engine::SceneObject* root = e.findObject("Root");
    ASSERT_NE(root, nullptr);
    // Reads the C++ object itself, which shows that Damage called from Lua changed the real
    // component and not a copy.
    EXPECT_EQ(root->getComponent<Armor>()->hp, 6);
    EXPECT_NEAR(root->transform().position().x, 10, 1e-5);
}

TEST_F(EngineScript, TwoReferencesToOneComponentAreEqual) {
    engine::SceneObject& o = e.createObject("Hero");
    Health& h = o.addComponent<Health>();
    // Lua does not consult __eq when both operands are the same userdata, so == alone might never
    // reach the metamethod. Calling __eq directly tests the comparison in either case. The
    // rawequal result is returned but not asserted, since equality must not depend on it.
    s.run("function Same(a, b) return a == b, rawequal(a, b), getmetatable(a).__eq(a, b) end");
    // Passes the same component once as Health and once as its engine::Component base, so the
    // comparison has to see one object behind two static types.
    auto r = s.getFunction("Same").call(
        {script::Value::object(&h), script::Value::object(static_cast<engine::Component*>(&h))});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].boolean());
    EXPECT_TRUE(r[2].boolean());
    s.run("other = Engine.CreateObject('X'):AddComponent(Tavrin.Health)");
    // The counterpart: two different components of the same class must not compare equal.
    EXPECT_FALSE(s.eval<bool>(
        "getmetatable(other).__eq(other, Engine.Find('Hero'):GetComponent(Tavrin.Health))"));
    EXPECT_TRUE(
        s.eval<bool>("Engine.Find('Hero'):GetComponent(Tavrin.Health) == "
                     "Engine.Find('Hero'):GetComponent('Tavrin.Health')"));
}

TEST_F(EngineScript, DestroyedObjectsBehaveAsNil) {
    s.run(R"lua(
        go = Engine.CreateObject("Doomed")
        h = go:AddComponent(Tavrin.Health)
        t = go.transform
        Engine.Destroy(go)
    )lua");
    // Engine.Destroy is followed by a frame so that the destruction has taken effect before the
    // stale Lua references are used.
    e.runFrames(1);
    struct Case {
        const char* chunk;
        const char* text;
    };
    // Covers reads, writes and method calls, on the object, its component and its transform. Even
    // the unknown name nothing raises an error here, whereas reading an unknown member of a live
    // object gives nil.
    const Case cases[] = {
        {"local x = h.hp", "attempt to index hp on a nil value"},
        {"h.hp = 3", "attempt to index hp on a nil value"},
        {"h:Damage(1)", "attempt to index Damage on a nil value"},
        {"local p = t.position", "attempt to index position on a nil value"},
        {"local n = go.name", "attempt to index name on a nil value"},
        {"local z = h.nothing", "attempt to index nothing on a nil value"},
    };
    for (const Case& c : cases) EXPECT_EQ(firstLine(s.errorOf(c.chunk)), c.text) << c.chunk;
    EXPECT_TRUE(s.eval<bool>("Engine.IsNull(h) and Engine.IsNull(go) and Engine.IsNull(nil)"));
    EXPECT_EQ(s.eval<std::string>("tostring(h)"), "null");
    // Handed to C++ it arrives as nullptr, as nil would.
    EXPECT_FALSE(s.eval<bool>("Tavrin.Health.IsAlive(h)"));
    // Guards against an IsNull that answers true for everything.
    EXPECT_FALSE(s.eval<bool>("Engine.IsNull(Engine.CreateObject('Fresh'))"));
}

TEST_F(EngineScript, FrameEventsRunEachFrameAndQueuedHandlesAreFreed) {
    s.run(R"lua(
        frames, lates, fixed, lastDt, lastUnscaled, step = 0, 0, 0, 0, 0, 0
        UpdateBeat:Add(function(dt, udt) frames = frames + 1; lastDt = dt; lastUnscaled = udt end)
        LateUpdateBeat:Add(function() lates = lates + 1 end)
        local obj = {}
        FixedUpdateBeat:Add(function(self, s) assert(self == obj) fixed = fixed + 1; step = s end, obj)
        function Handle() end
    )lua");
    // Half speed separates the two arguments of an update handler: dt must be half of the unscaled
    // value, so swapping them would be noticed.
    e.clock().setTimeScale(0.5);
    {
        // The handle lives only in this block. Its destructor merely queues the Lua reference,
        // which therefore still counts when queued is read below and is freed while the frames
        // run, giving queued - 1.
        script::FunctionRef f = s.getFunction("Handle");
        EXPECT_GT(s.liveReferences(), 0);
    }
    const long queued = s.liveReferences();
    e.runFrames(6);
    EXPECT_EQ(s.eval<int>("frames"), 6);
    EXPECT_EQ(s.eval<int>("lates"), 6);
    // Only a lower bound, because fixed steps follow game time and not the number of frames. The
    // step of 0.02 is not scaled.
    EXPECT_GE(s.eval<int>("fixed"), 1);
    EXPECT_NEAR(s.eval<double>("step"), 0.02, 1e-9);
    EXPECT_NEAR(s.eval<double>("lastUnscaled"), e.clock().unscaledDeltaTime(), 1e-9);
    EXPECT_NEAR(s.eval<double>("lastDt"), 0.5 * e.clock().unscaledDeltaTime(), 1e-9);
    EXPECT_EQ(s.liveReferences(), queued - 1);
    // An error in a handler is reported, and the other handlers still run.
    s.setLog([this](int, std::string_view text) { s.messages.emplace_back(text); });
    s.run("UpdateBeat:Add(function() error('handler failed') end)");
    e.runFrames(1);
    // The failing handler was added after the counting one, and the count still goes from 6 to 7.
    // Exactly one message is expected for the one frame.
    EXPECT_EQ(s.eval<int>("frames"), 7);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_THAT(s.messages[0], HasSubstr("event Update"));
    EXPECT_THAT(s.messages[0], HasSubstr("handler failed"));
    looper->sceneObject();  // still alive
    e.destroyImmediate(*looper);
    e.runFrames(2);
    EXPECT_EQ(s.eval<int>("frames"), 7);  // a destroyed looper raises nothing
}

// Starts two waits and cancels the shorter one at once. The 0.5 second wait would have ended
// during the first 1.5 seconds, so stoppedResumed staying false proves the cancellation, and the 2
// second wait must end between 1.5 and 2.5 seconds.
TEST_F(EngineScript, WaitForSecondsResumesAfterTheGameTimeAndStopCoroutineCancels) {
    e.clock().setTargetFrameRate(30);
    s.run(R"lua(
        resumedAt = nil
        stoppedResumed = false
        co = StartCoroutine(function()
            local started = Clock.time
            WaitForSeconds(2)
            resumedAt = Clock.time - started
        end)
        victim = StartCoroutine(function()
            WaitForSeconds(0.5)
            stoppedResumed = true
        end)
        StopCoroutine(victim)
    )lua");
    // Stopping a coroutine must also drop its wait, so one is pending instead of two.
    EXPECT_EQ(s.waits().pending(), 1u);
    e.runFor(1.5);
    EXPECT_TRUE(s.eval<bool>("resumedAt == nil"));
    e.runFor(1.0);
    ASSERT_FALSE(s.eval<bool>("resumedAt == nil"));
    // A wait can only end on a frame, so it may overshoot by up to one frame at 30 per second. The
    // small extra term allows for rounding.
    EXPECT_NEAR(s.eval<double>("resumedAt"), 2.0, 1.0 / 30 + 1e-6);
    EXPECT_FALSE(s.eval<bool>("stoppedResumed"));
    EXPECT_EQ(s.waits().pending(), 0u);
    EXPECT_TRUE(s.eval<bool>("not IsCoroutineAlive(co)"));
}

TEST_F(EngineScript, OtherWaitsAndAsyncOperations) {
    // Held by shared_ptr on both sides: the script's coroutine waits on it while the test keeps
    // its own handle to finish it later.
    auto op = std::make_shared<engine::ManualOperation>(e);
    s.run(R"lua(
        log = {}
        StartCoroutine(function()
            WaitForFixedUpdate(); log[#log + 1] = "fixed"
            WaitForEndOfFrame(); log[#log + 1] = "end"
        end)
        function WaitOp(op)
            StartCoroutine(function() Yield(op); log[#log + 1] = "op " .. tostring(op.isDone) end)
        end
    )lua");
    lua_State* L = s.L();
    lua_getglobal(L, "WaitOp");
    // The base type is named explicitly so that Lua receives the object as an
    // engine::AsyncOperation, the type whose isDone the script reads. It is pushed after the
    // function because lua_pcall expects the argument on top.
    script::pushShared<engine::AsyncOperation>(L, op);
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    e.runFrames(3);
    // Three frames are enough for the other two waits, but the unfinished operation must still
    // hold its coroutine back.
    EXPECT_EQ(s.eval<std::string>("table.concat(log, ',')"), "fixed,end");
    op->finish();
    e.runFrames(2);
    EXPECT_EQ(s.eval<std::string>("table.concat(log, ',')"), "fixed,end,op true");
    // Waiting suspends the running coroutine, and the main chunk is not one, so the call has to
    // raise an error.
    EXPECT_THAT(s.errorOf("WaitForSeconds(1)"), HasSubstr("inside a coroutine"));
}

TEST_F(EngineScript, StartCoroutineRaisesErrorsWithTheThreadsTrace) {
    // The coroutine fails before its first wait, so StartCoroutine is still on the stack and can
    // raise the error to its caller. Finding inner in the text shows the trace comes from the
    // coroutine's own stack, where that function ran.
    std::string err = s.errorOf(R"lua(
        local function inner() error("broken before waiting") end
        StartCoroutine(function() inner() end)
    )lua");
    EXPECT_THAT(err, HasSubstr("broken before waiting"));
    EXPECT_THAT(err, HasSubstr("inner"));
    // An error after a wait is logged (the resuming routine has no caller to raise to).
    s.setLog([this](int, std::string_view text) { s.messages.emplace_back(text); });
    // Even a wait of 0 seconds suspends the coroutine, so this run returns normally and the error
    // appears only in a later frame.
    s.run("StartCoroutine(function() WaitForSeconds(0) error('late failure') end)");
    e.runFrames(2);
    ASSERT_FALSE(s.messages.empty());
    EXPECT_THAT(s.messages.back(), HasSubstr("late failure"));
}

TEST_F(EngineScript, EngineQuitSetsTheExitCode) {
    s.run("Engine.Quit(3)");
    // Quitting records a request and a code for whoever runs the engine. It does not end the
    // process, which is why the test can go on and read both.
    EXPECT_TRUE(e.quitRequested());
    EXPECT_EQ(e.exitCode(), 3);
}

}  // namespace
