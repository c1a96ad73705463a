// A clipping region over the widgets under one object, with its own draw depth.
#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

namespace engine {
class SceneObject;
}

namespace gui {

class Widget;

class Panel : public engine::Component {
public:
    // x, y: centre; z, w: width and height, in the panel object's own space. A zero size
    // means the panel does not clip.
    engine::Vector4 baseClipRegion;
    engine::Vector2 clipOffset;
    engine::Vector2 clipSoftness;
    int depth = 0;
    float alpha = 1.0f;

    bool clips() const { return baseClipRegion.z > 0 && baseClipRegion.w > 0; }
    // Centre of the clip rectangle in panel space (base centre moved by the clip offset).
    engine::Vector2 clipCenter() const {
        return {baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y};
    }
    engine::Vector2 viewSize() const { return {baseClipRegion.z, baseClipRegion.w}; }
    // Corners of the clip rectangle in panel space: min and max.
    engine::Vector2 clipMin() const { return clipCenter() - viewSize() * 0.5f; }
    engine::Vector2 clipMax() const { return clipCenter() + viewSize() * 0.5f; }
    // World corners of the clip rectangle: bottom-left, top-left, top-right, bottom-right.
    std::array<engine::Vector3, 4> worldCorners() const;

    // Whether the widget overlaps the clip rectangle with some area: touching an edge only,
    // or having no area, is not visible. Without clipping every widget with area is visible.
    bool isVisible(const Widget& widget) const;
    // The same test for world corners (any four corners of a rectangle).
    bool isVisible(const std::array<engine::Vector3, 4>& worldCorners) const;

    // Bumped whenever a widget under the panel changes shape or activation; scroll views
    // compare it with the version their cached content bounds were measured at.
    std::uint64_t contentVersion() const { return contentVersion_; }
    void invalidateBounds() { ++contentVersion_; }

private:
    std::uint64_t contentVersion_ = 1;
};

// Tells every panel on `object` and above it that its content changed shape.
void invalidatePanelsAbove(const engine::SceneObject& object);

}  // namespace gui
