// Dragging a panel's content under its clip rectangle, with momentum, edges and springs.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/DragToRefresh.h"
#include "platform/gui/PointerHandler.h"
#include "platform/script/Delegate.h"

namespace gui {

class Panel;

enum class Movement : std::uint8_t { Horizontal, Vertical, Unrestricted, Custom };
enum class DragEffect : std::uint8_t { None, Momentum, MomentumAndSpring };

// Sits on the panel's object. The content is every widget under that object; dragging moves
// the object and moves the panel's clip offset against it (moveRelative), so the clip stays
// where it is in the world while the content slides.
//
// Content bounds are measured once and reused until the panel's content version changes
// (widgets under it resized, moved by Grid/Table, activated or deactivated) or a press starts;
// code that moves content transforms by hand calls invalidateBounds().
class ScrollView : public engine::Component, public PointerHandler {
public:
    static constexpr float kMomentumHalfLife = 0.1f;  // seconds
    static constexpr float kMomentumEpsilon = 0.0001f;
    static constexpr float kSpringStrength = 8.0f;

    Movement movement = Movement::Horizontal;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = false;
    float momentumAmount = 35.0f;
    engine::Vector2 customMovement{1.0f, 0.0f};  // axes weights for Movement::Custom
    engine::Vector3 currentMomentum;
    script::Delegate<void()> onDragStarted;
    script::Delegate<void()> onDragFinished;
    engine::Ref<DragToRefresh> _dragToRefresh;

    Panel* panel() const;
    bool isDragging() const { return dragging_; }
    bool isPressed() const { return pressed_; }

    // Content bounds in panel space (cached; see above).
    Bounds bounds();
    void invalidateBounds();
    bool shouldMoveHorizontally();
    bool shouldMoveVertically();
    // The offset that brings the content inside the clip rectangle less softness, along the
    // moving axes (zero without a panel or content).
    engine::Vector3 constrainOffset();

    // Content moves by d: the object's local position += d, the clip offset -= (d.x, d.y).
    void moveRelative(engine::Vector3 d);
    // A world-space motion taken into panel space first.
    void moveAbsolute(engine::Vector3 worldDelta);
    // Springs (or with `instant`, jumps) the content back into bounds; whether it moved.
    bool restrictWithinBounds(bool instant);
    // 0: the content's start edge (left, top) at the view's; 1: its end edge at the view's.
    // There are no scroll bars here, so updateScrollbars changes nothing.
    void setDragAmount(float x, float y, bool updateScrollbars);
    engine::Vector2 dragAmount();
    void disableSpring();
    // Resets to the start edges (drag amount 0, 0) and stops any motion.
    void resetPosition();

    // Pointer side (the camera calls these through onPointerEvent; tests may call them).
    void press(bool pressed);
    void drag(engine::Vector3 worldDelta);

    // Pull-to-refresh: the scripts' "data is in" (extension point 3) and the send-back (4).
    void OnDragToRefreshRecvFinish();
    void SpringPanelBack();

    PointerEventMask handledEvents() const override;
    void onPointerEvent(const PointerEvent& event) override;
    void lateUpdate() override;

    // One frame of momentum of `dt` seconds (what lateUpdate does with the frame time).
    void stepMomentum(float dt);

private:
    engine::Vector3 keepMovingAxes(engine::Vector3 d) const;
    engine::Vector3 constrainFor(const Bounds& b, engine::Vector2 clipOffset) const;
    void springTo(engine::Vector3 target);
    void refreshHookUpdate();
    engine::Routine springBackAfter(double seconds);

    Bounds bounds_{};
    bool hasContent_ = false;
    std::uint64_t boundsVersion_ = 0;  // 0: never measured
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace gui
