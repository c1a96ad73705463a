// Looks and layout options of the immediate-mode GUI's controls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Color.h"

namespace gui {

struct GuiOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Where a control's content sits inside its rectangle.
enum class GuiAlign : std::uint8_t { upperLeft, upperCenter, middleLeft, middleCenter };

// One kind of control's look. Sizes are pixels; a fixed size of 0 means "from the content".
struct GuiStyle {
    std::string name;
    engine::Color background = engine::Color::clear();        // fill behind the content
    engine::Color hoverBackground = engine::Color::clear();   // clear: same as background
    engine::Color activeBackground = engine::Color::clear();  // pressed / on / focused
    engine::Color textColor = engine::Color::white();
    std::string font;  // "" = the default font
    int fontSize = 14;
    GuiOffset padding;  // content inset inside the rectangle
    GuiOffset margin;   // space kept around the rectangle by automatic layout
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = false;  // take the free width of a vertical group, share it in a row
    bool stretchHeight = false;
    GuiAlign alignment = GuiAlign::upperLeft;
};

// The styles every control takes unless one is passed; ImmediateGui::skin() is editable.
struct GuiSkin {
    GuiStyle box;
    GuiStyle button;
    GuiStyle label;
    GuiStyle textField;
    GuiStyle textArea;
    GuiStyle toggle;
    GuiStyle window;
    GuiStyle horizontalScrollbar;
    GuiStyle horizontalScrollbarThumb;
    GuiStyle verticalScrollbar;
    GuiStyle verticalScrollbarThumb;
    float spacing = 4.0f;  // between neighbours in a group, unless their margins are larger

    // Grey boxes, white text, 14-pixel font: readable over any scene.
    static GuiSkin standard();
};

// Per-call layout options (designated initialisers: `{.width = 80}`). Zero / negative means
// "not given": the style's fixed sizes and stretch flags apply.
struct GuiOptions {
    float width = 0.0f;   // fixed width
    float height = 0.0f;  // fixed height
    float minWidth = 0.0f;
    float minHeight = 0.0f;
    int expandWidth = -1;  // 1 / 0 override the style's stretchWidth
    int expandHeight = -1;
};

}  // namespace gui
