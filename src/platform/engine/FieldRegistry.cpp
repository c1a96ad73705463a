// Field table registration and lookup.
#include "platform/engine/FieldRegistry.h"

#include <typeinfo>

#include "platform/engine/Component.h"

namespace engine {

// Linear scan for an exact, case-sensitive name match, null if there is none. The pointer points
// into the fields vector, so adding or inheriting fields afterwards can leave it dangling.
const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

void ComponentType::addField(std::string fieldName, FieldType fieldType, FieldInfo::Getter get,
                             FieldInfo::Setter set, FieldInfo::Acceptor accepts) {
    FieldInfo info;
    info.name = std::move(fieldName);
    info.type = fieldType;
    info.get = std::move(get);
    info.set = std::move(set);
    info.accepts = std::move(accepts);
    for (auto& f : fields)
        if (f.name == info.name) {
            // The whole entry is overwritten, enumNames included, while its position in the list
            // stays the same.
            f = std::move(info);  // a type may replace a field it inherited
            return;
        }
    fields.push_back(std::move(info));
}

ComponentType& FieldRegistry::add(std::string name, std::type_index type) {
    // Both checks come before either map changes, so a throw leaves the registry as it was.
    if (byName_.count(name)) throw std::logic_error("field table: type defined twice: " + name);
    if (byType_.count(type))
        throw std::logic_error("field table: C++ type defined twice, now as " + name);
    auto entry = std::make_unique<ComponentType>();
    entry->name = name;
    entry->type = type;
    // Taken before the unique_ptr moves into the map. The heap object itself stays put, so
    // byType_, isA_ and the Builder can keep pointing at it.
    ComponentType& ref = *entry;
    byName_.emplace(std::move(name), std::move(entry));
    byType_.emplace(type, &ref);
    return ref;
}

const ComponentType* FieldRegistry::find(std::string_view typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* FieldRegistry::findType(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentType* FieldRegistry::typeOf(const Component& c) const {
    // typeid gives the dynamic type here, so a component whose own type is defined skips the
    // dynamic_cast scan below.
    if (const ComponentType* exact = findType(typeid(c))) return exact;
    // Bases are defined before the types that inherit from them, so the latest definition
    // that matches is the nearest base.
    for (auto it = isA_.rbegin(); it != isA_.rend(); ++it)
        if (it->second(c)) return it->first;
    // No defined type matches; get() turns this into nullopt and set() into UnknownField.
    return nullptr;
}

std::vector<std::string> FieldRegistry::typeNames() const {
    std::vector<std::string> names;
    names.reserve(byName_.size());
    // Names come out sorted, because byName_ is an ordered map.
    for (const auto& [name, type] : byName_) names.push_back(name);
    return names;
}

std::optional<FieldValue> FieldRegistry::get(const Component& c, std::string_view field) const {
    const ComponentType* type = typeOf(c);
    const FieldInfo* info = type ? type->field(field) : nullptr;
    if (!info) return std::nullopt;
    return info->get(c);
}

FieldSetResult FieldRegistry::set(Component& c, std::string_view field,
                                  const FieldValue& value) const {
    const ComponentType* type = typeOf(c);
    const FieldInfo* info = type ? type->field(field) : nullptr;
    if (!info) return FieldSetResult::UnknownField;
    return set(*info, c, value);
}

FieldSetResult FieldRegistry::set(const FieldInfo& info, Component& c, const FieldValue& value) {
    // Tested before coercion, so a read-only field reports ReadOnly whatever the value's type. It
    // also keeps the empty setter from being called, which would throw.
    if (info.readOnly()) return FieldSetResult::ReadOnly;
    auto coerced = coerceFieldValue(value, info.type);
    if (!coerced) return FieldSetResult::WrongType;
    // Refused means the type fitted but the setter said no: a reference to an object of the wrong
    // class passes coercion as ObjectRef, then fails the dynamic_cast in fromFieldValue.
    return info.set(c, *coerced) ? FieldSetResult::Ok : FieldSetResult::Refused;
}

}  // namespace engine
