// JSON form of field values, as prefab and scene files write them.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/FieldRegistry.h"

namespace engine {

// Reads `j` as a value for field `info`:
//   bool / int / float / double / string: the JSON scalar (numbers convert as in
//   coerceFieldValue); Enum: its number or one of the field's enumNames;
//   Vector2/3/4, Quaternion: [x, y, (z, (w))] or {"x":..,"y":..,...};
//   Color: [r, g, b] or [r, g, b, a] or {"r":..,...} (alpha defaults to 1);
//   Rect: [x, y, width, height] or {"x","y","width","height"};
//   AnimationCurve: a flat array of five numbers per key (time, value, in-tangent,
//   out-tangent, tangent mode) or an array of {"time","value","inTangent","outTangent",
//   "tangentMode"} objects;
//   arrays: JSON arrays of the element type;
//   ObjectRef: only null (an empty reference) - references to other objects ({"ref": path})
//   are resolved by the tree loader, which knows the objects.
// On failure returns nullopt and, when `error` is given, a one-line reason.
std::optional<FieldValue> fieldValueFromJson(const FieldInfo& info, const nlohmann::ordered_json& j,
                                             std::string* error = nullptr);
// Writes a value in the first form listed above; object references are written as null.
nlohmann::ordered_json fieldValueToJson(const FieldValue& value);

}  // namespace engine
