// Encodes Lua tables straight to protobuf wire bytes and decodes bytes straight into tables.
#pragma once

#include <cstdint>

#include "codecs/PbState.h"

namespace codecs::pb {

// What every encode/decode step needs; `keys` and `env` are absolute stack indices.
struct Codec {
    lua_State* L;
    PbState* S;
    int env;
    int keys;
    int depth = 0;
};

constexpr int kMaxDepth = 100;

// Appends the message at stack index `tbl` to `sink`. Raises Lua errors on bad values.
void encodeMessage(Codec& c, const Type* t, int tbl, Sink* sink);
// Appends the values at stack indices first.. (one per field in number order) as a message.
void encodeFields(Codec& c, const Type* t, int first, int count, Sink* sink);
// Decodes [p, end) as a message of `t` into the table at `target` (0: a new table) and leaves
// the result (possibly replaced by a decode hook) on the top of the stack.
void pushMessage(Codec& c, const Type* t, const uint8_t* p, const uint8_t* end, int target);
// Pushes the default value of a scalar field.
void pushDefault(Codec& c, const Field* f);
// Pushes the table of defaults of `t` (cached in the environment).
void pushDefaultsTable(Codec& c, const Type* t);

}  // namespace codecs::pb
