-- The game's flow: its screens one after another in a coroutine (they wait frame by frame for
-- touches), then quit.
local LeaderboardScreen = require("App.Screens.LeaderboardScreen")

local Main = {}

function Main.Start()
    StartCoroutine(function()
        LeaderboardScreen.Run()
        Engine.Quit(0)
    end)
end

return Main
