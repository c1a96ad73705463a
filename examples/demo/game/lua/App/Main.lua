-- Main script of the demo game, version 1 (the installed one).
local Session = require("App.Session")

local Main = {}

function Main.Start()
    Tavrin.GameMgr.Log("[demo] main script v1 (installed) running")
    Session.Run()
end

return Main
