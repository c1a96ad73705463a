// Lets a swipe carry a 3D object over the ground and drop it onto the team window's drag
// container, which a script function is told about.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/gesture/Gesture.h"

namespace ui {

// While enabled it follows the gesture package's swipe start, swipe and swipe end.
class DragGer : public engine::Component {
public:
    engine::Vector3 mOldPosition;

    DragGer() = default;
    DragGer(const DragGer& other) : Component(other), mOldPosition(other.mOldPosition) {}

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void OnSwipeStart(const gesture::Gesture& g);
    // The object goes where the line from the camera through the finger (70 pixels lower, at
    // depth 15) meets the ground plane y = 0.1.
    void OnSwipe(const gesture::Gesture& g);
    // Back to where it was; disables itself and calls Game.DropEnd(x, y, instance id) with the
    // drop point in the drag container's space. A missing "UI Root", UI camera or container is
    // logged and the call skipped.
    void OnSwipeEnd(const gesture::Gesture& g);

private:
    void unsubscribe();
};

}  // namespace ui
