// Position, rotation and scale of a scene object, and its place in the hierarchy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

// Every scene object has exactly one Transform (SceneObject::transform()). World values are
// computed lazily and cached: changing a transform marks it and its descendants dirty, and
// the next world read rebuilds only the dirty chain.
class Transform : public Object {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    ~Transform() override = default;

    SceneObject& sceneObject() const { return *owner_; }
    const std::string& name() const override;
    void setName(std::string name) override;

    // Local values (relative to the parent).
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);

    // World values.
    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    void setPositionAndRotation(Vector3 p, Quaternion q);
    // World scale as far as a scale can describe it (exact without skew).
    Vector3 lossyScale() const;
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Re-parents (nullptr: becomes a root of its current scene). With worldPositionStays the
    // world pose is kept, else the local values are. Refused (false) when `parent` is this
    // transform or one of its descendants. Moving under a parent of another scene moves the
    // whole tree into that scene.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Child path "a/b/c"; nullptr when a step is missing.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    // Index among the parent's children (among the scene's roots for a root).
    int siblingIndex() const;
    // Moves within the parent's children (clamped); no effect on roots.
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    void detachChildren();

    // Conversions between this transform's local space and world space.
    Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
    Vector3 inverseTransformPoint(Vector3 p) const {
        return worldToLocalMatrix().multiplyPoint3x4(p);
    }
    // Rotation only (unit directions stay unit length).
    Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
    // Rotation and scale, no translation.
    Vector3 transformVector(Vector3 v) const { return localToWorldMatrix().multiplyVector(v); }
    Vector3 inverseTransformVector(Vector3 v) const {
        return worldToLocalMatrix().multiplyVector(v);
    }

    // Motion. In Space::Self the offset/axes are this transform's own (rotation only).
    void translate(Vector3 offset, Space space = Space::Self);
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void rotate(Vector3 axis, float degrees, Space space = Space::Self);
    // Rotates position and orientation about a world point and axis.
    void rotateAround(Vector3 point, Vector3 axis, float degrees);
    // Points forward at `target`; nothing happens when the target is at this position.
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        lookAt(target.position(), worldUp);
    }

private:
    friend class SceneObject;
    friend class Engine;
    void markDirty();
    void refresh() const;
    void unlinkFromParent();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity();
    mutable Matrix4x4 worldToLocal_ = Matrix4x4::identity();
    mutable Quaternion worldRotation_ = Quaternion::identity();
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
};

}  // namespace engine
