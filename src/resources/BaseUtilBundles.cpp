// BaseUtil's readers of script files out of loaded bundles.
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/TextAsset.h"
#include "resources/BaseUtil.h"

namespace resources {

std::optional<Bytes> BaseUtil::ReadLuaFromAb(engine::AssetBundle* ab, std::string_view fileName) {
    if (!ab) return std::nullopt;
    auto* text = ab->load<engine::TextAsset>(ToAbResName(fileName));
    if (!text) return std::nullopt;
    Bytes bytes = text->bytes();
    // The script's source is wanted once; the asset itself would only hold memory.
    ab->system().destroy(*text);
    return bytes;
}

std::optional<Bytes> BaseUtil::ReadLuaFromAbDict(const BundleDict& abDict,
                                                 const std::string& abName,
                                                 std::string_view fileName) {
    auto it = abDict.find(abName);
    if (it == abDict.end()) return std::nullopt;
    return ReadLuaFromAb(it->second.get(), fileName);
}

}  // namespace resources
