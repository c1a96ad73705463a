// Helpers for tests that run real Lua code: a started State and one-line chunk runners.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/script/ScriptAll.h"

namespace script::testing {

// The repository's own start-up scripts (lua/), found along the search paths.
inline std::string luaDir() {
    return std::string(TAVRIN_SOURCE_DIR) + "/lua";
}

// A State with the layer's start-up script run. Register classes through `registry()` before
// running chunks (or pass `startNow = false` and call start() yourself).
class TestState : public State {
public:
    explicit TestState(bool startNow = true, Options options = Options()) : State(options) {
        files().addSearchPath(luaDir());
        setLog([this](int level, std::string_view text) {
            messages.push_back(std::to_string(level) + " " + std::string(text));
        });
        if (startNow) start();
    }

    // Runs a chunk and returns its results.
    std::vector<Value> run(std::string_view chunk) { return doString(chunk, "test"); }

    // Runs `return <expr>` and converts the first result.
    template <class T>
    T eval(std::string_view expr) {
        std::string chunk = "return " + std::string(expr);
        lua_State* L = this->L();
        StackGuard guard(L);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "eval") != 0 ||
            lua_pcall(L, 0, 1, 0) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            throw LuaError(message);
        }
        typename Stack<Decay<T>>::Holder h{};
        bool ok = Stack<Decay<T>>::get(L, -1, h);
        T r{};
        if (ok) r = Stack<Decay<T>>::unwrap(h);
        lua_pop(L, 1);
        if (!ok) throw LuaError("eval: result of an unexpected kind: " + chunk);
        return r;
    }

    // Runs a chunk that must fail; returns the error text ("" when it did not fail).
    std::string errorOf(std::string_view chunk) {
        try {
            run(chunk);
        } catch (const LuaError& e) {
            return e.what();
        }
        return {};
    }

    std::vector<std::string> messages;  // "<level> <text>" from the State's log
};

}  // namespace script::testing
