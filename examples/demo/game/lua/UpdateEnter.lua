-- Update entry of the demo game: brings the installed package up to the update server's
-- version, then hands over to the main script. Read from the root script bundle at boot.
local ResMgr, NetMgr, GameMgr, BaseUtil = Tavrin.ResMgr, Tavrin.NetMgr, Tavrin.GameMgr, Tavrin.BaseUtil

local UpdateEnter = {}

local TIMEOUT = 5 -- seconds per request

local function log(fmt, ...)
    GameMgr.Log("[demo] " .. string.format(fmt, ...))
end

local function installedVersion()
    return tostring(ResMgr.ReadPkgVersion())
end

-- The file list is "name|md5|size", one bundle per line.
local function parseFileList(text)
    local files, count = {}, 0
    for line in string.gmatch(text or "", "[^\r\n]+") do
        local name, md5, size = string.match(line, "^([^|]+)|(%x+)|(%d+)$")
        if name then
            files[name] = { md5 = md5, size = tonumber(size) }
            count = count + 1
        end
    end
    return files, count
end

-- version.txt on the server: "key=value" lines, among them version and datalist (the MD5 of
-- the server's datalist.bytes).
local function parseVersionFile(text)
    local fields = {}
    for key, value in string.gmatch(text or "", "([%w_]+)=([^\r\n]*)") do
        fields[key] = value
    end
    if fields.version and fields.datalist and #fields.datalist == 32 then
        return fields
    end
    return nil
end

-- Without a reason the update has just been applied; otherwise the reason says what runs.
local function startGame(reason)
    if reason then log("%s", reason) end
    local Main = require("App.Main")
    Main.Start()
end

-- Downloads the bundles one after another; calls done(okCount, failedNames).
local function downloadAll(baseUrl, wanted, done)
    local index, ok, failed = 0, 0, {}
    local function nextFile()
        index = index + 1
        local item = wanted[index]
        if not item then
            done(ok, failed)
            return
        end
        log("downloading %d/%d: %s (%d bytes)", index, #wanted, item.name, item.size)
        NetMgr.DownLoadFileToUpdateByUrl(baseUrl .. "data/" .. item.name, item.name, "data", item.md5,
            function(code, status, fileName)
                if code == 1 then
                    ok = ok + 1
                    log("verified %s (md5 %s)", fileName, item.md5)
                else
                    failed[#failed + 1] = fileName
                    log("download of %s failed: %s (code %d)", fileName, tostring(status), code)
                end
                nextFile()
            end, TIMEOUT)
    end
    nextFile()
end

-- Drops what this run downloaded so that a failed update leaves the installed version intact.
local function discard(wanted)
    for _, item in ipairs(wanted) do
        BaseUtil.DeleteFile(BaseUtil.ResUpdateDataPath .. item.name)
    end
    ResMgr.ReInitMgr()
end

-- MD5 of the file list in the update root: the list of the last completed update (nil if none).
local function committedListMd5()
    local ok, md5 = pcall(BaseUtil.md5file, BaseUtil.ResUpdatePath .. "datalist.bytes")
    return ok and md5 or nil
end

-- The file list is the update's commit point: saved only after every bundle is verified, so a
-- run killed before it leaves the installed version running (see docs/packages.md).
local function finishUpdate(baseUrl, server, wanted)
    NetMgr.DownLoadFileToUpdateByUrl(baseUrl .. "datalist.bytes", "datalist.bytes", "", server.datalist,
        function(code, status)
            if code ~= 1 then
                discard(wanted)
                startGame("the server's file list could not be saved (" .. tostring(status) ..
                    "); running the installed version " .. installedVersion())
                return
            end
            BaseUtil.WriteFile("_v_base", GameMgr.BasicVersion)
            ResMgr.ReInitMgr()
            log("update to version %s complete: %d file(s) downloaded and verified", server.version, #wanted)
            startGame()
        end, TIMEOUT)
end

local function compareAndDownload(baseUrl, server, serverListText, updatedHashes)
    local installed = parseFileList(ResMgr.GetCurFileListStr(false))
    local remote, remoteCount = parseFileList(serverListText)
    local wanted = {}
    for name, info in pairs(remote) do
        local have = updatedHashes[name] or (installed[name] and installed[name].md5)
        if have ~= info.md5 then
            wanted[#wanted + 1] = { name = name, md5 = info.md5, size = info.size }
        end
    end
    table.sort(wanted, function(a, b) return a.name < b.name end)
    log("server version %s lists %d bundle(s); %d to download", server.version, remoteCount, #wanted)
    if #wanted == 0 then
        -- Every bundle may be here from a run killed before it saved the file list: the update
        -- counts only once its list is saved, so save it now.
        if next(updatedHashes) and committedListMd5() ~= server.datalist then
            log("the update's bundles are all here but it was not completed; completing it")
            finishUpdate(baseUrl, server, wanted)
            return
        end
        startGame("nothing to download: already at version " .. server.version)
        return
    end
    downloadAll(baseUrl, wanted, function(_, failed)
        if #failed > 0 then
            log("%d of %d download(s) failed verification; nothing of this update is kept", #failed, #wanted)
            discard(wanted)
            startGame("update not applied; running the installed version " .. installedVersion())
            return
        end
        finishUpdate(baseUrl, server, wanted)
    end)
end

-- Hashes of bundles already in the update directory, one file per frame.
local function hashUpdated(done)
    ResMgr.GetResMd5Info(function(progress, list)
        if progress < 1 then
            return
        end
        local hashes = {}
        for _, entry in ipairs(list or {}) do
            local name, md5 = string.match(entry, "^(.-)|(%x+)$")
            if name then hashes[name] = md5 end
        end
        done(hashes)
    end)
end

-- Development loop: with a script server set, every later script read asks it first.
local function useScriptServer()
    local scriptUrl = os.getenv("TAVRIN_DEMO_SCRIPT_URL")
    if not scriptUrl or scriptUrl == "" then return end
    GameMgr.SetInitArgs(function()
        return { useEditorRes = false, useLuaCode = true, useUpdateRes = true, luaUrl = scriptUrl }
    end)
    log("scripts are read from %s first", scriptUrl)
end

function UpdateEnter.FirstInit()
    useScriptServer()
    local baseUrl = os.getenv("TAVRIN_DEMO_UPDATE_URL")
    log("installed package version %s, base version %s", installedVersion(), GameMgr.BasicVersion)
    if not baseUrl or baseUrl == "" then
        startGame("no update server configured; running the installed version " .. installedVersion())
        return
    end
    if string.sub(baseUrl, -1) ~= "/" then baseUrl = baseUrl .. "/" end
    log("checking %s for updates", baseUrl)
    NetMgr.GetContentByUrl(baseUrl .. "version.txt", function(code, text)
        local server = code == 1 and parseVersionFile(text)
        if not server then
            startGame("update server unreachable at " .. baseUrl .. " (" .. tostring(text) ..
                "); running the installed version " .. installedVersion())
            return
        end
        NetMgr.GetAbContentByUrl(baseUrl .. "datalist.bytes", "datalist.bytes", function(listCode, listText)
            if listCode ~= 1 then
                startGame("the server's file list failed its check (" .. tostring(listText) ..
                    "); running the installed version " .. installedVersion())
                return
            end
            hashUpdated(function(hashes)
                compareAndDownload(baseUrl, server, listText, hashes)
            end)
        end, server.datalist, TIMEOUT)
    end, TIMEOUT)
end

return UpdateEnter
