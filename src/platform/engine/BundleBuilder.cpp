// Bundle writing: encoders of every asset type, the canonical index, reproducible zip bytes.
#include "platform/engine/BundleBuilder.h"

#include <exception>
#include <functional>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/CurveAsset.h"
#include "platform/engine/Image.h"
#include "platform/engine/Material.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Shader.h"

namespace engine {
namespace {

// Gathers encoded assets in a zip writer and an index side by side, then writes both out as one
// bundle. Names pass through accept(), which refuses everything once error_ is set, so calls can
// be chained and the outcome checked once at build(). Encoders that may throw run inside
// addEncoding(), which turns the exception into that error; what passes goes to add(), which
// updates zip and index together. build() puts the index into a copy of the zip, so the builder
// itself stays unchanged.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace

// The first error sticks, so build() reports the earliest cause and not one that followed from it.
// The index's own entry name is reserved because build() adds the index under it.
bool BundleBuilder::accept(const std::string& name) {
    if (!error_.empty()) return false;
    if (name.empty() || name == BundleIndex::kEntryName) {
        error_ = "bad asset name '" + name + "'";
        return false;
    }
    if (zip_.has(name)) {
        error_ = "asset '" + name + "' added twice";
        return false;
    }
    return true;
}

// The name is checked first, so a refused one costs no encoding.
void BundleBuilder::addEncoding(const std::string& name, AssetType type,
                                const std::function<Bytes()>& encode) {
    if (!accept(name)) return;
    try {
        // encode() runs before add() is entered, so a throw from it leaves neither a zip entry nor
        // an index entry behind.
        add(name, type, encode());
    } catch (const std::exception& e) {  // JSON text that is not UTF-8, mostly
        error_ = std::string(assetTypeName(type)) + " '" + name + "': " + e.what();
    }
}

// Makes no checks: callers must have passed accept(). Zip and index have to stay in step, because
// openBundleArchive() refuses an index that names an absent entry. method_ is read here, so a
// compression change affects later assets only.
void BundleBuilder::add(const std::string& name, AssetType type, Bytes bytes) {
    auto method = type == AssetType::texture ? ZipWriter::Method::store : method_;
    zip_.add(name, std::move(bytes), method);
    index_.assets.push_back({name, type});
}

BundleBuilder& BundleBuilder::addText(const std::string& name, std::string_view text) {
    return addBytes(name, bytesOf(text));
}

BundleBuilder& BundleBuilder::addBytes(const std::string& name, Bytes bytes) {
    if (accept(name)) add(name, AssetType::text, std::move(bytes));
    return *this;
}

// Does not go through addEncoding() because encodePng() reports failure by an empty result and a
// reason.
BundleBuilder& BundleBuilder::addTexture(const std::string& name, const Image& image) {
    if (!accept(name)) return *this;
    std::string why;
    auto png = image.encodePng(why);
    if (!png) {
        error_ = "texture '" + name + "': " + why;
        return *this;
    }
    add(name, AssetType::texture, std::move(*png));
    return *this;
}

BundleBuilder& BundleBuilder::addShader(const std::string& name, const Shader& shader) {
    // Capturing by reference is enough here and in the adders below: the lambda is called before
    // addEncoding() returns.
    addEncoding(name, AssetType::shader, [&] { return shader.encode(); });
    return *this;
}

BundleBuilder& BundleBuilder::addMaterial(const std::string& name, const Material& material) {
    addEncoding(name, AssetType::material, [&] { return material.encode(); });
    return *this;
}

BundleBuilder& BundleBuilder::addCurve(const std::string& name, const AnimationCurve& curve) {
    addEncoding(name, AssetType::curve, [&] { return CurveAsset(curve).encode(); });
    return *this;
}

BundleBuilder& BundleBuilder::addManifest(const BundleManifest& manifest, const std::string& name) {
    addEncoding(name, AssetType::manifest, [&] { return manifest.encode(); });
    return *this;
}

BundleBuilder& BundleBuilder::addPrefab(const std::string& name, const ObjectTree& tree) {
    if (tree.roots.size() != 1) {
        // This check comes before accept(), so it must itself take care not to overwrite an
        // earlier error.
        if (error_.empty()) error_ = "prefab '" + name + "' needs exactly one root object";
        return *this;
    }
    addEncoding(name, AssetType::prefab, [&] { return bytesOf(tree.writePrefab()); });
    return *this;
}

BundleBuilder& BundleBuilder::addScene(const std::string& name, const ObjectTree& tree) {
    addEncoding(name, AssetType::scene, [&] { return bytesOf(tree.writeScene()); });
    return *this;
}

BundleBuilder& BundleBuilder::addEncoded(const std::string& name, AssetType type, Bytes bytes) {
    if (!accept(name)) return *this;
    std::string why;
    try {
        // The decoded asset is thrown away; it only proves the bytes readable, and the caller's
        // bytes are stored unchanged.
        if (!decodeAsset(type, bytes, why)) {
            error_ = std::string(assetTypeName(type)) + " '" + name + "': " + why;
            return *this;
        }
    } catch (const std::exception& e) {
        error_ = std::string(assetTypeName(type)) + " '" + name + "': " + e.what();
        return *this;
    }
    add(name, type, std::move(bytes));
    return *this;
}

std::optional<Bytes> BundleBuilder::build(std::string& error) const {
    if (!error_.empty()) {
        error = error_;
        return std::nullopt;
    }
    try {
        // Working on a copy keeps the index out of zip_, so more assets can be added and build()
        // called again.
        ZipWriter zip = zip_;
        // Stored: it is small and read by every open, so it should cost no inflate.
        zip.add(std::string(BundleIndex::kEntryName), bytesOf(index_.write()),
                ZipWriter::Method::store);
        return zip.finish(error);
    } catch (const std::exception& e) {
        error = std::string("cannot write bundle: ") + e.what();
        return std::nullopt;
    }
}

bool BundleBuilder::writeFile(const std::string& path, std::string& error) const {
    // A failed build stops here, before the path is touched.
    auto bytes = build(error);
    return bytes && writeFileAtomically(path, *bytes, error);
}

}  // namespace engine
