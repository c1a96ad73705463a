-- Pull-to-refresh driven by scheduled touches through the real client. Each step prints one
-- line; the test compares the lines.
local P = UI.Pointer
local finger, at = 0, nil

local function frames(n) for _ = 1, n do Yield() end end
local function say(fmt, ...) print(string.format(fmt, ...)) end

-- One touch event per frame; each call returns in the frame the event was routed.
local function down(x, y) at = {x, y}; P.TouchBegin(Clock.frameCount + 1, finger, x, y); Yield() end
local function move(dy, steps)
  for _ = 1, steps do
    at[2] = at[2] + dy
    P.TouchMove(Clock.frameCount + 1, finger, at[1], at[2])
    Yield()
  end
  Yield()  -- the scroll view's late update of the last move
end
local function up() P.TouchEnd(Clock.frameCount + 1, finger, at[1], at[2]); frames(2) end

local function open(name)
  local o = Tavrin.ResMgr.LoadPrefab("UI/" .. name .. ".prefab", false):Instantiate()
  o.transform:SetParent(Engine.Find("UI Root").transform, false)
  o.transform.localPosition = Vector3.New(-150, 200, 0)  -- the clip centred on the screen
  local list = o.transform:Find("List").sceneObject
  return o, list, list:GetComponent(UI.ScrollView),
         o.transform:Find("Refresher").sceneObject:GetComponent(UIScrollViewDragToRefresh)
end

-- Shown copies of the ring template (the template itself is the first child of its name).
local function ringsShown(screen, name)
  local t, n, template = screen.transform, 0, nil
  for i = 0, t.childCount - 1 do
    local c = t:GetChild(i).sceneObject
    if c.name == name then
      if template == nil then template = c elseif c.activeSelf then n = n + 1 end
    end
  end
  return n
end
local function firstCopy(screen, name)
  local t, seen = screen.transform, false
  for i = 0, t.childCount - 1 do
    local c = t:GetChild(i).sceneObject
    if c.name == name then
      if seen then return c end
      seen = true
    end
  end
end

local function y(list) return string.format("%.2f", list.transform.localPosition.y) end
local function c(view) return string.format("%.2f", view:ConstrainOffset().y) end

local function topSide()
  local screen, list, view, refresh = open("RefreshTop")
  local calls, started = 0, 0
  refresh.onDragToRefreshTop = function() calls = calls + 1; started = Clock.realtimeSinceStartup end
  -- Pulled down 50 units (a 100-pixel drag, halved past the edge), then 99, then back to 1.
  down(640, 500)
  move(-10, 10)
  say("pull 50: constraint %s rings %d", c(view), ringsShown(screen, "TopRing"))
  move(-14, 7)
  say("pull 99: constraint %s rings %d", c(view), ringsShown(screen, "TopRing"))
  move(14, 13)
  say("back to 1: constraint %s rings %d", c(view), ringsShown(screen, "TopRing"))
  move(-10, 16)  -- 80 units out
  up()
  frames(60)
  say("released at 80: calls %d position %s", calls, y(list))

  -- 120 units: the ring spins while pressed; the release starts the refresh and parks.
  down(640, 500)
  move(-10, 24)
  local ring = firstCopy(screen, "TopRing")
  local before = ring.transform.eulerAngles.z
  frames(3)
  say("pull 120: constraint %s spinning %s", c(view), tostring(ring.transform.eulerAngles.z ~= before))
  up()
  say("released at 120: calls %d loading %s spring target %s", calls, tostring(refresh:IsLoadingNow()),
      string.format("%.2f", list:GetComponent(UI.Spring).target.y))
  -- The scripts report the data 0.3 s after the start: the content goes back 0.7 s later.
  WaitForSeconds(0.3 - (Clock.realtimeSinceStartup - started))
  view:OnDragToRefreshRecvFinish()
  say("data in: template shown %s", tostring(screen.transform:Find("TopRing").sceneObject.activeSelf))
  WaitForSeconds(0.6)
  say("0.6 s later: parked %s loading %s", tostring(list.transform.localPosition.y < -99),
      tostring(refresh:IsLoadingNow()))
  WaitForSeconds(0.2)
  say("0.8 s later: moving %s loading %s rings %d", tostring(list.transform.localPosition.y > -90),
      tostring(refresh:IsLoadingNow()), ringsShown(screen, "TopRing"))
  frames(60)
  say("settled: position %s", y(list))

  -- A second refresh; releasing past the threshold again while it runs starts nothing more.
  down(640, 500)
  move(-10, 24)
  up()
  frames(15)
  down(640, 420)  -- the first item, parked 100 lower
  move(-10, 4)
  say("pulled again: past the threshold %s", tostring(view:ConstrainOffset().y > 100))
  up()
  say("released again: calls %d spring target %s", calls,
      string.format("%.2f", list:GetComponent(UI.Spring).target.y))
  -- Reported 1.5 s after the start: back at once.
  WaitForSeconds(1.5 - (Clock.realtimeSinceStartup - started))
  local before = list.transform.localPosition.y
  view:OnDragToRefreshRecvFinish()
  frames(1)
  say("late data: moving %s loading %s", tostring(list.transform.localPosition.y > before + 1),
      tostring(refresh:IsLoadingNow()))
  Engine.DestroyImmediate(screen)
end

local function bottomSide()
  local screen, list, view, refresh = open("RefreshBottom")
  local calls = 0
  refresh.onDragToRefreshBottom = function() calls = calls + 1 end
  refresh.onDragToRefreshTop = function() calls = calls + 100 end
  view:SetDragAmount(0, 1, false)
  say("bottom: position %s", y(list))
  down(640, 300)
  move(10, 24)
  say("pull up 120: constraint %s rings %d", c(view), ringsShown(screen, "BottomRing"))
  up()
  frames(60)
  say("released: calls %d position %s", calls, y(list))
  WaitForSeconds(1.2)
  view:OnDragToRefreshRecvFinish()  -- no top template: only the bottom one is hidden
  frames(30)
  say("data in: position %s loading %s rings %d template shown %s", y(list),
      tostring(refresh:IsLoadingNow()), ringsShown(screen, "BottomRing"),
      tostring(screen.transform:Find("BottomRing").sceneObject.activeSelf))
end

return {
  FirstInit = function()
    -- No pcall around the steps: PUC Lua cannot yield across it. An error ends the routine
    -- (the engine logs it) and the expected lines are then missing.
    StartCoroutine(function()
      topSide()
      bottomSide()
      Engine.Quit(0)
    end)
  end,
}
