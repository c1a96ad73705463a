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
local function moveXY(dx, dy, steps)
  for _ = 1, steps do
    at[1] = at[1] + dx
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
local function distinct(wrap, items, pool)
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
  return n == (pool or 18)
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

  -- Centre focus: asking for row 30 in the middle scrolls it there and reports it.
  local changed, nearest = {}, nil
  wrap.isCenterScaleMode = 0
  wrap.onCenterScaleChange = UIWrapList.OnCenterScaleChange(function(_, row) changed[#changed + 1] = row end)
  wrap.onCenterScaleUpdate = UIWrapList.OnCenterScaleUpdate(function(item, range, row)
    if row >= 0 then nearest = string.format("%s %.2f", item.name, range) end
  end)
  wrap.toCenterScaleItemIndex = 30
  frames(3)
  settle(wrap)
  local mid = wrap:WorldToScreenPoint(wrap:GetItemByIndex(30).transform.position)
  say("centred: now %d, wanted %d, last change %d, nearest %s, at %.1f px", wrap.nowCenterScaleItemIndex,
      wrap.toCenterScaleItemIndex, changed[#changed], nearest, mid.y)
  wrap.isCenterScaleMode = -1

  -- Refreshed to start at row 90: rows 90-95 at once, 96-99 and then 89 down to 82 a frame later.
  updated = {}
  wrap.startRealIndex = 90
  wrap:RefreshWrapListToIndex()
  say("from 90, calling frame: %s", join(updated))
  updated = {}
  Yield()
  say("from 90, next frame: %s", join(updated))
  frames(2)
  say("from 90: distinct %s", tostring(distinct(wrap, items)))
  Engine.DestroyImmediate(screen)
end

-- A table, and a horizontal grid of two rows: refresh, a drag towards the end, a scroll to row 40.
local function other(name, offset, horizontal)
  local screen = Tavrin.ResMgr.LoadPrefab("UI/" .. name .. ".prefab", false):Instantiate()
  screen.transform:SetParent(Engine.Find("UI Root").transform, false)
  screen.transform.localPosition = offset
  local list = screen.transform:Find("List").sceneObject
  local items = list.transform:Find("Items")
  local wrap = list:GetComponent(UIWrapList)
  local filled = 0
  -- Pool items only: a table also fills its template to measure rows it does not show.
  wrap.onUpdateWrapItem = function(item) if item.name ~= "Model" then filled = filled + 1 end end
  Yield()
  wrap:RefreshWrapListToTop()
  local now = filled
  frames(2)
  local pool = wrap.itemPoolSize
  say("%s: pool %d, %d rows at once, %d after, status %d, distinct %s", name, pool, now,
      filled - now, wrap.refreshStatus, tostring(distinct(wrap, items, pool)))
  local item0 = wrap:GetItemByIndex(0)
  local p0 = item0.transform.localPosition
  down(640, horizontal and 410 or 360)  -- on an item, not between two
  if horizontal then moveXY(-20, 0, 50) else moveXY(0, 20, 50) end
  up()
  frames(3)
  local p = item0.transform.localPosition
  say("%s dragged: row 0's item is %s, moved %.0f %.0f, distinct %s", name, item0.name,
      p.x - p0.x, p.y - p0.y, tostring(distinct(wrap, items, pool)))
  wrap:TryScrollTo(UIWrapList.ScrollTo.Custom, 40)
  settle(wrap)
  local at40 = wrap:WorldToScreenPoint(wrap:GetItemByIndex(40).transform.position)
  say("%s at 40: item at %.1f %.1f px, distinct %s", name, at40.x, at40.y,
      tostring(distinct(wrap, items, pool)))
  Engine.DestroyImmediate(screen)
end

return {
  FirstInit = function()
    StartCoroutine(function()
      run()
      other("WrapTable", Vector3.New(-50, 250, 0), false)
      other("WrapRow", Vector3.New(-200, 50, 0), true)
      Engine.Quit(0)
    end)
  end,
}
