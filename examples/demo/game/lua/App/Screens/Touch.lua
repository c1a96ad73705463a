-- Scripted input for the headless demo: one injected touch event per frame, each call
-- returning in the frame its event was routed. Runs inside a coroutine.
local P = UI.Pointer

local Touch = {}
local finger, at = 0, nil

function Touch.frames(n)
    for _ = 1, n do Yield() end
end

function Touch.down(x, y)
    at = { x, y }
    P.TouchBegin(Clock.frameCount + 1, finger, x, y)
    Yield()
end

-- Moves the finger by dy per frame for the given number of frames, then holds it still long
-- enough for the drag's momentum to die, so that the release leaves the content where the
-- finger took it whatever the frame times were.
function Touch.drag(dy, steps)
    for _ = 1, steps do
        at[2] = at[2] + dy
        P.TouchMove(Clock.frameCount + 1, finger, at[1], at[2])
        Yield()
    end
    Touch.frames(30)
end

function Touch.up()
    P.TouchEnd(Clock.frameCount + 1, finger, at[1], at[2])
    Touch.frames(2)
end

-- Waits until cond() holds or the seconds run out; says whether it held.
function Touch.waitUntil(cond, seconds)
    local deadline = Clock.realtimeSinceStartup + seconds
    while not cond() do
        if Clock.realtimeSinceStartup > deadline then return false end
        Yield()
    end
    return true
end

return Touch
