// Reference counting and unloading of one bundle record.
#include "resources/AssetBundleEx.h"

#include "resources/ResMgr.h"

namespace resources {

AssetBundleEx::AssetBundleEx(bool mainBundle, std::string fileName, engine::AssetBundle* ab,
                             std::int32_t times)
    : refCount(times), isMain(mainBundle), abName(std::move(fileName)), abFile(ab) {}

void AssetBundleEx::UnUse() {
    std::int32_t before = refCount--;
    if (before <= 1) DoUnload(false);
}

void AssetBundleEx::DoUnload(bool unloadAllLoadedObjects) {
    refCount = 0;
    if (!unloaded) {
        if (engine::AssetBundle* b = abFile.get()) b->unload(unloadAllLoadedObjects);
        unloaded = true;
        // Only this record: a newer record of the same name (after a total release) stays.
        if (ResMgr* mgr = ResMgr::Instance()) mgr->forgetRecord(*this);
    }
}

std::string AssetBundleEx::ToString() const {
    return abName + " - " + std::to_string(refCount);
}

}  // namespace resources
