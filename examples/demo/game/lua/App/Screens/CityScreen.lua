-- The city screen: scripted gestures move the camera (a drag) and pitch it (a pinch changes its
-- height, MainCity.SetRotate tilts it to suit), a creature walks into a trigger zone, another
-- one's fireball flies along a curve to it, head-up texts name them and show the damage, the
-- camera's bloom makes the lamps glow, and a screenshot is shared through the SDK's share side.
local Capture = require("App.Screens.Capture")
local Touch = require("App.Screens.Touch")
local log = require("App.DemoLog")
local ResMgr = Tavrin.ResMgr
local P = UI.Pointer

local CityScreen = {}

-- Pixels of finger motion to world units of camera motion, and of pinch to camera height.
local PAN_PER_PIXEL = 0.01
local HEIGHT_PER_PINCH_PIXEL = 0.015
local MIN_HEIGHT, MAX_HEIGHT = 4, 12
-- The share service: WeChat.
local SHARE_TO = 22

local frames, waitUntil = Touch.frames, Touch.waitUntil

-- The attach points this demo's models carry: follower field, follower node, source field and
-- source node, by their paths under the model's root.
local ATTACH = {
    { "skeletonHead", "MySke - D_Head", "skeletonHead2", "D_Body/D_Head" },
    { "skeletonWeaponR", "MySke - D_WeaponR", "skeletonWeaponR2", "D_Body/D_WeaponR" },
    { "pointTop", "MySke - P_Top", "pointTop2", "P_Top" },
    { "pointFeet", "MySke - Foot", "pointFeet2", "Foot" },
}

-- Animation ids of the creatures' controller ("aniState"): idle, moving to a target, attack.
local IDLE, MOVE, ATTACK = 51, 21, 1
local ANIMATION_NAMES = { [IDLE] = "idle", [MOVE] = "mv_tar21", [ATTACK] = "atk01" }

-- A creature from the model prefab: its attach points wired (as the model's author would have
-- stored them), its animation controller, a collider for the trigger zone, tinted body.
local function spawnCreature(root, name, position, tint, controller)
    local model = ResMgr.LoadPrefab("City/Creature.prefab", false):Instantiate()
    model.name = name
    model.transform:SetParent(root.transform, false)
    model.transform.position = position
    local t = model.transform
    local meta = model:AddComponent(MetaCreature)
    for _, a in ipairs(ATTACH) do
        meta[a[1]] = t:Find(a[2])
        meta[a[3]] = t:Find(a[4])
    end
    local body = t:Find("D_Body/10200_npc_wolf_mo")
    meta.mats = { body }
    local animator = model:AddComponent(Animator)
    animator:SetController(controller)
    body.sceneObject:GetComponent(MeshRenderer).color = tint
    local collider = model:AddComponent(SphereCollider)
    collider.center = Vector3.New(0, 0.6, 0)
    collider.radius = 0.6
    return { object = model, meta = meta, name = name, animator = animator }
end

local function open()
    local city = ResMgr.LoadPrefab("City/City.prefab", false):Instantiate()
    local hud = ResMgr.LoadPrefab("City/CityHud.prefab", false):Instantiate()
    hud.transform:SetParent(Engine.Find("UI Root").transform, false)
    return city, hud
end

-- The screen's state the gesture receiver and the log line share.
local function newState(camera)
    return { camera = camera, swipes = 0, pinches = 0, moved = Vector3.New(0, 0, 0) }
end

-- A drag moves the camera over the ground the other way from the finger (the ground follows
-- the finger); a pinch lowers or raises it, and SetRotate pitches it to suit its height.
local function gestureReceiver(state, city)
    return function(name, g)
        local cam = state.camera.transform
        if name == "On_Swipe" or name == "On_Drag" then
            local d = g.deltaPosition
            local step = Vector3.New(-d.x * PAN_PER_PIXEL, 0, -d.y * PAN_PER_PIXEL)
            cam.position = cam.position + step
            state.moved = state.moved + step
            state.swipes = state.swipes + 1
        elseif name == "On_PinchIn" or name == "On_PinchOut" then
            local p = cam.position
            local y = math.max(MIN_HEIGHT, math.min(MAX_HEIGHT, p.y - g.deltaPinch * HEIGHT_PER_PINCH_PIXEL))
            cam.position = Vector3.New(p.x, y, p.z)
            city:SetRotate()
            state.pinches = state.pinches + 1
        end
    end
end

-- One finger from (x, y) by (dx, dy) per frame for n frames. Like the two-finger pinch below,
-- it is scripted input: in a window the player's own gestures move the camera instead.
local function drag(x, y, dx, dy, n)
    if not Touch.scripted then return end
    P.TouchBegin(Clock.frameCount + 1, 0, x, y)
    Yield()
    for _ = 1, n do
        x, y = x + dx, y + dy
        P.TouchMove(Clock.frameCount + 1, 0, x, y)
        Yield()
    end
    P.TouchEnd(Clock.frameCount + 1, 0, x, y)
    frames(2)
end

-- Two fingers around (x, y); the second moves away from the first by `step` pixels a frame.
local function pinch(x, y, gap, step, n)
    if not Touch.scripted then return end
    local f = Clock.frameCount + 1
    P.TouchBegin(f, 0, x - gap / 2, y)
    P.TouchBegin(f, 1, x + gap / 2, y)
    for i = 1, n do P.TouchMove(f + i, 1, x + gap / 2 + step * i, y) end
    P.TouchEnd(f + n + 1, 1, x + gap / 2 + step * n, y)
    P.TouchEnd(f + n + 2, 0, x - gap / 2, y)
    frames(n + 4)
end

-- The ground point under the middle of the screen.
local function focus(camera)
    local t = camera.transform
    local f = t.forward
    return t.position + f * (t.position.y / -f.y)
end

-- A walker goes to `to` at `speed` units a second, turned towards it, playing its move
-- animation; stops early once `stop()` holds. Returns the state its animator played and how far
-- its head bone bobbed.
local function walk(creature, to, speed, stop)
    local t = creature.object.transform
    local bone = creature.meta.skeletonHead2
    local low, high, played = math.huge, -math.huge, nil
    t:LookAt(Vector3.New(to.x, t.position.y, to.z))
    creature.animator:SetInteger("aniState", MOVE)
    while Vector3.Distance(t.position, to) > 0.05 and not (stop and stop()) do
        local left = to - t.position
        local step = speed * Clock.deltaTime
        t.position = left.magnitude <= step and to or t.position + left.normalized * step
        Yield()
        local y = bone.position.y - t.position.y
        low, high = math.min(low, y), math.max(high, y)
        played = played or creature.animator.currentState
    end
    creature.animator:SetInteger("aniState", IDLE)
    return played, high - low
end

-- The zone on the plaza reports the creatures that step into it.
local function gateZone(root, entered)
    local zone = Engine.CreateObject("GateZone")
    zone.transform:SetParent(root.transform, false)
    zone.transform.position = Vector3.New(3, 1, 0)
    local box = zone:AddComponent(BoxCollider)
    box.size = Vector3.New(2.4, 2, 2.4)
    box.isTrigger = true
    zone:AddComponent(MainCityCollider):SetLuaFun_Collider(function(name, other)
        if name == "OnTriggerEnter" then
            entered[#entered + 1] = other.sceneObject.name
            log("trigger zone GateZone: %s entered", other.sceneObject.name)
        end
    end)
    return zone
end

-- The fireball leaves the caster's weapon point and flies along a quadratic curve (bending up
-- over the midpoint) to the target's head, one timed step of the curve a frame.
local function flyFireball(ball, from, to, seconds)
    local a, b = from.position, to.position
    local top = Vector3.Lerp(a, b, 0.5) + Vector3.New(0, 3, 0)
    local curve = Bezier.New(a, b, top, seconds)
    -- Slow out of the hand, fast into the target.
    curve:SetCurve({ 0, 0, 0, 0, 0, 1, 1, 2, 2, 0 })
    local steps, highest = 0, a.y
    local t = ball.transform
    while true do
        local p = curve:NextPos()
        if p == Bezier.null_v then break end
        t.position = p
        highest = math.max(highest, p.y)
        steps = steps + 1
        Yield()
    end
    t.position = b
    return steps, highest
end

-- Head-up texts: each creature's name over its top point, and the damage numbers over the
-- target's head, both held there by UIFollowTarget through the world and UI cameras.
local function follow(object, target, camera, uiCamera)
    local f = object:AddComponent(UIFollowTarget)
    f.target = target.sceneObject
    f.gameCamera = camera
    f.uiCamera = uiCamera
    return f
end

local function hudTexts(hud, creatures, camera)
    local uiCamera = Engine.Find("UI Root/Camera"):GetComponent(Camera)
    for i, c in ipairs(creatures) do
        local label = hud.transform:Find("Name" .. (i - 1)).sceneObject
        label:GetComponent(UI.Label).text = c.name
        follow(label, c.meta.pointTop, camera, uiCamera)
    end
    local damage = hud.transform:Find("Damage").sceneObject
    follow(damage, creatures[2].meta.skeletonHead, camera, uiCamera)
    return damage:GetComponent(HUDText2), uiCamera
end

-- What the head-up display shows now, read back from it: the names whose labels stand on the
-- screen, and the damage entries alive (every entry but the template).
local function hudShown(hud, uiCamera)
    local names = {}
    for i = 0, 1 do
        local t = hud.transform:Find("Name" .. i)
        local p = uiCamera:WorldToScreenPoint(t.position)
        local text = t.sceneObject:GetComponent(UI.Label).text
        if text ~= "" and p.x >= 0 and p.x < uiCamera.pixelWidth and p.y >= 0 and p.y < uiCamera.pixelHeight then
            names[#names + 1] = text
        end
    end
    local entries = 0
    local damage = hud.transform:Find("Damage")
    for i = 0, damage.childCount - 1 do
        local o = damage:GetChild(i).sceneObject
        if o.name ~= "Entry" and o.activeSelf then entries = entries + 1 end
    end
    return names, entries
end

-- A screenshot through ShotScreen, then shared to a service through SharekitTool; the desktop
-- share side posts it to the dev server's vendor services. Returns the result code or nil.
local function shareScreenshot(root)
    local holder = Engine.CreateObject("Share")
    holder.transform:SetParent(root.transform, false)
    local shot = holder:AddComponent(ShotScreen)
    shot:ShotScreenMeth()
    local path = shot:GetStrImagePath()
    local bytes = 0
    waitUntil(function()
        local ok, size = pcall(Tavrin.BaseUtil.FileSize, path)
        bytes = ok and size or 0
        return bytes > 0
    end, 3)
    local kit = holder:AddComponent(SharekitTool)
    kit:InitSharekit()
    kit:SetPlantFormParams("demo-app", "demo-secret", "wx-demo", "wx-secret", "qq-demo", "qq-key",
        "weibo-demo", "weibo-secret", "fb-demo", "fb-secret")
    kit:InitShareContentPramas("A look at the Tavrin city", "", path, "", 2, "", "Tavrin city", "",
        "Tavrin demo", "", "", "")
    local code
    kit:SharekitByPlantForm(SHARE_TO, function(c) code = c end)
    waitUntil(function() return code ~= nil end, 5)
    log("city screenshot %s (%d bytes) shared to service %d: %s", path, bytes, SHARE_TO,
        code and ("code " .. code) or "not answered")
    return code, bytes
end

-- `account` is the SDK account of the login screen: without one there are no vendor services
-- to share to.
function CityScreen.Run(account)
    local root, hud = open()
    local camera = root.transform:Find("Main Camera").sceneObject:GetComponent(Camera)
    local cityObj = Engine.CreateObject("MainCity")
    cityObj.transform:SetParent(root.transform, false)
    local city = cityObj:AddComponent(MainCity)
    local state = newState(camera)
    city:SetLuaFun_TouchkitEvent(gestureReceiver(state, city))
    city:SetRotate()
    local controller = ResMgr.LoadPrefab("City/Creature.controller", false)
    local creatures = {
        spawnCreature(root, "Wolf", Vector3.New(-1.5, 0, -1), Color.New(0.55, 0.58, 0.66, 1), controller),
        spawnCreature(root, "Bear", Vector3.New(-1.5, 0, 2.5), Color.New(0.6, 0.38, 0.22, 1), controller),
    }
    creatures[2].object.transform:LookAt(creatures[1].object.transform.position)
    local entered = {}
    gateZone(root, entered)
    local damage, uiCamera = hudTexts(hud, creatures, camera)
    frames(2)

    -- The camera: a drag to the left and towards the player, then a pinch outwards.
    local startPos, startPitch = camera.transform.position, camera.transform.eulerAngles.x
    drag(900, 420, -30, -9.6, 10)
    pinch(640, 360, 200, 20, 6)
    local cam = camera.transform.position
    local pitch = camera.transform.eulerAngles.x
    local at = focus(camera)
    log("city camera: %d drag and %d pinch events moved it from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f), "
        .. "pitch %.1f -> %.1f degrees, looking at (%.1f, %.1f)", state.swipes, state.pinches,
        startPos.x, startPos.y, startPos.z, cam.x, cam.y, cam.z, startPitch, pitch, at.x, at.z)

    -- The wolf walks onto the gate; the zone reports it.
    local wolf = creatures[1]
    local walked, bob = walk(wolf, Vector3.New(3, 0, -0.5), 6, function() return #entered > 0 end)
    frames(1)
    wolf.object.transform:LookAt(creatures[2].object.transform.position)
    -- The attack raises the weapon bone; the weapon's attach point (the blade) goes with it. The
    -- attach points follow late in the frame, after this routine has run: each frame the blade
    -- stands where the bone stood when the routine looked the frame before.
    local bone, blade = wolf.meta.skeletonWeaponR2, wolf.meta.skeletonWeaponR
    local from, raised, apart = bone.position, 0, 0
    wolf.animator:SetInteger("aniState", ATTACK)
    local last = from
    for _ = 1, 5 do
        Yield()
        raised = math.max(raised, Vector3.Distance(bone.position, from))
        apart = math.max(apart, Vector3.Distance(blade.position, last))
        last = bone.position
    end
    local cast = wolf.animator.currentState
    log("wolf animations: %s while walking (its head bone bobbed %.2f), %s for the cast (its weapon bone "
        .. "moved %.2f, the weapon attach point stayed %.3f from it)", tostring(ANIMATION_NAMES[walked] or walked),
        bob, tostring(ANIMATION_NAMES[cast] or cast), raised, apart)

    -- Its fireball flies to the bear; each hit shows a damage number over the bear's head.
    local ball = root.transform:Find("Fireball").sceneObject
    local steps, highest = flyFireball(ball, wolf.meta.skeletonWeaponR, creatures[2].meta.skeletonHead,
        0.6)
    wolf.animator:SetInteger("aniState", IDLE)
    damage:Add("-128", "burn", false, 3)
    log("fireball: %d steps along its curve, up to height %.1f, hit %s", steps, highest, creatures[2].name)

    -- The last numbers and the screenshot come just before the capture, so both show them.
    local captureFrame = Capture.frameOf(3)
    if captureFrame then
        while Clock.frameCount < captureFrame - 25 do Yield() end
    end
    -- Long enough to outlast the frames to the capture even when they come slowly.
    damage:Add("-64", "critical", false, 6)
    frames(3)
    damage:Add("+30", "heal", true, 6)
    frames(2)
    local shared = "skipped (no SDK account)"
    if account then
        local code = shareScreenshot(root)
        shared = code and ("code " .. code) or "not answered"
    end
    hud.transform:Find("Status").sceneObject:GetComponent(UI.Label).text = string.format(
        "camera (%.1f, %.1f, %.1f) pitch %.1f   gate: %s   share: %s", cam.x, cam.y, cam.z, pitch,
        entered[1] or "nobody", shared)
    local note = Capture.hold(3)
    local names, entries = hudShown(hud, uiCamera)
    log("screen city: camera dragged %d and pinched %d times, %s entered the trigger zone, head-up names %s "
        .. "on screen, %d damage numbers up, fireball flew %d steps, screenshot share %s, %s", state.swipes,
        state.pinches, entered[1] or "nobody", table.concat(names, " and "), entries, steps, shared, note)
    -- The player's own drags and pinches move the camera until they leave.
    Touch.waitForPlayer("city screen")
    Engine.DestroyImmediate(hud)
    Engine.DestroyImmediate(root)
end

return CityScreen
