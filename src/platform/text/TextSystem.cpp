// The text service kept in the engine's service slots.
#include "platform/text/TextSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gui/Root.h"

namespace text {

TextSystem& TextSystem::of(engine::Engine& engine) {
    if (TextSystem* t = engine.service<TextSystem>()) return *t;
    TextSystem& t = engine.services().emplace<TextSystem>();
    // Set only on the call that makes the service, as later calls return early above. The sink
    // holds the engine by reference, so the fonts may warn only while the engine lives.
    t.fonts().setWarningSink([&engine](const std::string& line) { engine.log().warning(line); });
    return t;
}

TextSystem::TextSystem()
    : measurer_(std::make_shared<FontMeasurer>(fonts_)), drawer_(fonts_), overlayDrawer_(fonts_) {}

TextSystem::~TextSystem() {
    // The overlay is shared and may outlive this service, and its callback holds a bare `this`, so
    // it is cleared before the drawer and list it uses are destroyed.
    if (overlay_) {
        overlay_->drawn = nullptr;
        overlay_->measurer.reset();
    }
}

void TextSystem::attach(gui::Root& root) const {
    root.setTextMeasurer(measurer_);
}

const gui::DrawList* TextSystem::drawn(const gui::DrawList* in) {
    if (!in) return nullptr;
    drawer_.expand(*in, out_);
    return &out_;
}

void TextSystem::attachOverlay(engine::Engine& engine) {
    // Looked up again after being made, because the destructor needs a share in the overlay.
    auto overlay = engine.services().shared<gui::ScreenOverlay>();
    if (!overlay) {
        engine.services().emplace<gui::ScreenOverlay>();
        overlay = engine.services().shared<gui::ScreenOverlay>();
    }
    overlay_ = overlay;
    overlay->measurer = measurer_;
    overlay->drawn = [this](const gui::DrawList& in) {
        overlayDrawer_.expand(in, overlayOut_);
        return &overlayOut_;
    };
}

}  // namespace text
