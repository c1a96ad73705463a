-- Served by the script server, not packed.
local Remote = { ticks = 0 }

function Remote.tick()
    Remote.ticks = Remote.ticks + 1 -- @remote
end

return Remote
