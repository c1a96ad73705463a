// Component state changes and routine entry points; the frame loop itself lives in Engine.
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

// A component the frame loop calls reads its vtable pointer, its flags and, most often, the
// first field of its own type: all in the first line.
namespace {
struct FirstLineProbe : Component {
    long field = 0;
};
}  // namespace
static_assert(sizeof(FirstLineProbe) == 64, "a derived type's first field must share line one");

Component::Component(const Component& other)
    : Object(other), hooks_(other.hooks_), enabled_(other.enabled_), cloner_(other.cloner_) {
    if (other.rare_ && !other.rare_->name.empty()) rare().name = other.rare_->name;
}

Component::~Component() = default;

Component::Rare& Component::rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

Transform& Component::transform() const {
    return owner_->transform();
}

Engine& Component::engine() const {
    return owner_->engine();
}

const std::string& Component::name() const {
    static const std::string kUnnamed;
    if (owner_) return owner_->name();
    return rare_ ? rare_->name : kUnnamed;
}

void Component::setName(std::string name) {
    if (owner_)
        owner_->setName(std::move(name));
    else
        rare().name = std::move(name);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_ || dead_ || destroying_ || !awoken_ || !owner_->activeInHierarchy()) return;
    if (enabled)
        engine().enable(*this);
    else
        engine().disable(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!owner_ || dead_ || destroying_ || !owner_->activeInHierarchy()) {
        if (owner_)
            engine().log().warning("routine not started: scene object '" + owner_->name() +
                                   "' is inactive");
        return {};
    }
    return engine().routines().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    if (owner_) engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
    if (owner_ && routineCount() != 0) engine().routines().stopAll(*this);
}

std::unique_ptr<Component> Component::clone() const {
    // A type with a field table of its own is copied field by field (what prefabs and scripts
    // see); other types through their copy constructor.
    if (owner_) {
        const ComponentType* type = engine().fields().typeOf(*this);
        if (type && type->type == std::type_index(typeid(*this)) && type->create) {
            std::unique_ptr<Component> copy = type->create();
            copy->enabled_ = enabled_;
            for (const FieldInfo& f : type->fields)
                if (!f.readOnly()) FieldRegistry::set(f, *copy, f.get(*this));
            return copy;
        }
    }
    return cloner_ ? cloner_(*this) : nullptr;
}

}  // namespace engine
