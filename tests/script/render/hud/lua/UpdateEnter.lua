-- A head-up display from a packed prefab under the UI root: alone on the screen first (the UI
-- camera clears it), then over a scene camera and a box from a prefab.
local function untilFrame(n) while Clock.frameCount < n do Yield() end end

return {
  FirstInit = function()
    StartCoroutine(function()
      local hud = Tavrin.ResMgr.LoadPrefab("UI/Hud.prefab", false):Instantiate()
      hud.transform:SetParent(Engine.Find("UI Root").transform, false)
      untilFrame(3)
      local stage = Tavrin.ResMgr.LoadPrefab("World/Stage.prefab", false):Instantiate()
      local cam = stage.transform:Find("Main Camera").sceneObject:GetComponent(Camera)
      print(string.format("camera %s %.1f %d", tostring(Camera.main == cam), cam.orthographicSize,
                          cam.clearFlags))
      untilFrame(6)
      Engine.Quit(0)
    end)
  end,
}
