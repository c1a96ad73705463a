// What the widget toolkit hands the renderer each frame: quads in world space, in draw order.
//
// The toolkit fills one DrawList per frame (panels by depth, then widgets by depth within each
// panel); the renderer's UI camera projects the corners through its own matrices and rasterises
// the items in list order. Nothing here points into the scene: textures are shared assets and a
// list stays valid after the widgets that made it are gone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace gui {

enum class DrawKind : std::uint8_t {
    quad,  // a textured (or, without a texture, solid) quad
    text,  // a label's run of text; the renderer lays it out inside the corners
};

// A run of text as a label asks for it; the text layer measures and draws it.
struct DrawText {
    std::string text;  // UTF-8
    std::string font;  // font name as the label holds it ("" = the default font)
    int fontSize = 20;
    int alignment = 0;  // the label's alignment value
    float spacingX = 0.0f;
    float spacingY = 0.0f;
    // The label's own size in toolkit units (its corners span it) and its overflow value;
    // width 0 means the corners span the text at one unit per world unit.
    int width = 0;
    int height = 0;
    int overflow = 0;
    // "[rrggbb]", "[rrggbbaa]" ... "[-]" colour symbols in `text` are drawn, not shown.
    bool symbols = false;
    // The label's font style value (1 bold, 2 italic, 3 both; drawn as synthetic effects) and
    // its gradient: glyphs shade from gradientTop at the top of each line to gradientBottom at
    // its bottom, times the item's colour.
    int fontStyle = 0;
    bool gradient = false;
    engine::Color gradientTop;
    engine::Color gradientBottom;
};

struct DrawItem {
    DrawKind kind = DrawKind::quad;
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    std::array<engine::Vector3, 4> corners{};
    // Texture coordinates of the same corners, 0..1 across the texture, v = 0 at the bottom.
    std::array<engine::Vector2, 4> uv{};
    std::shared_ptr<const engine::Texture> texture;  // nullptr: solid colour
    engine::Color color;  // straight alpha; already multiplied by widget and panel alpha
    // World-space axis-aligned clip box (min and max corners); unused unless `clipped`.
    engine::Vector2 clipMin{};
    engine::Vector2 clipMax{};
    bool clipped = false;
    int panelDepth = 0;
    int widgetDepth = 0;
    DrawText text;  // kind == text only
};

struct DrawList {
    std::vector<DrawItem> items;  // in draw order: back to front
    void clear() { items.clear(); }
};

class TextMeasurer;

// Drawn over the whole picture after every camera, at the end of each frame's GUI phase (the
// immediate-mode GUI's controls): corners are screen pixels from the bottom-left corner, z is
// not used. The renderer draws the engine's ScreenOverlay service when there is one.
struct ScreenOverlay {
    DrawList list;
    // Set by the text layer when it is attached: the list the renderer draws in place of `list`
    // (its text runs as glyph quads; nullptr: `list` itself), and the measurer the
    // immediate-mode GUI lays its controls out with unless it was given one.
    std::function<const DrawList*(const DrawList&)> drawn;
    std::shared_ptr<const TextMeasurer> measurer;
};

}  // namespace gui
