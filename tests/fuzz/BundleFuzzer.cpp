// Opens arbitrary bytes as an asset bundle from memory and loads every asset it lists; then
// packs the same bytes as an entry of every asset type and loads those, so the decoders see
// fuzzed data even when the archive layer would refuse it; and reads them as a bundle index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleIndex.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ZipWriter.h"

namespace {

using namespace engine;

Engine& sharedEngine() {
    static Engine* e = [] {
        auto* engine = new Engine();
        engine->log().clearSinks();
        return engine;
    }();
    return *e;
}

void loadEverything(Engine& engine, Bytes bytes) {
    std::string reason;
    AssetBundle* bundle = engine.assets().loadFromMemory(std::move(bytes), &reason);
    if (bundle == nullptr) {
        if (reason.empty()) __builtin_trap();  // a refusal must always say why
        return;
    }
    for (const std::string& name : bundle->assetNames()) {
        Asset* asset = bundle->load(name, {}, &reason);
        if (auto* prefab = dynamic_cast<Prefab*>(asset)) {
            if (SceneObject* copy = prefab->instantiate(engine)) engine.destroyImmediate(*copy);
        }
    }
    bundle->unload(true);
}

Bytes everyTypeOf(const std::uint8_t* data, std::size_t size) {
    const std::pair<const char*, AssetType> entries[] = {
        {"t", AssetType::text},    {"p", AssetType::prefab},    {"s.scene", AssetType::scene},
        {"sh", AssetType::shader}, {"m", AssetType::material},  {"x", AssetType::texture},
        {"c", AssetType::curve},   {"mf", AssetType::manifest},
    };
    BundleIndex index;
    ZipWriter zip;
    for (const auto& [name, type] : entries) {
        index.assets.push_back({name, type});
        zip.add(name, Bytes(data, data + size), ZipWriter::Method::store);
    }
    zip.add(std::string(BundleIndex::kEntryName), [&] {
        std::string text = index.write();
        return Bytes(text.begin(), text.end());
    }());
    std::string error;
    auto out = zip.finish(error);
    return out ? std::move(*out) : Bytes{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine& engine = sharedEngine();
    loadEverything(engine, Bytes(data, data + size));
    loadEverything(engine, everyTypeOf(data, size));
    // The bytes as an index too: the quick reading only takes the writer's own layout.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto index = BundleIndex::parseCanonical(text); index && index->write() != text)
        __builtin_trap();
    if (engine.assets().assetCount() != 0) __builtin_trap();  // unload(true) leaves nothing
    return 0;
}
