-- The city's gesture events and trigger contacts driven through the real client: touches are
-- scheduled by the script, the recogniser raises the events, the city hands them on by name.
-- Each step prints one line; the test compares the lines.
local P = UI.Pointer

local function frames(n) for _ = 1, n do Yield() end end
local function say(fmt, ...) print(string.format(fmt, ...)) end

local got, picked = {}, nil
local function receiver(name, g)
  got[#got + 1] = name
  if name == "On_DragStart" then picked = g.pickedObject and g.pickedObject.name end
end
local function take()
  local seen, out, last = {}, {}, nil
  for _, n in ipairs(got) do
    if n ~= last then out[#out + 1] = n end  -- runs of one event count once
    last = n
  end
  got = {}
  return table.concat(out, " ")
end

-- A swipe of `n` 20-pixel steps from (x, y), ending one frame after the last step.
local function swipe(x, y, n)
  local f = Clock.frameCount + 1
  local last = P.Drag(f, 0, x, y, x + 20 * n, y, n)
  while Clock.frameCount <= last do Yield() end
  Yield()
end
local function tap(x, y)
  local f = Clock.frameCount + 1
  P.TouchBegin(f, 0, x, y); P.TouchEnd(f + 1, 0, x, y)
  frames(3)
end
local function pinch()
  local f = Clock.frameCount + 1
  P.TouchBegin(f, 0, 100, 300); P.TouchBegin(f, 1, 300, 300)
  for i = 1, 4 do P.TouchMove(f + i, 1, 300 + 10 * i, 300) end
  P.TouchEnd(f + 5, 1, 340, 300)
  P.TouchEnd(f + 6, 0, 100, 300)
  frames(8)
end

-- The main camera at the origin looking along +z, and a ball 10 units ahead under the screen's
-- centre: a touch there drags it.
local camObj, ball
local function scene()
  camObj = Engine.CreateObject("Main Camera")
  camObj.tag = "MainCamera"
  camObj:AddComponent(Camera)
  ball = Engine.CreateObject("Ball")
  ball.transform.position = Vector3.New(0, 0, 10)
  ball:AddComponent(SphereCollider).radius = 1
end

local function gestures()
  local cityObj = Engine.CreateObject("City")
  local city = cityObj:AddComponent(MainCity)
  tap(50, 50)
  say("no function: %s", take() == "" and "nothing" or "events")
  city:SetLuaFun_TouchkitEvent(receiver)
  tap(50, 50)
  say("tap: %s", take())
  swipe(100, 100, 5)
  say("swipe: %s", take())
  pinch()
  say("pinch: %s", take())
  city:StopSwipe()
  swipe(100, 100, 5)
  say("stopped swipe: %s", take())
  pinch()
  say("stopped swipe, pinch: %s", take())
  swipe(640, 360, 3)
  say("stopped swipe, drag on the ball: %s (picked %s)", take(), tostring(picked))
  city:StartSwipe()
  swipe(100, 100, 2)
  say("started again: %s", take())
  city:StartSwipe()  -- counted: a second subscription makes each swipe event arrive twice
  swipe(100, 100, 2)
  local starts = 0
  for _, n in ipairs(got) do if n == "On_SwipeStart" then starts = starts + 1 end end
  take()
  city:StopSwipe()
  say("started twice: swipe starts %d", starts)
  cityObj:SetActive(false)
  cityObj:SetActive(true)
  say("re-enabled: swipe subscriptions %d, touch-up %d", Gestures.Count("Swipe"), Gestures.Count("TouchUp"))
  local count = 0
  city:SetLuaFun_TouchkitEvent(function(name) count = count + 1 end)
  tap(50, 50)
  say("replaced: old got %d, new got %d", #got, count)
  Engine.Destroy(cityObj)
  frames(1)
  say("destroyed: swipe subscriptions %d", Gestures.Count("Swipe"))
end

local function camera()
  Engine.Destroy(ball)
  local city = Engine.CreateObject("City2"):AddComponent(MainCity)
  local pitches = {}
  for _, h in ipairs({2, 3, 6.5, 10, 12}) do
    camObj.transform.position = Vector3.New(1, h, -4)
    camObj.transform.eulerAngles = Vector3.New(5, 40, 0)
    city:SetRotate()
    local e = camObj.transform.eulerAngles
    pitches[#pitches + 1] = string.format("%.1f/%.0f", e.x, e.y)
  end
  say("pitch by height: %s", table.concat(pitches, " "))
  local p = city:GetCameraPosition()
  say("camera position: %.1f %.1f %.1f", p.x, p.y, p.z)
end

local function triggers()
  local steps, inside = 0, false
  local log = {}
  local zone = Engine.CreateObject("Zone")
  zone:AddComponent(BoxCollider).isTrigger = true
  zone:AddComponent(MainCityCollider):SetLuaFun_Collider(function(name, other)
    if name == "OnTriggerStay" then
      log.stay = (log.stay or 0) + 1
    else
      log[#log + 1] = name .. ":" .. other.sceneObject.name
    end
  end)
  local walker = Engine.CreateObject("Walker")
  walker.transform.position = Vector3.New(-3.05, 0, 0)
  walker:AddComponent(SphereCollider).radius = 0.5
  -- A tenth of a unit every fixed step: touching the zone while -1 <= x <= 1.
  local inContact = 0
  local function step()
    steps = steps + 1
    local p = walker.transform.position
    walker.transform.position = Vector3.New(p.x + 0.1, 0, 0)
    if math.abs(p.x + 0.1) <= 1 then inContact = inContact + 1 end
  end
  FixedUpdateBeat:Add(step)
  while steps < 60 do Yield() end
  FixedUpdateBeat:Remove(step)
  frames(2)
  say("walker: %s, stays %d of %d steps in contact", table.concat(log, " "), log.stay or 0, inContact - 1)
  log = {}
  walker.transform.position = Vector3.New(0, 0, 0)
  frames(3)
  Engine.Destroy(walker)
  frames(3)
  say("destroyed walker: %s", table.concat(log, " "))
end

return {
  FirstInit = function()
    StartCoroutine(function()
      scene()
      gestures()
      camera()
      triggers()
      Engine.Quit(0)
    end)
  end,
}
