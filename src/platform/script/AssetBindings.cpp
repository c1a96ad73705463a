// Assets cross as engine objects: a destroyed or unloaded asset reads as nil, like any other.
#include "platform/script/AssetBindings.h"

#include <string>

#include "platform/engine/Asset.h"
#include "platform/engine/Material.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/script/Objects.h"
#include "platform/script/Registry.h"
#include "platform/script/StateCore.h"

namespace script {

namespace {

const std::string& assetName(const engine::Asset& a) {
    return a.name();
}
std::string textOf(const engine::TextAsset& t) {
    return std::string(t.text());
}
// Built from a range, not a C string, so zero bytes inside the data do not cut it short.
std::string bytesOf(const engine::TextAsset& t) {
    return std::string(t.bytes().begin(), t.bytes().end());
}
double textureWidth(const engine::Texture& t) {
    return t.width();
}
double textureHeight(const engine::Texture& t) {
    return t.height();
}

// prefab:Instantiate([parent transform]) -> the new scene object.
int instantiatePrefab(lua_State* L) {
    // A raw function reads its own arguments, so it must check its object itself: whenever
    // toPointer finds no prefab, the call ends in the nil-self error.
    const auto* prefab = toPointer<engine::Prefab>(L, 1);
    if (!prefab) detail::raiseVariable(L, kNilSelf);
    engine::Transform* parent =
        lua_isnoneornil(L, 2) ? nullptr : toPointer<engine::Transform>(L, 2);
    engine::Engine* engine = StateCore::of(L)->engine;
    if (!engine) raiseError(L, "Instantiate: no engine bound to this state");
    engine::SceneObject* copy = nullptr;
    int status = 0;
    // The exception becomes a message and a status, and the Lua error is raised only after the
    // catch block has ended. Raising it inside could jump out of the handler while the exception
    // object is still alive.
    try {
        copy = prefab->instantiate(*engine, parent);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    pushPointer(L, copy);
    return 1;
}

}  // namespace

// Asset is registered ahead of the classes that name it as their base; keep that order when adding
// one.
void bindAssets(Registry& r) {
    r.cls<engine::Asset>("Asset").base<engine::Object>().readOnly<&assetName>("name").end();
    r.cls<engine::TextAsset>("TextAsset")
        .base<engine::Asset>()
        .readOnly<&textOf>("text")
        .readOnly<&bytesOf>("bytes")
        .end();
    r.cls<engine::Texture>("Texture")
        .base<engine::Asset>()
        .readOnly<&textureWidth>("width")
        .readOnly<&textureHeight>("height")
        .end();
    // Shader and Material add no members of their own here, so what they offer scripts, such as
    // name, comes through Asset.
    r.cls<engine::Shader>("Shader").base<engine::Asset>().end();
    r.cls<engine::Material>("Material").base<engine::Asset>().end();
    // Instantiate is registered raw because its parent argument may be left out, which
    // instantiatePrefab sorts out from the stack.
    r.cls<engine::Prefab>("Prefab")
        .base<engine::Asset>()
        .rawFunction("Instantiate", &instantiatePrefab)
        .end();
}

}  // namespace script
