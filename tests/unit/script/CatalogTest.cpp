// The catalog lists what a registration made reachable, with its docs, and nothing else.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "unit/script/CatalogCheck.h"

namespace {

using script::testing::TestState;

// Registers a sample set of C++ types and functions under Geo and checks that the catalog and the
// VM's tables describe the same things. The tests create a state that has not started, register
// the sample, start the state, then inspect catalog entries or run catalogMismatches. The last
// test registers one library twice and needs no start, as it reads the catalog alone.
struct Shape {
    virtual ~Shape() = default;
    double area() const { return width * height; }
    double width = 1;
    double height = 2;
};
struct Box : Shape {
    int label = 7;
    int scaled(int by) const { return label * by; }
    // Shares the script name Scaled with scaled; the number of arguments tells the two apart.
    int scaled2(int a, int b) const { return label * a * b; }
};
int gCount = 3;
int twice(int v) {
    return 2 * v;
}
int rawAnswer(lua_State* L) {
    lua_pushnumber(L, 42);
    // Tells Lua how many of the pushed values are results.
    return 1;
}

// Order matters to the tests: they index functions and variables by position, and expect the
// report on Geo.Box before the one on Geo.Maths. Adding or moving a registration can therefore
// break checks that seem unrelated.
void registerSample(script::Registry& r) {
    r.cls<Shape>("Geo.Shape", "A shape")
        .variable<&Shape::width>("width", "The width")
        .readOnly<&Shape::height>("height", "The height")
        .function<&Shape::area>("Area", "s:Area(): width times height")
        .constructor<>("Shape.New(): 1 by 2")
        .end();
    r.cls<Box>("Geo.Box", "A labelled shape")
        .base<Shape>()
        .variable<&Box::label>("label", "The label")
        .function<&Box::scaled, &Box::scaled2>("Scaled", "b:Scaled(a[, b]): label times a (and b)")
        .staticVariable<&gCount>("count", "A class variable")
        .constructor<>("Box.New()")
        .meta<&twice>("__call", "Box(n): twice n")
        .end();
    r.library("Geo.Maths", "Free functions")
        .function<&twice>("Twice", "Maths.Twice(n): 2n")
        .staticReadOnly<&gCount>("count", "The count, read-only")
        .end();
    r.enumeration("Geo.Side", {{"Left", 0}, {"Right", 5}}, "Which side");
    r.rawFunction("Geo.Answer", &rawAnswer, "Geo.Answer(): 42");
    r.callbackType<void(int)>("Geo.OnCount", "A callback taking a count");
    r.preload(
        "Geo.Lazy", [](script::Registry&) {}, "Bound on first use");
}

TEST(Catalog, ListsEveryRegistrationWithItsDoc) {
    TestState s(false);
    script::Registry r = s.registry();
    registerSample(r);
    s.start();
    const script::Catalog& c = s.catalog();

    const script::CatalogClass* box = c.findClass("Geo.Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->base, "Geo.Shape");
    EXPECT_EQ(box->doc, "A labelled shape");
    // The two Scaled overloads make one entry and the constructor adds New, which gives two.
    ASSERT_EQ(box->functions.size(), 2u);
    EXPECT_EQ(box->functions[0].name, "Scaled");
    EXPECT_EQ(box->functions[1].name, "New");
    EXPECT_EQ(box->functions[1].doc, "Box.New()");
    ASSERT_EQ(box->statics.size(), 1u);
    EXPECT_FALSE(box->statics[0].readOnly);
    ASSERT_EQ(box->metamethods.size(), 1u);
    EXPECT_EQ(box->metamethods[0].doc, "Box(n): twice n");

    const script::CatalogClass* shape = c.findClass("Geo.Shape");
    ASSERT_NE(shape, nullptr);
    // Writable and read-only members share this list and differ by the readOnly flag.
    ASSERT_EQ(shape->variables.size(), 2u);
    EXPECT_FALSE(shape->variables[0].readOnly);
    EXPECT_TRUE(shape->variables[1].readOnly);

    const script::CatalogClass* maths = c.findClass("Geo.Maths");
    ASSERT_NE(maths, nullptr);
    EXPECT_TRUE(maths->library);
    EXPECT_TRUE(maths->statics.at(0).readOnly);

    const script::CatalogEnumeration* side = c.findEnumeration("Geo.Side");
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->values, (std::vector<std::pair<std::string, int>>{{"Left", 0}, {"Right", 5}}));
    // Looks at the last entry instead of a fixed index, because the list may also hold the state's
    // own registrations.
    EXPECT_EQ(c.functions.back().path, "Geo.Answer");
    EXPECT_EQ(c.callbackTypes.back().doc, "A callback taking a count");
    ASSERT_EQ(c.preloads.size(), 1u);
    EXPECT_EQ(c.preloads[0].path, "Geo.Lazy");

    // The State's own registrations are listed too, and every entry has its line.
    EXPECT_NE(c.findClass("int64"), nullptr);
    EXPECT_EQ(script::testing::undocumented(c), std::vector<std::string>{});
}

TEST(Catalog, AgreesWithTheTablesScriptsReach) {
    TestState s(false);
    script::Registry r = s.registry();
    registerSample(r);
    s.start();
    // Comparing with an empty list, not just its size, prints the differences when the test fails.
    EXPECT_EQ(script::testing::catalogMismatches(s), std::vector<std::string>{});
    // The live view is read from the tables: inherited members included, as scripts see them.
    auto live = s.liveMembers("Geo.Box");
    ASSERT_TRUE(live);
    EXPECT_NE(std::find(live->functions.begin(), live->functions.end(), "Area"),
              live->functions.end());
    EXPECT_NE(std::find(live->variables.begin(), live->variables.end(), "width"),
              live->variables.end());
    // The label is 7 by default, so the two-argument overload gives 7 * 2 * 3 = 42.
    EXPECT_EQ(s.eval<int>("Geo.Box.New():Scaled(2, 3)"), 42);
}

TEST(Catalog, FindsWhatTheCatalogMisses) {
    TestState s(false);
    script::Registry r = s.registry();
    registerSample(r);
    s.start();
    // A function added behind the registry's back is reachable but not listed.
    s.run("rawset(Geo.Box, 'Extra', function() end); Geo.Maths.Added = function() end");
    auto problems = script::testing::catalogMismatches(s);
    // Each class yields at most one line about functions, however many names differ, so one extra
    // name in each of two classes makes two lines, in catalog order.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Geo.Box functions"), std::string::npos);
    EXPECT_NE(problems[1].find("Geo.Maths functions"), std::string::npos);
}

TEST(Catalog, ARegistrationRepeatedReplacesItsEntry) {
    TestState s(false);
    script::Registry r = s.registry();
    r.library("Geo.Maths", "First").function<&twice>("Twice", "first").end();
    r.library("Geo.Maths", "Second").function<&twice>("Double", "second").end();
    const script::CatalogClass* maths = s.catalog().findClass("Geo.Maths");
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->doc, "Second");
    // One function, not two: the second registration drops Twice instead of merging with it.
    ASSERT_EQ(maths->functions.size(), 1u);
    EXPECT_EQ(maths->functions[0].name, "Double");
    int libraries = 0;
    // findClass returns a single match and would not reveal a duplicate, so the entries are
    // counted; each equal path adds 1.
    for (const auto& c : s.catalog().classes) libraries += c.path == "Geo.Maths";
    EXPECT_EQ(libraries, 1);
}

}  // namespace
