// Building live scene objects from object trees; component types come from the engine's
// component field table.
#include "platform/engine/ObjectBuilder.h"

#include <functional>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace engine {
namespace {

std::string joinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

void walk(const std::vector<ObjectDesc>& level, const std::string& parent,
          const std::function<void(const ObjectDesc&, const std::string&)>& visit) {
    for (const ObjectDesc& o : level) {
        std::string path = joinPath(parent, o.name);
        visit(o, path);
        walk(o.children, path, visit);
    }
}

struct Built {
    const ObjectDesc* desc;
    SceneObject* object;
};

SceneObject& createTree(Engine& engine, const ObjectDesc& desc, Transform* parent,
                        const std::string& path, std::unordered_map<std::string, Built>& byPath,
                        const std::string& name) {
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
    byPath.emplace(path, Built{&desc, &o});  // the first of equal sibling names wins
    for (const ObjectDesc& child : desc.children)
        createTree(engine, child, &t, joinPath(path, child.name), byPath, child.name);
    return o;
}

}  // namespace

std::vector<std::string> checkObjectTree(const ObjectTree& tree, const std::string& file) {
    std::vector<std::string> problems;
    walk(tree.roots, "", [&](const ObjectDesc& o, const std::string& path) {
        for (const ComponentDesc& c : o.components) {
            problems.push_back(file + ": object '" + path + "': unknown component type '" + c.type +
                               "'");
        }
    });
    return problems;
}

std::vector<SceneObject*> buildObjectTree(Engine& engine, const ObjectTree& tree, Transform* parent,
                                          bool cloneSuffix) {
    std::unordered_map<std::string, Built> byPath;
    std::vector<SceneObject*> roots;
    for (const ObjectDesc& root : tree.roots) {
        std::string name = cloneSuffix ? root.name + "(Clone)" : root.name;
        SceneObject& o = createTree(engine, root, nullptr, root.name, byPath, name);
        if (parent != nullptr) o.transform().setParent(parent, false);
        roots.push_back(&o);
    }
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->setActive(tree.roots[i].active);
    return roots;
}

}  // namespace engine
