// After a drag, springs the scroll view so the child nearest the clip's centre sits on it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/ScrollView.h"
#include "platform/script/Delegate.h"

namespace gui {

// On the object whose children are the items (under the scroll view's panel object).
class CenterOnChild : public engine::Component {
public:
    float springStrength = 8.0f;
    script::Delegate<void(engine::SceneObject*)> onCenter;

    engine::SceneObject* centeredObject() const { return centered_.get(); }
    // Finds the active child nearest the clip's centre and centres it.
    void recenter();
    // Springs the view so `target`'s position sits on the clip's centre (along the moving axes).
    void centerOn(engine::SceneObject& target);

    void start() override;
    void onDestroy() override;

private:
    ScrollView* scrollView() const;

    engine::Ref<engine::SceneObject> centered_;
    engine::Ref<ScrollView> subscribed_;
    script::Delegate<void()> hook_;
};

}  // namespace gui
