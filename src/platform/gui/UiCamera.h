// The UI camera: screen and world conversions, pointer routing, and the frame's draw list.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/DrawList.h"
#include "platform/gui/DrawListBuilder.h"
#include "platform/gui/PointerHandler.h"

namespace engine {
class Engine;
}

namespace gui {

// One finger, or the mouse's left button (id -1).
struct TouchState {
    int id = 0;
    bool down = false;
    bool dragStarted = false;
    engine::Vector2 position;
    engine::Vector2 pressPosition;
    engine::Vector2 lastPosition;  // where the last drag delta was measured from
    engine::Ref<engine::SceneObject> pressed;
    engine::Ref<engine::SceneObject> dragged;
    engine::Ref<engine::SceneObject> current;  // under the pointer now
    engine::Ref<engine::SceneObject> last;     // under the pointer the frame before
};

// Sits on the child "Camera" of the UI root and routes the engine's input over the root's
// tree, right after the input phase of each frame (before any update):
// - a pointer going down presses the top-most hit (panel depth, then widget depth, then tree
//   order) and selects it;
// - moving more than dragThreshold pixels from the press point starts a drag of the pressed
//   object; from then on each motion is a drag notification (the first one carries the whole
//   motion since the press);
// - going up ends the drag and drops the dragged object on what is under the pointer, then
//   releases the press; without a drag, a release over the pressed object is a click;
// - the mouse also hovers and scrolls; Return submits and other keys go to the selected object.
// Each notification goes to the components of the target that handle it, else up the parents.
// Objects destroyed meanwhile are skipped (handles read empty).
class UiCamera : public engine::Component {
public:
    static constexpr std::size_t kMaxTouches = 16;

    float orthographicSize = 1.0f;  // half the screen height in world units
    float dragThreshold = 4.0f;     // pixels
    bool useMouse = true;
    bool useTouch = true;

    engine::Vector3 screenToWorld(engine::Vector2 pixels) const;
    engine::Vector2 worldToScreen(engine::Vector3 world) const;

    // The top-most object with a hit box under the pixel, or nullptr.
    engine::SceneObject* raycast(engine::Vector2 pixels) const;
    // The object the pointer tests and draw lists cover: the camera's parent (the UI root).
    engine::SceneObject& treeRoot() const;

    // The touch being routed (nullptr outside routing); its fields may be rewired by handlers.
    TouchState* currentTouch() { return currentTouch_; }
    const std::vector<TouchState>& touches() const { return touches_; }
    // The touch of that id (a finger id, or -1 for the mouse), or nullptr.
    TouchState* findTouch(int id);
    engine::SceneObject* selectedObject() const { return selected_.get(); }
    engine::SceneObject* hoveredObject() const { return hovered_.get(); }

    // Sends a notification to `target` or the nearest parent handling it; whether one did.
    bool notify(engine::SceneObject* target, PointerEvent event);

    // Routes this frame's input now (the camera does it by itself every frame).
    void processInput();

    // The draw list of the last frame rendered (built before the render phase).
    const DrawList& drawList() const { return drawList_; }
    void rebuildDrawList();

    // The UI camera of the engine's "UI Root", or nullptr.
    static UiCamera* find(engine::Engine& engine);

    void awake() override;
    void onDestroy() override;
    void onPreRender() override { rebuildDrawList(); }

private:
    TouchState& touch(int id);
    void pointerDown(TouchState& t, engine::Vector2 p);
    void pointerMove(TouchState& t, engine::Vector2 p);
    void pointerUp(TouchState& t, engine::Vector2 p);
    void hover(engine::Vector2 p);
    void keys();
    PointerEvent event(PointerEventKind kind, const TouchState* t) const;

    std::vector<TouchState> touches_;
    TouchState* currentTouch_ = nullptr;
    engine::Ref<engine::SceneObject> selected_;
    engine::Ref<engine::SceneObject> hovered_;
    engine::Vector2 lastMouse_{-1.0f, -1.0f};
    DrawList drawList_;
    DrawListBuilder builder_;
    int inputCallback_ = 0;
};

// The scene object "UI Root" with its Root and a child "Camera" holding the UI camera, in the
// scene objects are being made in.
engine::SceneObject& createUiRoot(engine::Engine& engine);

}  // namespace gui
