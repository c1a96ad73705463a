// Callback types of the resource manager and one waiting asynchronous request for a main bundle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/BundleIndex.h"

namespace engine {
class AssetBundle;
class Object;
}  // namespace engine

namespace resources {

// In-framework callback: (bundle file name, loaded bundle or null).
using LoadCallback = std::function<void(const std::string&, engine::AssetBundle*)>;
// Script callback of an asynchronous resource load: (asset or null, resource path). Called
// once; dropping the function releases whatever script function it holds.
using AssetCallback = std::function<void(engine::Object*, const std::string&)>;
// Script callback of a scene bundle load: (progress) while dependencies load, then (1 or -1,
// scene name) once.
using SceneCallback = std::function<void(double, const std::optional<std::string>&)>;
// Script callback of the update-directory hashing: (progress) before each file, then
// (1, "name|md5" lines) once.
using Md5Callback = std::function<void(double, const std::vector<std::string>*)>;

struct LoadAbRequest {
    std::string abName;                          // bundle file name
    std::string assetName;                       // the resource path the script asked for
    std::optional<engine::AssetType> assetType;  // none: any type
    AssetCallback luaFunc;
    LoadCallback csFunc;
    bool loadAsset = true;  // load the asset, or only the bundle
};

}  // namespace resources
