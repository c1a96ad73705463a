-- The chat screen: a recycling list over a long history, scrolled by scripted drags and
-- centring the row nearest its middle when a drag ends, with messages sent and received over
-- the game socket and a voice message through the voice-chat bridge.
local Touch = require("App.Screens.Touch")
local Capture = require("App.Screens.Capture")
local VoiceMessage = require("App.Screens.VoiceMessage")
local Protocol = require("App.Net.Protocol")
local log = require("App.DemoLog")
local ResMgr = Tavrin.ResMgr

local ChatScreen = {}

local HISTORY = 3000
local SENT = { "hello from the demo", "anyone in the city?", "see you there" }
-- Rows this far from the middle of the list (in pixels) are drawn at 90% of their size.
local SCALE_DISTANCE, SCALE_DROP = 200, 0.1
local CENTRING_SPRING = 24

local function open()
    local screen = ResMgr.LoadPrefab("UI/ChatScreen.prefab", false):Instantiate()
    screen.transform:SetParent(Engine.Find("UI Root").transform, false)
    screen.transform.localPosition = Vector3.New(0, 200, 0) -- the list centred on the screen
    local list = screen.transform:Find("List").sceneObject
    return screen, list, list:GetComponent(UIWrapList), list.transform:Find("Items")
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

local function fill(messages)
    return function(item, row)
        local msg = messages[row + 1]
        if not msg then return end
        local shade = (row % 2 == 0) and 0.05 or 0
        item:GetComponent(UI.Sprite).color = msg.mine and Color.New(0.2, 0.55 + shade, 0.3, 1)
            or Color.New(0.25 + shade, 0.3, 0.45, 1)
        item.transform:Find("Text").sceneObject:GetComponent(UI.Label).text = msg.from .. ": " .. msg.text
    end
end

-- Centre focus: rows shrink with their distance from the middle, the nearest one is named.
local function focus(wrap)
    local s = Engine.Find("UI Root").transform.localScale.y * SCALE_DISTANCE
    wrap.centerScaleFactor = SCALE_DROP / (s * s)
    wrap.isCenterScaleMode = 0
    wrap.onCenterScaleUpdate = UIWrapList.OnCenterScaleUpdate(function(item, range)
        local k = math.max(range, 0.8)
        item.transform.localScale = Vector3.New(k, k, 1)
    end)
end

-- Waits until the list has stopped moving (the spring that centres a row snaps at its end),
-- then has the sizes worked out once more where the rows came to rest.
local function settle(list, wrap)
    local still, last = 0, nil
    Touch.waitUntil(function()
        local y = list.transform.localPosition.y
        still = (y == last) and still + 1 or 0
        last = y
        return still >= 3
    end, 5)
    wrap:CheckCenterScale(true)
end

-- The row nearest the middle of the list and how far (in pixels) its middle is from it.
local function nearestRow(wrap)
    local middle = wrap:GetPanelWorldCenter()
    local item = wrap:FindClosestItem(middle)
    if not item then return -1, 0 end
    local off = wrap:WorldToScreenPoint(item.transform.position).y - wrap:WorldToScreenPoint(middle).y
    return wrap:GetIndexByItemName(item.name), math.floor(math.abs(off) + 0.5)
end

local function history()
    local messages = {}
    for i = 1, HISTORY do
        messages[i] = { from = "city", text = "history message " .. (i - 1), mine = false }
    end
    return messages
end

function ChatScreen.Run(link, account)
    local messages = history()
    local screen, list, wrap, items = open()
    wrap.onUpdateWrapItem = UIWrapList.OnUpdateWrapItem(fill(messages))
    -- The voice message is recorded while the list is scrolled; it joins the list when done.
    local voice, outcome
    StartCoroutine(function()
        voice, outcome = VoiceMessage.Send(VoiceMessage.Begin(account))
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
    focus(wrap)
    wrap:Initialize(#messages)
    wrap:RefreshWrapListToTop()
    Touch.frames(3)
    -- The list gave its items the centring component with its first pass; a stiffer spring
    -- than the toolkit's default centres a row within about a third of a second.
    local centring = items.sceneObject:GetComponent(UI.CenterOnChild)
    if centring then centring.springStrength = CENTRING_SPRING end
    -- Up by 1000 pixels, back down by 260: rows 0-6 leave the top and the drag ends 40 pixels
    -- past row 9, which the list then centres.
    Touch.down(640, 360)
    Touch.drag(20, 50)
    Touch.up()
    Touch.down(640, 360)
    Touch.drag(-20, 13)
    local row, off = nearestRow(wrap)
    Touch.up()
    settle(list, wrap)
    Touch.waitUntil(function() return outcome ~= nil end, 40)
    log("%s", outcome or "voice message still under way")
    if voice then
        messages[#messages + 1] = { from = account, text = "(voice) " .. voice.text, mine = true }
        wrap.totalRealCnt = #messages
    end
    local first, last = rowsInView(wrap, items)
    local centred, left = wrap.nowCenterScaleItemIndex, select(2, nearestRow(wrap))
    log("chat list of %d messages: the drags left rows %d-%d in view, row %d centred (the drag ended %d "
        .. "pixels from row %d's middle, %d after centring)", #messages, first, last, centred, off, row, left)
    log("screen chat: %d messages, rows %d-%d in view, row %d centred, %d sent and %d received over the "
        .. "game socket, %s, %s", #messages, first, last, centred, sent, received,
        voice and ("a voice message: " .. voice.text) or "no voice message", Capture.hold(2))
    -- The newest message, as its row shows it once the list is at its end.
    wrap:RefreshWrapListToBottom()
    Touch.frames(3)
    local newest = wrap:GetItemByIndex(#messages - 1)
    log("the newest row, %d, shows: %s", #messages - 1,
        newest and newest.transform:Find("Text").sceneObject:GetComponent(UI.Label).text or "nothing")
    -- The player drags the list with the mouse for as long as they like.
    Touch.waitForPlayer("chat screen")
    Engine.DestroyImmediate(screen)
end

return ChatScreen
