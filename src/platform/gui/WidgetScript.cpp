// Widget for scripts: size, pivot, colour, depth and corners.
#include <vector>

#include "platform/gui/GuiScript.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Widget.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Copies the member's fixed array of four into a vector for the binding, corner order unchanged.
// It takes the widget as its first parameter because it is registered below as a free function.
std::vector<engine::Vector3> worldCorners(Widget* w) {
    const auto c = w->worldCorners();
    return {c.begin(), c.end()};
}

// The call inside is to the member, not to this function itself. A new 100 by 100 widget with its
// centre pivot gives (-50, -50) as its first corner.
std::vector<engine::Vector3> localCorners(Widget* w) {
    const auto c = w->localCorners();
    return {c.begin(), c.end()};
}

}  // namespace

// Writes from scripts go through the setters, so a width of 1 is stored as 2. Colour and alpha
// share one stored value: assigning color replaces an alpha set earlier, so set alpha last. The
// centre and the panel have no setter.
void registerWidget(script::Registry& r) {
    using W = Widget;
    r.cls<W>("UI.Widget", "A rectangle of whole units placed by a pivot; base of all drawn items")
        .base<engine::Component>()
        .component()
        .addable()
        .property<&W::width, &W::setWidth>("width", "Width in units (at least 2)")
        .property<&W::height, &W::setHeight>("height", "Height in units (at least 2)")
        .property<&W::pivot, &W::setPivot>("pivot",
                                           "One of the nine pivots, 0 top-left to 8 bottom-right")
        .property<&W::color, &W::setColor>("color", "Colour, alpha included")
        .property<&W::alpha, &W::setAlpha>("alpha", "Opacity 0..1")
        .property<&W::depth, &W::setDepth>("depth", "Draw order within the panel")
        .readOnly<&W::worldCenter>("worldCenter", "Centre of the rectangle in the world")
        .readOnly<&W::panel>("panel", "The nearest panel above (nil when none)")
        .method<&worldCorners>(
            "GetWorldCorners",
            "Corners bottom-left, top-left, top-right, bottom-right in the world")
        .method<&localCorners>("GetLocalCorners", "The same corners in the object's own space")
        .function<&W::invalidateLayout>("InvalidateLayout",
                                        "Tells the panels above that the content changed shape")
        .end();
}

}  // namespace gui
