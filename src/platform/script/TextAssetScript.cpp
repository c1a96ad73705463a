/*
 * Gives scripts read-only access to text assets; both properties go through free functions that
 * copy the asset's data into a new string.
 */
#include "platform/engine/TextAsset.h"

#include <string>

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

namespace {
std::string textOf(const engine::TextAsset& t) {
    return std::string(t.text());
}
std::string bytesOf(const engine::TextAsset& t) {
    // Built from the whole byte range, so zero bytes inside binary data don't cut it short.
    return std::string(t.bytes().begin(), t.bytes().end());
}
}  // namespace

void registerTextAsset(Registry& r) {
    r.cls<engine::TextAsset>("TextAsset", "A text or binary file from a bundle")
        .base<engine::Asset>()
        .readOnly<&textOf>("text", "The contents as text")
        .readOnly<&bytesOf>("bytes", "The contents as a string of raw bytes")
        .end();
}

}  // namespace script
