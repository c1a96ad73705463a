// Reports the start of a single touch (or a left click) to a script function, for click
// effects drawn by the scripts.
#pragma once

#include "platform/engine/Component.h"
#include "platform/script/Reference.h"

namespace ui {

class ClickEffect : public engine::Component {
public:
    script::FunctionRef Lua_TouchBegan;

    ClickEffect() = default;
    ClickEffect(const ClickEffect& other) : Component(other) {}

    void SetLuaFun(script::FunctionRef f) { Lua_TouchBegan = std::move(f); }

    // With exactly one touch: its position (2-vector) in the frame it began. With fewer or
    // more touches: the mouse position (3-vector) in the frame the left button went down.
    void update() override;
};

}  // namespace ui
