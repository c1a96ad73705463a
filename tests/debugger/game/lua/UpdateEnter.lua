-- Entry of the debugger tests' game: App/Game.lua comes from its script bundle, Remote.lua
-- from the script server when TEST_SCRIPT_URL names one.
local GameMgr = Tavrin.GameMgr
local Game = require("App.Game")
local Remote
local url = os.getenv("TEST_SCRIPT_URL")
if url and url ~= "" then
    GameMgr.SetInitArgs(function()
        return { useEditorRes = false, useLuaCode = false, useUpdateRes = false, luaUrl = url }
    end)
    Remote = require("Remote")
end

return {
    FirstInit = function()
        UpdateBeat:Add(function()
            Game.tick()
            if Remote then Remote.tick() end
        end)
    end,
}
