// Fills the resource layer's hooks into the boot layer (names, versions, script bundles).
#pragma once

namespace boot {

/// Points resources::GameLinks at GameMgr's AppName and BasicVersion (and at the script bundle
/// reader once one exists). Idempotent; called before the managers are created.
void linkResources();

}  // namespace boot
