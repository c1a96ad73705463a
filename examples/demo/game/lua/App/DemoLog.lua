-- The demo's log lines: "[demo] " and a formatted message, the lines scripts/demo.sh and the
-- flow test read out of the client's log.
return function(fmt, ...)
    Tavrin.GameMgr.Log("[demo] " .. string.format(fmt, ...))
end
