// Services handed in by the host program (native SDK sides and the like), found by their type.
#pragma once

#include <typeindex>
#include <unordered_map>

namespace engine {

// Non-owning: whoever provides a service keeps it alive while the engine runs. Main thread.
class ServiceSet {
public:
    // Replaces any service of the same type; nullptr withdraws it.
    template <class T>
    void provide(T* service) {
        if (service)
            services_[std::type_index(typeid(T))] = service;
        else
            services_.erase(std::type_index(typeid(T)));
    }
    // The service provided as T, or nullptr.
    template <class T>
    T* find() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<std::type_index, void*> services_;
};

}  // namespace engine
