-- Keeps each screen up until the frame the demo captures it at: TAVRIN_DEMO_CAPTURE_AT holds
-- the frames given to the client's --capture-at, one per screen in the order they are shown.

local Capture = {}

local frames = {}
for n in string.gmatch(os.getenv("TAVRIN_DEMO_CAPTURE_AT") or "", "%d+") do
    frames[#frames + 1] = tonumber(n)
end

-- The frame the screen of this index is captured at, or nil when it is not captured (a screen
-- may time its last moves to it).
function Capture.frameOf(index)
    return frames[index]
end

-- Returns a note for the screen's log line.
function Capture.hold(index)
    local frame = frames[index]
    if not frame then return "not captured" end
    if Clock.frameCount >= frame then
        return string.format("ready at frame %d, too late for its capture at frame %d",
            Clock.frameCount, frame)
    end
    -- Two frames past it: the capture is taken after the frame's drawing.
    while Clock.frameCount < frame + 2 do Yield() end
    return string.format("captured at frame %d", frame)
end

return Capture
