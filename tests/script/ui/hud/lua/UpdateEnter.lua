-- The head-up components from a packed prefab, driven through their registered names by the
-- real client on game time (fixed steps). Each step prints one line; the test compares them.
local function say(fmt, ...) print(string.format(fmt, ...)) end
local function waitFor(seconds)
  local untilTime = Clock.time + seconds
  while Clock.time < untilTime do Yield() end
end

local function child(t, name) return t:Find(name).sceneObject end
local function text(o, name) return child(o.transform, name):GetComponent(UI.Label).text end

-- The names of the active children of `t` other than `skip`, sorted.
local function live(t, skip)
  local names = {}
  for i = 0, t.childCount - 1 do
    local o = t:GetChild(i).sceneObject
    if o.name ~= skip and o.activeSelf then names[#names + 1] = o.name end
  end
  table.sort(names)
  return table.concat(names, ",")
end

-- Calls f and returns the name of the one entry it made live under `t`.
local function taken(t, skip, f)
  local before = {}
  for name in string.gmatch(live(t, skip), "[^,]+") do before[name] = true end
  f()
  for name in string.gmatch(live(t, skip), "[^,]+") do
    if not before[name] then return name end
  end
  return "none"
end

-- The error text of a call that must fail, without its position prefix.
local function refused(f, ...)
  local ok, err = pcall(f, ...)
  if ok then return "accepted" end
  return (string.gsub(tostring(err), "^[^:]*:%d+: ", ""))
end

local function damage(hud)
  local t = hud.transform:Find("Damage")
  local h = t.sceneObject:GetComponent(HUDText2)
  say("HUDText2: yDis %.1f, rise %d, sideways %d, template shown %s", h.yDis, h.positionYMaxs[1],
      h.positionXMaxs[1], tostring(child(t, "Hp").activeSelf))
  local start = Clock.time
  h:Add("-120", "+30", true, 2)
  h:Add("-80", "+10", false, 2)
  h:Add("-50", "+5", true, 1)
  local e0, e1 = child(t, "0"), child(t, "1")
  say("three added: live %s; 0 shows %s/%s/'%s', 1 shows %s/'%s'/%s", live(t, "Hp"),
      text(e0, "Hp1"), text(e0, "Hp21"), text(e0, "Hp22"), text(e1, "Hp1"), text(e1, "Hp21"),
      text(e1, "Hp22"))
  waitFor(0.6)
  local y = {}
  for i = 0, 2 do y[i] = child(t, tostring(i)).transform.localPosition.y end
  local s = child(t, "2").transform.localScale.y
  say("at 0.6 s: full size %s, newest lowest %s, at least 20 apart %s", tostring(s == 1),
      tostring(y[2] < y[1] and y[1] < y[0]), tostring(y[1] - y[2] >= 20 and y[0] - y[1] >= 20))
  -- The 1 s entry goes in the first update after its lifetime.
  local e2 = child(t, "2")
  local last = Clock.time
  while e2.activeSelf do
    last = Clock.time
    Yield()
  end
  local frame = 1 / Clock.targetFrameRate
  say("entry 2 recycled after 1 s, within a frame of it: %s",
      tostring(Clock.time - start > 1 and last - start <= 1 + frame))
  waitFor(start + 2.2 - Clock.time)
  say("all recycled by 2.2 s: live '%s'", live(t, "Hp"))
  -- Reuse takes the most recently recycled first; then a new entry is built.
  local order = {}
  for i = 1, 4 do
    order[i] = taken(t, "Hp", function() h:Add(tostring(i), "", true, 1) end)
  end
  say("four more added take %s", table.concat(order, ","))
  h.enabled = false
  say("disabled: an add takes %s", taken(t, "Hp", function() h:Add("9", "", true, 1) end))
  h.enabled = true
  say("missing duration: %s", refused(h.Add, h, "1", "2", true))
  say("table for text: %s", refused(h.Add, h, {}, "2", true, 1))
  say("nil self: %s", refused(HUDText2.Add, nil, "1", "2", true, 1))
  return h
end

local function skill(hud, damageComponent)
  local t = hud.transform:Find("Skill")
  local h = t.sceneObject:GetComponent(HUDSkill)
  say("HUDSkill: rise %d, template shown %s", h.postionYMax, tostring(child(t, "Banner").activeSelf))
  h:Add(nil, "火球", 1)
  local banner = child(t, "0")
  local icon = child(banner.transform, "Icon"):GetComponent(UI.Texture)
  say("banner %s: name %s, icon material '%s'", live(t, "Banner"), text(banner, "Name"),
      icon.materialName)
  say("number for material: %s", refused(h.Add, h, 5, "x", 1))
  say("wrong class self: %s", refused(HUDSkill.Add, damageComponent, nil, "x", 1))
  waitFor(1.1)
  say("after 1.1 s: live '%s'", live(t, "Banner"))
end

local function iconName(hud)
  local o = child(hud.transform, "IconName")
  local h = o:GetComponent(HUDIconName)
  h:Set("icon_fire", "烈焰", 1)
  say("HUDIconName set: shown %s, icon %s, name %s", tostring(o.activeSelf),
      child(o.transform, "Icon"):GetComponent(UI.Sprite).spriteName, text(o, "Name"))
  waitFor(0.5)
  say("at 0.5 s: shown %s, risen %s", tostring(o.activeSelf),
      tostring(o.transform.localPosition.y > -100))
  waitFor(0.6)
  say("after 1.1 s: shown %s", tostring(o.activeSelf))
  say("number for the name: %s", refused(h.Set, h, "icon", {}, 1))
end

local function follow(screenRoot)
  local camObj = Engine.CreateObject("World Camera")
  local cam = camObj:AddComponent(Camera)
  camObj.transform.position = Vector3.New(0, 2, -10)
  local uiCam = screenRoot.transform:Find("Camera").sceneObject:GetComponent(Camera)
  local hero = Engine.CreateObject("Hero")
  local head = Engine.CreateObject("Head")
  head.transform:SetParent(screenRoot.transform, false)
  local f = head:AddComponent(UIFollowTarget)
  f.target = hero
  f.gameCamera = cam
  f.uiCamera = uiCam
  f.offset = Vector3.New(0, 1.5, 0)
  local lost = Engine.CreateObject("Lost")
  lost.transform:SetParent(screenRoot.transform, false)
  local nobody = lost:AddComponent(UIFollowTarget)
  local right, placed, lastX = 0, 0, -1e9
  for i = 0, 4 do
    hero.transform.position = Vector3.New(-2 + i, 0.5 * i, 3)
    Yield()
    Yield()
    -- Where the cameras' own conversions put it, in the UI root's units (the root is neither
    -- rotated nor skewed); the follower floors that, so it lies within one unit below.
    local v = cam:WorldToViewportPoint(hero.transform.position + f.offset)
    local w = uiCam:ViewportToWorldPoint(v + f.offset)
    local o, k = screenRoot.transform.position, screenRoot.transform.localScale
    local px, py = (w.x - o.x) / k.x, (w.y - o.y) / k.y
    local at = head.transform.localPosition
    local function floored(a, b) return a == math.floor(a) and b - a >= -1e-3 and b - a < 1.001 end
    if floored(at.x, px) and floored(at.y, py) then placed = placed + 1 end
    if at.x > lastX then right = right + 1 end
    lastX = at.x
  end
  say("follower over the moving hero in %d of 5 frames, moving right in %d", placed, right)
  say("follower without a target enabled: %s", tostring(nobody.enabled))
  local before = head.transform.localPosition
  UIFollowTarget.ToView(nil, uiCam, hero, head, Vector3.New(0, 0, 0))
  say("ToView without a camera moves nothing: %s", tostring(head.transform.localPosition == before))
  say("string for the object: %s", refused(UIFollowTarget.ToView, cam, uiCam, hero, "x", Vector3.New(0, 0, 0)))
  Engine.DestroyImmediate(head)
  say("destroyed self: %s", refused(function() return f.offset end))
end

return {
  FirstInit = function()
    StartCoroutine(function()
      local screenRoot = Engine.Find("UI Root")
      local hud = Tavrin.ResMgr.LoadPrefab("UI/Hud.prefab", false):Instantiate()
      hud.transform:SetParent(screenRoot.transform, false)
      Yield()
      local h = damage(hud)
      skill(hud, h)
      iconName(hud)
      follow(screenRoot)
      Engine.Quit(0)
    end)
  end,
}
