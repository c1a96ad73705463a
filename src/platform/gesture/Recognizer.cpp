// Gesture recognition over the engine's touches and mouse, and the counted subscriptions.
#include "platform/gesture/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MathUtil.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Screen.h"
#include "platform/gui/UiCamera.h"
#include "platform/render/Camera.h"

namespace gesture {

using engine::TouchPhase;
using engine::Vector2;

namespace {

// A finger starts in Touch. Holding still leads to LongTap, moving past the threshold leads from
// Touch or LongTap to Drag or Swipe, and a second finger turns any of them into Ignored. No mode
// leads back to Touch.
enum class Mode : std::uint8_t { Touch, LongTap, Drag, Swipe, Ignored };

bool lifted(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

float angleOf(Vector2 v) {
    return std::atan2(v.y, v.x) * engine::math::kRad2Deg;
}

// Difference of two angles folded into -180..180.
float turn(float to, float from) {
    // The remainder lies strictly between -360 and 360, so one correction is enough: from 170 to
    // -170 gives -340, which becomes a turn of 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

// State of the single tracked touch, alive from TouchStart to TouchUp. `start` is the base for the
// move threshold, while `previous` and `lastTime` give the per-frame differences.
struct Recognizer::Finger {
    int id = 0;
    Vector2 start, position, previous;
    double startTime = 0, lastTime = 0;
    Mode mode = Mode::Touch;
    Gesture pick;  // only the picking fields are used
};

// State of a two-finger touch. The `start` values decide when a pinch or twist begins, the `last`
// values give each frame's step, and `a` and `b` keep the last known positions for a finger that
// disappears.
struct Recognizer::TwoFingers {
    int idA = 0, idB = 0;
    Vector2 a, b;
    Vector2 start, position, previous;
    double startTime = 0, lastTime = 0;
    float startDistance = 0, lastDistance = 0;
    float startAngle = 0, lastAngle = 0;
    // Once set, these stay set until the touch ends, so small later changes are still reported and
    // endTwo knows which end events are due.
    bool pinching = false, twisting = false;
    Gesture pick;
};

Recognizer::Recognizer(engine::Engine& engine) : engine_(engine) {
    callback_ = engine_.addFrameCallback(engine::FramePhase::Input, [this] { process(); });
}

Recognizer::~Recognizer() {
    // The callback captures `this`, so it must be gone before the object is.
    engine_.removeFrameCallback(callback_);
}

// Creates the recogniser as an engine service on first use, which also starts its per-frame
// processing.
Recognizer& Recognizer::of(engine::Engine& engine) {
    if (Recognizer* r = engine.service<Recognizer>()) return *r;
    return engine.services().emplace<Recognizer>(engine);
}

// --- subscriptions ------------------------------------------------------------------------

void Recognizer::subscribe(Event event, const void* owner, Handler handler) {
    // The range check keeps the event a valid index into `subscribers_`.
    if (event >= Event::Count || !handler) return;
    subscribers_[int(event)].push_back(
        {owner, std::make_shared<Handler>(std::move(handler)), true});
}

bool Recognizer::unsubscribe(Event event, const void* owner) {
    if (event >= Event::Count) return false;
    auto& list = subscribers_[int(event)];
    // Searches from the newest entry back and ends just one, so an owner subscribed twice needs
    // two calls.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->live || it->owner != owner) continue;
        it->live = false;
        dirty_ = true;
        // During a raise the entry is just marked dead, since erasing would shift the list that
        // raise is walking by index.
        if (dispatchDepth_ == 0) compact();
        return true;
    }
    return false;
}

void Recognizer::unsubscribeAll(const void* owner) {
    for (int e = 0; e < int(Event::Count); ++e)
        while (unsubscribe(Event(e), owner)) {
        }
}

// Dead entries can linger until the running raise ends, so they are left out here.
int Recognizer::subscriptionCount(Event event, const void* owner) const {
    if (event >= Event::Count) return 0;
    return int(std::count_if(subscribers_[int(event)].begin(), subscribers_[int(event)].end(),
                             [&](const Entry& e) { return e.live && e.owner == owner; }));
}

int Recognizer::subscriptionCount(Event event) const {
    if (event >= Event::Count) return 0;
    return int(std::count_if(subscribers_[int(event)].begin(), subscribers_[int(event)].end(),
                             [](const Entry& e) { return e.live; }));
}

void Recognizer::compact() {
    for (auto& list : subscribers_) std::erase_if(list, [](const Entry& e) { return !e.live; });
    dirty_ = false;
}

// Calls the event's handlers in subscription order. A standard exception from one is logged and
// the rest still run. Raises may nest, and the depth counter holds back compact() until the
// outermost one has finished.
void Recognizer::raise(Event event, Gesture& g) {
    g.event = event;
    auto& list = subscribers_[int(event)];
    ++dispatchDepth_;
    // Handlers may subscribe (those run from the next event on) or unsubscribe (at once).
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        if (!list[i].live) continue;
        // A handler that subscribes can make the list reallocate; this copy keeps the running
        // handler alive regardless.
        std::shared_ptr<Handler> fn = list[i].fn;
        try {
            (*fn)(g);
        } catch (const std::exception& e) {
            engine_.log().error(std::string("gesture ") + std::string(eventName(event)) + ": " +
                                e.what());
        }
    }
    if (--dispatchDepth_ == 0 && dirty_) compact();
}

// --- picking ------------------------------------------------------------------------------

render::Camera* Recognizer::pickCamera() const {
    // A camera set explicitly takes precedence over the engine's main camera.
    if (render::Camera* c = camera.get()) return c;
    return render::Camera::main(engine_);
}

// Works out what lies under a point. It runs once when a touch begins, and every later event of
// that touch copies the result, so `pickedObject` stays the object first touched even after the
// finger leaves it.
void Recognizer::fillPick(Gesture& g, Vector2 at) {
    g.pickedObject = {};
    g.otherReceiver = {};
    g.camera = {};
    g.isOverGui = false;
    if (render::Camera* cam = pickCamera()) {
        g.camera = *cam;
        engine::RaycastHit hit;
        const engine::Ray ray = cam->screenPointToRay(engine::Vector3(at, 0.0f));
        if (engine_.physics().raycast(ray, hit, std::numeric_limits<float>::infinity(), pickLayers))
            g.pickedObject = hit.collider->sceneObject();
    }
    // Reserved areas count even when `detectGui` is off.
    for (const engine::Rect& r : reservedAreas)
        if (r.contains(at)) g.isOverGui = true;
    if (!detectGui) return;
    gui::UiCamera* ui = uiCamera.get();
    // Without an assigned UI camera the scene is searched by path at each pick, so one created
    // later is still found.
    if (!ui)
        if (engine::SceneObject* o = engine_.findObject("UI Root/Camera"))
            ui = o->getComponent<gui::UiCamera>();
    if (!ui) return;
    if (engine::SceneObject* hit = ui->raycast(at)) {
        g.otherReceiver = *hit;
        g.isOverGui = true;
    }
}

// Builds an event record from the stored pick and the finger's state. Callers move `previous` and
// `position` forward before the call and `lastTime` after their events; otherwise the differences
// would come out as zero.
Gesture Recognizer::base(const Finger& f) const {
    Gesture g = f.pick;
    const double now = engine_.clock().unscaledTime();
    g.fingerIndex = f.id;
    g.startPosition = f.start;
    g.position = f.position;
    g.deltaPosition = f.position - f.previous;
    g.actionTime = float(now - f.startTime);
    g.deltaTime = float(now - f.lastTime);
    g.swipeVector = f.position - f.start;
    g.swipeLength = g.swipeVector.magnitude();
    g.swipe = directionOf(g.swipeVector);
    g.screenSize = screenSize();
    g.touchCount = downCount();
    return g;
}

int Recognizer::downCount() const {
    int down = 0;
    // A finger lifted this frame no longer counts, so the TouchUp of a lone finger carries 0.
    for (const Point& p : points_) down += lifted(p.phase) ? 0 : 1;
    return down;
}

Vector2 Recognizer::screenSize() const {
    return Vector2(float(engine_.screen().width()), float(engine_.screen().height()));
}

// --- the frame ----------------------------------------------------------------------------

void Recognizer::gatherPoints() {
    points_.clear();
    engine::Input& in = engine_.input();
    for (int i = 0; i < in.touchCount(); ++i) {
        const engine::Touch& t = in.getTouch(i);
        points_.push_back({t.fingerId, t.position, t.phase});
    }
    // The mouse stands in as finger -1 in frames without any touch.
    if (!points_.empty() || !useMouse) return;
    if (in.getMouseButtonDown(0)) {
        points_.push_back({-1, in.mousePosition(), TouchPhase::Began});
        mouseDown_ = true;
    } else if (mouseDown_ && in.getMouseButton(0)) {
        // A held button is reported as Moved even when the mouse is still; oneFinger detects
        // motion from the positions.
        points_.push_back({-1, in.mousePosition(), TouchPhase::Moved});
    } else if (mouseDown_) {
        points_.push_back({-1, in.mousePosition(), TouchPhase::Ended});
        mouseDown_ = false;
    }
}

// Runs once per frame and follows one path: an active two-finger touch first, then the tracked
// finger, then new touches, and the wheel when no finger is tracked.
void Recognizer::process() {
    gatherPoints();
    auto find = [&](int id) -> const Point* {
        for (const Point& p : points_)
            if (p.id == id) return &p;
        return nullptr;
    };
    if (two_) {
        const Point* a = find(two_->idA);
        const Point* b = find(two_->idB);
        // A finger missing from this frame's points counts as lifted.
        const bool aUp = !a || lifted(a->phase);
        const bool bUp = !b || lifted(b->phase);
        if (!aUp && !bUp) return twoFingers(*a, *b);
        if (a) two_->a = a->position;
        if (b) two_->b = b->position;
        // One finger cancelled or missing is enough to make the ending a Cancel2Fingers.
        const bool together =
            a && b && a->phase == TouchPhase::Ended && b->phase == TouchPhase::Ended;
        endTwo(together);
        // The ids are copied because the reset frees `two_`.
        const int idA = two_->idA, idB = two_->idB;
        two_.reset();
        // The second finger, if still down, must not start a touch of its own, so it is ignored
        // until it lifts. The first finger stays tracked in Ignored mode and yields just its
        // TouchUp.
        if (!bUp) ignored_.push_back(idB);
        if (first_ && first_->id == idA) {
            if (a) first_->position = a->position;
            if (aUp) {
                Gesture g = base(*first_);
                raise(Event::TouchUp, g);
                first_.reset();
            }
        }
        return;
    }
    // Dropping ids that have lifted or vanished lets a later touch with the same id be recognised
    // again.
    std::erase_if(ignored_, [&](int id) {
        const Point* p = find(id);
        return !p || lifted(p->phase);
    });
    auto isIgnored = [&](int id) {
        return std::find(ignored_.begin(), ignored_.end(), id) != ignored_.end();
    };
    if (first_) {
        const Point* p = find(first_->id);
        // A finger that vanished without a final phase is treated as ended at its last position,
        // so its closing events are still sent.
        const Point gone{first_->id, first_->position, TouchPhase::Ended};
        if (!p) p = &gone;
        const Point* other = nullptr;
        for (const Point& q : points_)
            if (q.id != first_->id && q.phase == TouchPhase::Began && !isIgnored(q.id)) other = &q;
        // If the first finger lifts in the frame a second lands, its touch is finished normally,
        // and the second starts its own in the next frame if still down.
        if (other && !lifted(p->phase)) return beginTwo(*p, *other);
        oneFinger(*p);
        if (lifted(p->phase)) first_.reset();
        return;
    }
    for (const Point& p : points_) {
        if (lifted(p.phase) || isIgnored(p.id)) continue;
        if (!first_) {
            first_ = std::make_unique<Finger>();
            first_->id = p.id;
            first_->start = first_->position = first_->previous = p.position;
            first_->startTime = first_->lastTime = engine_.clock().unscaledTime();
            fillPick(first_->pick, p.position);
            Gesture g = base(*first_);
            raise(Event::TouchStart, g);
        } else if (p.phase == TouchPhase::Began) {
            // Two fingers landing in the same frame give TouchStart for the first, then the
            // two-finger start. The find succeeds because the first finger came from this same
            // list.
            return beginTwo(*find(first_->id), p);
        }
    }
    if (!first_) wheel();
}

// Advances the tracked finger by one frame. Start events come before TouchDown, motion events
// after it, and on lifting the end event of the current mode comes before TouchUp.
void Recognizer::oneFinger(const Point& p) {
    Finger& f = *first_;
    const double now = engine_.clock().unscaledTime();
    f.previous = f.position;
    f.position = p.position;
    const bool up = lifted(p.phase);
    Gesture g = base(f);
    if (f.mode == Mode::Ignored) {
        if (up) raise(Event::TouchUp, g);
        f.lastTime = now;
        return;
    }
    bool started = false;
    if ((f.mode == Mode::Touch || f.mode == Mode::LongTap) &&
        (f.position - f.start).magnitude() > moveThreshold) {
        if (f.mode == Mode::LongTap) raise(Event::LongTapEnd, g);
        // The object picked at touch start, not the one now under the finger, decides between drag
        // and swipe.
        f.mode = f.pick.pickedObject ? Mode::Drag : Mode::Swipe;
        raise(f.mode == Mode::Drag ? Event::DragStart : Event::SwipeStart, g);
        started = true;
    }
    if (!up) raise(Event::TouchDown, g);
    // The frame that crosses the threshold sends both the start event and the first Drag or Swipe;
    // later frames send one when the position changed.
    const bool moving = started || g.deltaPosition.sqrMagnitude() > 0.0f;
    if (f.mode == Mode::Drag && moving) raise(Event::Drag, g);
    if (f.mode == Mode::Swipe && moving) raise(Event::Swipe, g);
    if (!up && f.mode == Mode::LongTap) raise(Event::LongTap, g);
    // The tolerance keeps a sum of frame steps that lands on the time from missing it.
    if (!up && f.mode == Mode::Touch && now - f.startTime >= longTapTime - 1e-6) {
        // Set after the LongTap check above, so the first LongTap comes one frame after
        // LongTapStart.
        f.mode = Mode::LongTap;
        raise(Event::LongTapStart, g);
    }
    if (up) {
        if (f.mode == Mode::Drag) raise(Event::DragEnd, g);
        if (f.mode == Mode::Swipe) raise(Event::SwipeEnd, g);
        if (f.mode == Mode::LongTap) raise(Event::LongTapEnd, g);
        if (f.mode == Mode::Touch && p.phase == TouchPhase::Ended) {
            // Time runs from lift to lift. With a limit of 0.3, taps at the same spot ending at
            // 1.0, 1.2 and 1.4 seconds give SimpleTap, DoubleTap, SimpleTap.
            if (now - lastTapTime_ <= doubleTapTime &&
                (f.position - lastTapPosition_).magnitude() <= moveThreshold) {
                // Puts the last tap far in the past, so a third quick tap starts a new pair.
                lastTapTime_ = -1e9;
                raise(Event::DoubleTap, g);
            } else {
                lastTapTime_ = now;
                lastTapPosition_ = f.position;
                raise(Event::SimpleTap, g);
            }
        }
        if (p.phase == TouchPhase::Canceled) raise(Event::Cancel, g);
        raise(Event::TouchUp, g);
    }
    f.lastTime = now;
}

namespace {

// Fills what follows from the arguments; `fingerIndex`, `touchCount` and `screenSize` are left to
// the callers, which have the recogniser at hand.
Gesture twoBase(const Gesture& pick, Vector2 start, Vector2 position, Vector2 previous,
                double startTime, double lastTime, double now, float distance) {
    Gesture g = pick;
    g.startPosition = start;
    g.position = position;
    g.deltaPosition = position - previous;
    g.actionTime = float(now - startTime);
    g.deltaTime = float(now - lastTime);
    g.swipeVector = position - start;
    g.swipeLength = g.swipeVector.magnitude();
    g.swipe = directionOf(g.swipeVector);
    g.twoFingerDistance = distance;
    return g;
}

}  // namespace

// Closes the first finger's running gesture, then starts the pair. A finger still in Touch mode
// gets no end event, and being Ignored from here on it can no longer become a tap.
void Recognizer::beginTwo(const Point& a, const Point& b) {
    if (first_) {
        Finger& f = *first_;
        f.previous = f.position;
        f.position = a.position;
        Gesture g = base(f);
        if (f.mode == Mode::Drag) raise(Event::DragEnd, g);
        if (f.mode == Mode::Swipe) raise(Event::SwipeEnd, g);
        if (f.mode == Mode::LongTap) raise(Event::LongTapEnd, g);
        f.mode = Mode::Ignored;
    }
    two_ = std::make_unique<TwoFingers>();
    TwoFingers& t = *two_;
    t.idA = a.id;
    t.idB = b.id;
    t.a = a.position;
    t.b = b.position;
    t.start = t.position = t.previous = (a.position + b.position) * 0.5f;
    t.startTime = t.lastTime = engine_.clock().unscaledTime();
    t.startDistance = t.lastDistance = (b.position - a.position).magnitude();
    t.startAngle = t.lastAngle = angleOf(b.position - a.position);
    fillPick(t.pick, t.position);
    // Passing the start time as the current time makes `actionTime` and `deltaTime` zero for the
    // first event.
    Gesture g = twoBase(t.pick, t.start, t.position, t.previous, t.startTime, t.lastTime,
                        t.startTime, t.startDistance);
    g.fingerIndex = a.id;
    g.touchCount = downCount();
    g.screenSize = screenSize();
    raise(Event::TouchStart2Fingers, g);
}

void Recognizer::twoFingers(const Point& a, const Point& b) {
    TwoFingers& t = *two_;
    const double now = engine_.clock().unscaledTime();
    t.a = a.position;
    t.b = b.position;
    t.previous = t.position;
    t.position = (a.position + b.position) * 0.5f;
    const float distance = (b.position - a.position).magnitude();
    const float angle = angleOf(b.position - a.position);
    Gesture g =
        twoBase(t.pick, t.start, t.position, t.previous, t.startTime, t.lastTime, now, distance);
    g.fingerIndex = t.idA;
    g.touchCount = downCount();
    g.screenSize = screenSize();
    raise(Event::TouchDown2Fingers, g);
    // The threshold is measured against the starting distance, but events carry the frame's own
    // step: with a threshold of 10, distances 100, 106, 112 send nothing at 106 and PinchOut with
    // 6 at 112.
    if (!t.pinching && std::fabs(distance - t.startDistance) >= pinchThreshold) t.pinching = true;
    if (t.pinching && distance != t.lastDistance) {
        g.deltaPinch = std::fabs(distance - t.lastDistance);
        raise(distance < t.lastDistance ? Event::PinchIn : Event::PinchOut, g);
        // Cleared so that a Twist raised in the same frame does not carry the pinch value.
        g.deltaPinch = 0.0f;
    }
    if (!t.twisting && std::fabs(turn(angle, t.startAngle)) >= twistThreshold) t.twisting = true;
    if (t.twisting && angle != t.lastAngle) {
        g.twistAngle = turn(angle, t.lastAngle);
        raise(Event::Twist, g);
    }
    // Updated even before a threshold is reached; otherwise the first pinch or twist event would
    // jump by the whole change so far.
    t.lastDistance = distance;
    t.lastAngle = angle;
    t.lastTime = now;
}

// Sends the end events for what had begun, then the closing event. It leaves `two_` in place, so
// the caller must reset it.
void Recognizer::endTwo(bool bothLifted) {
    TwoFingers& t = *two_;
    const double now = engine_.clock().unscaledTime();
    t.previous = t.position;
    t.position = (t.a + t.b) * 0.5f;
    Gesture g = twoBase(t.pick, t.start, t.position, t.previous, t.startTime, t.lastTime, now,
                        (t.b - t.a).magnitude());
    g.fingerIndex = t.idA;
    g.touchCount = downCount();
    g.screenSize = screenSize();
    if (t.pinching) raise(Event::PinchEnd, g);
    if (t.twisting) {
        // Measures from the starting angle to that of the last frame with both fingers down,
        // unlike Twist, which carries one frame's step.
        g.twistAngle = turn(t.lastAngle, t.startAngle);
        raise(Event::TwistEnd, g);
        g.twistAngle = 0.0f;
    }
    raise(bothLifted ? Event::TouchUp2Fingers : Event::Cancel2Fingers, g);
}

// Turns a wheel step into a single pinch event at the mouse position, using a temporary finger so
// no touch state changes. No PinchEnd follows.
void Recognizer::wheel() {
    engine::Input& in = engine_.input();
    const float steps = in.mouseScrollDelta().y;
    if (!useMouse || steps == 0.0f || in.touchCount() > 0) return;
    Finger f;
    f.id = -1;
    f.start = f.position = f.previous = in.mousePosition();
    f.startTime = f.lastTime = engine_.clock().unscaledTime();
    fillPick(f.pick, f.position);
    Gesture g = base(f);
    // The size is kept positive and the event gives the direction: -2 steps with `scrollPinch` at
    // 10 raise PinchIn with 20.
    g.deltaPinch = std::fabs(steps) * scrollPinch;
    raise(steps > 0.0f ? Event::PinchOut : Event::PinchIn, g);
}

}  // namespace gesture
