// Pull-to-refresh rings, the refresh start on release, and the send-back.
#include "ui/UIScrollViewDragToRefresh.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Bounds.h"

namespace ui {

namespace {

// Starting at the top and going clockwise.
constexpr float kRingAngles[UIScrollViewDragToRefresh::kRingSize] = {90,  60,  30,  360, 330, 300,
                                                                     270, 240, 210, 180, 150, 120};

}  // namespace

// Narrowed to float to match the start, end and delta fields it is stored in and compared with.
float UIScrollViewDragToRefresh::realtimeSinceStartup() const {
    return static_cast<float>(engine().clock().realtimeSinceStartup());
}

// Can be called on each pulled frame: once the list has entries, it returns without adding more.
void UIScrollViewDragToRefresh::InitRotateCycle(gui::Sprite* sprite, Ring& list) {
    // A side switched on without its template is a configuration fault: nothing to draw.
    if (!list.empty() || !sprite) return;
    // The order of the angles becomes the order in the list, and DragRotateCycle reveals sprites
    // from index 0, so the ring fills clockwise from the top.
    for (float angle : kRingAngles) CloneRotateCycle(*sprite, list, kRingRadius, angle);
}

void UIScrollViewDragToRefresh::CloneRotateCycle(gui::Sprite& sprite, Ring& list, float halfRange,
                                                 float angle) {
    engine::SceneObject& original = sprite.sceneObject();
    engine::Transform* parent = original.transform().parent();
    // A template without a parent is copied without one too, since there is no object to add the
    // child to.
    engine::SceneObject& copy =
        parent ? gui::addChild(parent->sceneObject(), &original) : engine().instantiate(original);
    const engine::Vector3 at = original.transform().localPosition();
    // Degrees to radians. With a radius of 20, angle 90 puts the copy 20 above the template and
    // angle 360 puts it 20 to the right.
    const float radians = angle * 0.017453292f;
    engine::Transform& t = copy.transform();
    t.setLocalPosition(
        {at.x + std::cos(radians) * halfRange, at.y + std::sin(radians) * halfRange, 0});
    t.setLocalScale({0.5f, 0.5f, 0.5f});
    t.setRotation(engine::Quaternion::euler({0, 0, angle}));
    // Stays hidden until DragRotateCycle finds the pull long enough for its index.
    copy.setActive(false);
    list.push_back(copy);
}

void UIScrollViewDragToRefresh::DragRotateCycle(Ring& list, engine::Vector3 constraint) {
    // Index of the last sprite to show, so one more than n are visible. A pull of 30 gives 30 /
    // 8.33 = 3.6, n = 3 and four sprites; just under 100 gives n = 11, the full ring. A shorter
    // pull hides sprites again.
    const int n = static_cast<int>(std::floor(std::abs(constraint.y) / kUnitsPerSprite));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (engine::SceneObject* o = list[i].get()) o->setActive(static_cast<int>(i) <= n);
}

void UIScrollViewDragToRefresh::RunRotateCycle(Ring& list, float speed) {
    // Scaled by the frame time so the spin does not depend on the frame rate: 200 degrees per
    // second over 0.02 seconds turns a sprite by 4 degrees.
    const float degrees = speed * static_cast<float>(engine().clock().deltaTime());
    for (auto& ref : list)
        if (engine::SceneObject* o = ref.get())
            o->transform().rotate(engine::Vector3::forward(), degrees, engine::Space::World);
}

void UIScrollViewDragToRefresh::hideRing(Ring& list) {
    for (auto& ref : list)
        if (engine::SceneObject* o = ref.get()) o->setActive(false);
}

// A positive constraint.y is a pull past the top, a negative one past the bottom. Between 1 and
// the threshold the ring fills with the distance; beyond the threshold it spins. At exactly the
// threshold neither branch applies and the ring keeps its state.
void UIScrollViewDragToRefresh::OnScrollViewUpdate(engine::Vector3 constraint, bool bPressed) {
    const float y = constraint.y;
    if (_isDragToRefreshTop) {
        if (bPressed && y > kThreshold) {
            RunRotateCycle(_listRotateCycleTop, _rotateSpeed);
            return;
        }
        if (bPressed && y > 1 && y < kThreshold) {
            InitRotateCycle(_rotateSpriteTop.get(), _listRotateCycleTop);
            DragRotateCycle(_listRotateCycleTop, constraint);
            return;
        }
        // Runs whether pressed or not, so after a short pull is let go the ring disappears once
        // the content is back within 1 unit.
        if (y <= 1) hideRing(_listRotateCycleTop);
    }
    if (_isDragToRefreshBottom && bPressed) {
        if (y < -kThreshold) {
            RunRotateCycle(_listRotateCycleBottom, _rotateSpeed);
        } else if (y > -kThreshold && y < -1) {
            InitRotateCycle(_rotateSpriteBottom.get(), _listRotateCycleBottom);
            DragRotateCycle(_listRotateCycleBottom, constraint);
        }
    }
}

// Returns true when toPos was shifted to the parking position, and false with toPos untouched when
// the pull was too short or that side is off.
bool UIScrollViewDragToRefresh::OnScrollViewRestrictWithinBounds(engine::Vector3 constraint,
                                                                 engine::Vector3& toPos) {
    if (constraint.y > kThreshold && _isDragToRefreshTop) {
        // One refresh at a time, for both sides together. The flag is set before the script call,
        // so a nested call from the script finds a refresh running and starts no other. The
        // parking below still applies while one runs.
        if (!IsLoadingNow()) {
            _isLoadingTop = true;
            _timeDragToRefreshStart = realtimeSinceStartup();
            if (onDragToRefreshTop) onDragToRefreshTop();
        }
        toPos.y -= 100.0f;
        return true;
    }
    if (constraint.y < -kThreshold && _isDragToRefreshBottom) {
        if (!IsLoadingNow()) {
            _isLoadingBottom = true;
            _timeDragToRefreshStart = realtimeSinceStartup();
            if (onDragToRefreshBottom) onDragToRefreshBottom();
        }
        toPos.y += 105.0f;  // the bottom parks 105 out, not 100
        return true;
    }
    return false;
}

// Keeps the refresh visible for at least _timeDragToRefreshDelta seconds. True means the content
// can go back now and leaves val alone; false puts the remaining wait into val. With a delta of 1
// and 0.3 seconds elapsed, val becomes 0.7.
bool UIScrollViewDragToRefresh::OnScrollViewRecvFinish(float& val) {
    if (!IsNeedDragToRefresh()) return true;
    // Both templates are hidden; a scene that configures one side only has one, and the
    // missing one is skipped rather than dereferenced.
    for (gui::Sprite* s : {_rotateSpriteTop.get(), _rotateSpriteBottom.get()})
        if (s) s->sceneObject().setActive(false);
    _timeDragToRefreshEnd = realtimeSinceStartup();
    const float elapsed = _timeDragToRefreshEnd - _timeDragToRefreshStart;
    if (elapsed > _timeDragToRefreshDelta) return true;
    val = _timeDragToRefreshDelta - elapsed;
    return false;
}

// Clearing the flags stops the spin in onEndOfFrame and lets the next pull start a refresh. The
// ring sprites are hidden, not destroyed, so later pulls reuse them.
void UIScrollViewDragToRefresh::OnScrollViewSpringPanelBack() {
    _isLoadingTop = false;
    _isLoadingBottom = false;
    hideRing(_listRotateCycleTop);
    hideRing(_listRotateCycleBottom);
}

void UIScrollViewDragToRefresh::onEndOfFrame() {
    if (_isLoadingTop) RunRotateCycle(_listRotateCycleTop, _rotateSpeed);
    if (_isLoadingBottom) RunRotateCycle(_listRotateCycleBottom, _rotateSpeed);
}

}  // namespace ui
