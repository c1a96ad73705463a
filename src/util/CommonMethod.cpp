/*
 * Recolours an object's sprites and measures the box its widgets cover, keeping no state between
 * calls.
 */
#include "util/CommonMethod.h"

#include "platform/engine/SceneObject.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Sprite.h"

namespace util {

void CommonMethod::SetObjAllGary(engine::SceneObject& obj, bool bGary) {
    // Earlier tints are not remembered: passing false paints the sprites white, whatever they were
    // before.
    const engine::Color colour = bGary ? engine::Color(0, 0, 0, 1) : engine::Color(1, 1, 1, 1);
    for (gui::Sprite* s : obj.getComponentsInChildren<gui::Sprite>()) s->setColor(colour);
}

engine::Vector3 CommonMethod::CalcObjChildLength(engine::SceneObject* obj) {
    if (!obj) return {};
    return gui::relativeBounds(obj->transform(), *obj).size();
}

}  // namespace util
