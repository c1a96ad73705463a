// The value types component fields can have, as one variant shared by prefab loading and scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace engine {

enum class FieldType : std::uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    ObjectRef,
    AnimationCurve,
    Enum,  // an enumeration carried as its int value
    IntArray,
    FloatArray,
    StringArray,
    Vector3Array,
};

// "bool", "int", "float", ..., "Vector3Array".
std::string_view fieldTypeName(FieldType type);

// Alternatives in FieldType order, except that Enum travels as int.
using FieldValue =
    std::variant<bool, int, float, double, std::string, Vector2, Vector3, Vector4, Quaternion,
                 Color, Rect, Ref<Object>, AnimationCurve, std::vector<int>, std::vector<float>,
                 std::vector<std::string>, std::vector<Vector3>>;

// The value `v` as a value of field type `type`, or nullopt when it cannot be one. Numbers
// convert among int, float, double and Enum (a fractional number never becomes an int); every
// other type must match exactly.
std::optional<FieldValue> coerceFieldValue(const FieldValue& v, FieldType type);

// Maps a C++ member type to its FieldType; specialised below for every supported type.
template <class M, class = void>
struct FieldTraits;

#define TAVRIN_FIELD_TRAIT(CppType, Kind)                  \
    template <>                                            \
    struct FieldTraits<CppType> {                          \
        static constexpr FieldType type = FieldType::Kind; \
    };
TAVRIN_FIELD_TRAIT(bool, Bool)
TAVRIN_FIELD_TRAIT(int, Int)
TAVRIN_FIELD_TRAIT(float, Float)
TAVRIN_FIELD_TRAIT(double, Double)
TAVRIN_FIELD_TRAIT(std::string, String)
TAVRIN_FIELD_TRAIT(Vector2, Vector2)
TAVRIN_FIELD_TRAIT(Vector3, Vector3)
TAVRIN_FIELD_TRAIT(Vector4, Vector4)
TAVRIN_FIELD_TRAIT(Quaternion, Quaternion)
TAVRIN_FIELD_TRAIT(Color, Color)
TAVRIN_FIELD_TRAIT(Rect, Rect)
TAVRIN_FIELD_TRAIT(AnimationCurve, AnimationCurve)
TAVRIN_FIELD_TRAIT(std::vector<int>, IntArray)
TAVRIN_FIELD_TRAIT(std::vector<float>, FloatArray)
TAVRIN_FIELD_TRAIT(std::vector<std::string>, StringArray)
TAVRIN_FIELD_TRAIT(std::vector<Vector3>, Vector3Array)
#undef TAVRIN_FIELD_TRAIT

template <class U>
struct FieldTraits<Ref<U>> {
    static constexpr FieldType type = FieldType::ObjectRef;
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldType type = FieldType::Enum;
};

// Conversions for each carried type, compiled once in FieldValue.cpp: the field tables call them
// for every field, and inlined they were most of the tables' compile time. fieldValueTo coerces
// as coerceFieldValue does and returns false when the value does not fit.
// Every C++ type a FieldValue carries, for code generated once per type.
#define TAVRIN_FIELD_CARRIED_TYPES(X) \
    X(bool)                           \
    X(int)                            \
    X(float)                          \
    X(double)                         \
    X(std::string)                    \
    X(Vector2)                        \
    X(Vector3)                        \
    X(Vector4)                        \
    X(Quaternion)                     \
    X(Color)                          \
    X(Rect)                           \
    X(Ref<Object>)                    \
    X(AnimationCurve)                 \
    X(std::vector<int>)               \
    X(std::vector<float>)             \
    X(std::vector<std::string>)       \
    X(std::vector<Vector3>)

#define TAVRIN_FIELD_IO(CppType)               \
    FieldValue fieldValueOf(const CppType& v); \
    bool fieldValueTo(const FieldValue& v, CppType& out);
TAVRIN_FIELD_CARRIED_TYPES(TAVRIN_FIELD_IO)
#undef TAVRIN_FIELD_IO

// C++ value -> FieldValue.
template <class M>
FieldValue toFieldValue(const M& v) {
    if constexpr (std::is_enum_v<M>) {
        return fieldValueOf(static_cast<int>(v));
    } else if constexpr (FieldTraits<M>::type == FieldType::ObjectRef) {
        return fieldValueOf(Ref<Object>(v));
    } else {
        return fieldValueOf(v);
    }
}

// FieldValue -> C++ value, coercing numbers; nullopt when the value does not fit. An object
// reference of the wrong class is refused; an empty reference fits every Ref type.
template <class M>
std::optional<M> fromFieldValue(const FieldValue& v) {
    if constexpr (std::is_enum_v<M>) {
        int i = 0;
        if (!fieldValueTo(v, i)) return std::nullopt;
        return static_cast<M>(i);
    } else if constexpr (FieldTraits<M>::type == FieldType::ObjectRef) {
        Ref<Object> r;
        if (!fieldValueTo(v, r)) return std::nullopt;
        Object* o = r.get();
        if (!o) return M();
        using U = std::remove_pointer_t<decltype(std::declval<M>().get())>;
        U* typed = dynamic_cast<U*>(o);
        if (!typed) return std::nullopt;
        return M(typed);
    } else {
        std::optional<M> out(std::in_place);
        if (!fieldValueTo(v, *out)) return std::nullopt;
        return out;
    }
}

}  // namespace engine
