// Script registration of the tweening library: Tween, Sequence, Ease and the callback types.
#pragma once

#include <vector>

#include "platform/script/LuaApi.h"

namespace script {
class Registry;
}

namespace tween {

class TweenManager;

// Registers the library into the registry's state; scripts' tweens live in `manager`, which
// must outlive the state.
void registerTweens(script::Registry& registry, TweenManager& manager);

// One per class, run by registerTweens in this order.
void registerTween(script::Registry& registry);     // TweenScript.cpp
void registerSequence(script::Registry& registry);  // SequenceScript.cpp
void registerRectOffset(script::Registry& registry);
void registerEase(script::Registry& registry);      // EaseScript.cpp
void registerSettings(script::Registry& registry);  // SettingsScript.cpp: LoopType, UpdateType

// The value kinds a tween animates. Each group of kinds is compiled on its own: the callback
// conversions every kind instantiates make these the heaviest code of the library. A group
// adds its kinds' overloads of Tween.To and Tween.FromTo, in the order the kinds are tried,
// and registers their getter and setter callback types (Tween.FloatGetter, ...).
struct TweenOverloads {
    std::vector<lua_CFunction> to;
    std::vector<lua_CFunction> fromTo;
};
struct TweenKindGroup {
    void (*addOverloads)(TweenOverloads& out);
    void (*registerCallbackTypes)(script::Registry& registry);
};
extern const TweenKindGroup kFloatKinds;     // TweenKindsFloats.cpp: float, double
extern const TweenKindGroup kIntegerKinds;   // TweenKindsIntegers.cpp: 32- and 64-bit integers
extern const TweenKindGroup kUnsignedKinds;  // TweenKindsUnsigned.cpp: unsigned, and text
extern const TweenKindGroup kVectorKinds;    // TweenKindsVectors.cpp: Vector2, Vector3
extern const TweenKindGroup kRotationKinds;  // TweenKindsRotations.cpp: Vector4, Quaternion
extern const TweenKindGroup kColorKinds;     // TweenKindsColors.cpp: Color, Rect
extern const TweenKindGroup kOffsetKinds;    // TweenKindsOffsets.cpp: RectOffset

// The manager the registry's state tweens with (throws when the library is not set up).
TweenManager& managerOf(lua_State* L);

}  // namespace tween
