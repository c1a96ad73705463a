-- Input for the demo's screens. Headless, the screens play themselves with injected touches:
-- one event per frame, each call returning in the frame its event was routed. In a window the
-- player's mouse and fingers drive the screens instead: the gestures below then do nothing and
-- the screens wait for what the player does. Runs inside a coroutine.
local P = UI.Pointer

local Touch = {}
local finger, at = 0, nil

-- True when the screens play themselves (no window feeds the input).
Touch.scripted = P.IsScripted()

function Touch.frames(n)
    for _ = 1, n do Yield() end
end

function Touch.down(x, y)
    if not Touch.scripted then return end
    at = { x, y }
    P.TouchBegin(Clock.frameCount + 1, finger, x, y)
    Yield()
end

-- Moves the finger by dy per frame for the given number of frames, then holds it still long
-- enough for the drag's momentum to die, so that the release leaves the content where the
-- finger took it whatever the frame times were.
function Touch.drag(dy, steps)
    if not Touch.scripted then return end
    for _ = 1, steps do
        at[2] = at[2] + dy
        P.TouchMove(Clock.frameCount + 1, finger, at[1], at[2])
        Yield()
    end
    Touch.frames(30)
end

function Touch.up()
    if not Touch.scripted then return end
    P.TouchEnd(Clock.frameCount + 1, finger, at[1], at[2])
    Touch.frames(2)
end

-- A press and release in one place: a click on whatever is there.
function Touch.tap(x, y)
    Touch.down(x, y)
    Touch.up()
end

-- Waits until cond() holds or the seconds run out (never, when seconds is nil); says whether
-- it held.
function Touch.waitUntil(cond, seconds)
    local deadline = seconds and Clock.realtimeSinceStartup + seconds
    while not cond() do
        if deadline and Clock.realtimeSinceStartup > deadline then return false end
        Yield()
    end
    return true
end

-- Return, Space and Escape: the engine's key numbers for them.
local LEAVE_KEYS = { 54, 53, 55 }

-- In a window the player stays on a screen until a leave key is pressed; headless the screens
-- go on by themselves. `what` names the screen in the waiting line.
function Touch.waitForPlayer(what)
    if Touch.scripted then return end
    Tavrin.GameMgr.Log(string.format("[demo] %s waiting for the player: press Return to go on", what))
    while true do
        for _, key in ipairs(LEAVE_KEYS) do
            if Input.GetKeyDown(key) then return end
        end
        Yield()
    end
end

return Touch
