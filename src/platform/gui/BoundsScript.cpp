// The toolkit's helpers for scripts: child creation, depth and relative bounds.
#include <stdexcept>
#include <vector>

#include "platform/gui/Bounds.h"
#include "platform/gui/GuiScript.h"
#include "platform/script/Registry.h"

namespace gui {

namespace {

// Wraps the toolkit's reference-taking helpers in functions that accept object pointers, so a
// missing object becomes an exception with a readable message instead of a null dereference. Each
// wrapper checks its required arguments before it forwards the call; only the template of a new
// child may be null, which yields an empty object.
engine::SceneObject* addChildOf(engine::SceneObject* parent, engine::SceneObject* templateObject) {
    if (!parent) throw std::invalid_argument("AddChild needs a parent");
    return &addChild(*parent, templateObject);
}

int nextDepthOf(engine::SceneObject* root) {
    if (!root) throw std::invalid_argument("NextDepth needs an object");
    return nextDepth(*root);
}

// {min, max} of the box around root's widgets in relativeTo's space.
std::vector<engine::Vector3> boundsOf(engine::SceneObject* relativeTo, engine::SceneObject* root,
                                      bool includeInactive) {
    if (!relativeTo || !root) throw std::invalid_argument("RelativeBounds needs two objects");
    const Bounds b = relativeBounds(relativeTo->transform(), *root, includeInactive);
    // Order matters to scripts: the minimum comes first, then the maximum. Root's own widget is
    // included, as includeRoot keeps its default, and with no widget found both entries come from
    // the zero box.
    return {b.min, b.max};
}

}  // namespace

void registerBounds(script::Registry& r) {
    r.library("UI.Tools", "Child creation, depth and bounds helpers of the toolkit")
        .function<&addChildOf>("AddChild",
                               "A new child (or a copy of a template) at the local origin")
        .function<&nextDepthOf>("NextDepth",
                                "One more than the largest widget depth under an object")
        .function<&boundsOf>("RelativeBounds",
                             "{min, max} around an object's widgets, in another's space")
        .end();
}

}  // namespace gui
