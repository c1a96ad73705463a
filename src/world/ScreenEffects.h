// What the screen-effect components share: the device support check and the lazily made
// effect material.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Shader.h"

namespace world {

// With image effects and render targets supported, true; otherwise logs the warning, disables
// `component` and answers false.
bool checkScreenEffectSupport(engine::Component& component);

// The effect material for `shader`: none without a shader or for an unsupported one; the held
// material when it uses that shader; else a new one made from it, stored in `held`.
engine::Material* screenEffectMaterial(engine::Component& component, engine::Shader* shader,
                                       engine::Ref<engine::Material>& held);

// Side of a downsampled target: at least one pixel, and a divisor below 1 counts as 1.
int downsampled(int side, int divisor);

}  // namespace world
