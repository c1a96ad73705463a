-- The hostile call loop: calls every registered function, getter and setter with wrong selves,
-- wrong argument kinds and counts, extreme numbers, long strings with NUL bytes, tables whose
-- metamethods raise, and callbacks that raise, yield or re-enter. Every call runs under pcall:
-- only a crash of the client (or a sanitizer report) is a failure.
--
-- Given: catalog() -> list of {path, table, getters, setters, meta, library} for every class
-- and library table registered in the state, and note(text), which records the call in flight
-- for the crash report.
local catalog, note = ...

local pcall, select, type, pairs, unpack = pcall, select, type, pairs, unpack
local random = math.random

-- Standard libraries and the native codec modules (fuzzed on their own) are not ours.
local foreign = {}
for _, name in ipairs({"string", "table", "math", "io", "os", "debug", "coroutine", "package",
                       "jit", "bit", "ffi", "_G"}) do
  if _G[name] then foreign[_G[name]] = true end
end
for _, mod in pairs(package.loaded) do
  if type(mod) == "table" and mod ~= _G then foreign[mod] = true end
end
local baseFunctions = {}
for _, name in ipairs({"assert", "collectgarbage", "dofile", "error", "getfenv", "getmetatable",
                       "ipairs", "load", "loadfile", "loadstring", "module", "next", "pairs",
                       "pcall", "print", "rawequal", "rawget", "rawset", "require", "select",
                       "setfenv", "setmetatable", "tonumber", "tostring", "type", "unpack",
                       "xpcall", "newproxy", "gcinfo", "rawlen"}) do
  if _G[name] then baseFunctions[_G[name]] = true end
end

local function isC(f)
  local info = debug.getinfo(f, "S")
  return info and info.what == "C"
end

-- Lazily bound classes bind when first named: name each one before taking the catalog.
local function bindPreloads(t, depth, seen)
  if seen[t] or foreign[t] or depth > 4 then return end
  seen[t] = true
  local mt = getmetatable(t)
  local lazy = type(mt) == "table" and rawget(mt, "__lazy")
  if type(lazy) == "table" then
    local names = {}
    for k in pairs(lazy) do names[#names + 1] = k end
    for _, k in ipairs(names) do pcall(function() return t[k] end) end
  end
  for _, v in pairs(t) do
    if type(v) == "table" then bindPreloads(v, depth + 1, seen) end
  end
end
bindPreloads(_G, 0, {})

-- ---- Targets: functions (with a name and whether they take an object first) and variables.

local functions, variables, classVariables = {}, {}, {}
local known = {}
local function addFunction(name, f, member, cls)
  if known[f] or baseFunctions[f] then return end
  known[f] = true
  functions[#functions + 1] = {name = name, f = f, member = member, cls = cls}
end

local entries = catalog()
table.sort(entries, function(a, b) return a.path < b.path end)
local classByName = {}
for _, e in ipairs(entries) do
  classByName[e.path] = e
  for k, v in pairs(e.table) do
    if type(v) == "function" then addFunction(e.path .. "." .. tostring(k), v, not e.library, e) end
  end
  if e.meta then
    for k, v in pairs(e.meta) do
      if type(v) == "function" then addFunction(e.path .. ":" .. tostring(k), v, true, e) end
    end
  end
  for k, get in pairs(e.getters or {}) do
    variables[#variables + 1] = {name = e.path .. "." .. k, key = k, get = get,
                                 set = e.setters and e.setters[k], cls = e}
  end
  local mt = getmetatable(e.table)
  local names = type(mt) == "table" and rawget(mt, "__names")
  if type(names) == "table" then
    for k in pairs(names) do
      classVariables[#classVariables + 1] = {name = e.path .. "." .. k, key = k, t = e.table}
    end
  end
end
-- Global functions, enumerations and callback constructors registered outside the classes.
local function walk(t, path, depth, seen)
  if seen[t] or foreign[t] or depth > 3 then return end
  seen[t] = true
  for k, v in pairs(t) do
    local name = path == "" and tostring(k) or path .. "." .. tostring(k)
    if type(v) == "function" and isC(v) then
      addFunction(name, v, false, nil)
    elseif type(v) == "table" then
      walk(v, name, depth + 1, seen)
    end
  end
end
walk(_G, "", 0, {})
table.sort(functions, function(a, b) return a.name < b.name end)

-- ---- Hostile values.

local function raiser() error("hostile callback") end
local function yielder(...) coroutine.yield(...) return ... end
local current = nil  -- the call in flight, for the re-entering callback
local depth = 0
local function reenter(...)
  if current and depth < 2 then
    depth = depth + 1
    pcall(current.f, unpack(current.args, 1, current.n))
    depth = depth - 1
  end
  return ...
end
local raisingMeta = {}
for _, k in ipairs({"__index", "__newindex", "__call", "__len", "__tostring", "__eq", "__lt",
                    "__le", "__concat", "__unm", "__add", "__sub", "__mul", "__div", "__mod",
                    "__pow"}) do
  raisingMeta[k] = function() error("hostile metamethod " .. k) end
end
local longText = string.rep("a\0b", 30000)

local plain = {
  true, false, 0, 1, -1, 0.5, 7, 2 ^ 31, -2 ^ 31 - 1, 2 ^ 32, 2 ^ 53, 2 ^ 63, -2 ^ 63,
  1e308, -1e308, 0 / 0, 1 / 0, -1 / 0, "", "x", "1", "a\0b", longText, "../../outside/x",
  "Main", "UpdateEnter.lua",
  raiser, yielder, reenter, function() return {} end, function() return 1 end,
  coroutine.create(function() end),
}

local objects, destroyed, instances = {}, {}, {}
local function remember(v)
  if type(v) ~= "userdata" then return end
  local mt = getmetatable(v)
  local name = type(mt) == "table" and rawget(mt, "__name")
  if type(name) ~= "string" then return end
  instances[name] = instances[name] or {}
  local list = instances[name]
  if #list < 4 then list[#list + 1] = v end
  objects[#objects + 1] = v
end

-- Fresh objects for a pass: what each class's New makes, components of every class added to
-- new scene objects, and the same destroyed again.
local function makeObjects()
  objects, destroyed, instances = {}, {}, {}
  local argSets = {{}, {1}, {"x"}, {0, 0}, {0, 0, 0}, {0, 0, 0, 0}, {1, "x"}}
  for _, t in ipairs(functions) do t.good = nil end  -- they name last pass's objects
  for _, e in ipairs(entries) do
    local new = rawget(e.table, "New")
    if type(new) == "function" then
      for _, a in ipairs(argSets) do
        local ok, v = pcall(new, unpack(a))
        if ok then remember(v) end
      end
    end
    if not e.library then
      local ok, go = pcall(Engine.CreateObject, "loop " .. e.path)
      if ok and go then
        remember(go)
        local added, c = pcall(go.AddComponent, go, e.table)
        if added then remember(c) end
      end
    end
  end
  for i = 1, 3 do
    local go = Engine.CreateObject("doomed " .. i)
    destroyed[#destroyed + 1] = go
    destroyed[#destroyed + 1] = go.transform
    for _, e in ipairs(entries) do
      local ok, c = pcall(go.AddComponent, go, e.table)
      if ok and c then destroyed[#destroyed + 1] = c end
    end
    Engine.DestroyImmediate(go)
  end
  -- The host's own object and component: destroying them must be refused.
  objects[#objects + 1] = Engine.Find("Main")
  objects[#objects + 1] = Tavrin.LuaMgr and Tavrin.LuaMgr.Instance
  -- The managers serve as selves of their classes only.
  local main = Engine.Find("Main")
  for _, c in ipairs(main and main:GetComponents(Component) or {}) do
    local mt = getmetatable(c)
    local name = mt and rawget(mt, "__name")
    if name then
      instances[name] = instances[name] or {}
      table.insert(instances[name], 1, c)
    end
  end
end

local function pick(list) return list[random(#list)] end

local function hostile()
  local r = random(100)
  if r <= 4 then return nil end
  if r <= 12 then return setmetatable({}, raisingMeta) end
  if r <= 16 then return setmetatable({1, 2, 3}, raisingMeta) end
  if r <= 20 then return {} end
  if r <= 22 then return {1, 2, "x", {}} end
  if r <= 24 then return {a = 1, [1] = "b"} end
  if r <= 36 and #objects > 0 then return pick(objects) end
  if r <= 42 and #destroyed > 0 then return pick(destroyed) end
  if r <= 46 then
    local e = pick(entries)
    return e.table
  end
  return pick(plain)
end

local function selfFor(t)
  local r = random(100)
  if t.cls and not t.cls.library and r <= 55 then
    local own = instances[t.cls.path]
    if own and #own > 0 then return pick(own) end
  end
  if r <= 62 then return nil end
  if r <= 70 and #destroyed > 0 then return pick(destroyed) end
  return hostile()
end

-- ---- Calls.

-- Returns whether the call returned without an error.
local args = {}
local function invoke(t, f, n)
  current = {f = f, args = args, n = n}
  local ok, fine
  if random(8) == 1 then
    -- Inside a script thread, so that callbacks which yield do so across the framework.
    local co = coroutine.create(function() return pcall(f, unpack(args, 1, n)) end)
    ok, fine = coroutine.resume(co)
    if ok and coroutine.status(co) == "suspended" then coroutine.resume(co) end
  else
    fine = pcall(f, unpack(args, 1, n))
  end
  current = nil
  return fine == true
end

-- Half the calls start from arguments a call of this function once accepted and change one
-- of them: that reaches past the argument checks with a single hostile value.
local calls = 0
local function callFunction(t)
  local n
  local good = t.good
  if good and random(2) == 1 then
    n = good.n
    for i = 1, n do args[i] = good[i] end
    if n > 0 then args[random(n)] = hostile() end
  else
    n = random(0, 5)
    local first = 1
    if t.member then
      args[1] = selfFor(t)
      first = 2
      n = math.max(n, 1)
    end
    for i = first, n do args[i] = hostile() end
  end
  note(t.name)
  if invoke(t, t.f, n) and not good then
    good = {n = n}
    for i = 1, n do good[i] = args[i] end
    t.good = good
  end
  calls = calls + 1
end

local function touchVariable(v)
  note(v.name)
  local self = selfFor(v)
  pcall(v.get, self, v.key)
  if v.set then pcall(v.set, self, v.key, hostile()) end
  -- And through ordinary indexing of a real object.
  local own = instances[v.cls.path]
  if own and #own > 0 then
    local o = pick(own)
    pcall(function() return o[v.key] end)
    if v.set then
      local value = hostile()
      pcall(function() o[v.key] = value end)
    end
  end
  calls = calls + 2
end

-- Class variables are set back after each attempt so one pass does not disable the next
-- (a script may clear Tavrin.NetMgr.gInstance; the framework must cope, the loop moves on).
local function touchClassVariable(v)
  note(v.name)
  local ok, old = pcall(function() return v.t[v.key] end)
  local value = hostile()
  pcall(function() v.t[v.key] = value end)
  if ok then pcall(function() v.t[v.key] = old end) end
  calls = calls + 2
end

local loop = {}
loop.functionCount = #functions
loop.variableCount = #variables + #classVariables
loop.classCount = #entries

-- One pass over every target, `rounds` times each. Returns the calls made so far.
function loop.pass(seed, rounds)
  math.randomseed(seed)
  makeObjects()
  for _ = 1, rounds do
    for _, t in ipairs(functions) do callFunction(t) end
    for _, v in ipairs(variables) do touchVariable(v) end
    for _, v in ipairs(classVariables) do touchClassVariable(v) end
  end
  note("between passes")
  return calls
end

function loop.names()
  local list = {}
  for _, t in ipairs(functions) do list[#list + 1] = t.name end
  for _, v in ipairs(variables) do list[#list + 1] = v.name end
  for _, v in ipairs(classVariables) do list[#list + 1] = v.name end
  return list
end

return loop
