// The immediate-mode GUI of test panels and editor tools: controls declared from onGUI each
// pass, laid out automatically, drawn over the picture, recorded for tests.
//
//   void MyPanel::onGUI() {
//       auto& g = gui::ImmediateGui::of(engine());
//       g.beginHorizontal();
//       if (g.button("暂停")) paused = true;
//       g.label("技能ID = " + std::to_string(id));
//       g.endHorizontal();
//   }
//
// Passes (engine/GuiEvent.h): the layout pass measures every control and group; the event
// passes that follow in the same frame (mouse, key, repaint) hand each control the rectangle
// the layout gave it, so the calls of one component must be the same in every pass of a frame
// (a control that appears or vanishes between the passes of one frame is reported and drawn
// without a rectangle). Input reaches controls only in their event passes; only the repaint
// pass draws and records.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/GuiEvent.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/Rect.h"
#include "platform/gui/DrawList.h"
#include "platform/gui/GuiStyle.h"

namespace engine {
class Engine;
}

namespace gui {

class TextMeasurer;

enum class GuiControlKind : std::uint8_t {
    box,
    button,
    label,
    textField,
    textArea,
    toggle,
    horizontalScrollbar,
    verticalScrollbar,
    window,
};
std::string_view guiControlKindName(GuiControlKind kind);

// One control as the repaint pass drew it.
struct GuiControlRecord {
    GuiControlKind kind = GuiControlKind::label;
    std::string text;          // caption, or a field's current text, or a window's title
    engine::Rect rect;         // GUI space: pixels from the screen's top-left, y down
    engine::Color color;       // text colour as drawn (style × color × contentColor)
    engine::Color background;  // fill as drawn (style × color × backgroundColor)
    int window = -1;           // id of the window holding it, -1 for none
    bool on = false;           // toggle: its value; button: held down; field: has keyboard focus
    float value = 0.0f;        // scrollbars: their value
};

// The controls of one frame's repaint pass, in draw order (all components, windows last).
struct GuiFrame {
    std::int64_t frame = -1;  // Clock::frameCount() of the frame
    std::vector<GuiControlRecord> controls;

    // The first control showing exactly `text` (of `kind`, when given), or nullptr.
    const GuiControlRecord* find(std::string_view text) const;
    const GuiControlRecord* find(GuiControlKind kind, std::string_view text) const;
    std::vector<const GuiControlRecord*> all(GuiControlKind kind) const;
};

// One per engine (ImmediateGui::of). Control calls are valid only inside onGUI; outside they
// throw std::logic_error. Main thread.
class ImmediateGui final : public engine::GuiPassObserver {
public:
    // The engine's immediate-mode GUI, made and installed on first use (it also installs the
    // engine's ScreenOverlay, which the renderer draws).
    static ImmediateGui& of(engine::Engine& engine);

    explicit ImmediateGui(engine::Engine& engine);
    ImmediateGui(const ImmediateGui&) = delete;
    ImmediateGui& operator=(const ImmediateGui&) = delete;
    ~ImmediateGui() override;

    // --- state for the controls that follow (back to these defaults before every onGUI call) --
    engine::Color color = engine::Color::white();            // tints text and backgrounds
    engine::Color contentColor = engine::Color::white();     // tints text
    engine::Color backgroundColor = engine::Color::white();  // tints backgrounds
    bool enabled = true;   // disabled controls draw at half alpha and take no input
    bool changed = false;  // set by any control whose value changed in this pass
    GuiSkin& skin();
    // The pass now running, or nullptr outside onGUI.
    const engine::GuiEvent* event() const;

    // --- automatic layout: controls stack downwards in a vertical group that fills the screen,
    // the window or the area they are in; horizontal groups share their width among the
    // controls that stretch (buttons, fields and scrollbars stretch, labels do not) ---
    void label(std::string_view text, const GuiOptions& options = {});
    void label(std::string_view text, const GuiStyle& style, const GuiOptions& options = {});
    void box(std::string_view text, const GuiOptions& options = {});
    // True in the pass where a press that began on the button is released over it.
    bool button(std::string_view text, const GuiOptions& options = {});
    bool button(std::string_view text, const GuiStyle& style, const GuiOptions& options = {});
    // The new value: a click flips it.
    bool toggle(bool value, std::string_view text, const GuiOptions& options = {});
    // The edited text. A click gives the field keyboard focus; typed characters go in at the
    // caret, Backspace / Delete remove, arrows move the caret, Return submits a field (ends
    // focus) and starts a new line in an area; Escape ends focus.
    std::string textField(std::string_view text, const GuiOptions& options = {});
    std::string textArea(std::string_view text, const GuiOptions& options = {});
    // The new value in [left, right - size] (top / bottom for the vertical one): dragging the
    // thumb moves it, a press on the track pages by `size` towards the pointer.
    float horizontalScrollbar(float value, float size, float left, float right,
                              const GuiOptions& options = {});
    float verticalScrollbar(float value, float size, float top, float bottom,
                            const GuiOptions& options = {});
    void space(float pixels);
    void flexibleSpace();  // takes the free space of its group
    void beginHorizontal(const GuiOptions& options = {});
    void beginHorizontal(const GuiStyle& style, const GuiOptions& options = {});
    void endHorizontal();
    void beginVertical(const GuiOptions& options = {});
    void beginVertical(const GuiStyle& style, const GuiOptions& options = {});
    void endVertical();
    // Lays the controls up to endArea out inside `rect` (GUI space) instead of the screen.
    void beginArea(engine::Rect rect);
    void endArea();
    // A window with a title bar: `contents` runs at once, its controls laid out inside the
    // window; dragging the title bar moves it. A height of 0 fits the window to its contents.
    // Returns the window's rectangle after this pass (move it by passing it back next frame).
    engine::Rect window(int id, engine::Rect rect, const std::function<void(int)>& contents,
                        std::string_view title);

    // --- fixed rectangles (GUI space), no layout ---
    void label(engine::Rect rect, std::string_view text);
    void box(engine::Rect rect, std::string_view text);
    bool button(engine::Rect rect, std::string_view text);

    // --- results, recording and injected input (tests, headless tools) ---
    // The draw list of the last repaint pass, in screen pixels (the renderer's overlay).
    const DrawList& drawList() const;
    bool recording = true;
    std::size_t historyLimit = 16;  // frames kept in frames()
    // Frames recorded by repaint passes, oldest first; lastFrame() is empty before the first.
    const std::deque<GuiFrame>& frames() const;
    const GuiFrame& lastFrame() const;
    // Presses and releases mouse `button` at the centre of the first control of the last
    // recorded frame showing `text`, as input of the next frame. False (and nothing queued)
    // when no control shows it.
    bool click(std::string_view text, int button = 0);
    // Queues typed text (characters) and key presses (down then up) as next frame's input, in
    // the order of the calls.
    void type(std::string_view utf8);
    void pressKey(engine::KeyCode key);
    // Text measuring for layout (not owned); unless set, the measurer of the text layer when it
    // is attached to the screen overlay, else the toolkit's standard measurer.
    void setMeasurer(const TextMeasurer* measurer);

    // GuiPassObserver.
    void beginGuiFrame() override;
    void endGuiFrame() override;
    void beginPass(engine::Component& component, engine::GuiEvent& event) override;
    void endPass(engine::Component& component, engine::GuiEvent& event) override;

    struct State;

private:
    std::unique_ptr<State> s_;
};

}  // namespace gui
