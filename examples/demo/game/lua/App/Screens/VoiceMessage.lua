-- A voice message through the voice-chat bridge: recorded until the speaker falls silent,
-- uploaded and recognised as the recording stops, then played back from where it was stored.
-- Runs inside a coroutine; every reply is waited for with a time limit.
local Touch = require("App.Screens.Touch")

local VoiceMessage = {}

local APP_ID = 24
local SPEECH_ENGLISH, OUT_SIMPLIFIED = 3, 0
local LOUD, QUIET_CHUNKS, LONGEST = 20, 5, 8 -- volume 0-100; chunks of 100 ms; seconds
local LOGIN_WAIT = 1 -- seconds

local function field(json, key)
    return json and string.match(json, '"' .. key .. '"%s*:%s*"([^"]*)"')
end

-- The bridge reports (type, JSON); replies are kept by type for the coroutine to pick up.
local function open()
    local object = SceneObject.New("VoiceChat")
    local vocal = object:AddComponent(VocalCallBack)
    local replies, mic = {}, { chunks = 0, heard = false, quiet = 0, last = 0 }
    vocal:SetLuaFun(function(kind, data)
        if kind == "Volume" then
            local v = tonumber(data) or 0
            mic.chunks = mic.chunks + 1
            mic.heard = mic.heard or v >= LOUD
            mic.quiet = v < LOUD and mic.quiet + 1 or 0
            mic.last = Clock.realtimeSinceStartup
        else
            replies[kind] = data
        end
    end)
    return object, vocal, replies, mic
end

local function await(replies, kind, seconds)
    Touch.waitUntil(function() return replies[kind] ~= nil end, seconds)
    return replies[kind]
end

-- Until the speaker has been quiet for half a second after speaking, or the microphone has
-- nothing more to give.
local function recordUntilSilent(mic)
    local started = Clock.realtimeSinceStartup
    Touch.waitUntil(function()
        local now = Clock.realtimeSinceStartup
        return (mic.heard and mic.quiet >= QUIET_CHUNKS) or (mic.chunks > 0 and now - mic.last > 0.4)
            or now - started > LONGEST
    end, LONGEST + 1)
end

local function failed(what, json)
    if not json then return nil, string.format("voice message %s (not answered)", what) end
    return nil, string.format("voice message %s (result %s: %s)", what, tostring(field(json, "result")),
        field(json, "msg") or "")
end

-- Returns the message ({ text, seconds, url }) and the outcome for the log, or nil and the outcome.
local function record(vocal, replies, mic, loginBy)
    if field(replies.Init, "result") ~= "0" then
        return failed("not possible: voice chat not initialised", replies.Init)
    end
    if field(await(replies, "Login", loginBy - Clock.realtimeSinceStartup), "result") ~= "0" then
        return failed("not possible: no voice login", replies.Login)
    end
    vocal:SpeechSetLanguage(SPEECH_ENGLISH, OUT_SIMPLIFIED)
    local code = vocal:RecordStartRequest(0, "chat")
    if code ~= 0 then
        return nil, string.format("voice message not recorded: the recording did not start (code %d)", code)
    end
    recordUntilSilent(mic)
    vocal:RecordStopRequest()
    local stop = await(replies, "RecordStop", 5)
    if field(stop, "result") ~= "0" then return failed("not recorded", stop) end
    local upload = await(replies, "Upload", 10)
    if field(upload, "result") ~= "0" then return failed("not uploaded", upload) end
    local speech = await(replies, "RecordSpeech", 20)
    if field(speech, "result") ~= "0" then return failed("not recognised", speech) end
    local msg = {
        text = field(speech, "text"), seconds = tonumber(field(stop, "time")), url = field(upload, "url")
    }
    -- Played from the voice store, as a receiver would hear it.
    vocal:RecordStartPlayRequest("", msg.url)
    local play = await(replies, "RecordPlay", 20)
    if field(play, "result") ~= "0" then return failed("not played", play) end
    return msg, string.format("voice message recorded (%d s), uploaded, played and recognised: %s",
        msg.seconds, msg.text)
end

-- Logs in to voice chat; Send then records. The vendor services answer a login at once, so a
-- login not answered within a second means there are none (the bridge is inert without them)
-- and other work can go on meanwhile.
function VoiceMessage.Begin(account)
    local object, vocal, replies, mic = open()
    vocal:Init(APP_ID)
    if field(replies.Init, "result") == "0" then vocal:Login(account, "demo") end
    return { object = object, vocal = vocal, replies = replies, mic = mic,
             loginBy = Clock.realtimeSinceStartup + LOGIN_WAIT }
end

function VoiceMessage.Send(session)
    local msg, outcome = record(session.vocal, session.replies, session.mic, session.loginBy)
    Engine.DestroyImmediate(session.object)
    return msg, outcome
end

return VoiceMessage
