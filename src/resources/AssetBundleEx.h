// The reference-counted record of one loaded bundle in the resource manager's table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Ref.h"

namespace resources {

class ResMgr;

class AssetBundleEx {
public:
    AssetBundleEx(bool mainBundle, std::string fileName, engine::AssetBundle* abFile,
                  std::int32_t times);

    void Use() { ++refCount; }
    // One use less; the last one unloads the bundle.
    void UnUse();
    // Count to 0; unloads the bundle (keeping the assets taken from it unless asked) and takes
    // the record out of the manager's table.
    void DoUnload(bool unloadAllLoadedObjects);
    std::int32_t getRefCount() const { return refCount; }
    std::string ToString() const;
    engine::AssetBundle* bundle() const { return abFile.get(); }

    std::int32_t refCount;
    const bool isMain;
    const std::string abName;
    engine::Ref<engine::AssetBundle> abFile;
    bool unloaded = false;
};

}  // namespace resources
