// Inside the immediate-mode GUI: the layout trees the layout pass builds and the later passes
// replay, focus and press state, and the frame's draw list and record under construction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/gui/TextMeasurer.h"

namespace gui {

// A control's identity across passes and frames: the component that declared it and the
// control's place among that component's calls.
struct GuiId {
    const void* owner = nullptr;
    int index = 0;
    bool operator==(const GuiId&) const = default;
    explicit operator bool() const { return owner != nullptr; }
};

// One entry of a component's layout, in call order (a group is followed by its contents and
// knows where they end).
struct GuiItem {
    enum class Kind : std::uint8_t { control, group, space, flexible, area };
    Kind kind = Kind::control;
    bool horizontal = false;  // groups
    bool stretchW = false, stretchH = false;
    float minW = 0, minH = 0;  // content size (plus padding), or the fixed size
    float fixedW = 0, fixedH = 0;
    GuiOffset margin;
    GuiOffset padding;       // groups and areas
    int end = 0;             // groups and areas: index one past their last item
    engine::Rect rect;       // given by the layout; areas: the given rectangle
    bool fitHeight = false;  // areas: height from the contents (windows of height 0)
    std::int8_t expandW = -1, expandH = -1;
    GuiControlKind control = GuiControlKind::label;  // controls: which one  // groups: stretch
                                                     // given by options (-1: from contents)
};

// The layout of one component's onGUI.
struct GuiLayout {
    std::vector<GuiItem> items;
    std::vector<int> open;  // groups and areas begun and not ended, innermost last
    int cursor = 0;         // next item in a replay pass
    int fixedCount = 0;     // controls with a fixed rectangle so far in this pass
    bool mismatch = false;  // the calls differed from the layout pass in this frame
    bool seen = false;      // called in the frame now running
};

struct GuiDrawLayer {
    std::size_t count = 0;  // items in use; the vector keeps spare items for reuse
    std::vector<DrawItem> items;
};

struct ImmediateGui::State {
    explicit State(engine::Engine& e) : engine(e) {}

    engine::Engine& engine;
    GuiSkin skin = GuiSkin::standard();
    const TextMeasurer* measurer = &FixedAdvanceMeasurer::standard();
    std::shared_ptr<ScreenOverlay> overlay;
    int inputCallback = 0;

    // The pass now running.
    engine::GuiEvent* event = nullptr;
    const void* owner = nullptr;
    GuiLayout* layout = nullptr;
    bool layoutPass = false;
    int windowDepth = 0;  // > 0: drawing into the window layer
    int currentWindow = -1;
    std::vector<engine::Rect> clips;  // areas and windows entered, GUI space

    std::unordered_map<const void*, GuiLayout> layouts;

    // Press and focus state, across passes and frames.
    GuiId hot;       // the control a press began on
    GuiId keyboard;  // the field with keyboard focus
    std::size_t caret = 0;
    float dragOffset = 0.0f;  // scrollbar thumbs: pointer minus thumb start

    // The frame under construction: main layer, then windows.
    GuiDrawLayer mainLayer, windowLayer;
    GuiFrame building;
    std::size_t recordCount = 0;
    std::vector<GuiControlRecord> windowRecords;
    std::size_t windowRecordCount = 0;
    std::deque<GuiFrame> frames;
    GuiFrame empty;

    std::vector<std::function<void(engine::Input&)>> pendingInput;

    // Layout (ImmediateGuiLayout.cpp).
    void beginLayout(const void* component);
    void endLayout(std::string_view componentName);
    // Adds (layout pass) or takes (other passes) the next item; the rectangle it was given.
    engine::Rect next(GuiItem item);
    void beginGroup(GuiItem group);
    void endGroup();
    GuiItem& items(int index);
    // The innermost group or area the caller began (not the root), or nullptr.
    const GuiItem* openGroup();
    void computeLayout();
    GuiId nextFixedId();
    GuiId idOfLast() const;

    // Drawing and recording, repaint pass only (ImmediateGui.cpp).
    bool repainting() const { return event && event->type == engine::GuiEventType::repaint; }
    void drawRect(engine::Rect rect, engine::Color color);
    // The text placed inside `rect` less the style's padding, by the style's alignment.
    void drawText(engine::Rect rect, std::string_view text, const GuiStyle& style,
                  engine::Color color);
    GuiControlRecord& record(GuiControlKind kind, std::string_view text, engine::Rect rect,
                             engine::Color color, engine::Color background);
    engine::Vector2 measure(std::string_view text, const GuiStyle& style) const;
    bool frameBegun = false;
};

}  // namespace gui
