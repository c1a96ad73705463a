// Conversions between JSON and field values.
#include "platform/engine/FieldJson.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Up to N floats from an array of exactly `need`..N numbers or an object with the given keys.
template <std::size_t N>
std::optional<std::array<float, N>> floats(const Json& j, const std::array<const char*, N>& keys,
                                           std::size_t need, std::array<float, N> defaults) {
    // Starting from the defaults means any optional slot the JSON leaves out keeps its default.
    // For a colour with need 3, [1, 0.5, 0] fills slots 0 to 2 and leaves alpha at 1.
    std::array<float, N> out = defaults;
    if (j.is_array()) {
        // The upper bound also protects the write to out[i] below, since an array longer than N
        // would run past its end.
        if (j.size() < need || j.size() > N) return std::nullopt;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return std::nullopt;
            out[i] = j[i].get<float>();
        }
        return out;
    }
    if (j.is_object()) {
        for (std::size_t i = 0; i < N; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end()) {
                // Required keys must come first in `keys`, because the position alone decides
                // whether a missing one is an error. Keys outside the list are ignored here,
                // whereas surplus array elements are rejected.
                if (i < need) return std::nullopt;
                continue;
            }
            if (!it->is_number()) return std::nullopt;
            out[i] = it->template get<float>();
        }
        return out;
    }
    return std::nullopt;
}

// Accepts two layouts, told apart by the first element: a flat run of numbers, or a list with one
// entry per key. An empty array falls through to the second loop and gives a curve without keys.
std::optional<AnimationCurve> curveFromJson(const Json& j) {
    if (!j.is_array()) return std::nullopt;
    AnimationCurve curve;
    if (!j.empty() && j[0].is_number()) {
        // Each key takes five numbers: time, value, in tangent, out tangent, tangent mode. Ten
        // numbers make two keys, while seven are refused before j[i + n] could index past the end.
        if (j.size() % 5 != 0) return std::nullopt;
        for (std::size_t i = 0; i < j.size(); i += 5) {
            std::array<float, 5> k{};
            for (std::size_t n = 0; n < 5; ++n) {
                if (!j[i + n].is_number()) return std::nullopt;
                k[n] = j[i + n].get<float>();
            }
            // The mode travels as a float like its neighbours, and the cast back to int drops any
            // fraction.
            curve.addKey(Keyframe(k[0], k[1], k[2], k[3], static_cast<int>(k[4])));
        }
        return curve;
    }
    // Each entry may be an object or a nested array, and only time and value are required. [[0,
    // 1], [2, 0]] gives two keys with zero tangents and mode 0.
    for (const auto& key : j) {
        auto k = floats<5>(key, {"time", "value", "inTangent", "outTangent", "tangentMode"}, 2,
                           {0, 0, 0, 0, 0});
        if (!k) return std::nullopt;
        curve.addKey(Keyframe((*k)[0], (*k)[1], (*k)[2], (*k)[3], static_cast<int>((*k)[4])));
    }
    return curve;
}

// Converts all elements or none: the first one that `read` refuses makes the whole array fail, so
// a caller never gets a shortened list.
template <class T, class Read>
std::optional<FieldValue> arrayOf(const Json& j, Read read) {
    if (!j.is_array()) return std::nullopt;
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& e : j) {
        std::optional<T> v = read(e);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
    }
    return FieldValue(std::move(out));
}

std::optional<Vector3> vector3(const Json& j) {
    auto f = floats<3>(j, {"x", "y", "z"}, 3, {0, 0, 0});
    if (!f) return std::nullopt;
    return Vector3((*f)[0], (*f)[1], (*f)[2]);
}

std::optional<FieldValue> number(const Json& j, FieldType type) {
    if (!j.is_number()) return std::nullopt;
    // The range is tested before get<int>, which would otherwise narrow silently. 7 is held as an
    // int, while 3000000000 exceeds INT32_MAX and is held as a double, as 2.5 is. coerceFieldValue
    // then decides whether the value fits the requested type.
    FieldValue raw =
        j.is_number_integer() && j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX
            ? FieldValue(j.get<int>())
            : FieldValue(j.get<double>());
    return coerceFieldValue(raw, type);
}

// Picks the conversion from the declared field type, not from the shape of the JSON, so the string
// "5" is refused for an Int field. An empty result means the JSON did not fit.
std::optional<FieldValue> read(const FieldInfo& info, const Json& j) {
    switch (info.type) {
        case FieldType::Bool:
            if (!j.is_boolean()) return std::nullopt;
            return FieldValue(j.get<bool>());
        case FieldType::Int:
        case FieldType::Float:
        case FieldType::Double:
            return number(j, info.type);
        case FieldType::Enum:
            // A name is matched exactly, including case, and becomes its index: with names Off and
            // On, "On" gives 1. A number skips this lookup and is not compared with the size of
            // enumNames here.
            if (j.is_string()) {
                for (std::size_t i = 0; i < info.enumNames.size(); ++i)
                    if (info.enumNames[i] == j.get<std::string>())
                        return FieldValue(static_cast<int>(i));
                return std::nullopt;
            }
            return number(j, FieldType::Enum);
        case FieldType::String:
            if (!j.is_string()) return std::nullopt;
            return FieldValue(j.get<std::string>());
        case FieldType::Vector2:
            if (auto f = floats<2>(j, {"x", "y"}, 2, {0, 0}))
                return FieldValue(Vector2((*f)[0], (*f)[1]));
            return std::nullopt;
        case FieldType::Vector3:
            if (auto v = vector3(j)) return FieldValue(*v);
            return std::nullopt;
        case FieldType::Vector4:
            if (auto f = floats<4>(j, {"x", "y", "z", "w"}, 4, {0, 0, 0, 0}))
                return FieldValue(Vector4((*f)[0], (*f)[1], (*f)[2], (*f)[3]));
            return std::nullopt;
        case FieldType::Quaternion:
            // All four components are required, so the defaults never show up in a result.
            if (auto f = floats<4>(j, {"x", "y", "z", "w"}, 4, {0, 0, 0, 1}))
                return FieldValue(Quaternion((*f)[0], (*f)[1], (*f)[2], (*f)[3]));
            return std::nullopt;
        case FieldType::Color:
            if (auto f = floats<4>(j, {"r", "g", "b", "a"}, 3, {0, 0, 0, 1}))
                return FieldValue(Color((*f)[0], (*f)[1], (*f)[2], (*f)[3]));
            return std::nullopt;
        case FieldType::Rect:
            if (auto f = floats<4>(j, {"x", "y", "width", "height"}, 4, {0, 0, 0, 0}))
                return FieldValue(Rect((*f)[0], (*f)[1], (*f)[2], (*f)[3]));
            return std::nullopt;
        case FieldType::ObjectRef:
            // Null is the only accepted form and gives a default-constructed reference, since the
            // JSON form carries no object identity.
            if (j.is_null()) return FieldValue(Ref<Object>());
            return std::nullopt;
        case FieldType::AnimationCurve:
            if (auto c = curveFromJson(j)) return FieldValue(std::move(*c));
            return std::nullopt;
        case FieldType::IntArray:
            return arrayOf<int>(j, [](const Json& e) -> std::optional<int> {
                // Going through number() applies the same range and coercion rules as a single Int
                // field. std::get<int> relies on the coerced value holding an int and throws
                // std::bad_variant_access otherwise.
                auto v = number(e, FieldType::Int);
                return v ? std::optional<int>(std::get<int>(*v)) : std::nullopt;
            });
        case FieldType::FloatArray:
            return arrayOf<float>(j, [](const Json& e) -> std::optional<float> {
                if (!e.is_number()) return std::nullopt;
                return e.get<float>();
            });
        case FieldType::StringArray:
            return arrayOf<std::string>(j, [](const Json& e) -> std::optional<std::string> {
                if (!e.is_string()) return std::nullopt;
                return e.get<std::string>();
            });
        case FieldType::Vector3Array:
            return arrayOf<Vector3>(j, vector3);
    }
    // Reached only when info.type matches none of the cases above.
    return std::nullopt;
}

}  // namespace

std::optional<FieldValue> fieldValueFromJson(const FieldInfo& info, const Json& j,
                                             std::string* error) {
    auto v = read(info, j);
    // `error` may be null, and it is written only on failure, so a successful call leaves the
    // caller's earlier text in place.
    if (!v && error) {
        *error = "field '" + info.name + "' expects " + std::string(fieldTypeName(info.type)) +
                 ", got " + j.dump();
    }
    return v;
}

// Picks the form from the type held in the variant, without a FieldInfo. Vectors, colours and
// curves are written as arrays in the element order read() expects, so the two must change
// together.
Json fieldValueToJson(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Vector2>) {
                return Json::array({v.x, v.y});
            } else if constexpr (std::is_same_v<V, Vector3>) {
                return Json::array({v.x, v.y, v.z});
            } else if constexpr (std::is_same_v<V, Vector4> || std::is_same_v<V, Quaternion>) {
                return Json::array({v.x, v.y, v.z, v.w});
            } else if constexpr (std::is_same_v<V, Color>) {
                return Json::array({v.r, v.g, v.b, v.a});
            } else if constexpr (std::is_same_v<V, Rect>) {
                return Json::array({v.x, v.y, v.width, v.height});
            } else if constexpr (std::is_same_v<V, Ref<Object>>) {
                // A reference that is set is written as null too, so its target does not survive a
                // round trip.
                return nullptr;
            } else if constexpr (std::is_same_v<V, AnimationCurve>) {
                // Writes the flat layout that curveFromJson recognises by its leading number: a
                // curve with two keys becomes one array of ten numbers.
                Json a = Json::array();
                for (const auto& k : v.keys()) {
                    a.push_back(k.time);
                    a.push_back(k.value);
                    a.push_back(k.inTangent);
                    a.push_back(k.outTangent);
                    a.push_back(k.tangentMode);
                }
                return a;
            } else if constexpr (std::is_same_v<V, std::vector<Vector3>>) {
                Json a = Json::array();
                for (const auto& p : v) a.push_back(Json::array({p.x, p.y, p.z}));
                return a;
            } else {
                // Everything else relies on the JSON library's own conversion, so a new variant
                // type without one fails to compile here. An enum that read() stored as an int
                // comes out as its index, not its name.
                return Json(v);
            }
        },
        value);
}

}  // namespace engine
