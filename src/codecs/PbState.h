// The per-Lua-state data of the `pb` module: type registry and options.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "codecs/LuaApi.h"
#include "codecs/Schema.h"
#include "codecs/Sink.h"

namespace codecs::pb {

struct Options {
    enum class Int64 : uint8_t { Number, String, Hex };
    enum class Defaults : uint8_t { Auto, None, Always, Metatable };
    bool enumAsName = true;
    Int64 int64 = Int64::Number;
    Defaults defaults = Defaults::Auto;
    bool encodeDefaults = false;
    bool defaultArray = false;
    bool defaultMessage = false;
    bool encodeOrder = false;
    bool decodeHooks = false;
    bool encodeHooks = false;
};

using codecs::Sink;
using codecs::sinkFree;
using codecs::sinkReserve;

// Slots of the state userdata's environment table.
// EnvScratch holds the encode buffer between encodes (takeSink in Sink.h), or nothing.
enum EnvSlot {
    EnvKeys = 1,
    EnvDecodeHooks = 2,
    EnvEncodeHooks = 3,
    EnvDefaults = 4,
    EnvMetas = 5,
    EnvScratch = 6
};

struct TypeCache {
    const Registry* reg = nullptr;
    const Type* type = nullptr;
};

struct PbState {
    std::unique_ptr<Registry> reg = std::make_unique<Registry>();
    std::vector<std::unique_ptr<Registry>> retired;  // cleared registries; pointers stay valid
    Options opts;
    size_t syncedKeys = 0;
    TypeCache lastType;
};

constexpr const char* kStateMeta = "tavrin.pb.State";

// Pushes a fresh state userdata (with its environment table).
PbState* newState(lua_State* L);
// Pushes the holder table shared by every pb function as upvalue 1 (creating it once).
void pushHolder(lua_State* L);
// The current state of the holder at upvalue 1; pushes the state and its environment.
PbState* currentState(lua_State* L);
// Interns keys added to the registry since the last call (env at `envIdx`).
void syncKeys(lua_State* L, PbState* S, int envIdx);
// Resets every per-type Lua table (after the registry was replaced).
void resetEnv(lua_State* L, int envIdx);

// Value conversions shared by the codec and the wire sub-modules.
// A 64-bit integer from a number or integer text ("#", sign, "0x"); raises on anything else.
uint64_t checkInteger(lua_State* L, int idx, const char* what, bool isSigned = false);
void pushInt64(lua_State* L, uint64_t v, bool isUnsigned, Options::Int64 mode);

}  // namespace codecs::pb
