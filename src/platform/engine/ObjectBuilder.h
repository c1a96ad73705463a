// Turns prefab and scene descriptions into live scene objects, and checks them against the
// component field tables.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/ObjectTree.h"

namespace engine {

class Engine;
class FieldRegistry;
class SceneObject;
class Transform;

// Problems a build would skip: unknown component types and fields, values a field cannot take,
// and object references to paths the file does not hold. Each line names `file`, the object
// path and the component or field.
std::vector<std::string> checkObjectTree(const ObjectTree& tree, const FieldRegistry& fields,
                                         const std::string& file);

// Builds every root of `tree` (under `parent` if given, else where Engine::createObject puts
// objects). Roots are built inactive and activated last, so component hooks see their fields
// and references already set. With `cloneSuffix` roots are named "<name>(Clone)".
std::vector<SceneObject*> buildObjectTree(Engine& engine, const ObjectTree& tree, Transform* parent,
                                          bool cloneSuffix);

}  // namespace engine
