-- Coroutine helpers over the engine waits (WaitForSeconds, WaitForFixedUpdate,
-- WaitForEndOfFrame, Yield and StopCoroutine are native functions of the binding layer).

local create, resume, status = coroutine.create, coroutine.resume, coroutine.status
local traceback = debug.traceback

-- Creates a thread from func, runs it up to its first wait and returns it. An error before
-- that wait is raised here, with the thread's own stack trace.
function StartCoroutine(func, ...)
  assert(type(func) == "function", "StartCoroutine expects a function")
  local co = create(func)
  local ok, err = resume(co, ...)
  if not ok then
    error(traceback(co, tostring(err)), 2)
  end
  return co
end

-- True while the thread can still be resumed.
function IsCoroutineAlive(co)
  return type(co) == "thread" and status(co) ~= "dead"
end
