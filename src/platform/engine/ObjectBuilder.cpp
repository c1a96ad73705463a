// Building live scene objects from object trees; component types come from the engine's
// component field table.
#include "platform/engine/ObjectBuilder.h"

#include <functional>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/FieldJson.h"
#include "platform/engine/FieldRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace engine {
namespace {

// A root has an empty parent, so its path is just its name: "" and "A" give "A", while "A" and "B"
// give "A/B". ObjectTree::find splits paths of this same form, so the separator must stay the same
// in both.
std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Visits an object before its children and siblings in their stored order, so checkObjectTree
// lists a parent's problems ahead of those of its descendants.
void walk(const std::vector<ObjectDesc>& level, const std::string& parent,
          const std::function<void(const ObjectDesc&, const std::string&)>& visit) {
    for (const ObjectDesc& o : level) {
        std::string path = joinPath(parent, o.name);
        visit(o, path);
        walk(o.children, path, visit);
    }
}

// desc is borrowed from the caller's tree, which must stay alive and unchanged until
// buildObjectTree returns; these records last only for that one call.
struct Built {
    const ObjectDesc* desc;
    SceneObject* object;
    std::vector<Component*> components;  // parallel to desc->components; null when skipped
};

// The object a reference field receives: the scene object at the path, or its transform or
// first component the field accepts (so a field typed as a component finds it on the object).
Object* referenceTarget(const FieldInfo& info, SceneObject& target) {
    if (!info.accepts) return nullptr;
    // The order decides what a field that accepts several kinds receives: the object itself wins
    // over its transform, and the transform over the component list, where the first match is
    // taken.
    if (info.accepts(target)) return &target;
    if (info.accepts(target.transform())) return &target.transform();
    for (Component* c : target.components())
        if (info.accepts(*c)) return c;
    return nullptr;
}

void addComponents(const FieldRegistry& fields, Built& built) {
    for (const ComponentDesc& c : built.desc->components) {
        const ComponentType* type = fields.find(c.type);
        Component* added = nullptr;
        if (type && type->create) {
            added = &built.object->addComponent(type->create());
            if (!c.enabled) added->setEnabled(false);
        }
        // Pushed even when null, because setFields pairs the two lists by index. If the second of
        // three types is unknown, the list is {first, null, third}, and index 2 still meets the
        // third description.
        built.components.push_back(added);
    }
}

// Objects in creation order (parents before children), and the first object of each path.
struct BuildState {
    std::vector<Built> objects;
    // Holds indices into objects rather than pointers, since objects may reallocate each time
    // createTree appends to it.
    std::unordered_map<std::string, std::size_t> byPath;
    SceneObject* at(const std::string& path) const {
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : objects[it->second].object;
    }
};

void setFields(const FieldRegistry& fields, const Built& built, const BuildState& state) {
    for (std::size_t i = 0; i < built.components.size(); ++i) {
        Component* component = built.components[i];
        if (component == nullptr) continue;
        // Not null here: addComponents stored a component only after finding this type in the same
        // registry, and the null entries were skipped above.
        const ComponentType* type = fields.find(built.desc->components[i].type);
        for (const auto& [name, value] : built.desc->components[i].fields.items()) {
            const FieldInfo* info = type->field(name);
            // Skipped without a message, as checkObjectTree is the one that reports unknown and
            // read-only fields.
            if (info == nullptr || info->readOnly()) continue;
            if (auto path = objectReferencePath(value)) {
                SceneObject* at = state.at(*path);
                Object* target = at ? referenceTarget(*info, *at) : nullptr;
                if (target) FieldRegistry::set(*info, *component, FieldValue(Ref<Object>(target)));
                // A reference ends here whether or not it was set, so its JSON object never
                // reaches the plain value conversion. A path without an object, or one holding
                // nothing the field accepts, leaves the field as it was.
                continue;
            }
            if (auto v = fieldValueFromJson(*info, value))
                FieldRegistry::set(*info, *component, *v);
        }
    }
}

// Creates one object and then its descendants, depth first. The path and the name are passed
// separately because a cloned root is called "A(Clone)" while references in the file still say
// "A/B"; byPath must therefore be keyed by the file's own names.
SceneObject& createTree(Engine& engine, const ObjectDesc& desc, Transform* parent,
                        const std::string& path, BuildState& state, const std::string& name) {
    SceneObject& o = engine.createObject(name);
    if (parent == nullptr) {
        o.setActive(false);  // activated last, once the whole tree and its fields exist
    } else {
        o.transform().setParent(parent, false);
        o.setActive(desc.active);
    }
    o.setLayer(desc.layer);
    if (!desc.tag.empty()) o.setTag(desc.tag);
    Transform& t = o.transform();
    t.setLocalPosition(Vector3(desc.position[0], desc.position[1], desc.position[2]));
    t.setLocalRotation(
        Quaternion(desc.rotation[0], desc.rotation[1], desc.rotation[2], desc.rotation[3]));
    t.setLocalScale(Vector3(desc.scale[0], desc.scale[1], desc.scale[2]));
    // The size is read before the push below, so it is the index the new entry is about to get: 0
    // for the first root, 1 for its first child.
    state.byPath.emplace(path, state.objects.size());  // the first of equal names wins
    state.objects.push_back(Built{&desc, &o, {}});
    for (const ObjectDesc& child : desc.children)
        createTree(engine, child, &t, joinPath(path, child.name), state, child.name);
    return o;
}

}  // namespace

// Builds nothing and stops at no problem, so one call collects them all. A component whose type is
// unknown or cannot be created yields a single line, and its fields are passed over because there
// is nothing to check them against.
std::vector<std::string> checkObjectTree(const ObjectTree& tree, const FieldRegistry& fields,
                                         const std::string& file) {
    std::vector<std::string> problems;
    walk(tree.roots, "", [&](const ObjectDesc& o, const std::string& path) {
        std::string at = file + ": object '" + path + "': ";
        for (const ComponentDesc& c : o.components) {
            const ComponentType* type = fields.find(c.type);
            if (type == nullptr) {
                problems.push_back(at + "unknown component type '" + c.type + "'");
                continue;
            }
            if (!type->create) {
                problems.push_back(at + "component type '" + c.type + "' cannot be created");
                continue;
            }
            for (const auto& [name, value] : c.fields.items()) {
                std::string field = at + "component '" + c.type + "': ";
                const FieldInfo* info = type->field(name);
                if (info == nullptr) {
                    problems.push_back(field + "unknown field '" + name + "'");
                } else if (info->readOnly()) {
                    // Tested before the value is looked at, so a read-only field gives this one
                    // message even if its value or reference is wrong too.
                    problems.push_back(field + "field '" + name + "' is read-only");
                } else if (auto ref = objectReferencePath(value)) {
                    if (info->type != FieldType::ObjectRef)
                        problems.push_back(field + "field '" + name + "' is not a reference");
                    else if (tree.find(*ref) == nullptr)
                        problems.push_back(field + "field '" + name + "' refers to '" + *ref +
                                           "', which the file does not hold");
                } else {
                    std::string why;
                    if (!fieldValueFromJson(*info, value, &why))
                        problems.push_back(field + "field '" + name + "': " + why);
                }
            }
        }
    });
    return problems;
}

std::vector<SceneObject*> buildObjectTree(Engine& engine, const ObjectTree& tree, Transform* parent,
                                          bool cloneSuffix) {
    BuildState state;
    std::vector<SceneObject*> roots;
    for (const ObjectDesc& root : tree.roots) {
        std::string name = cloneSuffix ? root.name + "(Clone)" : root.name;
        SceneObject& o = createTree(engine, root, nullptr, root.name, state, name);
        if (parent != nullptr) o.transform().setParent(parent, false);
        roots.push_back(&o);
    }
    // Components first on every object, then fields, so references can reach any of them.
    const FieldRegistry& fields = engine.fields();
    for (Built& built : state.objects) addComponents(fields, built);
    for (const Built& built : state.objects) setFields(fields, built, state);
    // roots got exactly one entry per tree root, in the same order, so index i matches on both
    // sides. This loop must stay after both passes, as it gives each root the active flag
    // createTree held back.
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->setActive(tree.roots[i].active);
    return roots;
}

}  // namespace engine
