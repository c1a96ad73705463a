// The Engine table: quitting, finding, making, copying and destroying objects.
#include "platform/engine/Engine.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/script/WaitScheduler.h"

namespace script {

namespace {

engine::Engine& engineService(lua_State* L) {
    return boundEngine(L);
}

engine::Object* anyObject(lua_State* L, int idx) {
    Box* b = toBox(L, idx);
    if (!b || !b->cls->engineObject) return nullptr;
    void* p = b->address();
    return p ? reinterpret_cast<engine::Object*>(static_cast<char*>(p) - b->cls->fromObject)
             : nullptr;
}

// The script host component (the one running the script waits) disposes the state when it
// goes, and its scene object carries the managers that live for the whole process: destroying
// either (or an ancestor) from a script would free what the running call stands on.
bool hostsScripts(lua_State* L, engine::Object& o) {
    StateCore* core = StateCore::of(L);
    engine::Component* host = core->owner ? core->owner->waits().host() : nullptr;
    if (!host) return false;
    engine::SceneObject& hostObject = host->sceneObject();
    if (auto* c = dynamic_cast<engine::Component*>(&o)) return &c->sceneObject() == &hostObject;
    if (auto* so = dynamic_cast<engine::SceneObject*>(&o))
        for (engine::Transform* t = &hostObject.transform(); t; t = t->parent())
            if (&t->sceneObject() == so) return true;
    return false;
}

constexpr const char* kHostNotDestroyed =
    "the script host's object and its components cannot be destroyed by a script";

// Destroy and DestroyImmediate take any engine object; nil and destroyed objects are ignored.
template <void (engine::Engine::*Destroy)(engine::Object&)>
int destroyEntry(lua_State* L) {
    engine::Object* o = anyObject(L, 1);
    if (o && hostsScripts(L, *o)) raiseError(L, kHostNotDestroyed);
    int status = 0;
    if (o) {
        try {
            (boundEngine(L).*Destroy)(*o);
        } catch (const std::exception& e) {
            setPendingError(e.what());
            status = kException;
        }
    }
    if (status) raiseStatus(L, status);
    return 0;
}
constexpr auto kDestroy =
    static_cast<void (engine::Engine::*)(engine::Object&)>(&engine::Engine::destroy);

// True for nil and for engine objects that were destroyed.
int isNull(lua_State* L) {
    Box* b = toBox(L, 1);
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (b && !b->address()));
    return 1;
}

}  // namespace

void registerEngineLibrary(Registry& r) {
    using engine::Engine;
    r.service<&engineService>("Engine", "The running engine")
        .function<script::defaults<&Engine::requestQuit, 0>, &Engine::requestQuit>(
            "Quit", "Engine.Quit([code]): ends the program after this frame (code 0 by default)")
        .function<&Engine::findObject>("Find", "Engine.Find(nameOrPath): a scene object, or nil")
        .function<&createObjectUnnamed, &createObjectNamed>(
            "CreateObject", "Engine.CreateObject([name]): a new object in the active scene")
        .rawFunction("Destroy", &destroyEntry<kDestroy>,
                     "Engine.Destroy(obj): destroys an object or component at the frame's end")
        .rawFunction("DestroyImmediate", &destroyEntry<&Engine::destroyImmediate>,
                     "Engine.DestroyImmediate(obj): destroys it now")
        .function<script::defaults<&Engine::instantiate, nullptr>, &Engine::instantiate>(
            "Instantiate", "Engine.Instantiate(obj[, parent]): a copy of a scene object tree")
        .rawFunction("IsNull", &isNull, "Engine.IsNull(v): v is nil or a destroyed object")
        .end();
}

}  // namespace script
