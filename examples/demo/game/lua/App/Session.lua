-- One play session: log in to the game server, exchange a few messages, load a resource
-- through its dependency, then quit.
local Protocol = require("App.Net.Protocol")
local ResMgr, NetMgr, GameMgr = Tavrin.ResMgr, Tavrin.NetMgr, Tavrin.GameMgr

local Session = {}

local function log(fmt, ...)
    GameMgr.Log("[demo] " .. string.format(fmt, ...))
end

local function quit(code)
    log("quitting with status %d", code)
    Engine.Quit(code)
end

-- The protocol schema travels in the package like the scripts do.
local function checkSchema()
    local bytes = ResMgr.GetPbFileByte("demo")
    if not bytes then
        log("protocol schema missing")
        return
    end
    local ok, pb = pcall(require, "pb")
    if ok and pb.load(bytes) then
        local encoded = pb.encode("demo.Greeting", { text = "hello", count = 3 })
        local back = pb.decode("demo.Greeting", encoded)
        log("protocol schema loaded (%d bytes); a Greeting round trip gives '%s' x%d", #bytes,
            back.text, back.count)
    else
        log("protocol schema read (%d bytes)", #bytes)
    end
end

local function loadResources()
    ResMgr.LoadAnyAsync("UI/LoginPanel.prefab", function(asset, path)
        if asset then
            local panel = asset:Instantiate()
            log("loaded %s asynchronously with its dependency; instantiated %s with %d children",
                path, panel.name, panel.transform.childCount)
        else
            log("could not load %s", path)
        end
        local welcome = ResMgr.LoadPrefab("Config/Welcome.txt", false)
        if welcome then
            log("welcome text: %s", string.gsub(welcome.text, "%s+$", ""))
        end
        quit(asset and 0 or 1)
    end, 0, false, true)
end

local function play(host, port)
    local handle = NetMgr.NewTcpSocket()
    local exchanged, expected = 0, 3
    NetMgr.SetTcpCall(handle, function(buffer, code)
        if code == 102 then
            log("connected to %s:%d", host, port)
            NetMgr.TcpSend(handle, Protocol.login("demo-player", "demo"))
        elseif code == 103 then
            local msg = Protocol.decode(buffer)
            if msg.id == Protocol.LoginReply then
                log("login answered: code %d, player %s, '%s'", msg.code, msg.playerId, msg.message)
                NetMgr.TcpSend(handle, Protocol.echo("ping from the demo"))
                NetMgr.TcpSend(handle, Protocol.chat("hello from the demo"))
                NetMgr.TcpSend(handle, Protocol.echo("bye"))
            else
                exchanged = exchanged + 1
                log("message %d received: %s", exchanged, msg.text or msg.reason or tostring(msg.id))
                if exchanged == expected then
                    log("%d messages exchanged", exchanged)
                    NetMgr.TcpDelete(handle)
                    loadResources()
                end
            end
        elseif code == 101 or code == 104 or code == 105 then
            log("game server connection ended with event %d", code)
            loadResources()
        end
    end)
    NetMgr.TcpConnect(handle, host, port, 3000)
end

function Session.Run()
    checkSchema()
    local server = os.getenv("TAVRIN_DEMO_GAME_SERVER")
    local host, port = string.match(server or "", "^([^:]+):(%d+)$")
    if not host then
        log("no game server configured; playing offline")
        loadResources()
        return
    end
    play(host, tonumber(port))
end

return Session
