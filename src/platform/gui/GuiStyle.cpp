// The standard skin of the immediate-mode GUI.
#include "platform/gui/GuiStyle.h"

namespace gui {

namespace {

// Builds the default look of the controls as plain values. style() starts a GuiStyle with a name,
// a fill, a padding and a margin of 4 on each side, and standard() then overrides what differs per
// control. Whatever neither sets keeps the GuiStyle default, such as white text.
GuiStyle style(std::string name, engine::Color background, GuiOffset padding) {
    GuiStyle s;
    s.name = std::move(name);
    s.background = background;
    s.padding = padding;
    s.margin = {4, 4, 4, 4};
    return s;
}

}  // namespace

GuiSkin GuiSkin::standard() {
    const engine::Color panel{0.20f, 0.20f, 0.20f, 0.85f};
    const engine::Color raised{0.35f, 0.35f, 0.35f, 1.0f};
    const engine::Color well{0.10f, 0.10f, 0.10f, 1.0f};
    GuiSkin k;
    k.box = style("box", panel, {4, 4, 4, 4});
    k.box.alignment = GuiAlign::upperCenter;
    k.label = style("label", engine::Color::clear(), {2, 2, 2, 2});
    // Padding is given as left, right, top, bottom, so the caption keeps 6 pixels at the sides and
    // 3 above and below.
    k.button = style("button", raised, {6, 6, 3, 3});
    k.button.hoverBackground = {0.45f, 0.45f, 0.45f, 1.0f};
    k.button.activeBackground = {0.25f, 0.25f, 0.25f, 1.0f};
    k.button.alignment = GuiAlign::middleCenter;
    k.button.stretchWidth = true;
    k.textField = style("textfield", well, {3, 3, 3, 3});
    k.textField.activeBackground = {0.05f, 0.05f, 0.15f, 1.0f};
    k.textField.stretchWidth = true;
    // Copied once the text field is complete, so both share every setting but the name; later
    // edits to one do not reach the other.
    k.textArea = k.textField;
    k.textArea.name = "textarea";
    // The check box takes the left padding.
    k.toggle = style("toggle", raised, {18, 2, 2, 2});
    k.toggle.activeBackground = {0.85f, 0.85f, 0.85f, 1.0f};
    // The 22 is the top padding, which keeps the contents below the title bar.
    k.window = style("window", {0.15f, 0.15f, 0.15f, 0.92f}, {6, 6, 22, 6});
    k.window.alignment = GuiAlign::upperCenter;
    k.horizontalScrollbar = style("horizontalscrollbar", panel, {});
    k.horizontalScrollbar.fixedHeight = 12;
    k.horizontalScrollbar.stretchWidth = true;
    k.horizontalScrollbarThumb = style("horizontalscrollbarthumb", raised, {});
    k.verticalScrollbar = style("verticalscrollbar", panel, {});
    k.verticalScrollbar.fixedWidth = 12;
    k.verticalScrollbar.stretchHeight = true;
    k.verticalScrollbarThumb = style("verticalscrollbarthumb", raised, {});
    return k;
}

}  // namespace gui
