-- Update entry of the screen example: no hot update, straight to the game's flow.
return {
    FirstInit = function()
        require("App.Main").Start()
    end,
}
