// Input state transitions between and within frames.
#include "platform/engine/Input.h"

#include <algorithm>

namespace engine {

namespace {

// One code point at text[i], advancing i; a malformed byte reads as U+FFFD.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead. For example 0xC3 >> 5 is 6, so two bytes are expected.
    const int length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    // The mask strips the length bits from the lead byte: 0xC3 & 0x1F is 3, and a following 0xA9
    // gives (3 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded again
            // by itself: C3 41 yields U+FFFD and then 'A'.
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

}  // namespace

void Input::update(std::int64_t frame) {
    // Clearing must come before the driver feeds, or the new frame's down and up flags and events
    // would be wiped before anyone could query them.
    beginFrame();
    if (driver_) driver_->feed(*this, frame);
}

void Input::beginFrame() {
    // Masking with kHeld drops kDown and kUp but keeps keys that are still down, so heldCount_
    // needs no change here.
    for (auto& k : keys_) k &= kHeld;
    for (auto& b : buttons_) b &= kHeld;
    downThisFrame_ = false;
    scrollDelta_ = Vector2::zero();
    events_.clear();
    // Finished touches go before pending ends are applied below. In the other order, a touch just
    // turned Ended would be erased in the same call and its end never seen.
    std::erase_if(touches_, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        // The touch began and finished within the previous frame; its stored end becomes visible
        // now and the next beginFrame erases it.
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

// The driver and the acceleration reading are kept. heldCount_ has to be zeroed together with the
// flags, because anyKey() trusts the count alone.
void Input::reset() {
    keys_.fill(0);
    buttons_.fill(0);
    heldCount_ = 0;
    downThisFrame_ = false;
    mousePosition_ = scrollDelta_ = Vector2::zero();
    touches_.clear();
    events_.clear();
}

std::vector<Touch> Input::touches() const {
    std::vector<Touch> out;
    out.reserve(touches_.size());
    for (const auto& t : touches_) out.push_back(t.touch);
    return out;
}

// Sets held and down together and counts the press once; the early return keeps heldCount_ equal
// to the number of held keys and buttons.
void Input::press(std::uint8_t& state) {
    if (state & kHeld) return;
    state |= kHeld | kDown;
    ++heldCount_;
    downThisFrame_ = true;
}

void Input::release(std::uint8_t& state) {
    if (!(state & kHeld)) return;
    // kDown is left set, so a tap inside one frame answers true to both the down and the up query:
    // 3 (held, down) becomes 6 (down, up).
    state = static_cast<std::uint8_t>((state & ~kHeld) | kUp);
    --heldCount_;
}

void Input::pressKey(KeyCode key) {
    int i = static_cast<int>(key);
    // Index 0 is KeyCode::None and is refused. The held test is repeated here although press() has
    // it, since otherwise a repeated press would still append an event.
    if (i <= 0 || i >= kKeys || (keys_[i] & kHeld)) return;
    press(keys_[i]);
    events_.push_back({InputEvent::Kind::keyDown, key, 0, 0, mousePosition_, {}});
}

void Input::releaseKey(KeyCode key) {
    int i = static_cast<int>(key);
    if (i <= 0 || i >= kKeys || !(keys_[i] & kHeld)) return;
    release(keys_[i]);
    events_.push_back({InputEvent::Kind::keyUp, key, 0, 0, mousePosition_, {}});
}

void Input::pressMouseButton(int button) {
    if (button < 0 || button >= kMouseButtons || (buttons_[button] & kHeld)) return;
    press(buttons_[button]);
    events_.push_back({InputEvent::Kind::mouseDown, KeyCode::None, button, 0, mousePosition_, {}});
}

void Input::releaseMouseButton(int button) {
    if (button < 0 || button >= kMouseButtons || !(buttons_[button] & kHeld)) return;
    release(buttons_[button]);
    events_.push_back({InputEvent::Kind::mouseUp, KeyCode::None, button, 0, mousePosition_, {}});
}

void Input::setMousePosition(Vector2 p) {
    if (p.exactlyEquals(mousePosition_)) return;
    // Taken before mousePosition_ is overwritten. Each move carries its own step, so two moves in
    // a frame give two events whose deltas add up to the whole motion.
    const Vector2 delta = p - mousePosition_;
    mousePosition_ = p;
    events_.push_back({InputEvent::Kind::mouseMove, KeyCode::None, 0, 0, p, delta});
}

void Input::addScroll(Vector2 delta) {
    // The query reports the frame's total, while each event keeps its single amount.
    scrollDelta_ += delta;
    events_.push_back({InputEvent::Kind::scroll, KeyCode::None, 0, 0, mousePosition_, delta});
}

void Input::typeText(std::string_view utf8) {
    // The loop has no increment because decodeUtf8 moves i by at least one byte, even on malformed
    // input.
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = decodeUtf8(utf8, i);
        events_.push_back({InputEvent::Kind::text, KeyCode::None, 0, c, mousePosition_, {}});
    }
}

// Finds the touch of a finger that is still down. Finished entries stay in the list until a later
// beginFrame, so one fingerId can appear twice when a finger lifts and lands again quickly. The
// pointer goes into touches_ and is valid only until that vector changes.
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
    // Adds up over the frame: moves from x 10 to 13 and then to 17 leave a delta of 7.
    t->touch.deltaPosition += position - t->touch.position;
    t->touch.position = position;
    // Began must survive a move in the same frame, or the start of the touch would go unreported.
    if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
}

// Shared ending for touchEnd and touchCancel. A touch already visible as begun in an earlier frame
// changes phase at once; one that began this frame has its end stored for beginFrame. Begun at x 5
// and ended at 9, it shows Began at 5 now, then Ended at 9 with delta 4.
void Input::finishTouch(int fingerId, Vector2 position, TouchPhase phase, bool movePosition) {
    TouchState* t = activeTouch(fingerId);
    if (!t) return;
    // A cancel brings no position; without this line the touch would jump to the default one
    // passed by touchCancel.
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
