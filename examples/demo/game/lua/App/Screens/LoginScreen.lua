-- The login screen: the platform account through the SDK, a server list refreshed by pulling
-- it down (each refresh pings the game server), then the game-server login.
local Touch = require("App.Screens.Touch")
local Capture = require("App.Screens.Capture")
local Protocol = require("App.Net.Protocol")
local GameLink = require("App.Net.GameLink")
local ResMgr, GameMgr = Tavrin.ResMgr, Tavrin.GameMgr

local LoginScreen = {}

local function log(fmt, ...)
    GameMgr.Log("[demo] " .. string.format(fmt, ...))
end

local function open()
    local screen = ResMgr.LoadPrefab("UI/LoginScreen.prefab", false):Instantiate()
    screen.transform:SetParent(Engine.Find("UI Root").transform, false)
    screen.transform.localPosition = Vector3.New(-150, 200, 0) -- the list centred on the screen
    local list = screen.transform:Find("List").sceneObject
    return screen, list:GetComponent(UI.ScrollView),
        screen.transform:Find("Refresher").sceneObject:GetComponent(UIScrollViewDragToRefresh)
end

-- The desktop stand-in answers through the dev server's vendor services.
local function sdkLogin()
    local sdk = SceneObject.New("SDKCallBack"):AddComponent(SDKCallBack)
    local answer
    sdk:SetLuaFun(function(event, data)
        if event == "SDKLogin" then answer = data end
    end)
    sdk:Init()
    sdk:Login()
    if not Touch.waitUntil(function() return answer ~= nil end, 5) then
        log("SDK login not answered (no vendor services?)")
        return nil
    end
    local code = string.match(answer, '"code"%s*:%s*"(%-?%d+)"')
    local account = string.match(answer, '"account"%s*:%s*"([^"]*)"')
    log("SDK login answered: code %s, account %s", tostring(code), tostring(account))
    return code == "0" and account or nil
end

local function paint(screen, path, r, g, b)
    local item = screen.transform:Find(path)
    if item then item.sceneObject:GetComponent(UI.Sprite).color = Color.New(r, g, b, 1) end
end

-- Pulls the list down past the refresh threshold; the refresh pings the game server.
local function refreshServers(screen, view, refresher, link)
    local pulled = false
    refresher.onDragToRefreshTop = function() pulled = true end
    Touch.down(640, 500)
    Touch.drag(-10, 24)
    Touch.up()
    if not Touch.waitUntil(function() return pulled end, 2) then
        log("the pull did not start a refresh")
        return 0
    end
    local answered = 0
    if link then
        local sent = Clock.realtimeSinceStartup
        Touch.waitUntil(function() return link.state ~= "connecting" end, 3)
        if link.state == "connected" then
            link:send(Protocol.ping(math.floor(sent * 1000)))
            if Touch.waitUntil(function() return link:take(Protocol.Pong) end, 3) then
                answered = 1
                paint(screen, "List/Server0", 0.2, 0.7, 0.3)
            end
        end
        log("server list refreshed by a pull: %s:%d %s", link.host, link.port,
            answered == 1 and "answers" or ("does not answer (" .. link.state .. ")"))
    else
        log("server list refreshed by a pull: no game server configured")
    end
    view:OnDragToRefreshRecvFinish()
    Touch.frames(60)
    return answered
end

local function gameLogin(link, account)
    link:send(Protocol.login(account, "demo"))
    local reply
    Touch.waitUntil(function()
        reply = link:take(Protocol.LoginReply) or link:take(Protocol.ErrorReply)
        return reply ~= nil
    end, 3)
    if reply and reply.id == Protocol.LoginReply then
        log("login answered: code %d, player %s, '%s'", reply.code, reply.playerId, reply.message)
        return reply.code == 0
    end
    log("game-server login failed: %s", reply and reply.reason or "no answer")
    return false
end

-- Returns the game link once logged in (nil when playing offline) and the account.
function LoginScreen.Run(host, port)
    local screen, view, refresher = open()
    Touch.frames(2)
    local account = sdkLogin()
    local link = host and GameLink.connect(host, port) or nil
    local servers = refreshServers(screen, view, refresher, link)
    local loggedIn = servers > 0 and gameLogin(link, account or "demo-player")
    if account then paint(screen, "Account", 0.2, 0.5, 0.8) end
    log("screen login: SDK account %s, %d server(s) answering, game-server login %s, %s",
        account or "none", servers, loggedIn and "done" or "skipped", Capture.hold(1))
    Engine.DestroyImmediate(screen)
    if not loggedIn and link then link:close() end
    return loggedIn and link or nil, account
end

return LoginScreen
