// Services kept in the engine by type, so the engine holds them without knowing their headers:
// owned ones of the platform layers and the framework (tweening, the network thread, ...) and
// ones the host program lends (native SDK sides). Main thread.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class ServiceSlots {
public:
    ServiceSlots() = default;
    ServiceSlots(const ServiceSlots&) = delete;
    ServiceSlots& operator=(const ServiceSlots&) = delete;
    ~ServiceSlots() { clear(); }

    // Makes the service of type T; the one there already, if any, is destroyed first.
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        remove<T>();
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        T& service = *made;
        slots_.push_back({typeid(T), std::move(made)});
        return service;
    }
    // Lends `service` as the service of type T (replacing any); its provider keeps it alive
    // while the engine runs. nullptr withdraws it.
    template <class T>
    void provide(T* service) {
        remove<T>();
        if (service) slots_.push_back({typeid(T), std::shared_ptr<void>(service, [](void*) {})});
    }
    // The service of type T, or null.
    template <class T>
    T* find() const {
        return shared<T>().get();
    }
    // The service of type T shared with a holder that may outlive the engine's copy.
    template <class T>
    std::shared_ptr<T> shared() const {
        for (const Slot& s : slots_)
            if (s.type == typeid(T)) return std::static_pointer_cast<T>(s.object);
        return nullptr;
    }
    template <class T>
    void remove() {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->type == typeid(T)) {
                std::shared_ptr<void> gone = std::move(it->object);
                slots_.erase(it);
                return;  // `gone` is destroyed here, after the slot has left the list
            }
    }
    // Destroys every service, the one made last first.
    void clear() {
        while (!slots_.empty()) {
            std::shared_ptr<void> gone = std::move(slots_.back().object);
            slots_.pop_back();
        }
    }

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::vector<Slot> slots_;
};

}  // namespace engine
