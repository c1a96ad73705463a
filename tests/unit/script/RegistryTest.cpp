// Registration through the builder, driven by real Lua code: overloads, errors, variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "unit/script/ScriptTestUtil.h"

using script::testing::TestState;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Class with one member of each kind the builder can bind: fields, methods, statics, overloads, an
// accessor pair and several ways to construct. The tests drive them from Lua and compare results
// or error texts.
struct Gadget {
    Gadget() = default;
    Gadget(int w, std::string n) : weight(w), name(std::move(n)) {}
    int weight = 1;
    std::string name = "gadget";
    int serial = 42;
    static int created;

    int scaled(int k) const { return weight * k; }
    std::string describe() const { return name + ":" + std::to_string(weight); }
    static double add(double a, double b) { return a + b; }
    static std::string pickNumber(double) { return "number"; }
    static std::string pickText(std::string_view t) { return "text " + std::string(t); }
    static std::string pickTwo(double, double) { return "two"; }
    // Accepts null because a script's nil arrives as a null pointer, and the two answers let a
    // test see which case it got.
    static std::string pickGadget(Gadget* g) { return g ? "gadget " + g->name : "nil gadget"; }
    static int instanceCount() { return created; }
    int getSerial() const { return serial; }
    void setSerial(int s) {
        // Throws before the assignment, so a refused value leaves the old serial in place. The
        // binding has to turn the exception into a Lua error.
        if (s < 0) throw std::invalid_argument("serial must not be negative");
        serial = s;
    }
    // Bound as a factory, so it becomes one more form of New, taking a single string. The weight
    // of 9 differs from the default of 1 and so reveals that this path was taken.
    static std::unique_ptr<Gadget> make(std::string n) { return std::make_unique<Gadget>(9, n); }
};
// No constructor changes this value, so the bound count stays 3 however many gadgets a script
// makes.
int Gadget::created = 3;

// Adds one field and one method to Gadget. It has a constructor without arguments only, so
// Widget.New(1) must fail although Gadget has constructors with arguments.
struct Widget : Gadget {
    int extra = 5;
    int twice() const { return extra * 2; }
};

// Unrelated to Gadget. It stands for a properly bound object of the wrong class.
struct Other {
    int x = 0;
};

// Shared by the fixture and by the test that builds its own states, so both see the same bindings.
// Four functions share the name Pick, and serial is bound twice, once read-only and once through
// the accessors.
void registerGadgets(script::State& s) {
    s.registry()
        .cls<Gadget>("Tavrin.Gadget")
        .function<&Gadget::scaled>("Scaled")
        .function<&Gadget::describe>("Describe")
        .function<&Gadget::add>("Add")
        .function<&Gadget::pickNumber, &Gadget::pickTwo, &Gadget::pickGadget, &Gadget::pickText>(
            "Pick")
        .variable<&Gadget::weight>("weight")
        .variable<&Gadget::name>("name")
        .readOnly<&Gadget::serial>("serialRO")
        .property<&Gadget::getSerial, &Gadget::setSerial>("serial")
        .staticReadOnly<&Gadget::instanceCount>("count")
        .constructor<>()
        .constructor<int, std::string>()
        .factory<&Gadget::make>()
        .end()
        .cls<Widget>("Widget")
        .base<Gadget>()
        .function<&Widget::twice>("Twice")
        .variable<&Widget::extra>("extra")
        .constructor<>()
        .end()
        .cls<Other>("Other")
        .variable<&Other::x>("x")
        .constructor<>()
        .end();
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { registerGadgets(s); }
    TestState s;
};

// Cuts off the trace that follows the message, so that the message can be compared exactly.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_F(RegistryTest, OverloadsArePickedByCountAndTypes) {
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"Tavrin.Gadget.Pick(1)", "number"},
        {"Tavrin.Gadget.Pick('abc')", "text abc"},
        {"Tavrin.Gadget.Pick(1, 2)", "two"},
        {"Tavrin.Gadget.Pick(Tavrin.Gadget.New())", "gadget gadget"},
        {"Tavrin.Gadget.Pick(Widget.New())", "gadget gadget"},
        {"Tavrin.Gadget.Pick(nil)", "nil gadget"},
    };
    // Pick with one argument has three candidates, so the type decides: a Widget is accepted as a
    // Gadget through its base, and nil selects the pointer overload rather than the text one.
    for (const Case& c : cases) EXPECT_EQ(s.eval<std::string>(c.call), c.expected) << c.call;
    EXPECT_EQ(s.eval<double>("Tavrin.Gadget.Add(1.5, 2)"), 3.5);
}

TEST_F(RegistryTest, MismatchedArgumentsRaiseTheExactTexts) {
    struct Case {
        const char* chunk;
        const char* text;
    };
    // Separates three texts: one for methods, one for constructors and one for a nil object.
    // io.stdout and newproxy() are userdata that the binding did not create, so they must be
    // refused and not read as a Gadget.
    const Case cases[] = {
        {"Tavrin.Gadget.Pick(true)", "invalid arguments to method: Tavrin.Gadget.Pick"},
        {"Tavrin.Gadget.Pick(1, 2, 3)", "invalid arguments to method: Tavrin.Gadget.Pick"},
        {"Tavrin.Gadget.Pick(Other.New())", "invalid arguments to method: Tavrin.Gadget.Pick"},
        {"Tavrin.Gadget.Add('x', 1)", "invalid arguments to method: Tavrin.Gadget.Add"},
        {"Tavrin.Gadget.New(true)", "invalid arguments to ctor method: Tavrin.Gadget.New"},
        {"Tavrin.Gadget.New({})", "invalid arguments to ctor method: Tavrin.Gadget.New"},
        {"Widget.New(1)", "invalid arguments to ctor method: Widget.New"},
        // A member called on something that is not a Gadget, and on nil.
        {"Tavrin.Gadget.Scaled(Other.New(), 2)",
         "invalid arguments to method: Tavrin.Gadget.Scaled"},
        {"Tavrin.Gadget.Scaled(io.stdout, 2)", "invalid arguments to method: Tavrin.Gadget.Scaled"},
        {"Tavrin.Gadget.Scaled(newproxy(), 2)",
         "invalid arguments to method: Tavrin.Gadget.Scaled"},
        {"Tavrin.Gadget.Scaled(nil, 2)", "attempt to index Scaled on a nil value"},
        {"getmetatable(Widget.New()).__index(nil, 'extra')",
         "attempt to index extra on a nil value"},
    };
    for (const Case& c : cases) EXPECT_EQ(firstLine(s.errorOf(c.chunk)), c.text) << c.chunk;
}

TEST_F(RegistryTest, ErrorsReachScriptsAsCatchableErrors) {
    // The error is an ordinary Lua error: pcall sees the text and the state goes on.
    EXPECT_EQ(s.eval<std::string>("select(2, pcall(Tavrin.Gadget.Pick, {}))"),
              "invalid arguments to method: Tavrin.Gadget.Pick");
    // A C++ exception becomes a Lua error with its text.
    EXPECT_THAT(s.errorOf("local g = Tavrin.Gadget.New() g.serial = -1"),
                HasSubstr("serial must not be negative"));
    // The same state is used after two failures to show that neither left it unusable.
    EXPECT_EQ(s.eval<int>("Tavrin.Gadget.Add(1, 1)"), 2);
}

TEST_F(RegistryTest, MembersVariablesAndConstructors) {
    // The expected values follow from the defaults: the box has weight 3, so Scaled(4) gives 12. A
    // new Widget has extra 5 and weight 1, so Twice gives 10 and the inherited Scaled(2) gives 2.
    // New("made") goes through the factory and gets weight 9.
    s.run(R"(
        g = Tavrin.Gadget.New(3, "box")
        assert(g:Scaled(4) == 12)
        g.weight = 10
        assert(g.weight == 10 and g:Describe() == "box:10")
        g.serial = 77
        assert(g.serial == 77 and g.serialRO == 77)
        f = Tavrin.Gadget.New("made")
        assert(f.weight == 9 and f.name == "made")
        assert(Tavrin.Gadget.count == 3)
        w = Widget.New()
        assert(w:Twice() == 10 and w:Scaled(2) == 2 and w.weight == 1)  -- inherited
        w.weight = 4
        assert(w:Describe() == "gadget:4")
    )");
    EXPECT_EQ(s.eval<std::string>("tostring(g)"), "Tavrin.Gadget");
}

TEST_F(RegistryTest, ReadOnlyVariablesHaveNoSetter) {
    EXPECT_EQ(s.eval<int>("Tavrin.Gadget.New().serialRO"), 42);
    EXPECT_THAT(s.errorOf("Tavrin.Gadget.New().serialRO = 1"),
                HasSubstr("attempt to set read-only variable Tavrin.Gadget.serialRO"));
    EXPECT_THAT(s.errorOf("Tavrin.Gadget.count = 1"),
                HasSubstr("attempt to set read-only variable Tavrin.Gadget.count"));
    // Writing an unknown name raises an error, although reading one gives nil, so a misspelled
    // assignment does not pass unnoticed.
    EXPECT_THAT(s.errorOf("Tavrin.Gadget.New().nothing = 1"),
                HasSubstr("attempt to set unknown member Tavrin.Gadget.nothing"));
    // The refused assignment must not have put a plain value of 1 over the variable in the class
    // table.
    EXPECT_EQ(s.eval<int>("Tavrin.Gadget.count"), 3);
}

TEST_F(RegistryTest, IndexFormsAgreeOnBothLookupStrategies) {
    // The C __index and the Lua __index must behave the same; run one script on both.
    for (bool luaIndex : {false, true}) {
        // Each round builds its own state, because the option is passed at construction and the
        // script changes the class tables.
        script::State::Options o;
        o.luaIndex = luaIndex;
        TestState t(true, o);
        registerGadgets(t);
        // After the assignments Twice is 6 * 2 = 12, Scaled(3) is 2 * 3 = 6 and Added is 2 + 1 =
        // 3. Instances must look in the class table at each access, since entries added, replaced
        // or removed after w was made have to take effect on it at once.
        t.run(R"(
            local w = Widget.New()
            w.extra = 6; w.weight = 2
            assert(w:Twice() == 12 and w:Scaled(3) == 6 and w.extra == 6)
            assert(w.missing == nil)
            local ok, err = pcall(function() w.serialRO = 1 end)
            assert(not ok and err:find("read%-only"))
            -- Class tables stay live: additions and replacements reach instances, and a
            -- class variable is not an instance member.
            function Widget.Added(self) return self.weight + 1 end
            local twice = Widget.Twice
            Widget.Twice = function() return "patched" end
            assert(w:Added() == 3 and w:Twice() == "patched")
            Widget.Twice = twice
            -- A class-table entry shadows a variable of the same name, on both forms.
            Widget.weight = function() return "shadow" end
            assert(w.weight() == "shadow")
            Widget.weight = nil
            assert(w.weight == 2)
            local g = Tavrin.Gadget.New()
            assert(g.count == nil and Tavrin.Gadget.count ~= nil)
        )");
    }
}

TEST_F(RegistryTest, EnumerationsAreReadOnlyAndConvertNumbers) {
    // Holder is registered first so that a class table exists for the dotted name to go under. The
    // values leave a gap on purpose.
    s.registry().cls<Other>("Holder").end().enumeration(
        "Holder.ScrollTo", {{"Top", 0}, {"Center", 1}, {"CenterChild", 7}});
    EXPECT_TRUE(s.eval<bool>("Holder.ScrollTo.IntToEnum(7) == Holder.ScrollTo.CenterChild"));
    // 5 lies between the declared values 1 and 7 but belongs to no name, so the conversion gives
    // nil rather than an unnamed value.
    EXPECT_TRUE(s.eval<bool>("Holder.ScrollTo.IntToEnum(5) == nil"));
    EXPECT_THAT(s.errorOf("Holder.ScrollTo.Top = 3"), HasSubstr("enumeration"));
    EXPECT_EQ(s.eval<int>("Holder.ScrollTo.Top"), 0);
}

TEST_F(RegistryTest, PreloadEntriesBindOnFirstUse) {
    int bound = 0;
    // Counts its own runs through the captured reference, so bound must outlive the registration.
    // The callback registers the class under the same name it was preloaded for.
    s.registry().preload("Lazy", [&](script::Registry& r) {
        ++bound;
        r.cls<Other>("Lazy").constructor<>().variable<&Other::x>("x").end();
    });
    // Registering alone must not run the callback. The first use of Lazy does, and the second
    // evaluation below finds the class already bound, so the count ends at 1.
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(s.eval<int>("Lazy.New().x"), 0);
    EXPECT_EQ(s.eval<int>("(function() local o = Lazy.New() o.x = 3 return o.x end)()"), 3);
    EXPECT_EQ(bound, 1);
}

// Returns one object by value and one by reference, the two cases in which the binding has to
// decide whether Lua owns the result.
struct Note {
    std::string text;
    // The 40 added characters make the text too long for the buffer that common std::string
    // implementations keep inside the object, so it lies on the heap and using it after its
    // release can be detected.
    static Note make(std::string t) { return Note{std::move(t) + std::string(40, '!')}; }
    // The function-local static lives until the program ends. Lua must only borrow it, since
    // deleting it on collection would destroy an object that was never allocated with new.
    static Note& shared() {
        static Note n{"shared"};
        return n;
    }
};

TEST_F(RegistryTest, ResultsByValueAreOwnedAndReferencesAreBorrowed) {
    s.registry()
        .cls<Note>("Note")
        .variable<&Note::text>("text")
        .function<&Note::make>("Make")
        .function<&Note::shared>("Shared")
        .end();
    // A temporary returned by value must outlive the call (ASan catches a dangling borrow).
    s.run(R"lua(
        local a = Note.Make("a")
        local junk = {}
        for i = 1, 200 do junk[i] = Note.Make(tostring(i)) end
        assert(a.text == "a" .. string.rep("!", 40), a.text)
        Note.Shared().text = "changed"
    )lua");
    // The script's write is visible in C++, so the reference was passed on as the object itself
    // and not as a copy.
    EXPECT_EQ(Note::shared().text, "changed");
}

TEST_F(RegistryTest, ForeignUserdataIsRejectedNotTrusted) {
    // LPeg patterns and sockets are userdata too; none may pass as a Gadget.
    s.openNativeLibraries();
    EXPECT_EQ(firstLine(s.errorOf("Tavrin.Gadget.Scaled(require('lpeg').P('abc'), 1)")),
              "invalid arguments to method: Tavrin.Gadget.Scaled");
    EXPECT_EQ(firstLine(s.errorOf("Tavrin.Gadget.Scaled(require('socket.core').tcp(), 1)")),
              "invalid arguments to method: Tavrin.Gadget.Scaled");
    // 6 is 110 and 3 is 011 in binary, so they share only the bit worth 2. The call also shows
    // that the state still works after the refusals.
    EXPECT_EQ(s.eval<double>("require('bit').band(6, 3)"), 2);
}

}  // namespace
