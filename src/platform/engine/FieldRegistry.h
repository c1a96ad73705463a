// Per-component-type field tables (name, type, getter, setter), looked up by type name, shared
// by prefab/scene loading and script variables.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/FieldValue.h"

namespace engine {

class Component;

struct FieldInfo {
    using Getter = std::function<FieldValue(const Component&)>;
    using Setter = std::function<bool(Component&, const FieldValue&)>;
    using Acceptor = std::function<bool(const Object&)>;

    std::string name;
    FieldType type = FieldType::Int;
    Getter get;
    // Empty for read-only fields. Receives a value already coerced to `type`; returns false
    // when the value is refused (an object reference of the wrong class, say).
    Setter set;
    // ObjectRef fields: whether an object may be stored (it is of the referenced class).
    Acceptor accepts;
    // Enum fields may name their values; index = int value.
    std::vector<std::string> enumNames;

    bool readOnly() const { return !set; }
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    // Creates a detached instance; empty for types that are not default-constructible.
    std::function<std::unique_ptr<Component>()> create;
    // Base type's fields first, then the type's own, in registration order.
    std::vector<FieldInfo> fields;

    const FieldInfo* field(std::string_view fieldName) const;
    // Appends a field, or replaces an inherited one of the same name. Out of line: the tables'
    // templates stay small.
    void addField(std::string fieldName, FieldType fieldType, FieldInfo::Getter get,
                  FieldInfo::Setter set, FieldInfo::Acceptor accepts);
};

// Outcome of FieldRegistry::set.
enum class FieldSetResult { Ok, UnknownField, ReadOnly, WrongType, Refused };

// One table per Engine (Engine::fields()); filled at start-up by each library's registration
// function and only read afterwards.
class FieldRegistry {
public:
    template <class T>
    class Builder;

    FieldRegistry() = default;
    FieldRegistry(const FieldRegistry&) = delete;
    FieldRegistry& operator=(const FieldRegistry&) = delete;

    // Starts the table of component type T under `name`. A type is defined once: defining a
    // name or a C++ type again throws std::logic_error.
    template <class T>
    Builder<T> define(std::string name);

    const ComponentType* find(std::string_view typeName) const;
    template <class T>
    const ComponentType* find() const {
        return findType(typeid(T));
    }
    // Table of the component's dynamic type, or of its nearest defined base class when the
    // exact type has none (the table lists the base's fields).
    const ComponentType* typeOf(const Component& c) const;
    bool contains(std::string_view typeName) const { return find(typeName) != nullptr; }
    std::vector<std::string> typeNames() const;

    // Field access through the component's table; nullopt / an error for unknown fields.
    std::optional<FieldValue> get(const Component& c, std::string_view field) const;
    FieldSetResult set(Component& c, std::string_view field, const FieldValue& value) const;
    // Sets a field with a known table entry, coercing the value first.
    static FieldSetResult set(const FieldInfo& info, Component& c, const FieldValue& value);

private:
    ComponentType& add(std::string name, std::type_index type);
    const ComponentType* findType(std::type_index type) const;
    // Nearest defined base of c's dynamic type; registered upcast checks, in definition order.
    std::vector<std::pair<const ComponentType*, std::function<bool(const Component&)>>> isA_;
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

template <class T>
class FieldRegistry::Builder {
public:
    Builder(FieldRegistry& registry, ComponentType& type) : registry_(registry), type_(type) {}

    // Copies the fields of an already defined type (normally a base class of T).
    Builder& inherits(std::string_view baseName) {
        const ComponentType* base = registry_.find(baseName);
        if (!base)
            throw std::logic_error("field table: unknown base type " + std::string(baseName));
        type_.fields.insert(type_.fields.begin(), base->fields.begin(), base->fields.end());
        return *this;
    }

    // A data member read and written directly.
    template <class M>
    Builder& field(std::string name, M T::*member) {
        return property<M>(std::move(name), member, member);
    }

    // An enumeration member with names for its values (index = value).
    template <class E>
    Builder& enumField(std::string name, E T::*member, std::vector<std::string> names) {
        static_assert(std::is_enum_v<E>);
        field(std::move(name), member);
        type_.fields.back().enumNames = std::move(names);
        return *this;
    }

    // Names for the values of the field added last (an enumeration reached through
    // functions), index = value.
    Builder& valueNames(std::vector<std::string> names) {
        if (!type_.fields.empty()) type_.fields.back().enumNames = std::move(names);
        return *this;
    }

    // A value reached through functions (or read and written through a data member); without
    // a setter the field is read-only. Getter and setter are stored as they are, without an
    // intermediate std::function per field: the field tables are large and every extra
    // wrapper is compiled once per field.
    template <class M, class Get, class Set = std::nullptr_t>
    Builder& property(std::string name, Get get, Set set = nullptr) {
        FieldInfo::Getter getter = [get](const Component& c) {
            return toFieldValue<M>(std::invoke(get, static_cast<const T&>(c)));
        };
        FieldInfo::Setter setter;
        if constexpr (!std::is_null_pointer_v<Set>) {
            setter = [set](Component& c, const FieldValue& v) {
                auto m = fromFieldValue<M>(v);
                if (!m) return false;
                assign(set, static_cast<T&>(c), std::move(*m));
                return true;
            };
        }
        FieldInfo::Acceptor accepts;
        if constexpr (FieldTraits<M>::type == FieldType::ObjectRef) {
            using U = std::remove_pointer_t<decltype(std::declval<M>().get())>;
            accepts = [](const Object& o) { return dynamic_cast<const U*>(&o) != nullptr; };
        }
        type_.addField(std::move(name), FieldTraits<M>::type, std::move(getter), std::move(setter),
                       std::move(accepts));
        return *this;
    }

    // A value reached through functions whose setter may refuse a value (returns false): a
    // prefab's bad value is then reported instead of stored.
    template <class M, class Get, class Set>
    Builder& checkedProperty(std::string name, Get get, Set set) {
        property<M>(name, std::move(get));
        for (auto& f : type_.fields)
            if (f.name == name)
                f.set = [set](Component& c, const FieldValue& v) {
                    auto m = fromFieldValue<M>(v);
                    return m && std::invoke(set, static_cast<T&>(c), std::move(*m));
                };
        return *this;
    }

    const ComponentType& type() const { return type_; }

private:
    // A setter is a function taking the value or a data member assigned to.
    template <class Set, class M>
    static void assign(const Set& set, T& t, M&& value) {
        if constexpr (std::is_member_object_pointer_v<Set>)
            t.*set = std::forward<M>(value);
        else
            std::invoke(set, t, std::forward<M>(value));
    }

    FieldRegistry& registry_;
    ComponentType& type_;
};

template <class T>
FieldRegistry::Builder<T> FieldRegistry::define(std::string name) {
    ComponentType& type = add(std::move(name), typeid(T));
    if constexpr (std::is_default_constructible_v<T>) {
        type.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    isA_.emplace_back(&type,
                      [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    return Builder<T>(*this, type);
}

}  // namespace engine
