-- Events: ordered lists of handlers, safe to change while they are being called.
--   local e = event("name")
--   local h = e:Add(func[, obj])   -- called as func(obj, ...) when obj is given, else func(...)
--   e:Remove(h)                    -- by the handle Add returned, or e:Remove(func[, obj])
--   e(...)                         -- calls the handlers in the order they were added
-- An error in a handler is reported with its stack trace and does not stop the others.

local Event = {}
Event.__index = Event

-- The binding layer's message handler, where a debugger sees errors before they unwind.
local traceback = Tavrin and Tavrin.Traceback or debug.traceback
local xpcall, unpack, select = xpcall, unpack, select

function Event:Add(func, obj)
  assert(type(func) == "function", "event handler must be a function")
  local h = { func = func, obj = obj }
  local list = self.handlers
  list[#list + 1] = h
  return h
end

function Event:Remove(func, obj)
  local list = self.handlers
  for i = 1, #list do
    local h = list[i]
    if h == func or (h.func == func and h.obj == obj) then
      h.removed = true
      table.remove(list, i)
      return true
    end
  end
  return false
end

function Event:Count()
  return #self.handlers
end

function Event:Clear()
  for _, h in ipairs(self.handlers) do h.removed = true end
  self.handlers = {}
end

local function report(name, err)
  if Tavrin and Tavrin.ReportError then
    Tavrin.ReportError("event " .. name .. ": " .. tostring(err))
  else
    io.stderr:write("[E] event " .. name .. ": " .. tostring(err) .. "\n")
  end
end

function Event:__call(...)
  -- Handlers added during the call run from the next call on; removed ones are skipped.
  local list = self.handlers
  local n = #list
  local snapshot = {}
  for i = 1, n do snapshot[i] = list[i] end
  local nargs = select("#", ...)
  local args = { ... }
  for i = 1, n do
    local h = snapshot[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(function() return h.func(h.obj, unpack(args, 1, nargs)) end, traceback)
      else
        ok, err = xpcall(function() return h.func(unpack(args, 1, nargs)) end, traceback)
      end
      if not ok then report(self.name, err) end
    end
  end
end

function event(name)
  return setmetatable({ name = name, handlers = {} }, Event)
end
