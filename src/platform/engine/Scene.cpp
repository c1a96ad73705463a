// Scene ownership of scene objects, with holes swept at the end of the frame.
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace engine {

// Owns a scene's objects in creation order and answers lookups over them, skipping emptied slots
// and unregistered objects. Each object stores its own position, so take() finds its slot without
// a search and leaves a null there. compact() later closes the gaps and renumbers the survivors.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o && o->registered() && !o->transform().parent()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Scene::objects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (o && o->registered()) out.push_back(o.get());
    return out;
}

std::size_t Scene::objectCount() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](auto& o) { return o && o->registered(); }));
}

// `pred` runs inside a range loop over objects_, so it must not add objects to this scene.
SceneObject* Scene::findFirst(const std::function<bool(SceneObject&)>& pred) const {
    for (const auto& o : objects_)
        if (o && o->registered() && pred(*o)) return o.get();
    return nullptr;
}

void Scene::adopt(std::unique_ptr<SceneObject> object) {
    object->scene_ = this;
    object->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::take(SceneObject& object) {
    // Relies on sceneIndex_ matching the slot. Erasing here would shift later objects and make
    // their indices stale.
    auto& slot = objects_[object.sceneIndex_];
    std::unique_ptr<SceneObject> out = std::move(slot);
    holes_ = true;
    return out;
}

void Scene::compact() {
    if (!holes_) return;
    std::erase_if(objects_, [](const auto& o) { return !o; });
    // With slots A, null, C, the erase moves C from 2 to 1, so its index is rewritten to 1.
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneIndex_ = i;
    holes_ = false;
}

}  // namespace engine
