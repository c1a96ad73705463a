-- The login screen: the platform account through the SDK, a server list refreshed by pulling
-- it down (each refresh pings the game server), then the game-server login when Log in is
-- clicked. In a window the player pulls and clicks; headless a scripted player does the same.
local Touch = require("App.Screens.Touch")
local Capture = require("App.Screens.Capture")
local Protocol = require("App.Net.Protocol")
local GameLink = require("App.Net.GameLink")
local log = require("App.DemoLog")
local ResMgr = Tavrin.ResMgr

local LoginScreen = {}

-- Where the scripted player puts its finger, in screen pixels from the bottom-left: on the
-- first server row, and on the middle of Log in.
local PULL_AT = { 640, 500 }
local BUTTON_AT = { 640, 140 }

local function open()
    local root = ResMgr.LoadPrefab("UI/LoginScreen.prefab", false):Instantiate()
    root.transform:SetParent(Engine.Find("UI Root").transform, false)
    root.transform.localPosition = Vector3.New(-150, 200, 0) -- the list centred on the screen
    local function find(path) return root.transform:Find(path).sceneObject end
    return {
        root = root,
        view = find("List"):GetComponent(UI.ScrollView),
        refresher = find("Refresher"):GetComponent(UIScrollViewDragToRefresh),
        button = find("LoginButton"),
    }
end

-- The screen's callbacks count what the player did; the flow takes the counts frame by frame.
local function listen(ui)
    local did = { pulls = 0, clicks = 0 }
    ui.refresher.onDragToRefreshTop = function() did.pulls = did.pulls + 1 end
    UI.EventListener.Get(ui.button).onClick = function() did.clicks = did.clicks + 1 end
    return did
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

local function paint(ui, path, r, g, b)
    local item = ui.root.transform:Find(path)
    if item then item.sceneObject:GetComponent(UI.Sprite).color = Color.New(r, g, b, 1) end
end

-- Pings the game server (connecting again when the link has closed) and paints its row;
-- returns the link and how many servers answer.
local function refresh(ui, link, how)
    if not link then
        log("server list refreshed %s: no game server configured", how)
        return nil, 0
    end
    if link.state ~= "connecting" and link.state ~= "connected" then
        link:close()
        link = GameLink.connect(link.host, link.port)
    end
    local answered = 0
    local sent = Clock.realtimeSinceStartup
    Touch.waitUntil(function() return link.state ~= "connecting" end, 3)
    if link.state == "connected" then
        link:send(Protocol.ping(math.floor(sent * 1000)))
        if Touch.waitUntil(function() return link:take(Protocol.Pong) end, 3) then
            answered = 1
        end
    end
    if answered == 1 then
        paint(ui, "List/Server0", 0.2, 0.7, 0.3)
    else
        paint(ui, "List/Server0", 0.7, 0.25, 0.2)
    end
    log("server list refreshed %s: %s:%d %s", how, link.host, link.port,
        answered == 1 and "answers" or ("does not answer (" .. link.state .. ")"))
    return link, answered
end

-- Headless, the script is the player: it pulls the list down past the refresh threshold,
-- waits for the refresh to end and the list to spring back, then clicks Log in.
local function playScripted(did)
    StartCoroutine(function()
        Touch.down(PULL_AT[1], PULL_AT[2])
        Touch.drag(-10, 24)
        Touch.up()
        if not Touch.waitUntil(function() return did.refreshed end, 8) then
            log("the pull did not start a refresh")
        end
        Touch.frames(60)
        Touch.tap(BUTTON_AT[1], BUTTON_AT[2])
        did.tapped = Clock.frameCount
    end)
end

-- Takes the player's pulls and clicks until Log in is clicked with a server answering (or,
-- scripted, once the scripted click has come or gone). Returns the link, the servers
-- answering and whether Log in was clicked.
local function untilLogin(ui, did, link)
    local answering = 0
    while true do
        if did.pulls > 0 then
            did.pulls = 0
            link, answering = refresh(ui, link, "by a pull")
            ui.view:OnDragToRefreshRecvFinish()
            did.refreshed = true
        end
        if did.clicks > 0 then
            did.clicks = 0
            if answering == 0 then link, answering = refresh(ui, link, "for the login") end
            if answering > 0 or Touch.scripted then return link, answering, true end
            log("no game server answers: pull the list down to try again")
        end
        if did.tapped and Clock.frameCount > did.tapped + 10 then
            log("the login button did not take the click")
            return link, answering, false
        end
        Yield()
    end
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
    local ui = open()
    local did = listen(ui)
    Touch.frames(2)
    local account = sdkLogin()
    if account then paint(ui, "Account", 0.2, 0.5, 0.8) end
    local link = host and GameLink.connect(host, port) or nil
    if Touch.scripted then
        playScripted(did)
    else
        log("login screen waiting for the player: pull the server list down to refresh it, "
            .. "then click Log in")
    end
    local servers, clicked
    link, servers, clicked = untilLogin(ui, did, link)
    local loggedIn = clicked and servers > 0 and gameLogin(link, account or "demo-player")
    log("screen login: SDK account %s, %d server(s) answering, game-server login %s, %s",
        account or "none", servers, loggedIn and "done" or "skipped", Capture.hold(1))
    Engine.DestroyImmediate(ui.root)
    if not loggedIn and link then link:close() end
    return loggedIn and link or nil, account
end

return LoginScreen
