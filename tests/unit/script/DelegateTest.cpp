// The delegate bridge through real scripts: creation, caching, self, results, removal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "unit/script/ScriptTestUtil.h"

using script::Delegate;
using script::LuaError;
using script::testing::TestState;
using ::testing::HasSubstr;

namespace {

// Gives scripts one assignable callback list per signature, and lets C++ invoke the same lists
// directly or through fire. The size is bound read-only as hitCount, so a script can count entries
// but can only change them by assigning onHit.
struct Emitter {
    Delegate<void(int)> onHit;
    Delegate<bool(int)> check;
    Delegate<int(int, int)> combine;
    Delegate<std::map<std::string, std::string>()> fields;
    std::size_t hitCount() const { return onHit.size(); }
    void fire(int v) { onHit(v); }
};

class DelegateTest : public ::testing::Test {
protected:
    // Registers the class and the named callback type before any script refers to them, then reads
    // em out of the Lua global once. Tests may assign em's fields but must not reassign the global
    // em, because the C++ pointer is not refreshed and would no longer name the object the scripts
    // use.
    void SetUp() override {
        s.registry()
            .cls<Emitter>("Emitter")
            .constructor<>()
            .variable<&Emitter::onHit>("onHit")
            .variable<&Emitter::check>("check")
            .variable<&Emitter::combine>("combine")
            .variable<&Emitter::fields>("fields")
            .readOnly<&Emitter::hitCount>("hitCount")
            .function<&Emitter::fire>("Fire")
            .end()
            .callbackType<void(int)>("Emitter.OnHit");
        s.run("em = Emitter.New() seen = {}");
        em = s.eval<Emitter*>("em");
    }
    TestState s;
    Emitter* em = nullptr;
};

TEST_F(DelegateTest, NilGivesTheSharedNoOpCallback) {
    // Two separate calls have to compare equal, so nil yields one shared value per type rather
    // than a new empty callback each time.
    EXPECT_TRUE(s.eval<bool>("Emitter.OnHit(nil) == Emitter.OnHit(nil)"));
    s.run("em.onHit = Emitter.OnHit(nil) em:Fire(3)");
    EXPECT_TRUE(em->onHit == Delegate<void(int)>::noop());
    s.run("em.check = Tavrin.PredicateInt(nil)");
    EXPECT_FALSE(em->check(5));  // the zero value of the result type
}

// Binds one function in two ways, by calling the type and by its registered name. The sum has two
// entries even though the function is the same, and subtracting the function takes out one of
// them, not both: 2 - 1 = 1.
TEST_F(DelegateTest, SameFunctionTwiceThenRemovedOnceLeavesOneWorkingEntry) {
    s.run(R"lua(
        function OnHit(v) seen[#seen + 1] = v end
        local a = Emitter.OnHit(OnHit)
        local b = CreateDelegate("Emitter.OnHit", OnHit)
        em.onHit = a + b
        assert(em.hitCount == 2)
        em.onHit = em.onHit - OnHit
    )lua");
    EXPECT_EQ(em->onHit.size(), 1u);
    s.releasePending();  // the remaining entry still holds the shared script delegate
    // If removing one entry had released the function both entries share, this call would fail.
    // Instead 7 is appended exactly once.
    em->fire(7);
    EXPECT_EQ(s.eval<int>("#seen"), 1);
    EXPECT_EQ(s.eval<int>("seen[1]"), 7);
    // Both callbacks were bound to one script delegate.
    ASSERT_TRUE(em->onHit.entries().front().script);
}

// Traces how self changes the argument list: Method receives (obj, 4) and writes "me:4", while
// Plain receives only 4, so its second parameter is nil. Entries run in the order they were added,
// and the second fire repeats both.
TEST_F(DelegateTest, SelfIsPassedFirst) {
    s.run(R"lua(
        obj = { name = "me" }
        function Method(self, v) seen[#seen + 1] = tostring(self.name) .. ":" .. v end
        function Plain(v, extra) seen[#seen + 1] = "plain:" .. v .. ":" .. tostring(extra) end
        em.onHit = Emitter.OnHit(Method, obj) + Emitter.OnHit(Plain)
    )lua");
    em->fire(4);
    em->fire(5);
    EXPECT_EQ(s.eval<std::string>("table.concat(seen, ',')"), "me:4,plain:4:nil,me:5,plain:5:nil");
    // With and without self are different script delegates: removing by function drops the
    // first entry holding it, whatever its self.
    s.run("em.onHit = em.onHit - Emitter.OnHit(Method, obj)");
    // The entry left over must be Plain's, which is why its script delegate reports no self.
    ASSERT_EQ(em->onHit.size(), 1u);
    EXPECT_FALSE(em->onHit.entries().front().script->withSelf());
}

// A wrong result type is not noticed when the delegate is made, since a Lua function does not
// declare one. The conversion fails only when C++ calls the delegate and reads the result.
TEST_F(DelegateTest, ResultsAreCheckedAtTheInvocationSite) {
    s.run(R"lua(
        em.check = Tavrin.PredicateInt(function(v) end)
        em.combine = Tavrin.FuncIntInt(function(a, b) return a + b + 0.9 end)
        em.fields = Tavrin.FuncTextMap(function() return { a = "1", b = "2" } end)
    )lua");
    try {
        em->check(1);
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("boolean expected"));
    }
    // The failed call must leave the Lua stack as it found it. A leftover value here would pile up
    // with each failing callback and shift the positions later code relies on.
    EXPECT_EQ(lua_gettop(s.L()), 0);
    // The script returns 3 + 4 + 0.9 = 7.9, which is cut to 7 rather than rounded to 8.
    EXPECT_EQ(em->combine(3, 4), 7);  // the integer part
    EXPECT_EQ(em->fields().at("b"), "2");
    s.run("em.check = Tavrin.PredicateInt(function(v) return 'yes' end)");
    // The string 'yes' counts as true in a Lua condition, yet it is refused here because the
    // result must be an actual boolean.
    EXPECT_THROW(em->check(1), LuaError);
    s.run("em.check = Tavrin.PredicateInt(function(v) return v > 2 end)");
    EXPECT_TRUE(em->check(3));
    // Errors of the script function itself carry its message and trace; from a script the
    // invocation raises them where the callback was called.
    s.run("em.onHit = Emitter.OnHit(function(v) error('hit failed ' .. v) end)");
    EXPECT_THROW(em->fire(2), LuaError);
    EXPECT_THAT(s.errorOf("em:Fire(9)"), HasSubstr("hit failed 9"));
    EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST_F(DelegateTest, RemovingAnAbsentFunctionChangesNothing) {
    s.run(R"lua(
        function A(v) seen[#seen + 1] = "A" end
        function B(v) seen[#seen + 1] = "B" end
        em.onHit = Emitter.OnHit(A)
    )lua");
    // Releases wait in a queue, so it is emptied before the baseline is taken and again before the
    // comparison. Otherwise leftovers of earlier statements would distort the count.
    s.releasePending();
    const long refs = s.liveReferences();
    s.run("em.onHit = em.onHit - B");
    s.run("em.onHit = RemoveDelegate(em.onHit, B)");
    s.releasePending();
    EXPECT_EQ(em->onHit.size(), 1u);
    EXPECT_EQ(s.liveReferences(), refs);
    // A delegate newly made from A matches the stored one, so removal compares the bound function
    // and not the identity of the delegate value. A list without entries then reads as nil in
    // scripts.
    s.run("em.onHit = RemoveDelegate(em.onHit, Emitter.OnHit(A))");
    EXPECT_TRUE(em->onHit.empty());
    EXPECT_TRUE(s.eval<bool>("em.onHit == nil"));
}

TEST_F(DelegateTest, UnregisteredTypesAndPlainFunctionAssignment) {
    EXPECT_THAT(s.errorOf("CreateDelegate('Nope.Callback', print)"),
                HasSubstr("Delegate Nope.Callback not register"));
    s.run(R"lua(
        em.onHit = function(v) seen[#seen + 1] = v * 2 end   -- made through the bridge
        em.onHit = em.onHit + function(v) seen[#seen + 1] = v * 3 end
        local obj = { k = 10 }
        em.onHit = em.onHit + CreateDelegate(Emitter.OnHit, function(self, v) seen[#seen + 1] = self.k + v end, obj)
    )lua");
    // With v = 1 the three entries append 1 * 2 = 2, 1 * 3 = 3 and 10 + 1 = 11, in the order they
    // were added.
    em->fire(1);
    EXPECT_EQ(s.eval<std::string>("table.concat(seen, ',')"), "2,3,11");
    EXPECT_EQ(s.eval<int>("#em.onHit"), 3);
    s.run("em.onHit(5)");  // lists are callable from scripts too
    // The call from the script runs the three entries again, so seen grows from 3 to 6.
    EXPECT_EQ(s.eval<int>("#seen"), 6);
}

TEST_F(DelegateTest, DelegatesLeaveNoReferencesBehind) {
    // Taken after SetUp, so references the fixture itself holds are part of the baseline and only
    // those made by the loop can cause a difference.
    const long base = s.liveReferences();
    s.run(R"lua(
        local obj = {}
        for i = 1, 20 do
            em.onHit = em.onHit + Emitter.OnHit(function(v) end, obj)
        end
        em.onHit = nil
    )lua");
    s.collectGarbage();
    // A value held only by an object that the first cycle finalizes can outlive that cycle, so a
    // second one is needed before counting.
    s.collectGarbage();
    EXPECT_EQ(s.liveReferences(), base);
}

}  // namespace
