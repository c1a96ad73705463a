-- A small game loop the debugger tests stop in; "-- @name" marks the lines they name.
local NetMgr, GameMgr = Tavrin.NetMgr, Tavrin.GameMgr
local Game = {}
local frames = 0
local owner = { name = "hero", stats = { hp = 30, mp = 7 } }

local function double(x)
    local twice = x * 2 -- @double
    return twice
end

function Game.tick()
    frames = frames + 1 -- @tick
    local value = double(frames) -- @call
    Game.last, Game.owner = value, owner -- @after
    if triggerError then
        triggerError = nil
        local missing = nil
        return missing.field -- @error
    end
    if startWorker then
        startWorker = nil
        StartCoroutine(Game.worker)
    end
    if connectTo then
        local port = connectTo
        connectTo = nil
        Game.connect(port)
    end
end

function Game.worker() -- @worker
    WaitForSeconds(0.05)
    local step = "resumed" -- @coroutine
    Game.workerDone = step
end

function Game.connect(port)
    local handle = NetMgr.NewTcpSocket()
    NetMgr.SetTcpCall(handle, function(buffer, code)
        local event = code -- @tcp
        Game.tcpEvent = event
    end)
    NetMgr.TcpConnect(handle, "127.0.0.1", port, 3000)
end

-- A native crash made by a script (LuaJIT's FFI writes through a null pointer).
function Crash()
    GameMgr.Log("about to crash")
    local ffi = require("ffi")
    ffi.cast("int *", 0)[0] = 1 -- @crash
end

return Game
