// Writes asset bundles in the format AssetBundle reads: each asset type is encoded by the same
// class that decodes it, and identical input always gives byte-identical bundles.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/BundleIndex.h"
#include "platform/engine/ZipWriter.h"

namespace engine {

class AnimationCurve;
class BundleManifest;
class Material;
class Shader;
struct Image;
struct ObjectTree;

class BundleBuilder {
public:
    // Each add* records the asset; a bad one (empty or reserved name, a name used twice, data
    // that does not encode) makes build() fail with the first such reason.
    BundleBuilder& addText(const std::string& name, std::string_view text);
    BundleBuilder& addBytes(const std::string& name, Bytes bytes);
    BundleBuilder& addTexture(const std::string& name, const Image& image);
    BundleBuilder& addShader(const std::string& name, const Shader& shader);
    // The material's texture slots are written as the asset names they hold.
    BundleBuilder& addMaterial(const std::string& name, const Material& material);
    BundleBuilder& addCurve(const std::string& name, const AnimationCurve& curve);
    BundleBuilder& addManifest(const BundleManifest& manifest,
                               const std::string& name = "AssetBundleManifest");
    BundleBuilder& addPrefab(const std::string& name, const ObjectTree& tree);
    // A scene asset "<scene>.scene" provides the scene "<scene>".
    BundleBuilder& addScene(const std::string& name, const ObjectTree& tree);
    // Bytes already in the asset's file format (a PNG, a prefab's JSON...): checked by
    // decoding them, so a broken file fails here rather than in the game.
    BundleBuilder& addEncoded(const std::string& name, AssetType type, Bytes bytes);

    // Whether later text and JSON assets are deflated (the default: smaller downloads) or
    // stored (faster loads). Textures are always stored: PNG is compressed already.
    BundleBuilder& setCompression(bool deflate) {
        method_ = deflate ? ZipWriter::Method::deflate : ZipWriter::Method::store;
        return *this;
    }

    bool empty() const { return zip_.size() == 0; }
    // The bundle's bytes, or empty plus the first reason something could not be added.
    std::optional<Bytes> build(std::string& error) const;
    // build() and an atomic write to `path`.
    bool writeFile(const std::string& path, std::string& error) const;

private:
    bool accept(const std::string& name);
    // accept() and add() of what `encode` gives, turning a throw into the builder's error.
    void addEncoding(const std::string& name, AssetType type, const std::function<Bytes()>& encode);
    void add(const std::string& name, AssetType type, Bytes bytes);

    ZipWriter::Method method_ = ZipWriter::Method::deflate;
    ZipWriter zip_;
    BundleIndex index_;
    std::string error_;
};

}  // namespace engine
