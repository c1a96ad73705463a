// AddItemDate: the wrap-content hook-up and the item callback.
#include "ui/AddItemDate.h"

#include "platform/engine/SceneObject.h"

namespace ui {

// Connects the component to the wrap-content on its own object, so that item requests from the
// container reach the script function through OnUpdateItem. Without such a container awake stops
// early and SetWarpContentSize has no effect.
void AddItemDate::awake() {
    gui::WrapContent* w = sceneObject().getComponent<gui::WrapContent>();
    _warpContent = w ? engine::Ref<gui::WrapContent>(*w) : engine::Ref<gui::WrapContent>();
    if (!w) return;
    w->minIndex = -10;
    w->maxIndex = 0;
    // The callback captures a Ref instead of this and tests it on every call, so an item is
    // skipped once it yields null.
    engine::Ref<AddItemDate> self(*this);
    w->onInitializeItem =
        gui::WrapContent::InitializeItem([self](engine::SceneObject* go, int index, int realIndex) {
            if (AddItemDate* a = self.get()) a->OnUpdateItem(go, index, realIndex);
        });
}

void AddItemDate::SetWarpContentSize(int min, int max) {
    if (gui::WrapContent* w = _warpContent.get()) {
        w->minIndex = min;
        w->maxIndex = max;
    }
}

void AddItemDate::OnUpdateItem(engine::SceneObject* go, int index, int realIndex) {
    if (Lua_SetWarpContentSize.valid())
        Lua_SetWarpContentSize.tryInvoke("OnUpdateItem", go, index, realIndex);
}

}  // namespace ui
