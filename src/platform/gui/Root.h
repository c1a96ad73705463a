// The top of the UI tree: its scale makes one toolkit unit one pixel of a fixed-height screen.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/gui/TextMeasurer.h"

namespace gui {

// Sits on the scene object "UI Root". Its object's local scale is (k, k, k), k = 2 /
// contentHeight, so the screen's height spans 2 world units whatever its pixel size.
class Root : public engine::Component {
public:
    int contentHeight() const { return contentHeight_; }
    // Heights below 2 are raised to 2; the scale follows at once when the root is live.
    void setContentHeight(int h);
    float scale() const { return 2.0f / static_cast<float>(contentHeight_); }

    // The measurer labels under this root use (nullptr: the fixed-advance measure).
    const TextMeasurer* textMeasurer() const { return measurer_.get(); }
    void setTextMeasurer(std::shared_ptr<const TextMeasurer> m) { measurer_ = std::move(m); }

    // The nearest root on the component's object or above it, or nullptr.
    static Root* above(const engine::Component& c);

    void awake() override { applyScale(); }

private:
    void applyScale();

    int contentHeight_ = 720;
    std::shared_ptr<const TextMeasurer> measurer_;
};

}  // namespace gui
