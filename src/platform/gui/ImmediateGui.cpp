// The immediate-mode GUI's passes, drawing, recorded frames and injected input.
#include "platform/gui/ImmediateGui.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/gui/ImmediateGuiState.h"

namespace gui {

// Runs the frame cycle of the immediate-mode GUI. The first pass opens a frame, drawing and
// recording fill reused buffers kept apart for windows and for everything else, and endGuiFrame
// joins them, windows last, into the overlay's list and the frame history. Injected clicks look up
// their target in that history and are played back in a later input phase.
std::string_view guiControlKindName(GuiControlKind kind) {
    switch (kind) {
        case GuiControlKind::box:
            return "box";
        case GuiControlKind::button:
            return "button";
        case GuiControlKind::label:
            return "label";
        case GuiControlKind::textField:
            return "textField";
        case GuiControlKind::textArea:
            return "textArea";
        case GuiControlKind::toggle:
            return "toggle";
        case GuiControlKind::horizontalScrollbar:
            return "horizontalScrollbar";
        case GuiControlKind::verticalScrollbar:
            return "verticalScrollbar";
        case GuiControlKind::window:
            return "window";
    }
    return "?";
}

// The result points into `controls`, so it lasts only as long as this frame stays in the history.
// Window controls come last, so a control outside windows wins over one inside with the same text.
const GuiControlRecord* GuiFrame::find(std::string_view text) const {
    for (const auto& c : controls)
        if (c.text == text) return &c;
    return nullptr;
}

const GuiControlRecord* GuiFrame::find(GuiControlKind kind, std::string_view text) const {
    for (const auto& c : controls)
        if (c.kind == kind && c.text == text) return &c;
    return nullptr;
}

std::vector<const GuiControlRecord*> GuiFrame::all(GuiControlKind kind) const {
    std::vector<const GuiControlRecord*> out;
    for (const auto& c : controls)
        if (c.kind == kind) out.push_back(&c);
    return out;
}

// The service.

ImmediateGui& ImmediateGui::of(engine::Engine& engine) {
    if (ImmediateGui* g = engine.service<ImmediateGui>()) return *g;
    ImmediateGui& g = engine.services().emplace<ImmediateGui>(engine);
    // Made from inside a pass: join it now (the engine tells new observers from the next one).
    engine::GuiEvent* e = engine.currentGuiEvent();
    engine::Component* c = engine.currentGuiComponent();
    if (e && c) g.beginPass(*c, *e);
    return g;
}

// Shares the overlay already registered with the engine, or registers one first, so that there is
// a single list to draw.
ImmediateGui::ImmediateGui(engine::Engine& engine) : s_(std::make_unique<State>(engine)) {
    s_->overlay = engine.services().shared<ScreenOverlay>();
    if (!s_->overlay) {
        engine.services().emplace<ScreenOverlay>();
        s_->overlay = engine.services().shared<ScreenOverlay>();
    }
    engine.addGuiPassObserver(*this);
    // Injected input goes in right after the frame's own, as if a device had sent it.
    s_->inputCallback = engine.addFrameCallback(engine::FramePhase::Input, [st = s_.get()] {
        // The queue is moved out before it runs, so a feed that queues more input adds to the next
        // round and does not disturb this loop.
        auto pending = std::move(st->pendingInput);
        st->pendingInput.clear();
        for (auto& feed : pending) feed(st->engine.input());
    });
}

// Both registrations must go before the state does: the engine holds a reference to this object,
// and the input callback holds a raw pointer to the state.
ImmediateGui::~ImmediateGui() {
    s_->engine.removeGuiPassObserver(*this);
    s_->engine.removeFrameCallback(s_->inputCallback);
}

GuiSkin& ImmediateGui::skin() {
    return s_->skin;
}

const engine::GuiEvent* ImmediateGui::event() const {
    return s_->event;
}

void ImmediateGui::setMeasurer(const TextMeasurer* measurer) {
    // Null selects the standard measurer, which measure() in turn replaces with the overlay's own
    // if there is one.
    s_->measurer = measurer ? measurer : &FixedAdvanceMeasurer::standard();
}

// Passes.

void ImmediateGui::beginGuiFrame() {
    State& s = *s_;
    s.frameBegun = true;
    // Only the counts go back to zero; the items stay, so their memory is reused.
    s.mainLayer.count = s.windowLayer.count = 0;
    s.recordCount = s.windowRecordCount = 0;
    s.building.frame = s.engine.clock().frameCount();
    // Layouts still unmarked when the frame ends are dropped there.
    for (auto& [owner, layout] : s.layouts) layout.seen = false;
}

void ImmediateGui::endGuiFrame() {
    State& s = *s_;
    if (!s.frameBegun) return;
    s.frameBegun = false;
    auto& out = s.overlay->list.items;
    // With 3 main items and 2 window items the list gets 5, the windows at indexes 3 and 4.
    out.resize(s.mainLayer.count + s.windowLayer.count);
    std::copy_n(s.mainLayer.items.begin(), s.mainLayer.count, out.begin());
    std::copy_n(s.windowLayer.items.begin(), s.windowLayer.count, out.begin() + s.mainLayer.count);
    // Drops the layouts of components that had no pass in this frame, then the pressed control and
    // the keyboard focus if their owner went with them, so neither refers to a component that is
    // gone.
    std::erase_if(s.layouts, [](const auto& entry) { return !entry.second.seen; });
    if (s.hot.owner && !s.layouts.contains(s.hot.owner)) s.hot = {};
    if (s.keyboard.owner && !s.layouts.contains(s.keyboard.owner)) s.keyboard = {};
    // With recording off the history stays as it was, and click() goes on using its last frame.
    if (!recording) return;
    auto& controls = s.building.controls;
    // A recycled frame may hold more controls than were recorded now, so the surplus is cut before
    // the window records are appended.
    controls.resize(s.recordCount);
    controls.insert(controls.end(), s.windowRecords.begin(),
                    s.windowRecords.begin() + static_cast<long>(s.windowRecordCount));
    GuiFrame recycled;
    // Makes room for one frame: at a limit of 16 with 16 stored, one is removed and one added. A
    // limit of 0 counts as 1. The last frame removed becomes the next one to build, which reuses
    // its memory.
    while (!s.frames.empty() && s.frames.size() >= std::max<std::size_t>(historyLimit, 1)) {
        recycled = std::move(s.frames.front());
        s.frames.pop_front();
    }
    s.frames.push_back(std::move(s.building));
    s.building = std::move(recycled);
}

void ImmediateGui::beginPass(engine::Component& component, engine::GuiEvent& event) {
    State& s = *s_;
    // Opens the frame if no one has yet, since the buffers must be reset before the first control.
    if (!s.frameBegun) beginGuiFrame();
    color = contentColor = backgroundColor = engine::Color::white();
    enabled = true;
    changed = false;
    s.event = &event;
    s.layoutPass = event.type == engine::GuiEventType::layout;
    // Window and clip state starts fresh, so nothing a previous pass left open affects this
    // component.
    s.windowDepth = 0;
    s.currentWindow = -1;
    s.clips.clear();
    s.beginLayout(&component);
}

void ImmediateGui::endPass(engine::Component& component, engine::GuiEvent& event) {
    State& s = *s_;
    if (!s.layout) return;
    s.endLayout(component.name());
    s.event = nullptr;
    s.windowDepth = 0;
    s.clips.clear();
}

// Drawing and recording.

namespace {

// GUI space (top-left origin, y down) to the overlay's screen pixels (bottom-left, y up).
void setCorners(DrawItem& d, engine::Rect r, float screenHeight) {
    // On a screen 600 high, a rectangle at y 10 with height 20 gets top 590 and bottom 570.
    const float top = screenHeight - r.y, bottom = screenHeight - (r.y + r.height);
    d.corners = {engine::Vector3{r.x, bottom, 0}, engine::Vector3{r.x, top, 0},
                 engine::Vector3{r.x + r.width, top, 0}, engine::Vector3{r.x + r.width, bottom, 0}};
    d.uv = {engine::Vector2{0, 0}, engine::Vector2{0, 1}, engine::Vector2{1, 1},
            engine::Vector2{1, 0}};
}

// Hands out the next slot, adding one only when all are in use. A reused slot still holds its old
// values, so the caller must set each field it relies on.
DrawItem& nextItem(GuiDrawLayer& layer) {
    if (layer.count == layer.items.size()) layer.items.emplace_back();
    return layer.items[layer.count++];
}

}  // namespace

engine::Vector2 ImmediateGui::State::measure(std::string_view text, const GuiStyle& style) const {
    TextStyle ts;
    ts.font = style.font;
    ts.fontSize = style.fontSize;
    const TextMeasurer* m = measurer;
    if (m == &FixedAdvanceMeasurer::standard() && overlay->measurer) m = overlay->measurer.get();
    engine::Vector2 size = m->measure(text, ts);
    // Keeps at least one font size of height, so that empty text still takes up a line.
    size.y = std::max(size.y, static_cast<float>(style.fontSize));
    return size;
}

void ImmediateGui::State::drawRect(engine::Rect rect, engine::Color c) {
    // Invisible or empty rectangles add no item.
    if (c.a <= 0.0f || rect.width <= 0 || rect.height <= 0) return;
    DrawItem& d = nextItem(windowDepth > 0 ? windowLayer : mainLayer);
    const float h = static_cast<float>(engine.screen().height());
    d.kind = DrawKind::quad;
    setCorners(d, rect, h);
    d.texture.reset();
    d.color = c;
    d.clipped = !clips.empty();
    if (d.clipped) {
        const engine::Rect& k = clips.back();
        // The y axis flips, so the lower limit comes from the rectangle's bottom edge: with height
        // 600, a clip at y 100 and 50 high spans 450 to 500.
        d.clipMin = {k.x, h - (k.y + k.height)};
        d.clipMax = {k.x + k.width, h - k.y};
    }
    d.panelDepth = d.widgetDepth = 0;
}

void ImmediateGui::State::drawText(engine::Rect rect, std::string_view text, const GuiStyle& style,
                                   engine::Color c) {
    if (text.empty() || c.a <= 0.0f) return;
    const engine::Vector2 size = measure(text, style);
    const engine::Rect inner{rect.x + style.padding.left, rect.y + style.padding.top,
                             rect.width - style.padding.horizontal(),
                             rect.height - style.padding.vertical()};
    float x = inner.x, y = inner.y;
    // The offset is rounded down to whole pixels: text 31 wide in 100 moves by 34. Text wider than
    // the space gets a negative offset and sticks out on both sides.
    if (style.alignment == GuiAlign::upperCenter || style.alignment == GuiAlign::middleCenter)
        x += std::floor((inner.width - size.x) / 2);
    if (style.alignment == GuiAlign::middleLeft || style.alignment == GuiAlign::middleCenter)
        y += std::floor((inner.height - size.y) / 2);
    drawRect({x, y, size.x, size.y}, c);
    GuiDrawLayer& layer = windowDepth > 0 ? windowLayer : mainLayer;
    DrawItem& d = layer.items[layer.count - 1];
    d.kind = DrawKind::text;
    d.text.text.assign(text);
    d.text.font.assign(style.font);
    d.text.fontSize = style.fontSize;
    d.text.alignment = 0;
    d.text.spacingX = d.text.spacingY = 0;
}

GuiControlRecord& ImmediateGui::State::record(GuiControlKind kind, std::string_view text,
                                              engine::Rect rect, engine::Color c,
                                              engine::Color background) {
    auto& list = windowDepth > 0 ? windowRecords : building.controls;
    std::size_t& count = windowDepth > 0 ? windowRecordCount : recordCount;
    if (count == list.size()) list.emplace_back();
    GuiControlRecord& r = list[count++];
    r.kind = kind;
    r.text.assign(text);
    r.rect = rect;
    r.color = c;
    r.background = background;
    r.window = currentWindow;
    // A reused record may carry these from an earlier frame; callers fill them in through the
    // returned reference, before another record() call can grow the list.
    r.on = false;
    r.value = 0.0f;
    return r;
}

// Results and injected input.

const DrawList& ImmediateGui::drawList() const {
    return s_->overlay->list;
}

const std::deque<GuiFrame>& ImmediateGui::frames() const {
    return s_->frames;
}

const GuiFrame& ImmediateGui::lastFrame() const {
    return s_->frames.empty() ? s_->empty : s_->frames.back();
}

bool ImmediateGui::click(std::string_view text, int button) {
    const GuiControlRecord* c = lastFrame().find(text);
    if (!c) return false;
    const engine::Vector2 centre = c->rect.center();
    const float h = static_cast<float>(s_->engine.screen().height());
    // Mouse positions count y from the bottom, records from the top.
    const engine::Vector2 at{centre.x, h - centre.y};
    s_->pendingInput.push_back([at, button](engine::Input& in) {
        in.setMousePosition(at);
        in.pressMouseButton(button);
        in.releaseMouseButton(button);
    });
    return true;
}

void ImmediateGui::type(std::string_view utf8) {
    // Copies the text, because the view may no longer be valid when the input phase runs.
    s_->pendingInput.push_back(
        [text = std::string(utf8)](engine::Input& in) { in.typeText(text); });
}

void ImmediateGui::pressKey(engine::KeyCode key) {
    s_->pendingInput.push_back([key](engine::Input& in) {
        in.pressKey(key);
        in.releaseKey(key);
    });
}

}  // namespace gui
