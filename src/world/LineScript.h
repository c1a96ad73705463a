// Lets a script draw lines after the scene has been rendered: the script function is called
// after each camera has drawn the scene.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/render/CameraHooks.h"
#include "platform/script/Reference.h"
#include "platform/script/Value.h"

namespace world {

class LineScript : public engine::Component, public render::CameraListener {
public:
    engine::Ref<engine::Material> lineMaterial;
    script::FunctionRef Lua_DrawLine;

    void SetLuaFun(script::FunctionRef fn) { Lua_DrawLine = std::move(fn); }
    // Calls the script function with no arguments; nothing without one.
    void OnRenderObject();

    void awake() override;
    void onDestroy() override;
    void onCameraRenderObject(render::Camera&) override { OnRenderObject(); }
};

}  // namespace world
