// Checking an object tree asset once it is taken from its bundle.
#include "platform/engine/ObjectTreeAsset.h"

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectBuilder.h"

namespace engine {

void ObjectTreeAsset::resolve(AssetBundle& bundle) {
    file_ = bundle.label() + ":" + name();
    problems_ = checkObjectTree(tree_, bundle.system().engine().fields(), file_);
    for (const auto& p : problems_) bundle.system().warn(p);
}

}  // namespace engine
