// Field tables: registration, typed get/set through the table, coercion, references.
#include <gtest/gtest.h>

#include "FieldTestTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

using namespace engine;
using namespace engine::test;

using FieldRegistryTest = FieldFixture;

// Looks up component types in a registry, then reads and writes their fields by name and checks
// what happened to the object itself. Lookup works by registered name, by C++ type or by the
// dynamic type of a component. A write that does not fit comes back as a result code, while a bad
// definition throws std::logic_error. The fixture gives each test its own registry, so definitions
// made in one test do not reach another.
TEST_F(FieldRegistryTest, TableListsFieldsInOrderWithTheirTypes) {
    const ComponentType* t = fields.find("Mover");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(fields.find<Mover>(), t);
    std::vector<std::pair<std::string, FieldType>> got;
    for (const auto& f : t->fields) got.emplace_back(f.name, f.type);
    std::vector<std::pair<std::string, FieldType>> expected{
        {"speed", FieldType::Float},       {"laps", FieldType::Int},
        {"loop", FieldType::Bool},         {"total", FieldType::Double},
        {"label", FieldType::String},      {"target", FieldType::Vector3},
        {"facing", FieldType::Quaternion}, {"tint", FieldType::Color},
        {"area", FieldType::Rect},         {"ease", FieldType::AnimationCurve},
        {"mode", FieldType::Enum},         {"follow", FieldType::ObjectRef},
        {"heights", FieldType::IntArray},  {"points", FieldType::Vector3Array},
        {"alpha", FieldType::Float},       {"lapsTwice", FieldType::Int}};
    // Order counts in this comparison: it follows the calls in defineMover, so moving a
    // registration there breaks the test.
    EXPECT_EQ(got, expected);
    // lapsTwice is registered with a getter and no setter.
    EXPECT_TRUE(t->field("lapsTwice")->readOnly());
    EXPECT_FALSE(t->field("speed")->readOnly());
    EXPECT_EQ(fields.find("Nope"), nullptr);
    // FastMover comes first although Mover is registered before it, so the names are not in
    // registration order.
    EXPECT_EQ(fields.typeNames(), (std::vector<std::string>{"FastMover", "Mover"}));
}

TEST_F(FieldRegistryTest, GetAndSetReachTheComponent) {
    Mover m;
    EXPECT_EQ(fields.set(m, "speed", 4.25f), FieldSetResult::Ok);
    EXPECT_FLOAT_EQ(m.speed, 4.25f);
    // std::get throws if the variant holds another type, so this also proves that the value is
    // stored as a float.
    EXPECT_EQ(std::get<float>(*fields.get(m, "speed")), 4.25f);
    EXPECT_EQ(fields.set(m, "label", std::string("hero")), FieldSetResult::Ok);
    EXPECT_EQ(m.label, "hero");
    EXPECT_EQ(fields.set(m, "target", Vector3(1, 2, 3)), FieldSetResult::Ok);
    EXPECT_EQ(m.target, Vector3(1, 2, 3));
    EXPECT_EQ(fields.set(m, "ease", AnimationCurve::constant(0, 1, 5)), FieldSetResult::Ok);
    EXPECT_FLOAT_EQ(m.ease.evaluate(0.5f), 5.0f);
    // Enums travel as their number: 2 is PingPong, counting from Once at 0, and it reads back as
    // an int.
    EXPECT_EQ(fields.set(m, "mode", 2), FieldSetResult::Ok);
    EXPECT_EQ(m.mode, WalkMode::PingPong);
    EXPECT_EQ(std::get<int>(*fields.get(m, "mode")), 2);
    EXPECT_EQ(fields.set(m, "heights", std::vector<int>{3, 4}), FieldSetResult::Ok);
    EXPECT_EQ(m.heights, (std::vector<int>{3, 4}));
    // Through the property functions: the setter clamps.
    EXPECT_EQ(fields.set(m, "alpha", 3.0), FieldSetResult::Ok);
    // Ok does not promise that the value was kept as given: 3.0 went in and 1.0 is stored.
    EXPECT_FLOAT_EQ(m.alpha(), 1.0f);
    m.laps = 7;
    // The getter computes on each read, so it follows the direct write to laps: 7 * 2 = 14.
    EXPECT_EQ(std::get<int>(*fields.get(m, "lapsTwice")), 14);
}

TEST_F(FieldRegistryTest, SetRefusesWhatDoesNotFit) {
    Mover m;
    EXPECT_EQ(fields.set(m, "nope", 1), FieldSetResult::UnknownField);
    EXPECT_FALSE(fields.get(m, "nope").has_value());
    EXPECT_EQ(fields.set(m, "lapsTwice", 1), FieldSetResult::ReadOnly);
    // A fraction is refused, not rounded or cut to 2.
    EXPECT_EQ(fields.set(m, "laps", 2.5), FieldSetResult::WrongType);
    EXPECT_EQ(fields.set(m, "laps", std::string("3")), FieldSetResult::WrongType);
    // Bool fields take no numbers, not even 0 or 1.
    EXPECT_EQ(fields.set(m, "loop", 1), FieldSetResult::WrongType);
    EXPECT_EQ(fields.set(m, "target", Vector2(1, 2)), FieldSetResult::WrongType);
    // The refused writes above left the default in place.
    EXPECT_EQ(m.laps, 0);
    // Whole numbers of any numeric type are fine for int fields, any number for floats.
    EXPECT_EQ(fields.set(m, "laps", 3.0), FieldSetResult::Ok);
    EXPECT_EQ(m.laps, 3);
    EXPECT_EQ(fields.set(m, "total", 2), FieldSetResult::Ok);
    EXPECT_DOUBLE_EQ(m.total, 2.0);
}

TEST_F(FieldRegistryTest, DerivedTypesInheritAndUnknownTypesUseTheirNearestBase) {
    FastMover f;
    EXPECT_EQ(fields.typeOf(f)->name, "FastMover");
    EXPECT_EQ(fields.set(f, "speed", 9), FieldSetResult::Ok);
    EXPECT_EQ(fields.set(f, "boost", 3), FieldSetResult::Ok);
    EXPECT_FLOAT_EQ(f.speed, 9.0f);
    EXPECT_FLOAT_EQ(f.boost, 3.0f);
    // Inherited fields come ahead of the type's own, so the first one is Mover's speed and not
    // boost.
    EXPECT_EQ(fields.find("FastMover")->fields.front().name, "speed");
    Unregistered u;
    // Unregistered derives from FastMover, which derives from Mover; the closest base with a table
    // wins.
    EXPECT_EQ(fields.typeOf(u)->name, "FastMover");
    Mover m;
    // Inheritance runs one way: a field added by the derived type is unknown on its base.
    EXPECT_EQ(fields.set(m, "boost", 1), FieldSetResult::UnknownField);
}

TEST_F(FieldRegistryTest, DefiningTwiceIsAnError) {
    // Three separate refusals: a name already taken, then a C++ type already registered under
    // another name, then a base that has not been defined. The last means that a base has to be
    // registered before the types that inherit from it.
    EXPECT_THROW(fields.define<Unregistered>("Mover"), std::logic_error);
    EXPECT_THROW(fields.define<Mover>("Other"), std::logic_error);
    EXPECT_THROW(fields.define<Unregistered>("X").inherits("Missing"), std::logic_error);
}

TEST_F(FieldRegistryTest, CreatesComponentsByTypeName) {
    auto c = fields.find("FastMover")->create();
    ASSERT_NE(c, nullptr);
    // The cast checks the concrete type, since a plain Mover would also pass as a component.
    EXPECT_NE(dynamic_cast<FastMover*>(c.get()), nullptr);
}

TEST_F(FieldRegistryTest, ObjectReferencesAreTypeChecked) {
    Engine engine;
    SceneObject& a = engine.createObject("a");
    SceneObject& b = engine.createObject("b");
    Mover& m = a.addComponent<Mover>();
    const FieldInfo* follow = fields.find("Mover")->field("follow");
    EXPECT_TRUE(follow->accepts(b.transform()));
    // follow is a Ref<Transform>, so the scene object is not accepted even though its own
    // transform is.
    EXPECT_FALSE(follow->accepts(b));
    EXPECT_EQ(fields.set(m, "follow", Ref<Object>(&b.transform())), FieldSetResult::Ok);
    EXPECT_EQ(m.follow.get(), &b.transform());
    auto got = std::get<Ref<Object>>(*fields.get(m, "follow"));
    EXPECT_EQ(got.get(), &b.transform());
    // The value is a reference, as the field wants, but it points at the wrong kind of object,
    // hence Refused and not WrongType. The earlier target stays.
    EXPECT_EQ(fields.set(m, "follow", Ref<Object>(&b)), FieldSetResult::Refused);
    EXPECT_EQ(m.follow.get(), &b.transform());
    // An empty reference has no object to check and clears the field.
    EXPECT_EQ(fields.set(m, "follow", Ref<Object>()), FieldSetResult::Ok);
    EXPECT_FALSE(m.follow);
    // The table finds the component's type from the live object too.
    EXPECT_EQ(fields.typeOf(*a.getComponent<Mover>())->name, "Mover");
}
