-- The game socket seen from a coroutine: events are queued by the socket's function and
-- waited for by polling, since a coroutine cannot yield inside a C callback.
local Protocol = require("App.Net.Protocol")
local NetMgr = Tavrin.NetMgr

local GameLink = {}
GameLink.__index = GameLink

function GameLink.connect(host, port)
    local self = setmetatable({ host = host, port = port, inbox = {}, state = "connecting" }, GameLink)
    self.handle = NetMgr.NewTcpSocket()
    NetMgr.SetTcpCall(self.handle, function(buffer, code)
        if code == 102 then
            self.state = "connected"
        elseif code == 103 then
            self.inbox[#self.inbox + 1] = Protocol.decode(buffer)
        elseif code == 101 or code == 104 or code == 105 then
            self.state = "closed (event " .. code .. ")"
        end
    end)
    NetMgr.TcpConnect(self.handle, host, port, 3000)
    return self
end

function GameLink:send(buffer)
    NetMgr.TcpSend(self.handle, buffer)
end

-- The first queued message with the given id (taken off the queue), or nil.
function GameLink:take(id)
    for i, msg in ipairs(self.inbox) do
        if msg.id == id then return table.remove(self.inbox, i) end
    end
end

function GameLink:close()
    NetMgr.TcpDelete(self.handle)
    self.state = "closed"
end

return GameLink
