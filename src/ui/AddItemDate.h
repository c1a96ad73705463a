// Fills the items of a wrap-content container through a script function.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/WrapContent.h"
#include "platform/script/Reference.h"

namespace ui {

class AddItemDate : public engine::Component {
public:
    script::FunctionRef Lua_SetWarpContentSize;
    engine::Ref<gui::WrapContent> _warpContent;

    AddItemDate() = default;
    AddItemDate(const AddItemDate& other) : Component(other) {}

    // Takes its object's wrap-content, sets the index range to -10..0 and becomes its filler.
    void awake() override;
    void SetWarpContentSize(int min, int max);
    void SetLua_SetWarpContentSize(script::FunctionRef f1) {
        Lua_SetWarpContentSize = std::move(f1);
    }
    // Calls the script function with ("OnUpdateItem", go, index, realIndex) when one is set.
    void OnUpdateItem(engine::SceneObject* go, int index, int realIndex);
};

}  // namespace ui
