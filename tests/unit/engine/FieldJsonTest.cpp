// Field values in the JSON form prefab and scene files use: every kind read and written back,
// and mismatches reported with the field's name.
#include <gtest/gtest.h>

#include "FieldTestTypes.h"
#include "platform/engine/FieldJson.h"

using namespace engine;
using namespace engine::test;

using FieldJsonTest = FieldFixture;

// Converts JSON to field values and back, with the entries of Mover's field table deciding which
// type is expected. Both tests walk a table of cases and need no component, since the conversion
// works on the field's description alone. One compares the form written back, the other checks
// that a refused value leaves no result and an error naming the field.
TEST_F(FieldJsonTest, JsonValuesRoundTrip) {
    using Json = nlohmann::ordered_json;
    const ComponentType& t = *fields.find("Mover");
    // in and out differ where several spellings are accepted: an x, y, z object comes back as an
    // array, a colour of three numbers gains alpha 1, the enum name "Loop" becomes its number 1,
    // and curve keys given by time and value get zeros in their other slots.
    struct Case {
        const char* field;
        Json in;
        Json out;  // as written back
    } cases[] = {
        {"speed", 2.5, 2.5},
        {"laps", 3, 3},
        {"loop", true, true},
        {"label", "x", "x"},
        {"target", Json::array({1, 2, 3}), Json::array({1.0, 2.0, 3.0})},
        {"target", Json{{"x", 1}, {"y", 2}, {"z", 3}}, Json::array({1.0, 2.0, 3.0})},
        {"tint", Json::array({1, 0.5, 0}), Json::array({1.0, 0.5, 0.0, 1.0})},
        {"area", Json{{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}},
         Json::array({1.0, 2.0, 3.0, 4.0})},
        {"facing", Json::array({0, 0, 0, 1}), Json::array({0.0, 0.0, 0.0, 1.0})},
        {"mode", "Loop", 1},
        {"mode", 2, 2},
        {"heights", Json::array({1, 2}), Json::array({1, 2})},
        {"points", Json::array({Json::array({1, 2, 3})}),
         Json::array({Json::array({1.0, 2.0, 3.0})})},
        {"ease", Json::array({0, 0, 1, 1, 0, 1, 1, 1, 1, 0}),
         Json::array({0.0, 0.0, 1.0, 1.0, 0, 1.0, 1.0, 1.0, 1.0, 0})},
        {"ease", Json::array({Json{{"time", 0}, {"value", 5}}, Json{{"time", 2}, {"value", 1}}}),
         Json::array({0.0, 5.0, 0.0, 0.0, 0, 2.0, 1.0, 0.0, 0.0, 0})},
        {"follow", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        auto v = fieldValueFromJson(*t.field(c.field), c.in, &error);
        // Has to stop the test on failure, because v is dereferenced next.
        ASSERT_TRUE(v.has_value()) << c.field << ": " << error;
        EXPECT_EQ(fieldValueToJson(*v), c.out) << c.field << " " << c.in.dump();
    }
}

TEST_F(FieldJsonTest, JsonMismatchesAreReported) {
    using Json = nlohmann::ordered_json;
    const ComponentType& t = *fields.find("Mover");
    // Many are near misses: 2.5 for an int, 0 for a bool, a vector short of a component. One bad
    // element is enough to refuse a whole array.
    struct Case {
        const char* field;
        Json in;
    } cases[] = {
        {"laps", 2.5},
        {"laps", "2"},
        {"loop", 0},
        {"target", Json::array({1, 2})},
        {"target", Json{{"x", 1}}},
        {"mode", "Sideways"},
        {"ease", Json::array({0, 0, 1})},
        {"follow", Json{{"ref", "a/b"}}},
        {"heights", Json::array({1, "x"})},
        {"tint", "red"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(fieldValueFromJson(*t.field(c.field), c.in, &error).has_value())
            << c.field << " " << c.in.dump();
        EXPECT_NE(error.find(std::string("field '") + c.field + "'"), std::string::npos) << error;
    }
}
