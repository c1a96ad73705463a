/*
 * Exposes scene objects to scripts, with their properties, two New overloads and three
 * hand-written component calls. Those calls share one path: the first argument is resolved to a
 * live object, the second to a ClassInfo, and that ClassInfo's function pointers then cast or
 * create components. The registered class data in StateCore is what links a script's type argument
 * to a C++ type.
 */
#include "platform/engine/SceneObject.h"

#include "platform/engine/Engine.h"
#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"
#include "platform/script/StateCore.h"

namespace script {

using engine::Component;
using engine::SceneObject;

namespace {

// A component type named by a script: a class table or a full class name.
const ClassInfo* componentClass(lua_State* L, int idx) {
    // Tables are matched by address, so a copy of a class table is not recognised. Strings are
    // looked up by registered name. Any other Lua type, or a failed lookup, gives nullptr, which
    // callers must check.
    StateCore* core = StateCore::of(L);
    ClassRuntime* rt = nullptr;
    if (lua_type(L, idx) == LUA_TTABLE) {
        auto it = core->byTable.find(lua_topointer(L, idx));
        if (it != core->byTable.end()) rt = it->second;
    } else if (lua_type(L, idx) == LUA_TSTRING) {
        auto it = core->byName.find(lua_tostring(L, idx));
        if (it != core->byName.end()) rt = it->second;
    }
    return rt ? rt->cls : nullptr;
}

// The cast is a dynamic_cast set by ClassBuilder, so a component of a derived class matches its
// base type too. The first match in component order wins. A class without a cast gives nullptr, so
// GetComponent answers nil where GetComponents raises.
Component* findComponent(const SceneObject& o, const ClassInfo* cls) {
    if (!cls || !cls->fromEngineObject) return nullptr;
    for (Component* c : o.components())
        if (cls->fromEngineObject(c)) return c;
    return nullptr;
}

int getComponents(lua_State* L) {
    SceneObject* o = toPointer<SceneObject>(L, 1);
    if (!o) detail::raiseVariable(L, kNilSelf);
    const ClassInfo* cls = componentClass(L, 2);
    // A registered class that is not an engine object (a value type, say) has no cast.
    if (!cls || !cls->fromEngineObject)
        raiseError(L, "GetComponents: not a registered component type");
    lua_newtable(L);
    int n = 0;
    for (Component* c : o->components()) {
        // The index n grows only on a match, so the list has no holes: components A, B, A asked
        // for A fill slots 1 and 2. No match leaves an empty table, not nil.
        if (!cls->fromEngineObject(c)) continue;
        pushEngineObject(L, c, cls);
        lua_rawseti(L, -2, ++n);
    }
    return 1;
}

int addComponent(lua_State* L) {
    SceneObject* o = toPointer<SceneObject>(L, 1);
    if (!o) detail::raiseVariable(L, kNilSelf);
    const ClassInfo* cls = componentClass(L, 2);
    // addTo is set only by ClassBuilder::addable(), so a registered component class without it is
    // refused here.
    if (!cls || !cls->addTo) raiseError(L, "AddComponent: not a component type scripts can add");
    Component* c = nullptr;
    int status = 0;
    try {
        c = cls->addTo(*o);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        status = kException;
    }
    // Raised after the catch block has ended, because a Lua error may leave by a long jump, which
    // must not skip the exception's cleanup.
    if (status) raiseStatus(L, status);
    pushEngineObject(L, c, cls);
    return 1;
}

}  // namespace

// The lua_State* parameter takes no script argument, so New("Door") supplies just the name.
SceneObject& createObjectNamed(lua_State* L, std::string name) {
    return boundEngine(L).createObject(std::move(name));
}
SceneObject& createObjectUnnamed(lua_State* L) {
    return boundEngine(L).createObject();
}

// obj:GetComponent(type) for scene objects and components alike; nil when absent.
int getComponentEntry(lua_State* L) {
    // Self is tried as a scene object first, then as a component, whose owning object is searched
    // instead.
    SceneObject* o = toPointer<SceneObject>(L, 1);
    if (!o)
        if (Component* c = toPointer<Component>(L, 1)) o = &c->sceneObject();
    if (!o) detail::raiseVariable(L, kNilSelf);
    const ClassInfo* cls = componentClass(L, 2);
    if (!cls) raiseError(L, "GetComponent: not a registered component type");
    pushEngineObject(L, findComponent(*o, cls), cls);
    return 1;
}

void registerSceneObject(Registry& r) {
    // The cast picks the non-const overload, since an overloaded name alone cannot serve as an
    // auto template argument.
    constexpr auto transformOf =
        static_cast<engine::Transform& (SceneObject::*)()>(&SceneObject::transform);
    r.cls<SceneObject>("SceneObject", "An object of a scene: a transform and components")
        .base<engine::Object>()
        .component()
        .factory<&createObjectUnnamed>("SceneObject.New(): a new object named \"New Object\"")
        .factory<&createObjectNamed>("SceneObject.New(name): a new object in the active scene")
        .property<&SceneObject::name, &SceneObject::setName>("name", "The object's name")
        .readOnly<transformOf>("transform", "The object's Transform")
        .readOnly<&SceneObject::instanceId>("instanceId", "A number unique among live objects")
        .property<&SceneObject::layer, &SceneObject::setLayer>("layer", "The layer number")
        .property<&SceneObject::tag, &SceneObject::setTag>("tag", "The tag text")
        .readOnly<&SceneObject::activeSelf>("activeSelf", "Its own active switch")
        .readOnly<&SceneObject::activeInHierarchy>("activeInHierarchy",
                                                   "Active itself and all its parents")
        .function<&SceneObject::setActive>("SetActive", "o:SetActive(b): switches it on or off")
        .function<&SceneObject::find>("Find",
                                      "o:Find(path): a descendant by \"a/b/c\" path, or nil")
        .function<&SceneObject::keepAcrossSceneLoads>(
            "KeepAcrossSceneLoads", "o:KeepAcrossSceneLoads(): survives single scene loads")
        .function<&SceneObject::compareTag>("CompareTag", "o:CompareTag(tag): its tag equals tag")
        .rawFunction("AddComponent", &addComponent,
                     "o:AddComponent(type): adds a component of a type scripts may add")
        .rawFunction("GetComponent", &getComponentEntry,
                     "o:GetComponent(type): its first component of type (class or name), or nil")
        .rawFunction("GetComponents", &getComponents,
                     "o:GetComponents(type): a list of its components of type")
        .end();
}

}  // namespace script
