// Scripts that misuse the binding layer get Lua errors, never a crash: read-only library
// variables, members reached through stand-in functions, callback selves, curve keys and the
// script host's own object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Looper.h"
#include "platform/script/WaitScheduler.h"
#include "unit/script/ScriptTestUtil.h"

using script::testing::TestState;
using ::testing::HasSubstr;

namespace {

// Component that serves both as the target of scripted calls and as the host of the script waits.
// The counter shows whether a call really reached C++.
class Host : public engine::Component {
public:
    int calls = 0;
};
// A member registered through a free function taking the object first.
int poke(Host* h, int n) {
    // Uses h without a check, so the binding has to refuse nil and objects of other types before
    // calling.
    h->calls += n;
    return h->calls;
}

// Sets up a full engine with a running looper, so that refused operations can be followed by real
// frames and the host can be checked to be still in place.
class HostileScript : public ::testing::Test {
protected:
    // Host is registered while the state is not yet started, and the looper is bound once it is.
    // The Lua global host comes last, because it needs both the registered class and the component
    // on Main.
    HostileScript() : s(/*startNow=*/false) {
        e.log().setEnabled(false);
        script::bindEngine(s, e);
        s.registry()
            .cls<Host>("Tavrin.Host")
            .base<engine::Component>()
            .component()
            .addable()
            .method<&poke>("Poke")
            .end();
        s.start();
        hostObject = &e.createObject("Main");
        host = &hostObject->addComponent<Host>();
        hostObject->addComponent<script::Looper>().bind(s);
        s.setWaitHost(host);
        s.run("host = Tavrin.Host and Engine.Find('Main'):GetComponent(Tavrin.Host)");
    }
    std::string firstLine(const std::string& t) { return t.substr(0, t.find('\n')); }

    // Members are destroyed in reverse order, so the state goes first while the engine its
    // bindings refer to still exists.
    engine::Engine e;
    TestState s;
    engine::SceneObject* hostObject = nullptr;
    Host* host = nullptr;
};

TEST_F(HostileScript, ReadOnlyLibraryVariablesRaiseTheReadOnlyError) {
    for (const char* path : {"Clock.deltaTime", "Input.touchCount", "Scenes.count"}) {
        SCOPED_TRACE(path);
        // The same path forms the assignment and the expected text, so the error must name the
        // full path and not just the last part.
        EXPECT_THAT(firstLine(s.errorOf(std::string(path) + " = 1")),
                    HasSubstr(std::string("attempt to set read-only variable ") + path));
    }
}

TEST_F(HostileScript, StandInMembersCheckTheirObjectLikeMembers) {
    // Leaves the counter at 2, the value the last check of this test compares with.
    EXPECT_EQ(s.eval<int>("host:Poke(2)"), 2);
    const char* cases[] = {"Tavrin.Host.Poke(nil, 1)", "Tavrin.Host.Poke(5, 1)",
                           "Tavrin.Host.Poke({}, 1)", "Tavrin.Host.Poke(Engine.Find('Main'), 1)"};
    for (const char* call : cases) {
        SCOPED_TRACE(call);
        std::string err = s.errorOf(call);
        // Either refusal text is accepted for each call, so the loop fixes that the call is
        // refused and not which text a given argument gets.
        EXPECT_TRUE(err.find("attempt to index Poke on a nil value") != std::string::npos ||
                    err.find("invalid arguments to method: Tavrin.Host.Poke") != std::string::npos)
            << err;
    }
    // A destroyed object reads as nil.
    s.run(
        "local o = Engine.CreateObject('gone') gone = o:AddComponent(Tavrin.Host) "
        "Engine.DestroyImmediate(o)");
    EXPECT_THAT(s.errorOf("Tavrin.Host.Poke(gone, 1)"),
                HasSubstr("attempt to index Poke on a nil value"));
    // Still 2 after five refused calls: each was stopped before poke could add to the counter.
    EXPECT_EQ(host->calls, 2);
}

TEST_F(HostileScript, CallbackSelvesAreScriptTables) {
    // Tries a number, a string and a boolean as self, through the call form and both forms of
    // CreateDelegate. The last case passes a number in place of the function.
    const char* cases[] = {"Tavrin.Action(function() end, 5)",
                           "Tavrin.Action(function() end, 'text')",
                           "CreateDelegate(Tavrin.Action, function() end, 5)",
                           "CreateDelegate('Tavrin.Action', function() end, true)",
                           "CreateDelegate(Tavrin.Action, 7)"};
    for (const char* call : cases) {
        SCOPED_TRACE(call);
        EXPECT_THAT(s.errorOf(call), HasSubstr("invalid arguments to method: "));
    }
    // The accepted case: a table as self reaches the function as the very same table, since Lua
    // compares tables by identity.
    s.run(
        "seen = nil local t = {} Tavrin.Action(function(self) seen = self end, t)() "
        "ok = seen == t");
    EXPECT_TRUE(s.eval<bool>("ok"));
}

TEST_F(HostileScript, NoOpCallbackOfATableResultGivesNil) {
    // The no-op callback returns the zero value of its result type. For a map that is nil in Lua
    // rather than an empty table, while for an integer it is 0.
    EXPECT_TRUE(s.eval<bool>("Tavrin.FuncTextMap(nil)() == nil"));
    EXPECT_EQ(s.eval<int>("Tavrin.FuncIntInt(nil)(1, 2)"), 0);
    EXPECT_EQ(s.eval<std::string>("Tavrin.FuncTextMap(function() return {a = 'b'} end)().a"), "b");
}

TEST_F(HostileScript, CurvesRefuseNonFiniteKeys) {
    // In Lua 0/0 is NaN and 1/0 is infinity. Both are tried as time and as value, because NaN
    // compares false with everything and so cannot be put in order among the keys.
    const char* cases[] = {
        "AnimationCurve.New():AddKey(0/0, 1)",  "AnimationCurve.New():AddKey(1, 0/0)",
        "AnimationCurve.New():AddKey(1/0, 1)",  "AnimationCurve.Linear(0, 0, 0/0, 1)",
        "AnimationCurve.Linear(0, -1/0, 1, 1)",
    };
    for (const char* call : cases) {
        SCOPED_TRACE(call);
        EXPECT_THAT(s.errorOf(call), HasSubstr("finite time and value"));
    }
    // Evaluating at a NaN time reads no key past the ends.
    EXPECT_EQ(s.eval<double>("AnimationCurve.Linear(0, 3, 1, 5):Evaluate(0/0)"), 3.0);
    engine::AnimationCurve c{{0, 1}, {1, 2}};
    EXPECT_THROW(c.addKey(NAN, 0), std::invalid_argument);
    EXPECT_THROW(c.setKeys({{0, 0}, {NAN, 1}}), std::invalid_argument);
    // A length of 2 shows that the refused addKey did not insert a third key.
    EXPECT_EQ(c.length(), 2);
}

TEST_F(HostileScript, TheScriptHostsObjectAndComponentsCannotBeDestroyed) {
    engine::SceneObject& parent = e.createObject("Parent");
    // Makes the host's object a child of Parent, so that destroying Parent would take the host
    // along. The last case depends on this.
    hostObject->transform().setParent(&parent.transform());
    const char* cases[] = {
        "Engine.DestroyImmediate(Engine.Find('Main'))",
        "Engine.Destroy(Engine.Find('Main'))",
        "Engine.DestroyImmediate(host)",
        "Engine.Destroy(host)",
        "Engine.DestroyImmediate(Engine.Find('Parent'))",
    };
    for (const char* call : cases) {
        SCOPED_TRACE(call);
        EXPECT_THAT(s.errorOf(call), HasSubstr("cannot be destroyed by a script"));
        // A frame is run after each refusal so that a destruction merely put off to the frame
        // would show up in the check that follows.
        e.runFrame();
        EXPECT_EQ(s.waits().host(), host);
    }
    // From a later callback too: the error reaches the callback's caller, the host stays.
    s.run("StartCoroutine(function() WaitForSeconds(0) Engine.DestroyImmediate(host) end)");
    // The zero wait moves the attempt into a resumed coroutine, where no script caller is left to
    // receive the error. The frames must run through regardless.
    e.runFrames(3);
    EXPECT_EQ(s.waits().host(), host);
    EXPECT_EQ(e.findObject("Main"), hostObject);
    // Other objects are still destroyed as before.
    s.run("Engine.DestroyImmediate(Engine.CreateObject('other'))");
    // Shows that the refusal is limited to the host's object, its components and its parents. The
    // lookup needs no frame in between because the destruction is immediate.
    EXPECT_EQ(e.findObject("other"), nullptr);
}

}  // namespace
