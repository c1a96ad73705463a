// Panel for scripts.
#include <vector>

#include "platform/gui/GuiScript.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Widget.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Offers panels to scripts, with two small adapters in front of the C++ methods. The visibility
// adapter picks the widget overload and answers false for a null widget, and the corner adapter
// changes the container type.
bool isVisible(Panel* p, Widget* w) {
    return w && p->isVisible(*w);
}

std::vector<engine::Vector3> worldCorners(Panel* p) {
    // The fixed array becomes a vector of four for the binding, its order unchanged.
    const auto c = p->worldCorners();
    return {c.begin(), c.end()};
}

}  // namespace

void registerPanel(script::Registry& r) {
    using P = Panel;
    // viewSize is read-only because it comes from z and w of baseClipRegion, which scripts write
    // instead. InvalidateBounds lets a script bump the content version itself.
    r.cls<P>("UI.Panel", "A clip rectangle over the widgets under its object")
        .base<engine::Component>()
        .component()
        .addable()
        .variable<&P::baseClipRegion>("baseClipRegion", "Centre x, y and width, height of the clip")
        .variable<&P::clipOffset>("clipOffset", "Offset of the clip from its base region")
        .variable<&P::clipSoftness>("clipSoftness", "Soft edge widths")
        .variable<&P::depth>("depth", "Draw order among panels")
        .variable<&P::alpha>("alpha", "Opacity multiplied into every widget")
        .readOnly<&P::viewSize>("viewSize", "Width and height of the clip")
        .method<&isVisible>("IsVisible", "Whether the widget overlaps the clip with some area")
        .method<&worldCorners>("GetWorldCorners",
                               "Clip corners in the world, from bottom-left clockwise")
        .function<&P::invalidateBounds>("InvalidateBounds", "Marks the content as changed")
        .end();
}

}  // namespace gui
