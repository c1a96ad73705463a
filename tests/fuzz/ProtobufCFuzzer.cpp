// Feeds arbitrary bytes to protobuf.c: registration, the one-call decode, readers walked
// field by field, and pattern unpacking.
#include "FuzzLua.h"

// The chunk's setup registers both schemas, then tries every listed field name against each of the
// five types and keeps the pairs whose _env_type code is not 0. The function it returns takes the
// type from mode % 5 and the action from mode / 5: mode 7 picks the third type,
// tavrin.legacy.Scalars, and the one-call decode. In walk a code of 128 or more marks a repeated
// field and code % 128 its kind; 4 elements per field and 20 levels bound the work. The assert on
// GC makes the returned function hold it, so the environment is not collected between calls.
const char* const fuzzlua::kDriver = R"(
local c = require 'protobuf.c'
local dir = ...
local function slurp(name)
  local f = assert(io.open(dir .. '/' .. name .. '.pb', 'rb'))
  local s = f:read('*a')
  f:close()
  return s
end
local P = c._env_new()
local GC = c._gc(P)
c._env_register(P, slurp('legacy'))
c._env_register(P, slurp('modern'))
local types = {'tavrin.modern.Everything', 'tavrin.modern.Node', 'tavrin.legacy.Scalars',
               'tavrin.legacy.Repeats', 'tavrin.legacy.Defaults'}
local fields = {}
for _, t in ipairs(types) do
  fields[t] = {}
end
for _, name in ipairs({'f_double', 'f_float', 'f_int64', 'f_uint64', 'f_int32', 'f_fixed64',
    'f_fixed32', 'f_bool', 'f_string', 'f_bytes', 'f_uint32', 'f_enum', 'f_sfixed32',
    'f_sfixed64', 'f_sint32', 'f_sint64', 'packed_ints', 'loose_ints', 'tags', 'items', 'counts',
    'by_id', 'name', 'number', 'detail', 'maybe', 'inner', 'where', 'levels', 'children',
    'loose', 'tight', 'colors', 'names', 'points', 'reals', 'fixeds', 'id', 'origin', 'level',
    'answer', 'greeting', 'color', 'ratio', 'flag', 'raw', 'big', 'plain'}) do
  for _, t in ipairs(types) do
    if c._env_type(P, t, name) ~= 0 then table.insert(fields[t], name) end
  end
end

local function walk(r, t, depth)
  if depth > 20 then return end
  for _, key in ipairs(fields[t] or {}) do
    local code, msg = c._env_type(P, t, key)
    local n = code >= 128 and c._rmessage_size(r, key) or 1
    for i = 0, math.min(n, 4) - 1 do
      local base = code % 128
      if base == 6 then
        local child = c._rmessage_message(r, key, i)
        if child and fields[msg] then walk(child, msg, depth + 1) end
      elseif base == 2 then c._rmessage_real(r, key, i)
      elseif base == 4 or base == 5 or base == 9 then c._rmessage_string(r, key, i)
      else c._rmessage_int(r, key, i) end
    end
  end
end

local function expand(typename, bytes)
  local t = {}
  c._decode(P, expand, t, typename, bytes)
  return t
end

return function(data, mode)
  assert(GC, 'the collector keeps the environment alive')
  local t = types[mode % 5 + 1]
  local what = math.floor(mode / 5) % 4
  if what == 0 then
    local P2 = c._env_new()
    local gc2 = c._gc(P2)
    pcall(c._env_register, P2, data)
  elseif what == 1 then
    c._decode(P, expand, {}, t, data)
  elseif what == 2 then
    local r = c._rmessage_new(P, t, data)
    if r then walk(r, t, 0) c._rmessage_delete(r) end
  else
    local pat = c._pattern_new(P, t, '@' .. table.concat(fields[t], ' %d ') .. ' %d')
    if pat then
      c._pattern_unpack(pat, '', 0, data)
      c._pattern_delete(pat)
    end
  end
end
)";

// The driver receives this folder as `dir` and opens legacy.pb and modern.pb in it; a schema that
// cannot be opened fails slurp's assert before there is any function to feed.
std::string fuzzlua::driverArgument() {
    return CODECS_FIXTURE_DIR;
}
