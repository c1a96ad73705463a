-- A leaderboard: a recycling list over a thousand players, scrolled by drags, closed by Done.
-- Headless it plays itself with scheduled touches; in a window it waits for the player.
local P = UI.Pointer

local LeaderboardScreen = {}

local PLAYERS = 1000
-- The list's clip on the screen, in pixels from the bottom-left: 400 high around y 380.
local CLIP_MIDDLE, CLIP_HALF = 380, 200
-- The middle of Done on the screen.
local DONE_AT = { 640, 100 }

local function say(fmt, ...)
    print(string.format(fmt, ...))
end

local function open()
    local root = Tavrin.ResMgr.LoadPrefab("UI/LeaderboardScreen.prefab", false):Instantiate()
    root.transform:SetParent(Engine.Find("UI Root").transform, false)
    local list = root.transform:Find("List")
    return {
        root = root,
        wrap = list.sceneObject:GetComponent(UIWrapList),
        items = list:Find("Items"),
        done = root.transform:Find("Done").sceneObject,
    }
end

-- Called for each pool item the list shows a row in, as it recycles them.
local function fill(item, row)
    local text = item.transform:Find("Text").sceneObject:GetComponent(UI.Label)
    text.text = string.format("#%d   player%04d   %d", row + 1, row + 1, 100000 - 37 * row)
    local shade = row % 2 == 0 and 0.34 or 0.24
    item:GetComponent(UI.Sprite).color = Color.New(0.15, shade, 0.45, 1)
end

-- The rows whose middle is inside the clip, read back from the pool items' screen positions.
local function rowsInView(ui)
    local first, last
    for i = 0, ui.items.childCount - 1 do
        local o = ui.items:GetChild(i).sceneObject
        if o.activeSelf and o.name ~= "Model" then
            local y = ui.wrap:WorldToScreenPoint(o.transform.position).y
            if math.abs(y - CLIP_MIDDLE) < CLIP_HALF then
                local row = ui.wrap:GetIndexByItemName(o.name)
                first = math.min(first or row, row)
                last = math.max(last or row, row)
            end
        end
    end
    return first or -1, last or -1
end

local function frames(n)
    for _ = 1, n do Yield() end
end

-- The scripted player: drags the list up by four rows (320 pixels in 16 moves), leaves it up
-- for a second (captures catch it there), then clicks Done.
local function playScripted(ui)
    StartCoroutine(function()
        local up = P.Drag(Clock.frameCount + 1, 0, 640, 300, 640, 620, 16)
        while Clock.frameCount < up + 2 do Yield() end
        local first, last = rowsInView(ui)
        say("after the drag: rows %d-%d in view at frame %d", first, last, Clock.frameCount)
        frames(30)
        P.TouchBegin(Clock.frameCount + 1, 0, DONE_AT[1], DONE_AT[2])
        P.TouchEnd(Clock.frameCount + 2, 0, DONE_AT[1], DONE_AT[2])
    end)
end

function LeaderboardScreen.Run()
    local ui = open()
    ui.wrap.onUpdateWrapItem = UIWrapList.OnUpdateWrapItem(fill)
    Yield() -- the prefab's components wake up
    ui.wrap:Initialize(PLAYERS) -- sizes the pool from the view and builds it
    ui.wrap:RefreshWrapListToTop() -- shows the rows from the first one
    local closed = false
    UI.EventListener.Get(ui.done).onClick = function() closed = true end
    frames(2)
    say("leaderboard of %d players: rows %d-%d in view", PLAYERS, rowsInView(ui))
    if P.IsScripted() then
        playScripted(ui)
    else
        say("waiting for the player: drag the list, click Done")
    end
    while not closed do Yield() end
    say("closed by Done with rows %d-%d in view", rowsInView(ui))
    Engine.DestroyImmediate(ui.root)
end

return LeaderboardScreen
