// Feeds arbitrary bytes to sproto.core: schema loading, unpack, and decode (packed or not);
// whatever decodes must encode again.
#include <string>

#include "../unit/codecs/SprotoRecords.h"
#include "FuzzLua.h"

namespace {

using codecs::test::arrayOf;
using codecs::test::str;
using codecs::test::structOf;
using codecs::test::typeRecord;

// A small hand-assembled schema: .Person { name 0 : string, age 1 : integer, marital 2 :
// boolean, children 3 : *Person } and .Extra with doubles, decimals, keyed arrays and a map.
// Fields: name, buildin (-1: struct), type (-1: none), tag, array, key (-1: none), map.
std::string schema() {
    // Name order: Extra 0, Pair 1, Person 2.
    return structOf({str(0, arrayOf({typeRecord("Extra", {{"ratio", 3, -1, 0},
                                                          {"price", 0, 2, 1},
                                                          {"tags", 2, -1, 2, true},
                                                          {"byname", -1, 2, 3, true, 0},
                                                          {"kv", -1, 1, 4, true, -1, true},
                                                          {"reals", 3, -1, 5, true},
                                                          {"ints", 0, -1, 6, true},
                                                          {"flags", 1, -1, 7, true}}),
                                     typeRecord("Pair", {{"k", 2, -1, 0}, {"v", 0, -1, 1}}),
                                     typeRecord("Person", {{"name", 2, -1, 0},
                                                           {"age", 0, -1, 1},
                                                           {"marital", 1, -1, 2},
                                                           {"children", -1, 2, 3, true}})}))});
}

}  // namespace

const char* const fuzzlua::kDriver = R"(
local core = require 'sproto.core'
local sp = assert(core.newproto(...))
local types = {core.querytype(sp, 'Person'), core.querytype(sp, 'Extra'), core.querytype(sp, 'Pair')}
return function(data, mode)
  if mode % 4 == 0 then
    -- Schemas that load are deleted again at once.
    local other = core.newproto(data)
    if other then
      core.deleteproto(other)
    end
    return
  end
  if mode % 4 == 1 then
    local ok, bin = pcall(core.unpack, data)
    if not ok then return end
    data = bin
  elseif mode % 4 == 2 then
    local packed = core.pack(data)
    local back = core.unpack(packed)
    if back:sub(1, #data) ~= data or #back % 8 ~= 0 then error('pack round trip changed the data') end
  end
  local st = types[mode % 3 + 1]
  fuzz_round_trip(core.decode, core.encode, st, data)
end
)";

std::string fuzzlua::driverArgument() {
    return schema();
}
