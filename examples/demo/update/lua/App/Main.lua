-- Main script of the demo game, version 2 (delivered by the hot update).
local Session = require("App.Session")

local Main = {}

function Main.Start()
    Tavrin.GameMgr.Log("[demo] main script v2 (from the update) running")
    Session.Run()
end

return Main
