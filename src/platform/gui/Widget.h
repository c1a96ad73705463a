// The base of everything the toolkit draws: an integer-sized rectangle placed by a pivot.
#pragma once

#include <array>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Pivot.h"

namespace gui {

struct DrawItem;
struct DrawList;
class Panel;

// Everything a widget needs to turn itself into draw items: the list, and what the panel
// being drawn puts on every item (its alpha, its world clip box, its depth).
struct DrawContext {
    DrawList* list = nullptr;
    const Panel* panel = nullptr;  // nullptr: the widget is under no panel (unclipped)
    float panelAlpha = 1.0f;
    bool clipped = false;
    engine::Vector2 clipMin;
    engine::Vector2 clipMax;
    int panelDepth = 0;
};

class Widget : public engine::Component {
public:
    static constexpr int kMinSize = 2;

    int width() const { return width_; }
    int height() const { return height_; }
    // Sizes below kMinSize are raised to it.
    void setWidth(int w);
    void setHeight(int h);
    void setSize(int w, int h) {
        setWidth(w);
        setHeight(h);
    }
    Pivot pivot() const { return pivot_; }
    void setPivot(Pivot p);
    engine::Color color() const { return color_; }
    void setColor(engine::Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }
    // Draw order within the widget's panel (higher draws later, on top).
    int depth() const { return depth_; }
    void setDepth(int d) { depth_ = d; }

    // The rectangle in the object's own space: bottom-left, top-left, top-right, bottom-right.
    std::array<engine::Vector3, 4> localCorners() const;
    // The same corners through the object's world matrix.
    std::array<engine::Vector3, 4> worldCorners() const;
    engine::Vector3 worldCenter() const;
    // The rectangle's centre in the object's own space (zero for a centre pivot).
    engine::Vector3 localCenter() const;

    // The nearest panel on this object or above it; nullptr when there is none.
    Panel* panel() const;
    // Tells the panels above that their content changed shape (size, pivot, activation), so
    // a scroll view's cached content bounds are measured again. Nothing for a widget that is
    // not live (detached copies, inactive objects).
    void invalidateLayout() const;

    // Appends this widget's draw items (none for a bare widget).
    virtual void fillDrawItems(DrawContext& /*context*/) const {}

    void onEnable() override { notifyPanels(); }
    void onDisable() override { notifyPanels(); }

protected:
    // Appends one quad covering the local rectangle (x0, y0)-(x1, y1) with texture
    // coordinates (u0, v0)-(u1, v1), and returns it for the caller to finish.
    DrawItem& appendQuad(DrawContext& context, float x0, float y0, float x1, float y1, float u0,
                         float v0, float u1, float v1) const;
    // The colour a draw item gets: the widget's, its alpha times the panel's.
    engine::Color drawColor(const DrawContext& context) const;

private:
    void notifyPanels() const;

    int width_ = 100;
    int height_ = 100;
    Pivot pivot_ = Pivot::Center;
    engine::Color color_ = engine::Color::white();
    int depth_ = 0;
};

}  // namespace gui
