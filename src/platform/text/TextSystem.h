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

private:
    FontLibrary fonts_;
    std::shared_ptr<const FontMeasurer> measurer_;
    TextDrawer drawer_;
    gui::DrawList out_;
};

}  // namespace text
