-- A head-up display from a packed prefab under the UI root: alone on the screen first (the UI
-- camera clears it), then over a scene camera's background.
local function untilFrame(n) while Clock.frameCount < n do Yield() end end

return {
  FirstInit = function()
    StartCoroutine(function()
      local hud = Tavrin.ResMgr.LoadPrefab("UI/Hud.prefab", false):Instantiate()
      hud.transform:SetParent(Engine.Find("UI Root").transform, false)
      untilFrame(3)
      local cam = Engine.CreateObject("Main Camera")
      local c = cam:AddComponent(Camera)
      c.clearFlags = 2
      c.backgroundColor = Color.New(0.5, 0.25, 0, 1)
      untilFrame(6)
      Engine.Quit(0)
    end)
  end,
}
