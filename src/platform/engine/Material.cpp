// Material JSON reading and writing, and binding of its shader and textures on load.
#include "platform/engine/Material.h"

#include <nlohmann/json.hpp>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Texture.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Accepts exactly four JSON numbers, integers included. When a later element is not a number,
// `out` already holds the earlier ones, so callers must drop it on false.
bool readFour(const Json& v, float out[4]) {
    if (!v.is_array() || v.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Runs `each(name, value)` over the object `key` of `doc`; false plus a reason on a bad shape.
template <class Fn>
bool forEach(const Json& doc, const char* key, std::string& error, Fn each) {
    auto it = doc.find(key);
    // A missing section counts as success, which makes every property section optional.
    if (it == doc.end()) return true;
    if (!it->is_object()) {
        error = std::string("material: '") + key + "' is not an object";
        return false;
    }
    // Stops at the first value `each` refuses. Entries handled before it have already been stored
    // by the callback, so the caller has to throw away the half-filled result.
    for (const auto& [name, value] : it->items()) {
        if (!each(name, value)) {
            error = std::string("material: bad value for '") + name + "' in '" + key + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

// Passing null unbinds the shader but keeps the stored program name, so encode() still writes that
// name and a later resolve() looks it up again.
void Material::setShader(Shader* shader) {
    shader_ = Ref<Shader>(shader);
    if (shader) shaderName_ = shader->programName();
}

// Only kQueueFromShader defers to the shader; 0 or another negative number counts as an own queue.
// With -1 stored and no shader bound, the result is the shader class's default.
int Material::renderQueue() const {
    if (renderQueue_ != kQueueFromShader) return renderQueue_;
    Shader* s = shader_.get();
    return s ? s->renderQueue() : Shader::kDefaultRenderQueue;
}

// The maps compare with std::less<>, so a string_view is looked up without building a std::string.
float Material::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

Vector4 Material::getVector(std::string_view name, Vector4 fallback) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
}

Color Material::getColor(std::string_view name, Color fallback) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
}

// Adds the slot even for a null texture. Null on an existing slot clears the binding but leaves
// the asset name, so resolve() would load that asset again.
void Material::setTexture(const std::string& name, Texture* texture) {
    TextureSlot& slot = textures_[name];
    slot.texture = Ref<Texture>(texture);
    if (texture) slot.asset = texture->name();
}

// Null means either that the property is absent or that its slot has no texture bound;
// hasProperty() tells the two apart.
Texture* Material::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}

bool Material::hasProperty(std::string_view name) const {
    return floats_.count(name) || vectors_.count(name) || colors_.count(name) ||
           textures_.count(name);
}

std::unique_ptr<Material> Material::decode(Bytes bytes, std::string& error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is reported through `error`.
    auto doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "material: not a JSON object";
        return nullptr;
    }
    std::string shader;
    if (auto s = doc.find("shader"); s != doc.end()) {
        // The comma expression sets `error` first and then yields the null that is returned.
        if (!s->is_string()) return error = "material: 'shader' is not a string", nullptr;
        shader = s->get<std::string>();
    }
    auto m = std::make_unique<Material>(shader);
    if (auto q = doc.find("renderQueue"); q != doc.end()) {
        // Tests the JSON type, not the value: 2000 passes, 2000.0 is refused.
        if (!q->is_number_integer())
            return error = "material: 'renderQueue' is not an integer", nullptr;
        m->renderQueue_ = q->get<int>();
    }
    // The sections are chained with &&, so reading ends at the first bad one and `error` describes
    // that one alone.
    bool ok = forEach(doc, "floats", error,
                      [&](const std::string& n, const Json& v) {
                          if (!v.is_number()) return false;
                          m->floats_[n] = v.get<float>();
                          return true;
                      }) &&
              forEach(doc, "vectors", error,
                      [&](const std::string& n, const Json& v) {
                          float f[4];
                          if (!readFour(v, f)) return false;
                          m->vectors_[n] = Vector4(f[0], f[1], f[2], f[3]);
                          return true;
                      }) &&
              forEach(doc, "colors", error,
                      [&](const std::string& n, const Json& v) {
                          float f[4];
                          if (!readFour(v, f)) return false;
                          m->colors_[n] = Color(f[0], f[1], f[2], f[3]);
                          return true;
                      }) &&
              forEach(doc, "textures", error, [&](const std::string& n, const Json& v) {
                  if (!v.is_string()) return false;
                  // Only the asset name is recorded here; the texture reference stays empty until
                  // resolve() loads it.
                  m->textures_[n].asset = v.get<std::string>();
                  return true;
              });
    if (!ok) return nullptr;
    return m;
}

// Fixed section order plus sorted maps give the same text for the same material. The queue written
// is the material's own, so -1 stays -1 and does not freeze the shader's current value into the
// asset.
Bytes Material::encode() const {
    nlohmann::ordered_json doc;
    doc["shader"] = shaderName_;
    doc["renderQueue"] = renderQueue_;
    doc["floats"] = nlohmann::ordered_json::object();
    for (const auto& [n, v] : floats_) doc["floats"][n] = v;
    doc["vectors"] = nlohmann::ordered_json::object();
    // A braced list of four numbers becomes a JSON array, the shape readFour() expects on the way
    // back.
    for (const auto& [n, v] : vectors_) doc["vectors"][n] = {v.x, v.y, v.z, v.w};
    doc["colors"] = nlohmann::ordered_json::object();
    for (const auto& [n, c] : colors_) doc["colors"][n] = {c.r, c.g, c.b, c.a};
    doc["textures"] = nlohmann::ordered_json::object();
    for (const auto& [n, slot] : textures_) doc["textures"][n] = slot.asset;
    std::string text = doc.dump(2) + "\n";
    return Bytes(text.begin(), text.end());
}

// Fills in only what is still unbound, so shaders and textures set beforehand are kept and a
// repeated call retries just the missing ones.
void Material::resolve(AssetBundle& bundle) {
    if (!shaderName_.empty() && !shader_) {
        shader_ = Ref<Shader>(bundle.system().findShader(shaderName_));
        // A shader packed beside the material counts too, loaded or not.
        for (const auto& e : bundle.index().assets) {
            // Tested before each entry, so nothing is loaded from the bundle when the system
            // lookup already succeeded, and the search ends at the first match.
            if (shader_) break;
            if (e.type != AssetType::shader) continue;
            // The index gives asset names while the material stores a program name, so each
            // candidate has to be loaded before the two can be compared.
            Shader* s = bundle.load<Shader>(e.name);
            if (s && s->programName() == shaderName_) shader_ = Ref<Shader>(s);
        }
        // A missing shader is only a warning: the material stays usable, with a null shader and
        // the default queue.
        if (!shader_)
            bundle.system().warn("material '" + name() + "' in bundle '" + bundle.source() +
                                 "': shader '" + shaderName_ + "' is not loaded");
    }
    for (auto& [prop, slot] : textures_) {
        // An empty asset name means no texture was chosen, so it is skipped without a warning.
        if (slot.asset.empty() || slot.texture) continue;
        std::string why;
        slot.texture = Ref<Texture>(bundle.load<Texture>(slot.asset, &why));
        if (!slot.texture)
            bundle.system().warn("material '" + name() + "' texture '" + prop + "': " + why);
    }
}

}  // namespace engine
