// Feeds arbitrary bytes to pb.load and pb.decode; whatever decodes must encode again.
#include "FuzzLua.h"

// The mode byte picks the options and type by remainders: 130 gives int64_as_string,
// use_default_metatable, enum_as_value and tavrin.modern.Everything. Multiples of 8 load the input
// as a schema instead, and the old state is put back afterwards so that later inputs still find
// the two fixture schemas.
const char* const fuzzlua::kDriver = R"(
local pb = require 'pb'
local schemaDir = ...
assert(pb.loadfile(schemaDir .. '/modern.pb'))
assert(pb.loadfile(schemaDir .. '/legacy.pb'))
local types = {'tavrin.modern.Everything', 'tavrin.modern.Node', 'tavrin.legacy.Scalars',
               'tavrin.legacy.Repeats', 'tavrin.legacy.Defaults'}
local int64 = {'int64_as_number', 'int64_as_string', 'int64_as_hexstring'}
local defaults = {'auto_default_values', 'no_default_values', 'use_default_values',
                  'use_default_metatable'}
return function(data, mode)
  if mode % 8 == 0 then
    -- Descriptor sets go to a throw-away state.
    local old = pb.state(nil)
    local ok = pb.load(data)
    if ok then
      for name, _, kind in pb.types() do
        if kind == 'message' then pcall(pb.decode, name, data) end
      end
    end
    pb.state(old)
    return
  end
  pb.option(int64[mode % 3 + 1])
  pb.option(defaults[math.floor(mode / 3) % 4 + 1])
  pb.option(mode >= 128 and 'enum_as_value' or 'enum_as_name')
  local name = types[mode % 5 + 1]
  fuzz_round_trip(pb.decode, pb.encode, name, data)
end
)";

// Reaches the driver as schemaDir; if either .pb file fails to load from there, its assert makes
// start() abort.
std::string fuzzlua::driverArgument() {
    return CODECS_FIXTURE_DIR;
}
