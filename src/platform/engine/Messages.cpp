// Delivery runs on the main thread only; postMessage hops there through Engine::post.
#include "platform/engine/Messages.h"

#include <vector>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

// Delivers a named message to an object's components, either directly or queued through the engine
// and looked up by object name when it runs. Both routes end in the same delivery loop, whose
// count tells the queued route whether to warn.
int sendMessage(SceneObject& object, std::string_view method, const std::string& text) {
    if (!object.activeInHierarchy()) return 0;
    int taken = 0;
    // A method may add or destroy components: walk a snapshot, re-checking each one.
    std::vector<Ref<Component>> targets;
    for (Component* c : object.components())
        if (dynamic_cast<MessageTarget*>(c)) targets.push_back(c->ref());
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        // An earlier receiver may have destroyed or disabled this component since the snapshot.
        if (!c || !c->isActiveAndEnabled()) continue;
        if (dynamic_cast<MessageTarget*>(c)->receiveMessage(method, text)) ++taken;
    }
    return taken;
}

void postMessage(Engine& engine, std::string objectName, std::string method, std::string text) {
    // The strings move into the closure because it runs later; the engine is held by reference and
    // must outlive it.
    engine.post([&engine, objectName = std::move(objectName), method = std::move(method),
                 text = std::move(text)] {
        SceneObject* object = engine.findObject(objectName);
        if (!object) {
            engine.log().warning(
                fmt::format("message {} to '{}' dropped: no such object", method, objectName));
            return;
        }
        // Zero also covers receivers that are all disabled.
        if (sendMessage(*object, method, text) == 0)
            engine.log().warning(
                fmt::format("message {} to '{}' dropped: no receiver", method, objectName));
    });
}

}  // namespace engine
