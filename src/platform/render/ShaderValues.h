// Named shader values (float, vector, colour, texture): the global table every material falls
// back on, and look-ups that read a material first and the globals after it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector4.h"

namespace render {

class ShaderValues {
public:
    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    void setVector(const std::string& name, engine::Vector4 v) { vectors_[name] = v; }
    void setColor(const std::string& name, engine::Color c) { colors_[name] = c; }
    // nullptr clears the texture.
    void setTexture(const std::string& name, engine::Texture* t);

    bool hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
    float getFloat(std::string_view name, float fallback = 0) const;
    engine::Vector4 getVector(std::string_view name, engine::Vector4 fallback = {}) const;
    engine::Color getColor(std::string_view name, engine::Color fallback) const;
    engine::Texture* getTexture(std::string_view name) const;

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, engine::Vector4, std::less<>> vectors_;
    std::map<std::string, engine::Color, std::less<>> colors_;
    std::map<std::string, engine::Ref<engine::Texture>, std::less<>> textures_;
};

// What a pass program reads: the material's values, else the global ones.
struct ValueLookup {
    const engine::Material* material = nullptr;
    const ShaderValues* globals = nullptr;

    float getFloat(std::string_view name, float fallback = 0) const;
    engine::Vector4 getVector(std::string_view name, engine::Vector4 fallback = {}) const;
    engine::Color getColor(std::string_view name, engine::Color fallback) const;
    engine::Texture* getTexture(std::string_view name) const;
};

}  // namespace render
