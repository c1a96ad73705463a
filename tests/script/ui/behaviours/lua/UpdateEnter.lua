-- The small UI behaviours from a packed prefab, driven by scheduled touches through the real
-- client. Each step prints one line; the test compares the lines.
local P = UI.Pointer

local function frames(n) for _ = 1, n do Yield() end end
local function say(fmt, ...) print(string.format(fmt, ...)) end
local function xy(v) return string.format("%.0f,%.0f", v.x, v.y) end
local function nextFrame() return Clock.frameCount + 1 end

local function clicks()
  local obj = Engine.CreateObject("Clicks")
  local seen = {}
  obj:AddComponent(ClickEffect):SetLuaFun(function(p)
    seen[#seen + 1] = (p.z ~= nil and "mouse " or "touch ") .. xy(p)
  end)
  local f = nextFrame()
  P.TouchBegin(f, 0, 100, 120); P.TouchEnd(f + 1, 0, 100, 120)
  P.TouchBegin(f + 3, 0, 200, 200); P.TouchBegin(f + 3, 1, 300, 300)  -- two fingers: nothing
  P.TouchEnd(f + 4, 0, 200, 200); P.TouchEnd(f + 4, 1, 300, 300)
  P.MouseDown(f + 6, 5, 6); P.MouseUp(f + 7, 5, 6)
  frames(9)
  say("click effect: %s", table.concat(seen, " | "))
  Engine.Destroy(obj)
  frames(1)
end

local function open()
  local o = Tavrin.ResMgr.LoadPrefab("UI/Behaviours.prefab", false):Instantiate()
  o.transform:SetParent(Engine.Find("UI Root").transform, false)
  return o
end

local function dragCopy(screen)
  local cardObj = screen.transform:Find("Card").sceneObject
  local card = cardObj:GetComponent(MyUIDragDropItem)
  local log, sum, drags = {}, Vector2.New(0, 0), 0
  local function copy()
    local t = screen.transform
    for i = 0, t.childCount - 1 do
      local c = t:GetChild(i).sceneObject
      if c.name == "Card" and c ~= cardObj then return c end
    end
  end
  card.On_DragStart = function(p)
    local c = copy()
    log[#log + 1] = string.format("start at %s, copy %s, its badge shown %s, item dragging %s",
      xy(p), tostring(c ~= nil), tostring(c and c.transform:Find("Badge").sceneObject.activeSelf),
      tostring(card.isDragging))
  end
  card.On_Drag = function(d) drags = drags + 1; sum = Vector2.New(sum.x + d.x, sum.y + d.y) end
  card.On_DragEnd = function(p)
    log[#log + 1] = string.format("end at %s", xy(p))
  end
  local last = P.Drag(nextFrame(), 0, 640, 360, 740, 360, 10)
  while Clock.frameCount <= last do Yield() end
  frames(2)
  say("drag a copy: %s", table.concat(log, "; "))
  say("drags %d summing %s; copy left %s; card at %s", drags, xy(sum), tostring(copy() ~= nil),
      xy(cardObj.transform.localPosition))
end

local function button(screen)
  local b = screen.transform:Find("Button").sceneObject
  local tweens = b:GetComponents(UI.ScaleTween)
  local function state()
    local s = {}
    for i, t in ipairs(tweens) do s[i] = string.format("group %d %s", t.tweenGroup, tostring(t.enabled)) end
    return table.concat(s, ", ")
  end
  frames(1)
  say("button at rest: %s", state())
  local f = nextFrame()
  P.TouchBegin(f, 0, 940, 360)
  frames(2)
  say("button pressed: %s", state())
  P.TouchEnd(nextFrame(), 0, 940, 360)
  frames(2)
  say("button released: %s", state())
end

local function inputs(screen)
  local fieldObj = screen.transform:Find("Field").sceneObject
  local a, b = MyUIInputListener.Get(fieldObj), MyUIInputListener.Get(fieldObj)
  local c, d = UIEventDelegateListener.Get(fieldObj), UIEventDelegateListener.Get(fieldObj)
  say("get twice: input listener same %s, delegate listener same %s", tostring(a == b), tostring(c == d))
  local got = {}
  a.parameter = {note = "kept"}
  a.onSubmit = function(go) got[#got + 1] = "input submit " .. go.name end
  a.onChange = MyUIInputListener.VoidDelegate(function(go) got[#got + 1] = "input change " .. go.name end)
  c.onSubmit = UIEventDelegateListener.VoidDelegate(function(go) got[#got + 1] = "delegate submit " .. go.name end)
  local field = fieldObj:GetComponent(UI.InputField)
  c:Add_OnSubmit(field)
  field:Insert("x")
  field:Submit()
  c:Del_OnSubmit(field)
  field:Submit()
  say("inputs: %s; parameter %s", table.concat(got, ", "), a.parameter.note)
end

local function dragger()
  local camObj = Engine.CreateObject("Main Camera")
  camObj.tag = "MainCamera"
  camObj:AddComponent(Camera)
  camObj.transform.position = Vector3.New(0, 10, -10)
  camObj.transform.eulerAngles = Vector3.New(45, 0, 0)
  local drops = {}
  Game = {DropEnd = function(x, y, id) drops[#drops + 1] = {x, y, id} end}
  local prefab = Tavrin.ResMgr.LoadPrefab("World/Crate.prefab", false)
  local function swipeOnce(crate)
    local heights = {}
    local f = nextFrame()
    local last = P.Drag(f, 0, 200, 600, 300, 600, 5)
    while Clock.frameCount <= last do
      Yield()
      heights[string.format("%.2f", crate.transform.position.y)] = true
    end
    frames(2)
    local p = crate.transform.position
    return string.format("back at %.1f,%.1f,%.1f, on the ground %s", p.x, p.y, p.z, tostring(heights["0.10"] == true))
  end
  local first = prefab:Instantiate()
  say("crate without a container: %s, drops %d", swipeOnce(first), #drops)
  local root = Engine.Find("UI Root")
  local wnd = Engine.CreateObject("Wnd_Team(Clone)")
  wnd.transform:SetParent(root.transform, false)
  local dragRoot = Engine.CreateObject("DragRoot")
  dragRoot.transform:SetParent(wnd.transform, false)
  local container = Engine.CreateObject("Container")
  container.transform:SetParent(dragRoot.transform, false)
  container.transform.localPosition = Vector3.New(100, 0, 0)
  local second = prefab:Instantiate()
  local line = swipeOnce(second)
  local d = drops[1]
  say("crate with a container: %s, drop at %.0f,%.0f, id is the crate's %s", line, d[1], d[2],
      tostring(d[3] == second.instanceId))
  swipeOnce(second)
  say("after its drop the dragger is off: drops %d", #drops)
end

return {
  FirstInit = function()
    StartCoroutine(function()
      clicks()
      local screen = open()
      dragCopy(screen)
      button(screen)
      inputs(screen)
      dragger()
      Engine.Quit(0)
    end)
  end,
}
