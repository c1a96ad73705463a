-- One play session: the login screen, the chat screen, the city, then a resource loaded through
-- its dependency, then quit.
local LoginScreen = require("App.Screens.LoginScreen")
local ChatScreen = require("App.Screens.ChatScreen")
local CityScreen = require("App.Screens.CityScreen")
local log = require("App.DemoLog")
local ResMgr = Tavrin.ResMgr

local Session = {}

local function quit(code)
    log("quitting with status %d", code)
    Engine.Quit(code)
end

-- The protocol schema travels in the package like the scripts do.
local function checkSchema()
    local bytes = ResMgr.GetPbFileByte("demo")
    if not bytes then
        log("protocol schema missing")
        return
    end
    local ok, pb = pcall(require, "pb")
    if ok and pb.load(bytes) then
        local encoded = pb.encode("demo.Greeting", { text = "hello", count = 3 })
        local back = pb.decode("demo.Greeting", encoded)
        log("protocol schema loaded (%d bytes); a Greeting round trip gives '%s' x%d", #bytes,
            back.text, back.count)
    else
        log("protocol schema read (%d bytes)", #bytes)
    end
end

local function loadResources()
    ResMgr.LoadAnyAsync("UI/LoginPanel.prefab", function(asset, path)
        if asset then
            local panel = asset:Instantiate()
            log("loaded %s asynchronously with its dependency; instantiated %s with %d children",
                path, panel.name, panel.transform.childCount)
        else
            log("could not load %s", path)
        end
        local welcome = ResMgr.LoadPrefab("Config/Welcome.txt", false)
        if welcome then
            log("welcome text: %s", string.gsub(welcome.text, "%s+$", ""))
        end
        quit(asset and 0 or 1)
    end, 0, false, true)
end

-- The screens run one after another in a coroutine: they wait on touches and the network
-- frame by frame. They need a game server to log in to; offline runs (the update tests start
-- many) only load the resources and quit at once.
function Session.Run()
    checkSchema()
    local server = os.getenv("TAVRIN_DEMO_GAME_SERVER")
    local host, port = string.match(server or "", "^([^:]+):(%d+)$")
    if not host then
        log("no game server configured; playing offline without the login, chat and city screens")
        loadResources()
        return
    end
    StartCoroutine(function()
        local link, account = LoginScreen.Run(host, tonumber(port))
        ChatScreen.Run(link, account or "demo-player")
        if link then link:close() end
        -- The city is where a logged-in player goes; without the game server there is none.
        if link then
            CityScreen.Run(account)
        else
            log("not logged in to the game server: no city")
        end
        loadResources()
    end)
end

return Session
