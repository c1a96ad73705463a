// Tweened value kinds: unsigned integers and text.
#include <cstdint>
#include <string>

#include "platform/tween/TweenKinds.h"

namespace tween {

namespace {

// Text has its own function because the manager handles strings through toText() instead of the
// to<T>() template. The lambda adapts the script's by-value setter to the const reference the
// manager expects.
Tween toText(lua_State* L, std::function<std::string()> get, std::function<void(std::string)> set,
             std::string end, float duration) {
    if (!get || !set) throw std::invalid_argument("a tween needs a getter and a setter");
    return managerOf(L).toText(
        std::move(get), [set = std::move(set)](const std::string& v) { set(v); }, std::move(end),
        duration);
}

// No getter is needed, since the start text is given.
Tween fromToText(lua_State* L, std::function<void(std::string)> set, std::string start,
                 std::string end, float duration) {
    if (!set) throw std::invalid_argument("a tween needs a setter");
    return managerOf(L).fromToText([set = std::move(set)](const std::string& v) { set(v); },
                                   std::move(start), std::move(end), duration);
}

}  // namespace

const TweenKindGroup kUnsignedKinds{[](TweenOverloads& out) {
                                        kinds::addOverloads<uint32_t, uint64_t>(out);
                                        // Text joins the same overload lists as the numbers, so
                                        // scripts reach it through the same Tween.To and
                                        // Tween.FromTo.
                                        out.to.push_back(script::overload<&toText>());
                                        out.fromTo.push_back(script::overload<&fromToText>());
                                    },
                                    [](script::Registry& r) {
                                        kinds::addAccessorTypes<uint32_t>(r, "UInt");
                                        kinds::addAccessorTypes<uint64_t>(r, "ULong");
                                        // Only the accessor types come from the shared template
                                        // here; they become Tween.StringGetter and
                                        // Tween.StringSetter.
                                        kinds::addAccessorTypes<std::string>(r, "String");
                                    }};

}  // namespace tween
