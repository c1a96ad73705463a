/*
 * Registers the scene transform with scripts: its world and local pose, its axes, its place in the
 * hierarchy and the calls that move it. Getters and setters are passed as template arguments, so
 * each binding is fixed at compile time. Where the C++ method takes more arguments than the script
 * gives, script::defaults fills in the last ones, such as Space::Self for Translate. Small helpers
 * above the registration adapt the methods that can't be bound directly.
 */
#include "platform/engine/Transform.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

using engine::Space;
using engine::Transform;
using engine::Vector3;

// The index is signed so that a negative one from a script can be answered with nil. Cast straight
// to std::size_t, -1 would turn into a huge index. An index past the last child is left to
// Transform::child.
Transform* childAt(Transform& t, int i) {
    return i < 0 ? nullptr : t.child(std::size_t(i));
}

// The cast picks one signature by its parameters, because the address of an overloaded member
// can't be deduced as a template argument.
constexpr auto kRotateEuler = static_cast<void (Transform::*)(Vector3, Space)>(&Transform::rotate);
// Both parameters are Vector3: the point, then the up direction. The registration fixes the second
// to Vector3::up(), so scripts pass only the point.
constexpr auto kLookAtPoint =
    static_cast<void (Transform::*)(Vector3, Vector3)>(&Transform::lookAt);

}  // namespace

// Assigning "parent" and calling SetParent end in the same setParent. The property and the short
// form of SetParent pass true for worldPositionStays; the full form, listed second, lets a script
// pass false.
void registerTransform(Registry& r) {
    r.cls<Transform>("Transform", "Position, rotation, scale and parent of a scene object")
        .base<engine::Object>()
        .component()
        .property<&Transform::position, &Transform::setPosition>("position",
                                                                 "The position in the world")
        .property<&Transform::localPosition, &Transform::setLocalPosition>(
            "localPosition", "The position relative to the parent")
        .property<&Transform::rotation, &Transform::setRotation>("rotation",
                                                                 "The rotation in the world")
        .property<&Transform::localRotation, &Transform::setLocalRotation>(
            "localRotation", "The rotation relative to the parent")
        .property<&Transform::eulerAngles, &Transform::setEulerAngles>(
            "eulerAngles", "The world rotation as Euler angles in degrees")
        .property<&Transform::localEulerAngles, &Transform::setLocalEulerAngles>(
            "localEulerAngles", "The local rotation as Euler angles in degrees")
        .property<&Transform::localScale, &Transform::setLocalScale>(
            "localScale", "The scale relative to the parent")
        .readOnly<&Transform::lossyScale>("lossyScale", "The approximate scale in the world")
        .readOnly<&Transform::forward>("forward", "The world direction of local +z")
        .readOnly<&Transform::right>("right", "The world direction of local +x")
        .readOnly<&Transform::up>("up", "The world direction of local +y")
        .property<&Transform::parent, script::defaults<&Transform::setParent, true>>(
            "parent", "The parent transform or nil; setting it keeps the world position")
        .readOnly<&Transform::childCount>("childCount", "The number of children")
        .readOnly<&Transform::sceneObject>("sceneObject", "The scene object it belongs to")
        .readOnly<&Transform::name>("name", "The scene object's name")
        .function<script::defaults<&Transform::setParent, true>, &Transform::setParent>(
            "SetParent", "t:SetParent(parent[, worldPositionStays]): re-parents; false on a cycle")
        .function<&childAt>("GetChild", "t:GetChild(i): child i (0-based), or nil")
        .function<&Transform::find>("Find", "t:Find(path): a descendant by \"a/b/c\" path, or nil")
        .function<script::defaults<&Transform::translate, Space::Self>>(
            "Translate", "t:Translate(offset): moves by offset along its own axes")
        .function<script::defaults<kRotateEuler, Space::Self>>(
            "Rotate", "t:Rotate(euler): rotates by Euler angles in degrees about its own axes")
        .function<script::defaults<kLookAtPoint, Vector3::up()>>(
            "LookAt", "t:LookAt(point): turns its forward toward a world point")
        .function<&Transform::siblingIndex>("GetSiblingIndex",
                                            "t:GetSiblingIndex(): its index among its siblings")
        .function<&Transform::setSiblingIndex>("SetSiblingIndex",
                                               "t:SetSiblingIndex(i): moves it among its siblings")
        .end();
}

}  // namespace script
