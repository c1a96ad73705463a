// Input state transitions between and within frames.
#include "platform/engine/Input.h"

#include <algorithm>

namespace engine {

void Input::update(std::int64_t frame) {
    beginFrame();
    if (driver_) driver_->feed(*this, frame);
}

void Input::beginFrame() {
    for (auto& k : keys_) k &= kHeld;
    for (auto& b : buttons_) b &= kHeld;
    downThisFrame_ = false;
    scrollDelta_ = Vector2::zero();
    std::erase_if(touches_, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        if (t.endPending) {
            t.touch.deltaPosition = t.pendingPosition - t.touch.position;
            t.touch.position = t.pendingPosition;
            t.touch.phase = t.pendingPhase;
            t.endPending = false;
        } else {
            t.touch.deltaPosition = Vector2::zero();
            t.touch.phase = TouchPhase::Stationary;
        }
    }
}

void Input::reset() {
    keys_.fill(0);
    buttons_.fill(0);
    heldCount_ = 0;
    downThisFrame_ = false;
    mousePosition_ = scrollDelta_ = Vector2::zero();
    touches_.clear();
}

std::vector<Touch> Input::touches() const {
    std::vector<Touch> out;
    out.reserve(touches_.size());
    for (const auto& t : touches_) out.push_back(t.touch);
    return out;
}

void Input::press(std::uint8_t& state) {
    if (state & kHeld) return;
    state |= kHeld | kDown;
    ++heldCount_;
    downThisFrame_ = true;
}

void Input::release(std::uint8_t& state) {
    if (!(state & kHeld)) return;
    state = static_cast<std::uint8_t>((state & ~kHeld) | kUp);
    --heldCount_;
}

void Input::pressKey(KeyCode key) {
    int i = static_cast<int>(key);
    if (i > 0 && i < kKeys) press(keys_[i]);
}

void Input::releaseKey(KeyCode key) {
    int i = static_cast<int>(key);
    if (i > 0 && i < kKeys) release(keys_[i]);
}

void Input::pressMouseButton(int button) {
    if (button >= 0 && button < kMouseButtons) press(buttons_[button]);
}

void Input::releaseMouseButton(int button) {
    if (button >= 0 && button < kMouseButtons) release(buttons_[button]);
}

Input::TouchState* Input::activeTouch(int fingerId) {
    for (auto& t : touches_) {
        bool over = t.endPending || t.touch.phase == TouchPhase::Ended ||
                    t.touch.phase == TouchPhase::Canceled;
        if (t.touch.fingerId == fingerId && !over) return &t;
    }
    return nullptr;
}

void Input::touchBegin(int fingerId, Vector2 position) {
    if (activeTouch(fingerId)) return touchMove(fingerId, position);
    TouchState t;
    t.touch.fingerId = fingerId;
    t.touch.position = position;
    touches_.push_back(t);
}

void Input::touchMove(int fingerId, Vector2 position) {
    TouchState* t = activeTouch(fingerId);
    if (!t) return;
    t->touch.deltaPosition += position - t->touch.position;
    t->touch.position = position;
    if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
}

void Input::finishTouch(int fingerId, Vector2 position, TouchPhase phase, bool movePosition) {
    TouchState* t = activeTouch(fingerId);
    if (!t) return;
    if (!movePosition) position = t->touch.position;
    if (t->touch.phase == TouchPhase::Began) {
        t->endPending = true;
        t->pendingPhase = phase;
        t->pendingPosition = position;
        return;
    }
    t->touch.deltaPosition += position - t->touch.position;
    t->touch.position = position;
    t->touch.phase = phase;
}

void Input::touchEnd(int fingerId, Vector2 position) {
    finishTouch(fingerId, position, TouchPhase::Ended, true);
}

void Input::touchCancel(int fingerId) {
    finishTouch(fingerId, {}, TouchPhase::Canceled, false);
}

}  // namespace engine
