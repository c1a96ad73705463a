// Axis-aligned boxes around widgets, and the helpers that add children and widgets.
#pragma once

#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Widget.h"

namespace gui {

struct Bounds {
    engine::Vector3 min;
    engine::Vector3 max;

    engine::Vector3 center() const { return (min + max) * 0.5f; }
    engine::Vector3 size() const { return max - min; }
    void encapsulate(engine::Vector3 p) {
        min = engine::Vector3::min(min, p);
        max = engine::Vector3::max(max, p);
    }
};

// The box, in `relativeTo`'s space, around the corners of every enabled widget on `root` and
// its descendants (objects active in the hierarchy only, unless includeInactive); with
// includeRoot false `root`'s own widget is left out. The zero box when there is none.
Bounds relativeBounds(const engine::Transform& relativeTo, const engine::SceneObject& root,
                      bool includeInactive = false, bool includeRoot = true);

// One more than the largest widget depth on `root` and below it (0 when there is none).
int nextDepth(const engine::SceneObject& root);

// A new child of `parent`: a copy of `templateObject` when given (named as the template), else
// an empty object named "Child". Local position zero, rotation identity, scale one, the
// parent's layer.
engine::SceneObject& addChild(engine::SceneObject& parent,
                              const engine::SceneObject* templateObject = nullptr);

// A new child of `parent` carrying a new widget of type T at the next free depth.
template <class T>
T& addWidget(engine::SceneObject& parent) {
    const int depth = nextDepth(parent);
    engine::SceneObject& child = addChild(parent);
    T& w = child.addComponent<T>();
    w.setDepth(depth);
    return w;
}

}  // namespace gui
