-- The recycling list from a packed prefab, driven by scheduled touches and scroll requests
-- through the real client. Each step prints one line; the test compares the lines.
local P = UI.Pointer
local finger, at = 0, nil

local function frames(n) for _ = 1, n do Yield() end end
local function say(fmt, ...) print(string.format(fmt, ...)) end

local function down(x, y) at = {x, y}; P.TouchBegin(Clock.frameCount + 1, finger, x, y); Yield() end
local function move(dy, steps)
  for _ = 1, steps do
    at[2] = at[2] + dy
    P.TouchMove(Clock.frameCount + 1, finger, at[1], at[2])
    Yield()
  end
  Yield()
end
local function up() P.TouchEnd(Clock.frameCount + 1, finger, at[1], at[2]); frames(2) end

-- Waits until the list has been at rest for a few frames (re-aiming pauses for one).
local function settle(wrap)
  local quiet = 0
  repeat
    Yield()
    if wrap:IsScrolling() then quiet = 0 else quiet = quiet + 1 end
  until quiet > 4
end

local function join(t) local s = {} for i, v in ipairs(t) do s[i] = tostring(v) end return table.concat(s, ",") end

-- Every active pool item: its name, row and line agree, and no row is shown twice.
local function distinct(wrap, items)
  local seen, n = {}, 0
  for i = 0, items.childCount - 1 do
    local o = items:GetChild(i).sceneObject
    if o.activeSelf and o.name ~= "Model" then
      local w = o:GetComponent(UIWrapItem)
      local row = wrap:GetIndexByItemName(o.name)
      if seen[row] or w.itemRealIndex ~= row or wrap:GetItemByIndex(row) ~= o
          or w.itemRealLine ~= wrap:GetLineByIndex(row) then
        return false
      end
      seen[row] = true
      n = n + 1
    end
  end
  return n == 18
end

local function run()
  local screen = Tavrin.ResMgr.LoadPrefab("UI/WrapList.prefab", false):Instantiate()
  screen.transform:SetParent(Engine.Find("UI Root").transform, false)
  screen.transform.localPosition = Vector3.New(0, 200, 0)  -- the clip centred on the screen
  local list = screen.transform:Find("List").sceneObject
  local items = list.transform:Find("Items")
  local wrap = list:GetComponent(UIWrapList)
  local added, updated, finished, tops, bottoms, drags = 0, {}, 0, {}, {}, {}
  wrap.onAddWrapItem = UIWrapList.OnAddWrapItem(function(_, row) if row == -1 then added = added + 1 end end)
  wrap.onUpdateWrapItem = UIWrapList.OnUpdateWrapItem(function(_, row) updated[#updated + 1] = row end)
  wrap.onRefreshItemFinish = UIWrapList.OnRefreshItemFinish(function() finished = finished + 1 end)
  wrap.onScrollAtTop = UIWrapList.OnScrollAtTop(function(b) tops[#tops + 1] = b end)
  wrap.onScrollAtBottom = UIWrapList.OnScrollAtBottom(function(b) bottoms[#bottoms + 1] = b end)
  wrap.onDragFinished = UIWrapList.OnDragFinished(function(i) drags[#drags + 1] = i end)
  Yield()

  wrap:Initialize(100)
  local named, inactive = 0, 0
  for i = 0, items.childCount - 1 do
    local o = items:GetChild(i).sceneObject
    if o.name == "k{-1}" then named = named + 1 end
    if o.name ~= "Model" and not o.activeSelf then inactive = inactive + 1 end
  end
  say("pool %d: added %d named %d inactive %d template x %.0f", wrap.itemPoolSize, added, named,
      inactive, items:Find("Model").localPosition.x)

  wrap:RefreshWrapListToTop()
  say("calling frame: %s", join(updated))
  updated = {}
  Yield()
  say("next frame: %s top %s bottom %s finished %d", join(updated), join(tops), join(bottoms), finished)
  Yield()
  say("then: finished %d status %d distinct %s", finished, wrap.refreshStatus, tostring(distinct(wrap, items)))

  -- Dragged up 1000 pixels by a finger on the third row: rows 0-8 leave the top.
  local item0 = wrap:GetItemByIndex(0)
  local y0 = item0.transform.localPosition.y
  down(640, 360)
  move(20, 50)
  up()
  frames(3)
  say("dragged: row 0's item is %s, moved %.0f, row 0 shown %s", item0.name,
      y0 - item0.transform.localPosition.y, tostring(wrap:GetItemByIndex(0) ~= nil))
  say("drag ends %s top %s distinct %s", join(drags), join(tops), tostring(distinct(wrap, items)))

  -- A scroll request to row 95, then to the top: the last and first rows are reported once.
  local started = wrap:TryScrollTo(UIWrapList.ScrollTo.Custom, 95)
  frames(3)
  say("started %s, a second request while moving %s", tostring(started),
      tostring(wrap:TryScrollTo(UIWrapList.ScrollTo.Top, 0)))
  settle(wrap)
  local top = wrap:WorldToScreenPoint(wrap:GetItemByIndex(95).transform.position)
  say("at 95: centre at %.1f px, bottom %s, distinct %s", top.y, join(bottoms), tostring(distinct(wrap, items)))
  wrap:TryScrollTo(UIWrapList.ScrollTo.IntToEnum(0), 0)
  settle(wrap)
  top = wrap:WorldToScreenPoint(wrap:GetItemByIndex(0).transform.position)
  say("at 0: centre at %.1f px, top %s bottom %s, distinct %s", top.y, join(tops), join(bottoms),
      tostring(distinct(wrap, items)))
  say("IntToEnum(7) is CenterChild: %s", tostring(UIWrapList.ScrollTo.IntToEnum(7) == UIWrapList.ScrollTo.CenterChild))
end

return {
  FirstInit = function()
    StartCoroutine(function()
      run()
      Engine.Quit(0)
    end)
  end,
}
