-- Start-up script of the binding layer: per-frame event tables and coroutine helpers.
-- Read through the script reader like any other script, before any game script runs.

require "event"
require "coroutines"

UpdateBeat = event("Update")
LateUpdateBeat = event("LateUpdate")
FixedUpdateBeat = event("FixedUpdate")
