// BaseUtil's readers of script files out of loaded bundles, and its script-call helpers.
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/TextAsset.h"
#include "platform/script/Reference.h"
#include "platform/script/Value.h"
#include "resources/BaseUtil.h"

namespace resources {

// A null bundle and an asset that is absent from it end the same way, so callers can't tell the
// two apart by the result.
std::optional<Bytes> BaseUtil::ReadLuaFromAb(engine::AssetBundle* ab, std::string_view fileName) {
    if (!ab) return std::nullopt;
    auto* text = ab->load<engine::TextAsset>(ToAbResName(fileName));
    if (!text) return std::nullopt;
    // The bytes are copied into a vector of their own first, because the text asset they came from
    // is destroyed on the next step.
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

std::optional<std::vector<script::Value>> BaseUtil::CallFunc(
    script::FunctionRef& func, const std::vector<script::Value>& args) {
    if (!func) return std::nullopt;
    // The caller's reference is emptied before the call, so code that reaches the same `func`
    // while it runs finds no function and can't call it twice.
    script::FunctionRef once = std::move(func);
    func = script::FunctionRef();
    std::vector<script::Value> results = once.call(args);
    once.release();
    return results;
}

// Taking `func` as const leaves the caller holding it.
std::optional<std::vector<script::Value>> BaseUtil::CallFunc2(
    const script::FunctionRef& func, const std::vector<script::Value>& args) {
    if (!func) return std::nullopt;
    return func.call(args);
}

}  // namespace resources
