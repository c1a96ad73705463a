// Field tables of the widgets (sprites, labels, textures) and of the containers and layouts.
#include "platform/gui/GuiFieldGroups.h"

#include "platform/engine/FieldRegistry.h"
#include "platform/gui/Atlas.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Root.h"
#include "platform/gui/ScrollView.h"
#include "platform/gui/Spring.h"
#include "platform/gui/Sprite.h"
#include "platform/gui/Table.h"
#include "platform/gui/Texture.h"

namespace gui::fields {

namespace {

// Binds the names used in prefabs, scenes and scripts to members of the widget and container
// classes. A property goes through a getter and a setter, while a field points straight at the
// member, so writing it runs no code of the class. Enumerations also get a list of value names.
// Types that share the Widget entries name it as their base instead of repeating them. The pivot
// names below run row by row from the top left.
const std::vector<std::string> kPivots = {
    "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};

// Each entry goes through a setter, so a loaded value takes the same path as one set from code.
// valueNames belongs to the property just before it in the chain, so it has to stay directly after
// pivot.
void widgetFields(engine::FieldRegistry& r) {
    r.define<Widget>("Widget")
        .property<int>("width", &Widget::width, &Widget::setWidth)
        .property<int>("height", &Widget::height, &Widget::setHeight)
        .property<Pivot>("pivot", &Widget::pivot, &Widget::setPivot)
        .valueNames(kPivots)
        .property<engine::Color>("color", &Widget::color, &Widget::setColor)
        .property<float>("alpha", &Widget::alpha, &Widget::setAlpha)
        .property<int>("depth", &Widget::depth, &Widget::setDepth);
}

}  // namespace

// Defines Widget first, because Sprite, Label and Texture refer to it by the string "Widget". That
// string must match the name given in widgetFields.
void widgetTypes(engine::FieldRegistry& r) {
    widgetFields(r);
    r.define<Atlas>("Atlas")
        .field("spriteNames", &Atlas::spriteNames)
        .field("spriteRects", &Atlas::spriteRects)
        .field("spriteBorders", &Atlas::spriteBorders)
        .field("textureName", &Atlas::textureName);
    // Only what a sprite adds is listed; size, pivot, colour and depth come from the Widget
    // entries.
    r.define<Sprite>("Sprite")
        .inherits("Widget")
        .field("atlas", &Sprite::atlas)
        .field("spriteName", &Sprite::spriteName)
        .enumField("type", &Sprite::type, {"Simple", "Sliced"});
    // Text, font, size, spacing and overflow go through setters, while style, gradient, effect and
    // alignment are written directly. If a direct member ever needs work done on change, its entry
    // must become a property, or loaded values will bypass that work.
    r.define<Label>("Label")
        .inherits("Widget")
        .property<std::string>("text", &Label::text, &Label::setText)
        .property<std::string>("font", &Label::font, &Label::setFont)
        .property<int>("fontSize", &Label::fontSize, &Label::setFontSize)
        .enumField("fontStyle", &Label::fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"})
        .field("applyGradient", &Label::applyGradient)
        .field("gradientTop", &Label::gradientTop)
        .field("gradientBottom", &Label::gradientBottom)
        .enumField("effect", &Label::effect, {"None", "Shadow", "Outline"})
        .field("effectColor", &Label::effectColor)
        .field("effectDistance", &Label::effectDistance)
        .enumField("alignment", &Label::alignment,
                   {"Automatic", "Left", "Center", "Right", "Justified"})
        .property<float>("spacingX", &Label::spacingX, &Label::setSpacingX)
        .property<float>("spacingY", &Label::spacingY, &Label::setSpacingY)
        .field("supportEncoding", &Label::supportEncoding)
        .property<LabelOverflow>("overflow", &Label::overflow, &Label::setOverflow)
        .valueNames({"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"});
    r.define<Texture>("Texture")
        .inherits("Widget")
        .field("textureName", &Texture::textureName)
        .field("materialName", &Texture::materialName)
        .field("uvRect", &Texture::uvRect);
}

// None of these types names a base, so the Widget entries do not apply to them. Panel therefore
// lists its own depth and alpha, as plain members and not through setters as Widget does.
void containerTypes(engine::FieldRegistry& r) {
    r.define<Root>("Root").property<int>("contentHeight", &Root::contentHeight,
                                         &Root::setContentHeight);
    r.define<Panel>("Panel")
        .field("baseClipRegion", &Panel::baseClipRegion)
        .field("clipOffset", &Panel::clipOffset)
        .field("clipSoftness", &Panel::clipSoftness)
        .field("depth", &Panel::depth)
        .field("alpha", &Panel::alpha);
    // The strings are the names that data and scripts use, including the leading underscore of the
    // last one, so renaming a C++ member must leave its string as it is.
    r.define<ScrollView>("ScrollView")
        .enumField("movement", &ScrollView::movement,
                   {"Horizontal", "Vertical", "Unrestricted", "Custom"})
        .enumField("dragEffect", &ScrollView::dragEffect, {"None", "Momentum", "MomentumAndSpring"})
        .field("restrictWithinPanel", &ScrollView::restrictWithinPanel)
        .field("momentumAmount", &ScrollView::momentumAmount)
        .field("customMovement", &ScrollView::customMovement)
        .field("currentMomentum", &ScrollView::currentMomentum)
        .field("_dragToRefresh", &ScrollView::_dragToRefresh);
    r.define<Spring>("Spring")
        .field("target", &Spring::target)
        .field("strength", &Spring::strength);
    r.define<Grid>("Grid")
        .enumField("arrangement", &Grid::arrangement, {"Horizontal", "Vertical"})
        .field("cellWidth", &Grid::cellWidth)
        .field("cellHeight", &Grid::cellHeight)
        .field("maxPerLine", &Grid::maxPerLine)
        .field("hideInactive", &Grid::hideInactive)
        .field("repositionNow", &Grid::repositionNow);
    // Shares two entry names with Grid, but each type binds its own members, so a change to one
    // table does not carry over to the other.
    r.define<Table>("Table")
        .field("columns", &Table::columns)
        .field("padding", &Table::padding)
        .field("hideInactive", &Table::hideInactive)
        .field("repositionNow", &Table::repositionNow);
}

}  // namespace gui::fields
