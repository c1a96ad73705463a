// The engine's text service: the font library, the toolkit measurer over it, the glyph drawer.
#pragma once

#include <memory>

#include "platform/gui/DrawList.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/FontMeasurer.h"
#include "platform/text/TextDrawer.h"

namespace engine {
class Engine;
}
namespace gui {
class Root;
}

namespace text {

class TextSystem {
public:
    // The engine's text service, made on first use.
    static TextSystem& of(engine::Engine& engine);
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    FontLibrary& fonts() { return fonts_; }
    TextDrawer& drawer() { return drawer_; }
    const std::shared_ptr<const FontMeasurer>& measurer() const { return measurer_; }
    // Labels under `root` measure with real fonts from now on.
    void attach(gui::Root& root) const;
    // `in` with its text runs as glyph quads, in a list the service keeps until the next call
    // (nullptr for nullptr): what a UI camera's draw-list source hands the renderer.
    const gui::DrawList* drawn(const gui::DrawList* in);
    // The engine's screen overlay (made when missing) draws its text runs as glyphs from now
    // on, and the immediate-mode GUI measures with the fonts. The overlay keeps its own list
    // and drawer, so its labels and the UI camera's are kept apart.
    void attachOverlay(engine::Engine& engine);

private:
    FontLibrary fonts_;
    std::shared_ptr<const FontMeasurer> measurer_;
    TextDrawer drawer_;
    gui::DrawList out_;
    TextDrawer overlayDrawer_;
    gui::DrawList overlayOut_;
    std::shared_ptr<gui::ScreenOverlay> overlay_;  // detached again when the service goes
};

}  // namespace text
