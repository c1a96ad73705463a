// The immediate-mode GUI's controls: each one takes its rectangle from the layout, reacts to
// the pass's event and, in the repaint pass, draws itself and leaves a record.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gui/ImmediateGui.h"
#include "platform/gui/ImmediateGuiState.h"

namespace gui {

namespace {

using engine::GuiEventType;
using Kind = GuiItem::Kind;

engine::Color tint(engine::Color c, engine::Color t) {
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

// Turns a control's content size into the item handed to the layout. A positive size in the
// options wins over the style's fixed size, and either one replaces both the content size and the
// option's minimum. Without a fixed size the larger of padded content and minimum counts: content
// 40 wide with 10 of horizontal padding and a minimum of 80 gives 80, with a minimum of 30 it
// gives 50.
GuiItem controlItem(GuiControlKind kind, const GuiStyle& st, engine::Vector2 content,
                    const GuiOptions& o) {
    GuiItem item;
    item.kind = Kind::control;
    item.control = kind;
    item.margin = st.margin;
    const float fixedW = o.width > 0 ? o.width : st.fixedWidth;
    const float fixedH = o.height > 0 ? o.height : st.fixedHeight;
    item.minW = fixedW > 0 ? fixedW : std::max(content.x + st.padding.horizontal(), o.minWidth);
    item.minH = fixedH > 0 ? fixedH : std::max(content.y + st.padding.vertical(), o.minHeight);
    // A fixed size does not stretch unless asked to.
    item.stretchW = o.expandWidth >= 0 ? o.expandWidth == 1 : st.stretchWidth && fixedW <= 0;
    // An expand option of zero or more decides alone, and 1 means stretch. A negative one leaves
    // the choice to the style, which then stretches only a size that is not fixed.
    item.stretchH = o.expandHeight >= 0 ? o.expandHeight == 1 : st.stretchHeight && fixedH <= 0;
    return item;
}

// Encodes one code point as UTF-8 and inserts it at byte offset `at`, which must not lie past the
// end of the string. The lead byte carries the high bits and each further byte six more: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& s, std::size_t at, char32_t c) {
    char buf[4];
    int n = 0;
    if (c < 0x80) {
        buf[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
        buf[n++] = static_cast<char>(0xC0 | (c >> 6));
        buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        buf[n++] = static_cast<char>(0xE0 | (c >> 12));
        buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        buf[n++] = static_cast<char>(0xF0 | (c >> 18));
        buf[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    s.insert(at, buf, static_cast<std::size_t>(n));
}

// True for a byte of the form 10xxxxxx, one that continues a character begun earlier. An index at
// or past the end gives false, which is what stops the loop in nextBoundary.
bool continuation(const std::string& s, std::size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Steps back over continuation bytes to the start of the character before `i`. In the bytes 61 C3
// A9, going back from 3 skips A9 at 2 and stops at the lead byte at 1.
std::size_t previousBoundary(const std::string& s, std::size_t i) {
    if (i == 0) return 0;
    do --i;
    while (i > 0 && continuation(s, i));
    return i;
}

// The counterpart going forward: in 61 C3 A9 it moves from 1 past the continuation byte at 2 to 3,
// the end. Offsets at or past the end come back as the size.
std::size_t nextBoundary(const std::string& s, std::size_t i) {
    if (i >= s.size()) return s.size();
    do ++i;
    while (continuation(s, i));
    return i;
}

}  // namespace

namespace {

// Every control call starts here: inside onGUI, with the pass's state in place.
void require(ImmediateGui&, ImmediateGui::State& s) {
    // The event pointer is null outside a pass, and the controls dereference it without a further
    // test, so this check has to come before anything else they do.
    if (!s.event) throw std::logic_error("GUI controls can only be used inside onGUI");
}

// Press-and-release behaviour shared by buttons and toggles: true when a press that began
// inside `r` is released inside it.
bool clicked(ImmediateGui::State& s, bool enabled, GuiId id, engine::Rect r) {
    engine::GuiEvent& e = *s.event;
    // A disabled control leaves the event unused and does not become hot.
    if (!enabled) return false;
    switch (e.type) {
        case GuiEventType::mouseDown:
            if (r.contains(e.mousePosition)) {
                // The hot id is kept in the state across passes and frames, which lets the later
                // mouseUp be matched with the control the press began on.
                s.hot = id;
                e.use();
            }
            return false;
        case GuiEventType::mouseDrag:
            // Drags belong to the pressed control even when the pointer has left its rectangle.
            if (s.hot == id) e.use();
            return false;
        case GuiEventType::mouseUp:
            if (s.hot != id) return false;
            // The press ends here wherever the pointer is. A release outside the rectangle is used
            // up as well but returns false, so sliding off a button cancels the click.
            s.hot = {};
            e.use();
            return r.contains(e.mousePosition);
        default:
            return false;
    }
}

}  // namespace

struct ControlLook {
    engine::Color text, background;
};

// Picks the colours for one control. The active background comes first, then the hover one, then
// the plain one; an active or hover colour with zero alpha counts as not set and falls through.
// Hover also needs a valid id and no press in progress, so callers that pass an empty id, such as
// labels and boxes, get no hover effect.
static ControlLook look(const ImmediateGui& g, const ImmediateGui::State& s, const GuiStyle& st,
                        engine::Rect r, GuiId id, bool active) {
    engine::Color bg = st.background;
    const bool hover = s.event && r.contains(s.event->mousePosition);
    if (active && st.activeBackground.a > 0)
        bg = st.activeBackground;
    else if (hover && id && !s.hot && st.hoverBackground.a > 0)
        bg = st.hoverBackground;
    // The global colour tints both text and background, while contentColor and backgroundColor
    // each affect just one of them.
    ControlLook l{tint(tint(st.textColor, g.color), g.contentColor),
                  tint(tint(bg, g.color), g.backgroundColor)};
    // Disabled controls are drawn at half their alpha, after the tints: 0.8 becomes 0.4.
    if (!g.enabled) l.text.a *= 0.5f, l.background.a *= 0.5f;
    return l;
}

// Labels and boxes.

void ImmediateGui::label(std::string_view text, const GuiOptions& options) {
    label(text, s_->skin.label, options);
}

// The item has to be taken in every pass, before the early return. If passes other than repaint
// skipped it, the replay cursor would fall behind and the following controls would be compared
// with the wrong items.
void ImmediateGui::label(std::string_view text, const GuiStyle& style, const GuiOptions& options) {
    require(*this, *s_);
    const engine::Rect r =
        s_->next(controlItem(GuiControlKind::label, style, s_->measure(text, style), options));
    if (!s_->repainting()) return;
    const ControlLook l = look(*this, *s_, style, r, {}, false);
    s_->drawRect(r, l.background);
    s_->drawText(r, text, style, l.text);
    s_->record(GuiControlKind::label, text, r, l.text, l.background);
}

// With a rectangle given by the caller the label adds no item to the layout, so it takes no room
// there and does not move the replay cursor.
void ImmediateGui::label(engine::Rect r, std::string_view text) {
    require(*this, *s_);
    if (!s_->repainting()) return;
    const GuiStyle& style = s_->skin.label;
    const ControlLook l = look(*this, *s_, style, r, {}, false);
    s_->drawRect(r, l.background);
    s_->drawText(r, text, style, l.text);
    s_->record(GuiControlKind::label, text, r, l.text, l.background);
}

void ImmediateGui::box(std::string_view text, const GuiOptions& options) {
    require(*this, *s_);
    const GuiStyle& style = s_->skin.box;
    // The layout supplies the rectangle, and the overload for fixed rectangles does the drawing.
    // In the layout pass that rectangle is still empty, but nothing is drawn then.
    box(s_->next(controlItem(GuiControlKind::box, style, s_->measure(text, style), options)), text);
}

void ImmediateGui::box(engine::Rect r, std::string_view text) {
    require(*this, *s_);
    if (!s_->repainting()) return;
    const GuiStyle& style = s_->skin.box;
    const ControlLook l = look(*this, *s_, style, r, {}, false);
    s_->drawRect(r, l.background);
    s_->drawText(r, text, style, l.text);
    s_->record(GuiControlKind::box, text, r, l.text, l.background);
}

// Buttons and toggles.

bool ImmediateGui::button(std::string_view text, const GuiOptions& options) {
    return button(text, s_->skin.button, options);
}

// Shared by automatic and fixed buttons, which differ only in where the rectangle and id come
// from. The event is handled before drawing, and the look follows the hot id, so a button stays in
// its active look while the press lasts.
static bool buttonAt(ImmediateGui& g, ImmediateGui::State& s, GuiId id, engine::Rect r,
                     std::string_view text, const GuiStyle& style) {
    const bool result = clicked(s, g.enabled, id, r);
    if (s.repainting()) {
        const ControlLook l = look(g, s, style, r, id, s.hot == id);
        s.drawRect(r, l.background);
        s.drawText(r, text, style, l.text);
        // The record's `on` flag tells whether the button is held down, not whether it was
        // clicked.
        s.record(GuiControlKind::button, text, r, l.text, l.background).on = s.hot == id;
    }
    return result;
}

bool ImmediateGui::button(std::string_view text, const GuiStyle& style, const GuiOptions& options) {
    require(*this, *s_);
    const engine::Rect r =
        s_->next(controlItem(GuiControlKind::button, style, s_->measure(text, style), options));
    // idOfLast refers to the item taken most recently, so it must be read after next() and before
    // another item is taken.
    const bool result = buttonAt(*this, *s_, s_->idOfLast(), r, text, style);
    if (result) changed = true;
    return result;
}

bool ImmediateGui::button(engine::Rect r, std::string_view text) {
    require(*this, *s_);
    // A fixed id is drawn in every pass, whatever the event. Counting is what makes the id of the
    // press equal the id of the release, so skipping a call would shift the ids of the fixed
    // buttons after it.
    const bool result = buttonAt(*this, *s_, s_->nextFixedId(), r, text, s_->skin.button);
    if (result) changed = true;
    return result;
}

bool ImmediateGui::toggle(bool value, std::string_view text, const GuiOptions& options) {
    require(*this, *s_);
    State& s = *s_;
    const GuiStyle& style = s.skin.toggle;
    const engine::Rect r =
        s.next(controlItem(GuiControlKind::toggle, style, s.measure(text, style), options));
    const GuiId id = s.idOfLast();
    // The new value exists only in the return value of the pass that saw the release. The caller
    // has to store it and pass it in next time, or the toggle falls back to its old state.
    if (clicked(s, enabled, id, r)) {
        value = !value;
        changed = true;
    }
    if (!s.repainting()) return value;
    const ControlLook box = look(*this, s, style, r, id, false);
    const float side = 12.0f;
    // The check box sits 2 from the left and is centred vertically, with the offset rounded down:
    // a height of 21 gives (21 - 12) / 2 = 4.5, so 4.
    const engine::Rect check{r.x + 2, r.y + std::floor((r.height - side) / 2), side, side};
    s.drawRect(check, box.background);
    if (value) {
        // The mark is a 6 by 6 square inset by 3, filled with the active background so that it
        // stands out from the box around it.
        const ControlLook on = look(*this, s, style, r, id, true);
        s.drawRect({check.x + 3, check.y + 3, side - 6, side - 6}, on.background);
    }
    // The text gets the whole rectangle, box included; the toggle style's left padding is what
    // keeps the two apart.
    s.drawText(r, text, style, box.text);
    s.record(GuiControlKind::toggle, text, r, box.text, box.background).on = value;
    return value;
}

// Text fields and areas.

namespace {

// Applies one key event to the focused text; whether it changed the text.
bool edit(ImmediateGui::State& s, std::string& text, const engine::GuiEvent& e, bool multiline) {
    // The caret is a byte offset into the UTF-8 text and is held by reference, so changes here
    // last into later passes. It must lie on a character boundary no further than the end of the
    // text.
    std::size_t& caret = s.caret;
    // An event that carries a character is settled here and does not reach the key codes below.
    if (e.character) {
        const bool newline = e.character == U'\n' || e.character == U'\r';
        // Line breaks are accepted only in multi-line text; other control characters below 0x20
        // and 0x7F are refused in both kinds.
        if (newline ? !multiline : (e.character < 0x20 || e.character == 0x7F)) return false;
        const std::size_t before = text.size();
        // A carriage return is stored as a line feed, so typed text holds one kind of line break.
        appendUtf8(text, caret, newline ? U'\n' : e.character);
        // The caret moves by the number of bytes inserted, which is 3 for a character such as
        // U+20AC, not by one.
        caret += text.size() - before;
        return true;
    }
    switch (e.keyCode) {
        case engine::KeyCode::Backspace: {
            if (caret == 0) return false;
            // Whole characters are removed, not single bytes, so the text stays valid UTF-8. With
            // 61 C3 A9 and the caret at 3, two bytes go and the caret lands on 1.
            const std::size_t from = previousBoundary(text, caret);
            text.erase(from, caret - from);
            caret = from;
            return true;
        }
        case engine::KeyCode::Delete: {
            if (caret >= text.size()) return false;
            text.erase(caret, nextBoundary(text, caret) - caret);
            return true;
        }
        case engine::KeyCode::ArrowLeft:
            // Moving the caret returns false because the text itself is the same, and the caller
            // sets `changed` from this result.
            caret = previousBoundary(text, caret);
            return false;
        case engine::KeyCode::ArrowRight:
            caret = nextBoundary(text, caret);
            return false;
        case engine::KeyCode::Return:
            if (!multiline) {
                // In a single-line field Return gives up the focus and leaves the text as it is.
                s.keyboard = {};
                return false;
            }
            // Reached when Return arrives as a key code without a character; it inserts the line
            // break itself, one byte long.
            text.insert(caret, 1, '\n');
            ++caret;
            return true;
        case engine::KeyCode::Escape:
            s.keyboard = {};
            return false;
        default:
            return false;
    }
}

// One pass of a text field or area. The caller keeps the text: edits are made on a copy that is
// returned, and must be passed in again next time. Only focus and caret live in the state, shared
// by all text controls, so one control at a time can be edited.
std::string textControl(ImmediateGui& g, ImmediateGui::State& s, GuiControlKind kind,
                        std::string_view text, const GuiOptions& options) {
    const bool multiline = kind == GuiControlKind::textArea;
    const GuiStyle& style = multiline ? s.skin.textArea : s.skin.textField;
    // Empty text is measured as one space, so that an empty field takes its size from a character
    // rather than from nothing.
    const engine::Vector2 size = s.measure(text.empty() ? std::string_view(" ") : text, style);
    const engine::Rect r = s.next(controlItem(kind, style, size, options));
    const GuiId id = s.idOfLast();
    std::string out(text);
    engine::GuiEvent& e = *s.event;
    if (g.enabled && e.type == GuiEventType::mouseDown) {
        if (r.contains(e.mousePosition)) {
            // The caret goes to the end only when focus arrives. A second press in the focused
            // field leaves it where it is.
            if (s.keyboard != id) s.caret = out.size();
            s.keyboard = id;
            e.use();
        } else if (s.keyboard == id) {
            // A press elsewhere drops the focus but is not used up, so the control it landed on
            // can still take it.
            s.keyboard = {};
        }
    }
    const bool focused = s.keyboard == id;
    // The caller may pass a shorter text than the one last returned. Without this clamp the caret
    // could lie past the end, where inserting throws.
    if (focused) s.caret = std::min(s.caret, out.size());
    if (focused && g.enabled && e.type == GuiEventType::keyDown) {
        if (edit(s, out, e, multiline)) g.changed = true;
        // The focused field uses up every key press it gets, even one that changed nothing, so
        // that controls called later do not react to it.
        e.use();
    }
    if (s.repainting()) {
        const ControlLook l = look(g, s, style, r, id, s.keyboard == id);
        s.drawRect(r, l.background);
        s.drawText(r, out, style, l.text);
        s.record(kind, out, r, l.text, l.background).on = s.keyboard == id;
    }
    return out;
}

}  // namespace

std::string ImmediateGui::textField(std::string_view text, const GuiOptions& options) {
    require(*this, *s_);
    return textControl(*this, *s_, GuiControlKind::textField, text, options);
}

std::string ImmediateGui::textArea(std::string_view text, const GuiOptions& options) {
    require(*this, *s_);
    return textControl(*this, *s_, GuiControlKind::textArea, text, options);
}

// Scrollbars.

namespace {

// One pass of either scrollbar; `size` is the visible part of the range from `lo` to `hi`.
// Example: range 0 to 100, size 20 and value 40 on a bar 200 long give a travel of 80, a thumb of
// 40, 160 of free track and a thumb start of 40 / 80 * 160 = 80.
float scrollbar(ImmediateGui& g, ImmediateGui::State& s, bool horizontal, float value, float size,
                float lo, float hi, const GuiOptions& options) {
    const GuiStyle& track = horizontal ? s.skin.horizontalScrollbar : s.skin.verticalScrollbar;
    const GuiStyle& thumbStyle =
        horizontal ? s.skin.horizontalScrollbarThumb : s.skin.verticalScrollbarThumb;
    const auto kind =
        horizontal ? GuiControlKind::horizontalScrollbar : GuiControlKind::verticalScrollbar;
    const engine::Rect r = s.next(controlItem(kind, track, {20.0f, 20.0f}, options));
    const GuiId id = s.idOfLast();
    const float range = hi - lo;
    // The value can move by what the visible part leaves over. When everything fits this is 0, and
    // the value is pinned to `lo`.
    const float travel = std::max(0.0f, range - size);
    size = std::clamp(size, 0.0f, std::max(range, 0.0f));
    value = travel > 0 ? std::clamp(value, lo, lo + travel) : lo;
    const float length = horizontal ? r.width : r.height;
    // The thumb is at least 8 long, or as long as the bar when that is shorter. The inner min
    // keeps the lower bound of the clamp from exceeding the upper one, which std::clamp requires.
    // An empty range gives a thumb that fills the bar.
    const float thumbLength =
        range > 0 ? std::clamp(length * size / range, std::min(8.0f, length), length) : length;
    const float free = length - thumbLength;
    // Captures the value by reference, so each call gives the thumb's place for the value at that
    // moment. The test on travel avoids dividing by zero.
    auto thumbStart = [&] { return travel > 0 ? (value - lo) / travel * free : 0.0f; };
    const float start = horizontal ? r.x : r.y;
    engine::GuiEvent& e = *s.event;
    const float pointer = horizontal ? e.mousePosition.x : e.mousePosition.y;
    if (g.enabled && e.type == GuiEventType::mouseDown && r.contains(e.mousePosition)) {
        const float at = thumbStart();
        if (pointer >= start + at && pointer < start + at + thumbLength) {
            s.hot = id;
            // Remembers where on the thumb the press landed, so the thumb does not jump to the
            // pointer when the drag starts.
            s.dragOffset = pointer - (start + at);
        } else if (travel > 0) {
            // A press on the track beside the thumb moves one visible size towards the pointer. In
            // the example above a press at 30 goes from 40 to 20, and one at 130 goes to 60.
            value = std::clamp(value + (pointer < start + at ? -size : size), lo, lo + travel);
            g.changed = true;
        }
        e.use();
    } else if (s.hot == id && e.type == GuiEventType::mouseDrag) {
        if (free > 0 && travel > 0) {
            // The drag runs the thumb formula backwards. Gripped 10 into the thumb and dragged to
            // 130 on a bar starting at 0, it gives 120 / 160 = 0.75 of the travel, so value 60.
            const float t = std::clamp(pointer - s.dragOffset - start, 0.0f, free) / free;
            value = lo + t * travel;
            g.changed = true;
        }
        e.use();
    } else if (s.hot == id && e.type == GuiEventType::mouseUp) {
        s.hot = {};
        e.use();
    }
    if (s.repainting()) {
        const ControlLook l = look(g, s, track, r, {}, false);
        const ControlLook t = look(g, s, thumbStyle, r, {}, false);
        const float at = thumbStart();
        s.drawRect(r, l.background);
        s.drawRect(horizontal ? engine::Rect{r.x + at, r.y, thumbLength, r.height}
                              : engine::Rect{r.x, r.y + at, r.width, thumbLength},
                   t.background);
        // The record holds the value after clamping, which may differ from the one passed in.
        s.record(kind, "", r, l.text, l.background).value = value;
    }
    return value;
}

}  // namespace

float ImmediateGui::horizontalScrollbar(float value, float size, float left, float right,
                                        const GuiOptions& options) {
    require(*this, *s_);
    return scrollbar(*this, *s_, true, value, size, left, right, options);
}

float ImmediateGui::verticalScrollbar(float value, float size, float top, float bottom,
                                      const GuiOptions& options) {
    require(*this, *s_);
    return scrollbar(*this, *s_, false, value, size, top, bottom, options);
}

// Spaces and groups.

namespace {

// Tells which way a space has to extend. The component's root and areas are not groups, so they
// count as columns.
bool inRow(ImmediateGui::State& s) {
    const GuiItem* g = s.openGroup();
    return g && g->kind == Kind::group && g->horizontal;
}

// The item for a group, whose smallest size is left for the layout to work out from its contents.
// An expand setting of -1 means that the contents decide about stretching too.
GuiItem groupItem(bool horizontal, const GuiStyle* style, const GuiOptions& o) {
    GuiItem g;
    g.kind = Kind::group;
    g.horizontal = horizontal;
    if (style) {
        g.padding = style->padding;
        g.margin = style->margin;
    }
    g.fixedW = o.width > 0 ? o.width : (style ? style->fixedWidth : 0.0f);
    g.fixedH = o.height > 0 ? o.height : (style ? style->fixedHeight : 0.0f);
    g.expandW = static_cast<std::int8_t>(o.expandWidth >= 0 ? o.expandWidth == 1 : -1);
    g.expandH = static_cast<std::int8_t>(o.expandHeight >= 0 ? o.expandHeight == 1 : -1);
    // A fixed size turns that question into a plain no, unless the options asked for expansion
    // explicitly.
    if (g.fixedW > 0 && g.expandW < 0) g.expandW = 0;
    if (g.fixedH > 0 && g.expandH < 0) g.expandH = 0;
    return g;
}

// Ends the innermost group if it is of the kind `what` names; a mismatched end is the
// caller's fault.
void closeGroup(ImmediateGui::State& s, Kind kind, bool horizontal, const char* what) {
    const GuiItem* g = s.openGroup();
    // After a mismatch the open indices may no longer point at the items these calls belong to, so
    // the kind is not compared then. The next test still applies, since the last open entry is the
    // component's root and belongs to endLayout.
    if (!s.layout->mismatch && (!g || g->kind != kind || g->horizontal != horizontal))
        throw std::logic_error(std::string("GUI: ") + what + " without its begin");
    if (s.layout->open.size() <= 1)
        throw std::logic_error(std::string("GUI: ") + what + " without its begin");
    s.endGroup();
}

// Fills a styled group with its plain background, tinted but without the hover, active or disabled
// looks of a control.
void groupBackground(ImmediateGui& g, ImmediateGui::State& s, const GuiStyle* style,
                     engine::Rect r) {
    if (!style || !s.repainting()) return;
    s.drawRect(r, tint(tint(style->background, g.color), g.backgroundColor));
}

}  // namespace

void ImmediateGui::space(float pixels) {
    require(*this, *s_);
    GuiItem item;
    item.kind = Kind::space;
    // The size matters only while the layout is recorded; replay passes compare the kind and take
    // the stored rectangle. In a row the space is a width, otherwise a height, and a negative
    // amount counts as 0.
    if (s_->layoutPass) (inRow(*s_) ? item.minW : item.minH) = std::max(0.0f, pixels);
    s_->next(item);
}

void ImmediateGui::flexibleSpace() {
    require(*this, *s_);
    GuiItem item;
    item.kind = Kind::flexible;
    // Stretches along the direction of the enclosing group only, so the item takes a share of the
    // free space there and leaves the cross direction alone.
    if (s_->layoutPass) (inRow(*s_) ? item.stretchW : item.stretchH) = true;
    s_->next(item);
}

void ImmediateGui::beginHorizontal(const GuiOptions& options) {
    require(*this, *s_);
    s_->beginGroup(groupItem(true, nullptr, options));
}

void ImmediateGui::beginHorizontal(const GuiStyle& style, const GuiOptions& options) {
    require(*this, *s_);
    s_->beginGroup(groupItem(true, &style, options));
    // In a replay pass the group's rectangle is already known when it begins, so the background
    // can be drawn before the contents and ends up beneath them.
    if (s_->openGroup()) groupBackground(*this, *s_, &style, s_->openGroup()->rect);
}

void ImmediateGui::endHorizontal() {
    require(*this, *s_);
    closeGroup(*s_, Kind::group, true, "endHorizontal");
}

void ImmediateGui::beginVertical(const GuiOptions& options) {
    require(*this, *s_);
    s_->beginGroup(groupItem(false, nullptr, options));
}

void ImmediateGui::beginVertical(const GuiStyle& style, const GuiOptions& options) {
    require(*this, *s_);
    s_->beginGroup(groupItem(false, &style, options));
    if (s_->openGroup()) groupBackground(*this, *s_, &style, s_->openGroup()->rect);
}

void ImmediateGui::endVertical() {
    require(*this, *s_);
    closeGroup(*s_, Kind::group, false, "endVertical");
}

void ImmediateGui::beginArea(engine::Rect rect) {
    require(*this, *s_);
    GuiItem area;
    area.kind = Kind::area;
    area.rect = rect;
    s_->beginGroup(area);
    // The clip is pushed in every pass, to be matched by the pop in endArea.
    s_->clips.push_back(rect);
}

void ImmediateGui::endArea() {
    require(*this, *s_);
    // An unmatched end throws here, before the clip is popped.
    closeGroup(*s_, Kind::area, false, "endArea");
    if (!s_->clips.empty()) s_->clips.pop_back();
}

// Windows.

engine::Rect ImmediateGui::window(int id, engine::Rect rect,
                                  const std::function<void(int)>& contents,
                                  std::string_view title) {
    // Dragging changes only the returned rectangle, so the caller must keep it and pass it in
    // again for the window to stay moved.
    require(*this, *s_);
    State& s = *s_;
    const GuiStyle& style = s.skin.window;
    // A number range of its own for title bars: window 3 gets -1000003, while fixed controls count
    // down from -1 and laid-out ones use item indices from 0 up.
    const GuiId dragId{s.owner, -1'000'000 - id};
    engine::GuiEvent& e = *s.event;
    // The style's top padding doubles as the height of the title bar. A press there is handled
    // before the contents run, so the drag takes precedence over controls beneath it.
    const engine::Rect titleBar{rect.x, rect.y, rect.width, style.padding.top};
    if (enabled && e.type == GuiEventType::mouseDown && titleBar.contains(e.mousePosition)) {
        s.hot = dragId;
        e.use();
    } else if (s.hot == dragId && e.type == GuiEventType::mouseDrag) {
        rect.x += e.delta.x;
        rect.y += e.delta.y;
        e.use();
    } else if (s.hot == dragId && e.type == GuiEventType::mouseUp) {
        s.hot = {};
        e.use();
    }
    GuiItem area;
    area.kind = Kind::area;
    area.rect = rect;
    area.padding = style.padding;
    area.fitHeight = rect.height <= 0;
    // The same index beginGroup is about to store. It has to be read first, because taking the
    // item moves the cursor on.
    const int index = s.layoutPass ? static_cast<int>(s.layout->items.size()) : s.layout->cursor;
    s.beginGroup(area);
    engine::Rect placed = rect;
    if (!s.layoutPass && !s.layout->mismatch) {
        // Replay passes use the height the layout settled on. A window given height 0, with
        // contents 100 high and vertical padding of 25, becomes 125 high; in the layout pass the
        // height is still the one passed in.
        placed.height = s.items(index).rect.height;
    }
    const int outerWindow = s.currentWindow;
    ++s.windowDepth;
    s.currentWindow = id;
    s.clips.push_back(placed);
    if (s.repainting()) {
        const ControlLook l = look(*this, s, style, placed, {}, false);
        s.drawRect(placed, l.background);
        GuiStyle titleStyle = style;
        // The title strip is only as high as the top padding, so keeping the padding would leave
        // the text no height.
        titleStyle.padding = {};
        s.drawText({placed.x, placed.y, placed.width, style.padding.top}, title, titleStyle,
                   l.text);
        s.record(GuiControlKind::window, title, placed, l.text, l.background);
    }
    // Undoes the clip, window id and depth when the function is left, also when the contents
    // throw. Restoring the outer id lets windows nest.
    struct Leave {
        State& s;
        int outer;
        ~Leave() {
            if (!s.clips.empty()) s.clips.pop_back();
            s.currentWindow = outer;
            --s.windowDepth;
        }
    } leave{s, outerWindow};
    if (contents) contents(id);
    // Groups left open by the contents are logged and closed here. Otherwise the endGroup below
    // would close one of them instead of the window.
    if (s.layout->open.size() > 1 && s.layout->open.back() != index) {
        s.engine.log().error("GUI: the contents of window " + std::to_string(id) +
                             " began a group they did not end");
        while (s.layout->open.size() > 1 && s.layout->open.back() != index) s.endGroup();
    }
    if (s.layout->open.size() > 1) s.endGroup();
    // A press inside the window that no control took stays with the window.
    if (enabled && e.type == GuiEventType::mouseDown && placed.contains(e.mousePosition)) e.use();
    return placed;
}

}  // namespace gui
