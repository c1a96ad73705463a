// A material asset: a shader (by program name) and named float, vector, colour and texture
// properties, with a render queue.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector4.h"

namespace engine {

class Material : public Asset {
public:
    static constexpr AssetType kType = AssetType::material;
    // Render queue value meaning "the shader's".
    static constexpr int kQueueFromShader = -1;

    struct TextureSlot {
        std::string asset;  // texture asset name in the material's bundle; may be empty
        Ref<Texture> texture;
    };

    explicit Material(std::string shaderName) : Asset(kType), shaderName_(std::move(shaderName)) {}

    const std::string& shaderName() const { return shaderName_; }
    Shader* shader() const { return shader_.get(); }
    void setShader(Shader* shader);

    // The material's own queue, or its shader's when it has none (2000 without a shader).
    int renderQueue() const;
    int ownRenderQueue() const { return renderQueue_; }
    void setRenderQueue(int queue) { renderQueue_ = queue; }

    // Setters add the property; getters give `fallback` for a property the material lacks.
    void setFloat(const std::string& name, float v) { floats_[name] = v; }
    float getFloat(std::string_view name, float fallback = 0) const;
    void setVector(const std::string& name, Vector4 v) { vectors_[name] = v; }
    Vector4 getVector(std::string_view name, Vector4 fallback = {}) const;
    void setColor(const std::string& name, Color c) { colors_[name] = c; }
    Color getColor(std::string_view name, Color fallback = Color::white()) const;
    // By asset name; bound to the texture of that name when the material is loaded.
    void setTextureName(const std::string& name, std::string asset) {
        textures_[name].asset = std::move(asset);
    }
    void setTexture(const std::string& name, Texture* texture);
    Texture* getTexture(std::string_view name) const;
    bool hasProperty(std::string_view name) const;

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Vector4, std::less<>>& vectors() const { return vectors_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, TextureSlot, std::less<>>& textures() const { return textures_; }

    static std::unique_ptr<Material> decode(Bytes bytes, std::string& error);
    Bytes encode() const;
    // Binds the shader by program name and each texture slot to its texture asset.
    void resolve(AssetBundle& bundle) override;

private:
    std::string shaderName_;
    Ref<Shader> shader_;
    int renderQueue_ = kQueueFromShader;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace engine
