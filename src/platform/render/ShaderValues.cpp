// Global shader values and the material-then-global look-up.
#include "platform/render/ShaderValues.h"

namespace render {

// Stores global shader values by name and resolves names for a pass. Floats, vectors, colours and
// textures have separate tables, so one name can exist in several. ValueLookup asks the material
// first and the globals second, and either may be absent. When neither holds the name, the
// caller's fallback is returned, or null for a texture.
void ShaderValues::setTexture(const std::string& name, engine::Texture* t) {
    // Null removes the entry, so a later look-up finds nothing under that name.
    if (t)
        textures_[name] = engine::Ref<engine::Texture>(*t);
    else
        textures_.erase(name);
}

float ShaderValues::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

engine::Vector4 ShaderValues::getVector(std::string_view name, engine::Vector4 fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
}

engine::Color ShaderValues::getColor(std::string_view name, engine::Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

engine::Texture* ShaderValues::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

float ValueLookup::getFloat(std::string_view name, float fallback) const {
    // Tests for presence, not for a non-zero value: a material holding 0 still overrides a global
    // 0.5.
    if (material && material->floats().count(name)) return material->getFloat(name);
    // The fallback travels on to the globals, so it is used only when they lack the name too.
    return globals ? globals->getFloat(name, fallback) : fallback;
}

engine::Vector4 ValueLookup::getVector(std::string_view name, engine::Vector4 fallback) const {
    if (material && material->vectors().count(name)) return material->getVector(name);
    return globals ? globals->getVector(name, fallback) : fallback;
}

engine::Color ValueLookup::getColor(std::string_view name, engine::Color fallback) const {
    if (material && material->colors().count(name)) return material->getColor(name);
    return globals ? globals->getColor(name, fallback) : fallback;
}

engine::Texture* ValueLookup::getTexture(std::string_view name) const {
    // A slot the material holds wins even when emptied: a cleared texture stays cleared.
    if (material && material->textures().count(name)) return material->getTexture(name);
    // Textures have no fallback, so callers must expect null; the composite pass then leaves out
    // the bloom.
    return globals ? globals->getTexture(name) : nullptr;
}

}  // namespace render
