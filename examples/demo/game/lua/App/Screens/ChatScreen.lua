-- The chat screen: a recycling list over a long history, scrolled by scripted drags, with
-- messages sent and received over the game socket.
local Touch = require("App.Screens.Touch")
local Capture = require("App.Screens.Capture")
local Protocol = require("App.Net.Protocol")
local ResMgr, GameMgr = Tavrin.ResMgr, Tavrin.GameMgr

local ChatScreen = {}

local HISTORY = 3000
local SENT = { "hello from the demo", "anyone in the city?", "see you there" }

local function log(fmt, ...)
    GameMgr.Log("[demo] " .. string.format(fmt, ...))
end

local function open()
    local screen = ResMgr.LoadPrefab("UI/ChatScreen.prefab", false):Instantiate()
    screen.transform:SetParent(Engine.Find("UI Root").transform, false)
    screen.transform.localPosition = Vector3.New(0, 200, 0) -- the list centred on the screen
    local list = screen.transform:Find("List").sceneObject
    return screen, list:GetComponent(UIWrapList), list.transform:Find("Items")
end

-- Sends each line and waits for the server's notice of it; returns how many came back.
local function exchange(link, account, messages)
    local received = 0
    for i, text in ipairs(SENT) do
        link:send(Protocol.chat(text))
        local notice
        Touch.waitUntil(function()
            notice = link:take(Protocol.ChatNotify) or link:take(Protocol.ErrorReply)
            return notice ~= nil
        end, 3)
        if notice and notice.id == Protocol.ChatNotify then
            received = received + 1
            messages[#messages + 1] = { from = notice.from, text = notice.text, mine = notice.from == account }
            log("message %d received: %s: %s", i, notice.from, notice.text)
        else
            log("message %d not answered: %s", i, notice and notice.reason or "timeout")
        end
    end
    return received
end

-- The rows whose middle is inside the list's clip (500 pixels high around the screen's middle).
local function rowsInView(wrap, items)
    local first, last
    for i = 0, items.childCount - 1 do
        local o = items:GetChild(i).sceneObject
        if o.activeSelf and o.name ~= "Model" then
            local y = wrap:WorldToScreenPoint(o.transform.position).y
            if math.abs(y - 360) < 250 then
                local row = wrap:GetIndexByItemName(o.name)
                first = first and math.min(first, row) or row
                last = last and math.max(last, row) or row
            end
        end
    end
    return first or -1, last or -1
end

function ChatScreen.Run(link, account)
    local messages = {}
    for i = 1, HISTORY do
        messages[i] = { from = "city", text = "history message " .. i, mine = false }
    end
    local screen, wrap, items = open()
    wrap.onUpdateWrapItem = UIWrapList.OnUpdateWrapItem(function(item, row)
        local msg = messages[row + 1]
        if not msg then return end
        local shade = (row % 2 == 0) and 0.05 or 0
        item:GetComponent(UI.Sprite).color = msg.mine and Color.New(0.2, 0.55 + shade, 0.3, 1)
            or Color.New(0.25 + shade, 0.3, 0.45, 1)
    end)
    Touch.frames(1)
    local sent, received = 0, 0
    if link then
        sent = #SENT
        received = exchange(link, account, messages)
        log("%d messages exchanged", received)
    else
        log("playing offline: no chat over the game socket")
    end
    wrap:Initialize(#messages)
    wrap:RefreshWrapListToTop()
    Touch.frames(3)
    -- Up by 1000 pixels, back down by 300: rows 0-6 leave the top.
    Touch.down(640, 360)
    Touch.drag(20, 50)
    Touch.up()
    Touch.down(640, 360)
    Touch.drag(-20, 15)
    Touch.up()
    Touch.frames(5)
    local first, last = rowsInView(wrap, items)
    log("chat list of %d messages: the drags left rows %d-%d in view", #messages, first, last)
    log("screen chat: %d messages, rows %d-%d in view, %d sent and %d received over the game socket, %s",
        #messages, first, last, sent, received, Capture.hold(2))
    Engine.DestroyImmediate(screen)
end

return ChatScreen
