// Scroll view motion: drag, elastic edges, momentum, restrict-within-bounds and the
// pull-to-refresh extension points.
#include "platform/gui/ScrollView.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Spring.h"

namespace gui {

namespace {

// Turns presses and drags into motion of a panel's content and keeps that content within the clip.
// A press stops motion and forces a new measurement, drags move the content and build momentum,
// and lateUpdate coasts on what is left once the press ends. The motions made here end in
// moveRelative or in a Spring, which both shift the object and its clip offset in opposite
// directions. Edge corrections come from constrainFor, which depends on hasContent_, so bounds()
// has to run before it.
engine::Vector3 rounded(engine::Vector3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace

Panel* ScrollView::panel() const {
    return sceneObject().getComponent<Panel>();
}

void ScrollView::invalidateBounds() {
    boundsVersion_ = 0;
}

// Also refreshes hasContent_, so callers that read the flag call this first, even where the box
// itself is not needed until later.
Bounds ScrollView::bounds() {
    Panel* p = panel();
    // Without a panel the version is a constant 1, so the bounds are measured once and again only
    // after invalidateBounds() puts 0 back.
    const std::uint64_t version = p ? p->contentVersion() : 1;
    if (boundsVersion_ != version) {
        // A widget on the panel's own object (a background, say) is not content.
        bounds_ = relativeBounds(transform(), sceneObject(), false, false);
        // Extent on one axis is enough to count as content; only a box flat on both axes is
        // treated as empty.
        hasContent_ = bounds_.size().x > 0 || bounds_.size().y > 0;
        boundsVersion_ = version;
    }
    return bounds_;
}

bool ScrollView::shouldMoveHorizontally() {
    const Panel* p = panel();
    if (!p) return false;
    const float view = p->viewSize().x - 2 * p->clipSoftness.x;
    // Rounding ignores an excess under half a unit: with a view of 200 and softness 10 the room is
    // 180, so content 180.4 wide does not scroll and 181 does.
    return std::round(bounds().size().x - view) > 0;
}

bool ScrollView::shouldMoveVertically() {
    const Panel* p = panel();
    if (!p) return false;
    const float view = p->viewSize().y - 2 * p->clipSoftness.y;
    return std::round(bounds().size().y - view) > 0;
}

// Drags, coasting, edge corrections and setDragAmount all pass through here, so a locked axis is
// never moved by any of them. The z part is dropped in every mode.
engine::Vector3 ScrollView::keepMovingAxes(engine::Vector3 d) const {
    switch (movement) {
        case Movement::Horizontal:
            return {d.x, 0, 0};
        case Movement::Vertical:
            return {0, d.y, 0};
        case Movement::Unrestricted:
            return {d.x, d.y, 0};
        case Movement::Custom:
            return {d.x * customMovement.x, d.y * customMovement.y, 0};
    }
    return {};
}

// Takes the clip offset as a parameter so that drag() can test a position before moving there. For
// a view spanning -50 to 50, content from -30 to 270 has a gap on the left and gives x = -20;
// content from -270 to 30 has one on the right and gives x = 20.
engine::Vector3 ScrollView::constrainFor(const Bounds& b, engine::Vector2 offset) const {
    const Panel* p = panel();
    if (!p || !hasContent_) return {};
    const engine::Vector2 center{p->baseClipRegion.x + offset.x, p->baseClipRegion.y + offset.y};
    // Softness is taken off each side, so content at rest lies inside the faded border.
    const engine::Vector2 half = p->viewSize() * 0.5f - p->clipSoftness;
    const engine::Vector2 lo = center - half, hi = center + half;
    engine::Vector3 c;
    // Horizontal: a narrow content aligns its left edge with the view's.
    if (b.size().x < hi.x - lo.x)
        c.x = lo.x - b.min.x;
    else if (b.min.x > lo.x)
        c.x = lo.x - b.min.x;
    else if (b.max.x < hi.x)
        c.x = hi.x - b.max.x;
    // Vertical: a short content aligns its top edge with the view's.
    if (b.size().y < hi.y - lo.y)
        c.y = hi.y - b.max.y;
    else if (b.max.y < hi.y)
        c.y = hi.y - b.max.y;
    else if (b.min.y > lo.y)
        c.y = lo.y - b.min.y;
    return keepMovingAxes(c);
}

engine::Vector3 ScrollView::constrainOffset() {
    // Measured before constrainFor runs, because that reads the hasContent_ flag set here.
    const Bounds b = bounds();
    const Panel* p = panel();
    return p ? constrainFor(b, p->clipOffset) : engine::Vector3{};
}

void ScrollView::moveRelative(engine::Vector3 d) {
    engine::Transform& t = transform();
    t.setLocalPosition(t.localPosition() + d);
    // The cached bounds stay valid after a move: they are relative to this same transform, and it
    // is the clip that shifts within that space.
    if (Panel* p = panel()) p->clipOffset -= engine::Vector2(d.x, d.y);
}

void ScrollView::moveAbsolute(engine::Vector3 worldDelta) {
    moveRelative(transform().inverseTransformVector(worldDelta));
}

void ScrollView::springTo(engine::Vector3 target) {
    Spring::begin(sceneObject(), target, kSpringStrength);
}

// Works in three steps: measure the correction, drop the momentum, then spring or jump. Any drag
// effect other than MomentumAndSpring jumps even when `instant` is false.
bool ScrollView::restrictWithinBounds(bool instant) {
    const engine::Vector3 c = constrainOffset();
    // The limit is on the squared length, so corrections up to about 0.32 units are left as they
    // are. The momentum then survives too, since it is cleared only below this test.
    if (c.sqrMagnitude() <= 0.1f) return false;
    currentMomentum = {};
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        // A spring ends on whole units, while the instant path applies the exact correction. The
        // hook gets the target before the spring starts.
        engine::Vector3 target = rounded(transform().localPosition() + c);
        if (DragToRefresh* hook = _dragToRefresh.get())
            hook->scrollViewRestrictWithinBounds(c, target);
        springTo(target);
    } else {
        moveRelative(c);
    }
    return true;
}

void ScrollView::setDragAmount(float x, float y, bool) {
    Panel* p = panel();
    if (!p) return;
    // A spring left running would pull the content away from the position set below.
    disableSpring();
    const Bounds b = bounds();
    if (!hasContent_) return;
    const engine::Vector2 half = p->viewSize() * 0.5f - p->clipSoftness;
    const engine::Vector2 lo = p->clipCenter() - half, hi = p->clipCenter() + half;
    // Where the view's left and top edges go, then the motion of the content that puts them
    // there (content moves against the clip).
    const float left = b.min.x + (b.max.x - (hi.x - lo.x) - b.min.x) * x;
    // Runs downward from the top edge: content from -300 to 0 in a view 100 high at y = 0.5 gives
    // top = 0 + (-300 + 100 - 0) * 0.5 = -100, halfway through the 200 units of travel.
    const float top = b.max.y + (b.min.y + (hi.y - lo.y) - b.max.y) * y;
    moveRelative(keepMovingAxes({lo.x - left, hi.y - top, 0}));
}

// Inverse of setDragAmount on an axis that moves freely. Content from 0 to 300 with the view's
// left edge at 50 and a width of 100 gives 50 / 200 = 0.25. The result is not clamped, so content
// pulled past an edge reads below 0 or above 1.
engine::Vector2 ScrollView::dragAmount() {
    const Panel* p = panel();
    const Bounds b = bounds();
    if (!p || !hasContent_) return {};
    const engine::Vector2 half = p->viewSize() * 0.5f - p->clipSoftness;
    const engine::Vector2 lo = p->clipCenter() - half, hi = p->clipCenter() + half;
    const float spanX = b.size().x - (hi.x - lo.x), spanY = b.size().y - (hi.y - lo.y);
    // Content exactly as large as the view has no travel, and reports 0 instead of dividing by
    // zero.
    return {spanX != 0 ? (lo.x - b.min.x) / spanX : 0.0f,
            spanY != 0 ? (b.max.y - hi.y) / spanY : 0.0f};
}

void ScrollView::resetPosition() {
    // Forces setDragAmount to measure afresh, so content changed by hand just before the reset is
    // counted.
    invalidateBounds();
    currentMomentum = {};
    setDragAmount(0, 0, false);
}

void ScrollView::disableSpring() {
    // The component stays on the object, and Spring::begin finds and enables it again.
    if (Spring* s = sceneObject().getComponent<Spring>()) s->setEnabled(false);
}

void ScrollView::press(bool down) {
    if (down) {
        pressed_ = true;
        currentMomentum = {};
        // Otherwise the spring would go on moving the content under the finger.
        disableSpring();
        invalidateBounds();
        return;
    }
    // A release with no press before it does nothing, so it can neither move the content nor fire
    // onDragFinished.
    if (!pressed_) return;
    pressed_ = false;
    // Content released out of bounds loses its momentum here and springs or jumps back; content
    // within bounds keeps it and coasts.
    if (restrictWithinPanel) restrictWithinBounds(dragEffect == DragEffect::None);
    if (dragging_) {
        dragging_ = false;
        if (onDragFinished) onDragFinished();
    }
}

void ScrollView::drag(engine::Vector3 worldDelta) {
    if (!pressed_) return;
    if (!dragging_) {
        dragging_ = true;
        // Fires before the axis filter below, so a vertical drag on a horizontal view still counts
        // as a drag although nothing moves.
        if (onDragStarted) onDragStarted();
    }
    engine::Vector3 d = keepMovingAxes(transform().inverseTransformVector(worldDelta));
    if (d.sqrMagnitude() == 0) return;
    if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring) {
        // Elastic pull: a move that would leave the content past an edge goes half as far.
        const Panel* p = panel();
        const engine::Vector2 after = p->clipOffset - engine::Vector2(d.x, d.y);
        // The move is judged where it would end, so the pull back toward the edge is halved as
        // well while the content remains more than one unit out.
        if (constrainFor(bounds(), after).magnitude() > 1.0f) d *= 0.5f;
    }
    moveRelative(d);
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring)
        restrictWithinBounds(true);
    // With the default momentumAmount of 35 a move adds 0.01 * 35 * 0.67, about 0.23 of its
    // length: 10 units add about 2.3. This comes after the edge check, which may just have cleared
    // the momentum, so the newest move still counts.
    currentMomentum = engine::Vector3::lerp(currentMomentum,
                                            currentMomentum + d * (0.01f * momentumAmount), 0.67f);
}

void ScrollView::stepMomentum(float dt) {
    if (dt <= 0) return;
    // Tied to elapsed time and not to frames: 0.1 seconds halves the momentum, however many frames
    // that takes.
    const float keep = std::pow(0.5f, dt / kMomentumHalfLife);
    if (pressed_) {
        // Holding still while pressed bleeds the momentum away.
        currentMomentum *= keep;
        return;
    }
    // Resting state: leaving here keeps the final bounds check below from running again on every
    // later frame.
    if (currentMomentum.magnitude() < kMomentumEpsilon) {
        currentMomentum = {};
        return;
    }
    // The frame's share: what remains of the momentum is the distance still to coast.
    if (dragEffect != DragEffect::None) moveRelative(keepMovingAxes(currentMomentum * (1 - keep)));
    // With keep = 0.5 a momentum of 8 moves the content 4 units and leaves 4, so the whole coast
    // approaches 8 units.
    currentMomentum *= keep;
    // Momentum without springs stops dead at the edge; with springs the content may run past it
    // and is brought back once the coast ends.
    if (restrictWithinPanel && dragEffect == DragEffect::Momentum) restrictWithinBounds(true);
    if (currentMomentum.magnitude() < kMomentumEpsilon) {
        currentMomentum = {};
        if (restrictWithinPanel) restrictWithinBounds(false);
    }
}

void ScrollView::refreshHookUpdate() {
    DragToRefresh* hook = _dragToRefresh.get();
    // The holder's visibility is left untouched while the hook does not ask for refresh.
    if (!hook || !hook->needsDragToRefresh()) return;
    const engine::Vector3 c = constrainOffset();
    engine::SceneObject& holder = hook->sceneObject();
    // The holder is shown only while the content is out of bounds; a holder that carries
    // this scroll view (or is above it) is left alone, hiding it would stop the view itself.
    if (!transform().isChildOf(holder.transform()) && &holder != &sceneObject())
        holder.setActive(c.sqrMagnitude() > 30.0f);
    hook->scrollViewUpdate(c, pressed_);
}

void ScrollView::lateUpdate() {
    // Momentum goes first, so the refresh hook sees the offset after this frame's motion.
    stepMomentum(static_cast<float>(engine().clock().deltaTime()));
    refreshHookUpdate();
}

engine::Routine ScrollView::springBackAfter(double seconds) {
    co_await engine::waitSeconds(seconds);
    SpringPanelBack();
}

void ScrollView::OnDragToRefreshRecvFinish() {
    // The scripts refilled the content before telling us.
    invalidateBounds();
    if (DragToRefresh* hook = _dragToRefresh.get()) {
        // Starts at zero, so the content goes back at once unless the hook asks for a delay, in
        // seconds.
        float wait = 0.0f;
        hook->scrollViewReceiveFinished(wait);
        if (wait > 0) {
            startRoutine(springBackAfter(wait));
            return;
        }
    }
    SpringPanelBack();
}

void ScrollView::SpringPanelBack() {
    // Measured before the hook is told, so the spring below uses the offset from before
    // scrollViewSpringBack, added to the position after it.
    const engine::Vector3 c = constrainOffset();
    DragToRefresh* hook = _dragToRefresh.get();
    // Without a hook nothing springs back, not even content that is out of bounds.
    if (!hook) return;
    hook->scrollViewSpringBack();
    if (hook->refreshesAtTop() && c.sqrMagnitude() > 0.1f &&
        dragEffect == DragEffect::MomentumAndSpring)
        springTo(rounded(transform().localPosition() + c));
}

// DragStart and DragEnd are claimed but cause no action in onPointerEvent: the first drag() marks
// the start and the release in press() marks the end.
PointerEventMask ScrollView::handledEvents() const {
    return eventBit(PointerEventKind::Press) | eventBit(PointerEventKind::DragStart) |
           eventBit(PointerEventKind::Drag) | eventBit(PointerEventKind::DragEnd);
}

void ScrollView::onPointerEvent(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEventKind::Press:
            press(e.state);
            break;
        case PointerEventKind::Drag:
            drag(e.worldDelta);
            break;
        default:
            break;
    }
}

}  // namespace gui
