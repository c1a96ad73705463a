// Material for scripts: its values and render queue.
#include "platform/engine/Material.h"

#include <string>

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {

// The getters take the script's string and give the values' fallbacks.
float getFloat(const engine::Material& m, const std::string& n) {
    // Passing the name alone leaves the result for a missing property to Material; binding the
    // member itself would carry no default argument.
    return m.getFloat(n);
}
engine::Color getColor(const engine::Material& m, const std::string& n) {
    return m.getColor(n);
}
engine::Texture* getTexture(const engine::Material& m, const std::string& n) {
    // A null pointer reaches the script as nil.
    return m.getTexture(n);
}
bool hasProperty(const engine::Material& m, const std::string& n) {
    return m.hasProperty(n);
}

}  // namespace

// Getters go through the wrappers above, while setters are bound directly because the script
// supplies their arguments. renderQueue joins a getter and a setter, so m.renderQueue = 3000 calls
// setRenderQueue and reading it calls the getter. What Asset offers comes through the base rather
// than being repeated here.
void registerMaterial(Registry& r) {
    using M = engine::Material;
    r.cls<M>("Material", "Shader values and a render queue (from a bundle or made at run time)")
        .base<engine::Asset>()
        .function<&getFloat>("GetFloat", "A float property (0 when missing)")
        .function<&M::setFloat>("SetFloat", "Sets a float property")
        .function<&getColor>("GetColor", "A colour property (white when missing)")
        .function<&M::setColor>("SetColor", "Sets a colour property")
        .function<&M::setVector>("SetVector", "Sets a vector property")
        .function<&getTexture>("GetTexture", "A texture property, or nil")
        .function<&M::setTexture>("SetTexture", "Sets (nil clears) a texture property")
        .function<&hasProperty>("HasProperty", "Whether the material holds the property")
        .property<&M::renderQueue, &M::setRenderQueue>("renderQueue",
                                                       "Drawing queue (above 2500 is transparent)")
        .end();
}

}  // namespace script
