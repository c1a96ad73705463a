-- A protobuf.c wrapper in the style games ship next to the module: writers chosen by type
-- code, a one-call decode with lazily expanded nested messages, default values read through
-- readers, and positional patterns. The module's tests and its benchmark drive it.
local c = require 'protobuf.c'
local M = {}
local P = c._env_new()
local GC = c._gc(P)
M.P, M.GC = P, GC

function M.lasterror() return c._last_error(P) end
function M.register(buffer) c._env_register(P, buffer) end
function M.enum_id(enum_type, name) return c._env_enum_id(P, enum_type, name) end
function M.check(typename, field)
  if field == nil then return c._env_type(P, typename) end
  return c._env_type(P, typename, field) ~= 0
end

local encode_message
local function writer_for(code, msg)
  local base, one = code % 128
  if base == 1 or base == 8 then one = c._wmessage_int
  elseif base == 7 then one = c._wmessage_int64
  elseif base == 10 then one = c._wmessage_int52
  elseif base == 11 then one = c._wmessage_uint52
  elseif base == 2 then one = c._wmessage_real
  elseif base == 3 then one = function(w, k, v) c._wmessage_int(w, k, v and 1 or 0) end
  elseif base == 4 or base == 5 or base == 9 then one = c._wmessage_string
  elseif base == 6 then
    one = function(w, k, v) encode_message(c._wmessage_message(w, k), msg, v) end
  else return nil end
  if code >= 128 then
    return function(w, k, v) for _, x in ipairs(v) do one(w, k, x) end end
  end
  return one
end

local encode_cache = setmetatable({}, {__index = function(self, typename)
  local fields = setmetatable({}, {__index = function(t, key)
    local f = assert(writer_for(c._env_type(P, typename, key)), key)
    t[key] = f
    return f
  end})
  self[typename] = fields
  return fields
end})

encode_message = function(w, typename, t)
  local fields = encode_cache[typename]
  for k, v in pairs(t) do fields[k](w, k, v) end
end

function M.encode(typename, t, func, ...)
  local w = assert(c._wmessage_new(P, typename), typename)
  encode_message(w, typename, t)
  if func then
    local buffer, len = c._wmessage_buffer(w)
    local r = func(buffer, len, ...)
    c._wmessage_delete(w)
    return r
  end
  local s = c._wmessage_buffer_string(w)
  c._wmessage_delete(w)
  return s
end

-- Readers: a table over a reader handle, fetching each field on first use.
local R_mt = {}
local function read_field(self, key)
  local code, msg = c._env_type(P, self._CType, key)
  local base, obj = code % 128, self._CObj
  local get
  if base == 2 then get = c._rmessage_real
  elseif base == 4 or base == 5 or base == 9 then get = c._rmessage_string
  elseif base == 3 then get = function(r, k, i) return c._rmessage_int(r, k, i) ~= 0 end
  elseif base == 6 then
    get = function(r, k, i)
      local child = c._rmessage_message(r, k, i)
      return child and setmetatable({_CObj = child, _CType = msg}, R_mt)
    end
  elseif code ~= 0 then get = c._rmessage_int
  else return nil end
  if code >= 128 then
    local out = {}
    for i = 0, c._rmessage_size(obj, key) - 1 do out[#out + 1] = get(obj, key, i) end
    return out
  end
  return get(obj, key, 0)
end
R_mt.__index = function(self, key)
  local v = read_field(self, key)
  rawset(self, key, v)
  return v
end

function M.read(typename, buffer, length)
  local r = c._rmessage_new(P, typename, buffer, length)
  if not r then return nil end
  c._add_rmessage(GC, r)
  return setmetatable({_CObj = r, _CType = typename}, R_mt)
end

local default_cache = {}
local function default_table(typename)
  local v = default_cache[typename]
  if v then return v end
  local inst = assert(M.read(typename, ''))
  v = {__index = function(tb, key)
    local ret = inst[key]
    if type(ret) ~= 'table' then return ret end
    ret = setmetatable({}, {__index = ret})
    rawset(tb, key, ret)
    return ret
  end}
  default_cache[typename] = v
  return v
end

local lazy_mt = {}
local function lazy(typename, buffer) return setmetatable({typename, buffer}, lazy_mt) end
local function expand(tbl)
  local typename, buffer = rawget(tbl, 1), rawget(tbl, 2)
  tbl[1], tbl[2] = nil, nil
  assert(c._decode(P, lazy, tbl, typename, buffer), typename)
  for k, v in pairs(tbl) do
    if getmetatable(v) == lazy_mt then rawset(tbl, k, expand(v)) end
  end
  return setmetatable(tbl, default_table(typename))
end
lazy_mt.__index = function(tbl, key) return expand(tbl)[key] end

function M.decode(typename, buffer, length)
  local ret = {}
  if c._decode(P, lazy, ret, typename, buffer, length) then
    return setmetatable(ret, default_table(typename))
  end
  return false, c._last_error(P)
end

local pattern_fmt = {{'%d', 'i'}, {'%F', 'r'}, {'%d', 'b'}, {'%d', 'i'}, {'%s', 's'}, {'%s', 'm'},
                     {'%D', 'd'}, {'%d', 'p'}, {'%s', 'x'}, {'%D', 'd'}, {'%D', 'u'}}
for i = 1, 11 do pattern_fmt[128 + i] = {'%a', pattern_fmt[i][2]:upper()} end
local pattern_cache = setmetatable({}, {__index = function(self, pattern)
  local iter = pattern:gmatch('[^ ]+')
  local message = iter()
  local cpat, lua = {}, {}
  for v in iter do
    local t = assert(pattern_fmt[c._env_type(P, message, v)], v)
    cpat[#cpat + 1] = v .. ' ' .. t[1]
    lua[#lua + 1] = t[2]
  end
  local cobj = assert(c._pattern_new(P, message, '@' .. table.concat(cpat, ' ')))
  c._add_pattern(GC, cobj)
  local format = table.concat(lua)
  local pat = {CObj = cobj, format = format, size = c._pattern_size(format)}
  self[pattern] = pat
  return pat
end})
function M.pack(pattern, ...)
  local pat = pattern_cache[pattern]
  return c._pattern_pack(pat.CObj, pat.format, pat.size, ...)
end
function M.unpack(pattern, buffer, length)
  local pat = pattern_cache[pattern]
  return c._pattern_unpack(pat.CObj, pat.format, pat.size, buffer, length)
end

return M
