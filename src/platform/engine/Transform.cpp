// Transform maths with cached world matrices, and the hierarchy links.
#include "platform/engine/Transform.h"

#include <algorithm>
#include <climits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace engine {

namespace {

// Turns `t` by `q` about its own axes (Self) or the world's.
void rotateBy(Transform& t, Quaternion q, Space space) {
    // World rotation is parent times local, so a factor on the right turns about the object's own
    // axes and one on the left of the world rotation turns about the world's.
    if (space == Space::Self)
        t.setLocalRotation(t.localRotation() * q);
    else
        t.setRotation(q * t.rotation());
}

}  // namespace

const std::string& Transform::name() const {
    return owner_->name();
}

void Transform::setName(std::string name) {
    owner_->setName(std::move(name));
}

// Marks the cached world values of this node and its descendants as stale. Nothing is computed
// until refresh() is asked for them.
void Transform::markDirty() {
    // A dirty transform always has dirty descendants, so the walk stops at the first one.
    if (dirty_) return;
    dirty_ = true;
    inverseDirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

// Rebuilds the world matrix and rotation when stale. Parents are refreshed first, so a clean node
// has only clean ancestors, which is what lets markDirty() stop at a dirty one.
void Transform::refresh() const {
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->refresh();
        localToWorld_ = parent_->localToWorld_ * local;
        // The rotation is kept apart from the matrix, so it can be read without having to separate
        // it from the scale.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseDirty_ = true;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    refresh();
    return localToWorld_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    refresh();
    // The inverse has its own flag, so it is worked out only when asked for and once per change of
    // the matrix.
    if (inverseDirty_) {
        worldToLocal_ = localToWorld_.inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    dirty_ = false;  // force the walk: markDirty returns early on dirty nodes
    markDirty();
}

void Transform::setLocalRotation(Quaternion q) {
    // Normalizing here keeps repeated products, as in rotate(), from drifting away from unit
    // length.
    localRotation_ = q.normalized();
    dirty_ = false;
    markDirty();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    dirty_ = false;
    markDirty();
}

Vector3 Transform::position() const {
    refresh();
    Vector4 c = localToWorld_.getColumn(3);
    return {c.x, c.y, c.z};
}

void Transform::setPosition(Vector3 p) {
    // World positions are stored relative to the parent, so the point goes through the parent's
    // inverse matrix; for a root, local and world are the same.
    setLocalPosition(parent_ ? parent_->worldToLocalMatrix().multiplyPoint3x4(p) : p);
}

Quaternion Transform::rotation() const {
    refresh();
    return worldRotation_;
}

void Transform::setRotation(Quaternion q) {
    // Solves world = parent * local for the local rotation.
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::lossyScale() const {
    refresh();
    // Undo the world rotation; the diagonal that remains is the scale along the local axes.
    Quaternion inv = worldRotation_.inverse();
    Vector4 c0 = localToWorld_.getColumn(0), c1 = localToWorld_.getColumn(1),
            c2 = localToWorld_.getColumn(2);
    // With a parent scale of 2, a local scale of 3 and a quarter turn, the first column has length
    // 6 along a turned axis; the inverse rotation brings it back to x, giving 6.
    return {(inv * Vector3{c0.x, c0.y, c0.z}).x, (inv * Vector3{c1.x, c1.y, c1.z}).y,
            (inv * Vector3{c2.x, c2.y, c2.z}).z};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself, which setParent() relies on to refuse parenting an
// object to itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::unlinkFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

// Moves this node under `parent`, or makes it a root when null. Returns false, with nothing
// changed, if that would close a loop in the hierarchy; the walks up through parent_ would then
// not end.
bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    if (parent && parent->isChildOf(*this)) {
        owner_->engine().log().warning("cannot make '" + name() +
                                       "' a child of its own descendant '" + parent->name() + "'");
        return false;
    }
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // The world values must be read before the links change, since they are derived from the old
    // parent.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    unlinkFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
    }
    // Clearing the flag first makes markDirty() walk the subtree even if this node was already
    // stale.
    dirty_ = false;
    markDirty();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 2 gives a local scale of 3. On an axis
            // where the parent's scale is 0, the world value is kept as it is.
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            setLocalScale(
                {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
        } else {
            setLocalScale(worldScale);
        }
    }
    // A child lives in its root's scene.
    if (parent && &parent->owner_->scene() != &owner_->scene()) {
        Scene& target = parent->owner_->scene();
        std::vector<SceneObject*> tree;
        // The whole subtree is listed first, then each object's ownership passes from its old
        // scene to the target. An object that becomes a root stays in the scene it was in.
        owner_->engine().collectTree(*owner_, tree);
        for (SceneObject* o : tree) target.adopt(o->scene_->take(*o));
    }
    // Activation depends on the ancestors, so it is worked out again for the new place; a root
    // counts as having an active parent.
    owner_->updateActivation(parent_ ? parent_->owner_->activeInHierarchy() : true);
    return true;
}

// Follows the path one name at a time and returns null at the first name without a match. The
// first registered child of that name is taken and there is no going back: if it lacks the next
// part, a sibling of the same name is not tried.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" and "/a/b/" both mean "a/b"; an empty path gives this
        // transform itself.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->registered() && c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

int Transform::siblingIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    // Roots have no parent list, so their place comes from the scene's list of roots, or 0 if the
    // object is not in it.
    auto roots = owner_->scene().rootObjects();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::setSiblingIndex(int index) {
    // Only children can be reordered here; a root is left where it is.
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the upper limit is the number of other siblings: among 3
    // children, index 5 becomes 2, the last place.
    std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void Transform::setAsLastSibling() {
    setSiblingIndex(INT_MAX);
}

void Transform::detachChildren() {
    // setParent() removes each child from children_, so the loop needs its own copy.
    std::vector<Transform*> kids = children_;
    for (Transform* c : kids) c->setParent(nullptr, true);
}

void Transform::translate(Vector3 offset, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(offset) : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space space) {
    rotateBy(*this, Quaternion::euler(eulerDegrees), space);
}

void Transform::rotate(Vector3 axis, float degrees, Space space) {
    rotateBy(*this, Quaternion::angleAxis(degrees, axis), space);
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    // The position is moved round the point first, then the object is turned by the same rotation.
    // Half a turn about z around the origin takes (1, 0, 0) to (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation is left
    // alone.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

}  // namespace engine
