-- One misspelt member among correct uses of the client's globals: luacheck with the generated
-- configuration must report exactly that one.
local mgr = Tavrin.NetMgr
local frames = Clock.frameCount
UpdateBeat:Add(function() end)
StartCoroutine(function()
  WaitForSeconds(0.5)
  Tavrin.NetMgr.TcpConect(1, "127.0.0.1", 9000, 5)
end)
Log.Info(tostring(mgr) .. tostring(frames) .. tostring(Ease.Linear))
