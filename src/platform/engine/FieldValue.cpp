// Field type names and value coercion.
#include "platform/engine/FieldValue.h"

#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Indexed by the FieldType number, so the names must stay in the order of the enumerators.
constexpr std::array<std::string_view, 18> kTypeNames{
    "bool",           "int",     "float",      "double",     "string",      "Vector2",
    "Vector3",        "Vector4", "Quaternion", "Color",      "Rect",        "ObjectRef",
    "AnimationCurve", "Enum",    "IntArray",   "FloatArray", "StringArray", "Vector3Array"};

// Variant alternative index a field type is carried in.
std::size_t alternativeOf(FieldType t) {
    // Up to AnimationCurve (12) the enumerator and the variant index agree. Enum takes number 13
    // but has no alternative of its own, so each array type sits one lower: IntArray is enumerator
    // 14 and index 13.
    switch (t) {
        case FieldType::Enum:
            return 1;  // int
        case FieldType::IntArray:
            return 13;
        case FieldType::FloatArray:
            return 14;
        case FieldType::StringArray:
            return 15;
        case FieldType::Vector3Array:
            return 16;
        default:
            return static_cast<std::size_t>(t);
    }
}

// Double holds every int and float exactly, so nothing is lost here. A bool is not treated as a
// number and therefore never converts to one.
std::optional<double> numberOf(const FieldValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

}  // namespace

std::string_view fieldTypeName(FieldType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : "unknown";
}

std::optional<FieldValue> coerceFieldValue(const FieldValue& v, FieldType type) {
    // An int passes straight through for Enum too, since both map to index 1; it is not checked
    // against the field's enumNames.
    if (v.index() == alternativeOf(type)) return v;
    auto n = numberOf(v);
    switch (type) {
        case FieldType::Int:
        case FieldType::Enum:
            // 2.0 becomes 2, while 2.5, NaN and the infinities are refused.
            if (!n || !std::isfinite(*n) || std::trunc(*n) != *n) return std::nullopt;
            // Must come before the cast, as converting an out-of-range double to int is undefined
            // behaviour.
            if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
                return std::nullopt;
            return FieldValue(static_cast<int>(*n));
        case FieldType::Float:
            if (!n) return std::nullopt;
            // Rounding is accepted here, unlike for int: 16777217 is stored as 16777216.
            return FieldValue(static_cast<float>(*n));
        case FieldType::Double:
            if (!n) return std::nullopt;
            return FieldValue(*n);
        case FieldType::FloatArray:
            // Works one way only; a float array is not turned into an int array.
            if (auto* ints = std::get_if<std::vector<int>>(&v))
                return FieldValue(std::vector<float>(ints->begin(), ints->end()));
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// in_place_type names the alternative outright, so no converting constructor picks one. On failure
// `out` keeps its old value; on success std::get cannot throw, because coercion returned the
// alternative that belongs to this type.
#define TAVRIN_FIELD_IO(CppType)                                  \
    FieldValue fieldValueOf(const CppType& v) {                   \
        return FieldValue(std::in_place_type<CppType>, v);        \
    }                                                             \
    bool fieldValueTo(const FieldValue& v, CppType& out) {        \
        auto c = coerceFieldValue(v, FieldTraits<CppType>::type); \
        if (!c) return false;                                     \
        out = std::get<CppType>(std::move(*c));                   \
        return true;                                              \
    }
TAVRIN_FIELD_CARRIED_TYPES(TAVRIN_FIELD_IO)
#undef TAVRIN_FIELD_IO

}  // namespace engine
