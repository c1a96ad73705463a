// A loaded scene: owns its scene objects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// Every scene object belongs to exactly one scene (its root's). Scene pointers stay valid until
// the end of the frame in which the scene was unloaded.
class Scene {
public:
    explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    // Distinct for every load, so two loads of one scene can be told apart.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    // Objects without a parent, in creation order.
    std::vector<SceneObject*> rootObjects() const;
    // Every live object of the scene, roots and descendants, in creation order.
    std::vector<SceneObject*> objects() const;
    std::size_t objectCount() const;
    // The first live object, in creation order, that `pred` accepts (no copies made).
    SceneObject* findFirst(const std::function<bool(SceneObject&)>& pred) const;

private:
    friend class Engine;
    friend class SceneManager;
    friend class SceneObject;
    friend class Transform;

    void adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> take(SceneObject& object);
    void compact();

    std::string name_;
    int handle_;
    bool loaded_ = true;
    bool holes_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // nulls until the end-of-frame sweep
};

}  // namespace engine
