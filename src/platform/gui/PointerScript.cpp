// UI.Pointer for scripts: touches, mouse events and accelerometer readings scheduled into the
// engine's input at given frames (bots and script tests drive the UI this way). Positions are
// screen pixels.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

constexpr std::size_t kMaxPendingFrames = 100000;
constexpr int kMaxDragSteps = 600;

// The engine's scripted driver, installed when the input has no driver; input that comes from
// elsewhere (a window) is not taken over.
engine::ScriptedInputDriver& driver(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("UI.Pointer: the script state has no engine");
    engine::Input& in = e->input();
    if (!in.driver()) in.setDriver(std::make_shared<engine::ScriptedInputDriver>());
    auto* d = dynamic_cast<engine::ScriptedInputDriver*>(in.driver());
    if (!d) throw std::runtime_error("UI.Pointer: input comes from another source");
    if (d->pendingFrames() >= kMaxPendingFrames)
        throw std::runtime_error("UI.Pointer: too many frames already scheduled");
    return *d;
}

std::int64_t frame(lua_State* L, double f) {
    if (!(f >= 0 && f < 1e15)) throw std::invalid_argument("UI.Pointer: bad frame number");
    (void)L;
    return static_cast<std::int64_t>(f);
}

void touchBegin(lua_State* L, double f, int id, float x, float y) {
    driver(L).touchBegin(frame(L, f), id, {x, y});
}
void touchMove(lua_State* L, double f, int id, float x, float y) {
    driver(L).touchMove(frame(L, f), id, {x, y});
}
void touchEnd(lua_State* L, double f, int id, float x, float y) {
    driver(L).touchEnd(frame(L, f), id, {x, y});
}
void mouseMove(lua_State* L, double f, float x, float y) {
    driver(L).mouseMove(frame(L, f), {x, y});
}
void mouseDown(lua_State* L, double f, float x, float y) {
    driver(L).mouseDown(frame(L, f), {x, y});
}
void mouseUp(lua_State* L, double f, float x, float y) {
    driver(L).mouseUp(frame(L, f), {x, y});
}
void acceleration(lua_State* L, double f, float x, float y, float z) {
    driver(L).acceleration(frame(L, f), {x, y, z});
}
// Whether events may be scheduled: no device (a window) feeds the input. Scripts that can play
// themselves or wait for a player ask this.
bool isScripted(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("UI.Pointer: the script state has no engine");
    engine::InputDriver* d = e->input().driver();
    return !d || dynamic_cast<engine::ScriptedInputDriver*>(d);
}
double drag(lua_State* L, double f, int id, float x0, float y0, float x1, float y1, int steps) {
    steps = std::clamp(steps, 0, kMaxDragSteps);
    return double(driver(L).drag(frame(L, f), id, {x0, y0}, {x1, y1}, steps));
}

}  // namespace

void registerPointer(script::Registry& r) {
    r.library("UI.Pointer", "Touches and mouse events scheduled for given frames")
        .function<&touchBegin>("TouchBegin", "(frame, finger, x, y): a finger goes down")
        .function<&touchMove>("TouchMove", "(frame, finger, x, y): the finger moves")
        .function<&touchEnd>("TouchEnd", "(frame, finger, x, y): the finger goes up")
        .function<&mouseMove>("MouseMove", "(frame, x, y): the mouse moves")
        .function<&mouseDown>("MouseDown", "(frame, x, y): the left button goes down")
        .function<&mouseUp>("MouseUp", "(frame, x, y): the left button goes up")
        .function<&drag>(
            "Drag", "(frame, finger, x0, y0, x1, y1, steps): down, steps moves, up; the up frame")
        .function<&acceleration>("Acceleration",
                                 "(frame, x, y, z): the accelerometer reads this from then on")
        .function<&isScripted>("IsScripted",
                               "Whether scheduled events are taken (false while a window feeds "
                               "the input)")
        .end();
}

}  // namespace gui
