// How Util2's native results cross to scripts: the arrays and maps read from script tables.
#pragma once

#include <type_traits>
#include <variant>

#include "platform/script/Stack.h"
#include "util/Util2.h"

namespace script {

// The alternative held, pushed by its own conversion (arrays become 1-based tables).
template <class V>
struct VariantPush {
    static void push(lua_State* L, const V& v) {
        std::visit([L](const auto& x) { Stack<std::decay_t<decltype(x)>>::push(L, x); }, v);
    }
};

template <>
struct Stack<util::LuaArray> : VariantPush<util::LuaArray> {};
template <>
struct Stack<util::LuaDataValue> : VariantPush<util::LuaDataValue> {};

}  // namespace script
