// Registration of the engine core's types under the script names listed in EngineBindings.h.
#include "platform/script/EngineBindings.h"

#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/script/AssetBindings.h"
#include "platform/script/State.h"
#include "platform/script/WaitScheduler.h"

namespace script {

engine::Engine* engineOf(lua_State* L) {
    return StateCore::of(L)->engine;
}

namespace {

using engine::Component;
using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

engine::Engine& eng(lua_State* L) {
    engine::Engine* e = engineOf(L);
    if (!e) throw std::runtime_error("no engine bound to this script state");
    return *e;
}

// --- Component types named by scripts: a class table or a full class name.

const ClassInfo* componentClass(lua_State* L, int idx) {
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

Component* findComponent(const SceneObject& o, const ClassInfo* cls) {
    if (!cls || !cls->fromEngineObject) return nullptr;
    for (Component* c : o.components())
        if (cls->fromEngineObject(c)) return c;
    return nullptr;
}

// obj:GetComponent(type) for scene objects and components alike; nil when absent.
int getComponent(lua_State* L) {
    SceneObject* o = toPointer<SceneObject>(L, 1);
    if (!o)
        if (Component* c = toPointer<Component>(L, 1)) o = &c->sceneObject();
    if (!o) detail::raiseVariable(L, kNilSelf);
    const ClassInfo* cls = componentClass(L, 2);
    if (!cls) raiseError(L, "GetComponent: not a registered component type");
    pushEngineObject(L, findComponent(*o, cls), cls);
    return 1;
}

int getComponents(lua_State* L) {
    SceneObject* o = toPointer<SceneObject>(L, 1);
    if (!o) detail::raiseVariable(L, kNilSelf);
    const ClassInfo* cls = componentClass(L, 2);
    if (!cls) raiseError(L, "GetComponents: not a registered component type");
    lua_newtable(L);
    int n = 0;
    for (Component* c : o->components()) {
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
    if (!cls || !cls->addTo) raiseError(L, "AddComponent: not a component type scripts can add");
    Component* c = nullptr;
    int status = 0;
    try {
        c = cls->addTo(*o);
    } catch (const std::exception& e) {
        setPendingError(e.what());
        status = kException;
    }
    if (status) raiseStatus(L, status);
    pushEngineObject(L, c, cls);
    return 1;
}

// --- Scene objects.

const std::string& objectName(const SceneObject& o) {
    return o.name();
}
void setObjectName(SceneObject& o, std::string n) {
    o.setName(std::move(n));
}
Transform* objectTransform(SceneObject& o) {
    return &o.transform();
}
int objectInstanceId(const SceneObject& o) {
    return o.instanceId();
}
int objectLayer(const SceneObject& o) {
    return o.layer();
}
void setObjectLayer(SceneObject& o, int l) {
    o.setLayer(l);
}
const std::string& objectTag(const SceneObject& o) {
    return o.tag();
}
void setObjectTag(SceneObject& o, std::string t) {
    o.setTag(std::move(t));
}
bool objectActiveSelf(const SceneObject& o) {
    return o.activeSelf();
}
bool objectActiveInHierarchy(const SceneObject& o) {
    return o.activeInHierarchy();
}
void objectSetActive(SceneObject& o, bool a) {
    o.setActive(a);
}
SceneObject* objectFind(SceneObject& o, std::string_view path) {
    return o.find(path);
}
void objectKeep(SceneObject& o) {
    o.keepAcrossSceneLoads();
}
bool objectCompareTag(SceneObject& o, std::string_view t) {
    return o.compareTag(t);
}
SceneObject* newObject(lua_State* L, std::string name) {
    return &eng(L).createObject(std::move(name));
}
SceneObject* newObjectUnnamed(lua_State* L) {
    return &eng(L).createObject();
}

// --- Transforms.

Vector3 tPosition(const Transform& t) {
    return t.position();
}
void tSetPosition(Transform& t, Vector3 v) {
    t.setPosition(v);
}
Vector3 tLocalPosition(const Transform& t) {
    return t.localPosition();
}
void tSetLocalPosition(Transform& t, Vector3 v) {
    t.setLocalPosition(v);
}
Quaternion tRotation(const Transform& t) {
    return t.rotation();
}
void tSetRotation(Transform& t, Quaternion q) {
    t.setRotation(q);
}
Quaternion tLocalRotation(const Transform& t) {
    return t.localRotation();
}
void tSetLocalRotation(Transform& t, Quaternion q) {
    t.setLocalRotation(q);
}
Vector3 tEuler(const Transform& t) {
    return t.eulerAngles();
}
void tSetEuler(Transform& t, Vector3 v) {
    t.setEulerAngles(v);
}
Vector3 tLocalEuler(const Transform& t) {
    return t.localEulerAngles();
}
void tSetLocalEuler(Transform& t, Vector3 v) {
    t.setLocalEulerAngles(v);
}
Vector3 tLocalScale(const Transform& t) {
    return t.localScale();
}
void tSetLocalScale(Transform& t, Vector3 v) {
    t.setLocalScale(v);
}
Vector3 tLossyScale(const Transform& t) {
    return t.lossyScale();
}
Vector3 tForward(const Transform& t) {
    return t.forward();
}
Vector3 tRight(const Transform& t) {
    return t.right();
}
Vector3 tUp(const Transform& t) {
    return t.up();
}
Transform* tParent(const Transform& t) {
    return t.parent();
}
void tSetParentVar(Transform& t, Transform* p) {
    t.setParent(p);
}
int tChildCount(const Transform& t) {
    return static_cast<int>(t.childCount());
}
SceneObject* tObject(const Transform& t) {
    return &t.sceneObject();
}
const std::string& tName(const Transform& t) {
    return t.name();
}
bool tSetParent1(Transform& t, Transform* p) {
    return t.setParent(p);
}
bool tSetParent2(Transform& t, Transform* p, bool stays) {
    return t.setParent(p, stays);
}
Transform* tGetChild(Transform& t, int i) {
    return i < 0 ? nullptr : t.child(std::size_t(i));
}
Transform* tFind(Transform& t, std::string_view path) {
    return t.find(path);
}
void tTranslate(Transform& t, Vector3 v) {
    t.translate(v);
}
void tRotate(Transform& t, Vector3 v) {
    t.rotate(v);
}
void tLookAt(Transform& t, Vector3 v) {
    t.lookAt(v);
}
int tSiblingIndex(Transform& t) {
    return t.siblingIndex();
}
void tSetSiblingIndex(Transform& t, int i) {
    t.setSiblingIndex(i);
}

// --- Components.

bool cEnabled(const Component& c) {
    return c.enabled();
}
void cSetEnabled(Component& c, bool e) {
    c.setEnabled(e);
}
SceneObject* cObject(const Component& c) {
    return &c.sceneObject();
}
Transform* cTransform(const Component& c) {
    return &c.transform();
}
const std::string& cName(const Component& c) {
    return c.name();
}

// --- Clock, log, scenes, engine.

double clockTime(lua_State* L) {
    return eng(L).clock().time();
}
double clockDelta(lua_State* L) {
    return eng(L).clock().deltaTime();
}
double clockUnscaledTime(lua_State* L) {
    return eng(L).clock().unscaledTime();
}
double clockUnscaledDelta(lua_State* L) {
    return eng(L).clock().unscaledDeltaTime();
}
double clockScale(lua_State* L) {
    return eng(L).clock().timeScale();
}
void clockSetScale(lua_State* L, double s) {
    eng(L).clock().setTimeScale(s);
}
double clockFixedDelta(lua_State* L) {
    return eng(L).clock().fixedDeltaTime();
}
void clockSetFixedDelta(lua_State* L, double s) {
    eng(L).clock().setFixedDeltaTime(s);
}
double clockRealtime(lua_State* L) {
    return eng(L).clock().realtimeSinceStartup();
}
double clockFrameCount(lua_State* L) {
    return double(eng(L).clock().frameCount());
}
int clockTargetFrameRate(lua_State* L) {
    return eng(L).clock().targetFrameRate();
}
void clockSetTargetFrameRate(lua_State* L, int f) {
    eng(L).clock().setTargetFrameRate(f);
}

void logInfo(lua_State* L, std::string_view t) {
    eng(L).log().info(t);
}
void logWarning(lua_State* L, std::string_view t) {
    eng(L).log().warning(t);
}
void logError(lua_State* L, std::string_view t) {
    eng(L).log().error(t);
}

bool sceneLoad(lua_State* L, std::string_view n) {
    return eng(L).scenes().loadScene(n);
}
bool sceneLoadMode(lua_State* L, std::string_view n, bool additive) {
    return eng(L).scenes().loadScene(
        n, additive ? engine::SceneLoadMode::Additive : engine::SceneLoadMode::Single);
}
bool sceneUnload(lua_State* L, std::string_view n) {
    return eng(L).scenes().unloadScene(n);
}
std::string sceneActive(lua_State* L) {
    return eng(L).scenes().activeScene().name();
}
int sceneCount(lua_State* L) {
    return static_cast<int>(eng(L).scenes().sceneCount());
}

bool inputKey(lua_State* L, int k) {
    return eng(L).input().getKey(engine::KeyCode(k));
}
bool inputKeyDown(lua_State* L, int k) {
    return eng(L).input().getKeyDown(engine::KeyCode(k));
}
bool inputKeyUp(lua_State* L, int k) {
    return eng(L).input().getKeyUp(engine::KeyCode(k));
}
bool inputMouse(lua_State* L, int b) {
    return eng(L).input().getMouseButton(b);
}
bool inputMouseDown(lua_State* L, int b) {
    return eng(L).input().getMouseButtonDown(b);
}
bool inputMouseUp(lua_State* L, int b) {
    return eng(L).input().getMouseButtonUp(b);
}
Vector2 inputMousePosition(lua_State* L) {
    return eng(L).input().mousePosition();
}
int inputTouchCount(lua_State* L) {
    return eng(L).input().touchCount();
}
Vector3 inputAcceleration(lua_State* L) {
    return eng(L).input().acceleration();
}
bool inputAnyKey(lua_State* L) {
    return eng(L).input().anyKey();
}

void engineQuit(lua_State* L, int code) {
    eng(L).requestQuit(code);
}
void engineQuit0(lua_State* L) {
    eng(L).requestQuit(0);
}
SceneObject* engineFind(lua_State* L, std::string_view name) {
    return eng(L).findObject(name);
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
    Component* host = core->owner ? core->owner->waits().host() : nullptr;
    if (!host) return false;
    SceneObject& hostObject = host->sceneObject();
    if (auto* c = dynamic_cast<Component*>(&o)) return &c->sceneObject() == &hostObject;
    if (auto* so = dynamic_cast<SceneObject*>(&o))
        for (Transform* t = &hostObject.transform(); t; t = t->parent())
            if (&t->sceneObject() == so) return true;
    return false;
}

constexpr const char* kHostNotDestroyed =
    "the script host's object and its components cannot be destroyed by a script";

int engineDestroy(lua_State* L) {
    engine::Object* o = anyObject(L, 1);
    if (o && hostsScripts(L, *o)) raiseError(L, kHostNotDestroyed);
    int status = 0;
    if (o) {
        try {
            eng(L).destroy(*o);
        } catch (const std::exception& e) {
            setPendingError(e.what());
            status = kException;
        }
    }
    if (status) raiseStatus(L, status);
    return 0;
}
int engineDestroyImmediate(lua_State* L) {
    engine::Object* o = anyObject(L, 1);
    if (o && hostsScripts(L, *o)) raiseError(L, kHostNotDestroyed);
    int status = 0;
    if (o) {
        try {
            eng(L).destroyImmediate(*o);
        } catch (const std::exception& e) {
            setPendingError(e.what());
            status = kException;
        }
    }
    if (status) raiseStatus(L, status);
    return 0;
}
SceneObject* engineInstantiate(lua_State* L, SceneObject& o) {
    return &eng(L).instantiate(o);
}
SceneObject* engineInstantiateUnder(lua_State* L, SceneObject& o, Transform* parent) {
    return &eng(L).instantiate(o, parent);
}
// True for nil and for engine objects that were destroyed.
int isNull(lua_State* L) {
    Box* b = toBox(L, 1);
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (b && !b->address()));
    return 1;
}

// --- Maths value types.

template <class T>
std::string text(const T& v);
template <>
std::string text(const Vector2& v) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.2f, %.2f)", v.x, v.y);
    return b;
}
template <>
std::string text(const Vector3& v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}
template <>
std::string text(const Vector4& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w);
    return b;
}
template <>
std::string text(const Quaternion& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(%.5f, %.5f, %.5f, %.5f)", v.x, v.y, v.z, v.w);
    return b;
}
template <>
std::string text(const engine::Color& v) {
    char b[128];
    std::snprintf(b, sizeof b, "RGBA(%.3f, %.3f, %.3f, %.3f)", v.r, v.g, v.b, v.a);
    return b;
}
template <>
std::string text(const engine::Rect& v) {
    char b[128];
    std::snprintf(b, sizeof b, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", v.x, v.y, v.width,
                  v.height);
    return b;
}

template <class T>
T add(const T& a, const T& b) {
    return a + b;
}
template <class T>
T sub(const T& a, const T& b) {
    return a - b;
}
template <class T>
T neg(const T& a) {
    return -a;
}
template <class T>
bool eq(const T& a, const T& b) {
    return a == b;
}
template <class T>
T mulScalar(const T& a, float s) {
    return a * s;
}
template <class T>
T divScalar(const T& a, float s) {
    return a / s;
}
template <class T>
float magnitude(const T& v) {
    return v.magnitude();
}
template <class T>
float sqrMagnitude(const T& v) {
    return v.sqrMagnitude();
}
template <class T>
T normalized(const T& v) {
    return v.normalized();
}

Vector3 v3(float x, float y, float z) {
    return {x, y, z};
}
Vector3 v3xy(float x, float y) {
    return {x, y, 0};
}
Vector3 v3zero() {
    return {};
}
Vector2 v2(float x, float y) {
    return {x, y};
}
Vector2 v2zero() {
    return {};
}
Vector4 v4(float x, float y, float z, float w) {
    return {x, y, z, w};
}
Vector4 v4zero() {
    return {};
}
Quaternion q4(float x, float y, float z, float w) {
    return {x, y, z, w};
}
Quaternion qIdentity() {
    return Quaternion::identity();
}
Quaternion qEuler(float x, float y, float z) {
    return Quaternion::euler(x, y, z);
}
Quaternion qEulerV(Vector3 v) {
    return Quaternion::euler(v);
}
Quaternion qAngleAxis(float d, Vector3 axis) {
    return Quaternion::angleAxis(d, axis);
}
Quaternion qLook(Vector3 f) {
    return Quaternion::lookRotation(f);
}
Quaternion qLookUp(Vector3 f, Vector3 up) {
    return Quaternion::lookRotation(f, up);
}
Quaternion qSlerp(Quaternion a, Quaternion b, float t) {
    return Quaternion::slerp(a, b, t);
}
Quaternion qMul(const Quaternion& a, const Quaternion& b) {
    return a * b;
}
Vector3 qRotate(const Quaternion& a, const Vector3& v) {
    return a * v;
}
Vector3 qEulerAngles(const Quaternion& q) {
    return q.eulerAngles();
}
engine::Color color4(float r, float g, float b, float a) {
    return {r, g, b, a};
}
engine::Color color3(float r, float g, float b) {
    return {r, g, b, 1};
}
engine::Rect rect4(float x, float y, float w, float h) {
    return {x, y, w, h};
}
bool rectContains(const engine::Rect& r, Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
float v3Dot(Vector3 a, Vector3 b) {
    return Vector3::dot(a, b);
}
Vector3 v3Cross(Vector3 a, Vector3 b) {
    return Vector3::cross(a, b);
}
float v3Distance(Vector3 a, Vector3 b) {
    return Vector3::distance(a, b);
}
Vector3 v3Lerp(Vector3 a, Vector3 b, float t) {
    return Vector3::lerp(a, b, t);
}
float v2Distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}

// --- Curves.

engine::AnimationCurve curveNew() {
    return {};
}
engine::AnimationCurve curveLinear(float t0, float v0, float t1, float v1) {
    return engine::AnimationCurve::linear(t0, v0, t1, v1);
}
float curveEvaluate(const engine::AnimationCurve& c, float t) {
    return c.evaluate(t);
}
int curveAddKey(engine::AnimationCurve& c, float t, float v) {
    return c.addKey(engine::Keyframe(t, v));
}
int curveLength(const engine::AnimationCurve& c) {
    return static_cast<int>(c.keys().size());
}
void curveRemoveKey(engine::AnimationCurve& c, int i) {
    c.removeKey(i);
}

template <class T>
void registerVector(Registry& r, const char* name) {
    auto b = r.cls<T>(name);
    b.valueType()
        .template meta<&add<T>>("__add")
        .template meta<&sub<T>>("__sub")
        .template meta<&neg<T>>("__unm")
        .template meta<&eq<T>>("__eq")
        .template meta<&mulScalar<T>>("__mul")
        .template meta<&divScalar<T>>("__div")
        .template meta<&text<T>>("__tostring")
        .template readOnly<&magnitude<T>>("magnitude")
        .template readOnly<&sqrMagnitude<T>>("sqrMagnitude")
        .template readOnly<&normalized<T>>("normalized")
        .template variable<&T::x>("x")
        .template variable<&T::y>("y");
    if constexpr (requires { T::z; }) b.template variable<&T::z>("z");
    if constexpr (requires { T::w; }) b.template variable<&T::w>("w");
    if constexpr (std::is_same_v<T, Vector3>) {
        b.template factory<&v3zero>()
            .template factory<&v3xy>()
            .template factory<&v3>()
            .template function<&v3Dot>("Dot")
            .template function<&v3Cross>("Cross")
            .template function<&v3Distance>("Distance")
            .template function<&v3Lerp>("Lerp");
    } else if constexpr (std::is_same_v<T, Vector2>) {
        b.template factory<&v2zero>().template factory<&v2>().template function<&v2Distance>(
            "Distance");
    } else {
        b.template factory<&v4zero>().template factory<&v4>();
    }
    b.end();
}

}  // namespace

void bindEngine(State& state, engine::Engine& e) {
    state.core().engine = &e;
    state.setLog([&e](int level, std::string_view text) {
        if (level == 0)
            e.log().info(text);
        else if (level == 1)
            e.log().warning(text);
        else
            e.log().error(text);
    });
    Registry r = state.registry();
    registerVector<Vector2>(r, "Vector2");
    registerVector<Vector3>(r, "Vector3");
    registerVector<Vector4>(r, "Vector4");
    r.cls<Quaternion>("Quaternion")
        .valueType()
        .factory<&qIdentity>()
        .factory<&q4>()
        .variable<&Quaternion::x>("x")
        .variable<&Quaternion::y>("y")
        .variable<&Quaternion::z>("z")
        .variable<&Quaternion::w>("w")
        .readOnly<&qEulerAngles>("eulerAngles")
        .function<&qEuler, &qEulerV>("Euler")
        .function<&qAngleAxis>("AngleAxis")
        .function<&qLook, &qLookUp>("LookRotation")
        .function<&qSlerp>("Slerp")
        .function<&qIdentity>("Identity")
        .meta<&text<Quaternion>>("__tostring")
        .meta<&eq<Quaternion>>("__eq")
        .rawMeta("__mul",
                 [](lua_State* L) -> int {
                     // q * q or q * v
                     if (toPointer<Vector3>(L, 2)) return bound<&qRotate>(L);
                     return bound<&qMul>(L);
                 })
        .end();
    r.cls<engine::Color>("Color")
        .valueType()
        .factory<&color3>()
        .factory<&color4>()
        .variable<&engine::Color::r>("r")
        .variable<&engine::Color::g>("g")
        .variable<&engine::Color::b>("b")
        .variable<&engine::Color::a>("a")
        .meta<&text<engine::Color>>("__tostring")
        .meta<&eq<engine::Color>>("__eq")
        .end();
    r.cls<engine::Rect>("Rect")
        .valueType()
        .factory<&rect4>()
        .variable<&engine::Rect::x>("x")
        .variable<&engine::Rect::y>("y")
        .variable<&engine::Rect::width>("width")
        .variable<&engine::Rect::height>("height")
        .function<&rectContains>("Contains")
        .meta<&text<engine::Rect>>("__tostring")
        .end();
    r.cls<engine::AnimationCurve>("AnimationCurve")
        .valueType()  // made by value (New, Linear): scripts must own their copy
        .factory<&curveNew>()
        .function<&curveLinear>("Linear")
        .function<&curveEvaluate>("Evaluate")
        .function<&curveAddKey>("AddKey")
        .function<&curveRemoveKey>("RemoveKey")
        .readOnly<&curveLength>("length")
        .end();
    r.cls<engine::AsyncOperation>("AsyncOperation")
        .readOnly<&engine::AsyncOperation::isDone>("isDone")
        .readOnly<&engine::AsyncOperation::progress>("progress")
        .end();

    r.cls<engine::Object>("EngineObject").readOnly<&engine::Object::instanceId>("instanceId").end();
    r.cls<SceneObject>("SceneObject")
        .base<engine::Object>()
        .component()
        .factory<&newObjectUnnamed>()
        .factory<&newObject>()
        .property<&objectName, &setObjectName>("name")
        .readOnly<&objectTransform>("transform")
        .readOnly<&objectInstanceId>("instanceId")
        .property<&objectLayer, &setObjectLayer>("layer")
        .property<&objectTag, &setObjectTag>("tag")
        .readOnly<&objectActiveSelf>("activeSelf")
        .readOnly<&objectActiveInHierarchy>("activeInHierarchy")
        .function<&objectSetActive>("SetActive")
        .function<&objectFind>("Find")
        .function<&objectKeep>("KeepAcrossSceneLoads")
        .function<&objectCompareTag>("CompareTag")
        .rawFunction("AddComponent", &addComponent)
        .rawFunction("GetComponent", &getComponent)
        .rawFunction("GetComponents", &getComponents)
        .end();
    r.cls<Transform>("Transform")
        .base<engine::Object>()
        .component()
        .property<&tPosition, &tSetPosition>("position")
        .property<&tLocalPosition, &tSetLocalPosition>("localPosition")
        .property<&tRotation, &tSetRotation>("rotation")
        .property<&tLocalRotation, &tSetLocalRotation>("localRotation")
        .property<&tEuler, &tSetEuler>("eulerAngles")
        .property<&tLocalEuler, &tSetLocalEuler>("localEulerAngles")
        .property<&tLocalScale, &tSetLocalScale>("localScale")
        .readOnly<&tLossyScale>("lossyScale")
        .readOnly<&tForward>("forward")
        .readOnly<&tRight>("right")
        .readOnly<&tUp>("up")
        .property<&tParent, &tSetParentVar>("parent")
        .readOnly<&tChildCount>("childCount")
        .readOnly<&tObject>("sceneObject")
        .readOnly<&tName>("name")
        .function<&tSetParent1, &tSetParent2>("SetParent")
        .function<&tGetChild>("GetChild")
        .function<&tFind>("Find")
        .function<&tTranslate>("Translate")
        .function<&tRotate>("Rotate")
        .function<&tLookAt>("LookAt")
        .function<&tSiblingIndex>("GetSiblingIndex")
        .function<&tSetSiblingIndex>("SetSiblingIndex")
        .end();
    r.cls<Component>("Component")
        .base<engine::Object>()
        .component()
        .property<&cEnabled, &cSetEnabled>("enabled")
        .readOnly<&cObject>("sceneObject")
        .readOnly<&cTransform>("transform")
        .readOnly<&cName>("name")
        .rawFunction("GetComponent", &getComponent)
        .end();

    r.library("Clock")
        .staticReadOnly<&clockTime>("time")
        .staticReadOnly<&clockDelta>("deltaTime")
        .staticReadOnly<&clockUnscaledTime>("unscaledTime")
        .staticReadOnly<&clockUnscaledDelta>("unscaledDeltaTime")
        .staticProperty<&clockScale, &clockSetScale>("timeScale")
        .staticProperty<&clockFixedDelta, &clockSetFixedDelta>("fixedDeltaTime")
        .staticReadOnly<&clockRealtime>("realtimeSinceStartup")
        .staticReadOnly<&clockFrameCount>("frameCount")
        .staticProperty<&clockTargetFrameRate, &clockSetTargetFrameRate>("targetFrameRate")
        .end();
    r.library("Log")
        .function<&logInfo>("Info")
        .function<&logWarning>("Warning")
        .function<&logError>("Error")
        .end();
    r.library("Scenes")
        .function<&sceneLoad, &sceneLoadMode>("Load")
        .function<&sceneUnload>("Unload")
        .staticReadOnly<&sceneActive>("activeName")
        .staticReadOnly<&sceneCount>("count")
        .end();
    r.library("Input")
        .function<&inputKey>("GetKey")
        .function<&inputKeyDown>("GetKeyDown")
        .function<&inputKeyUp>("GetKeyUp")
        .function<&inputMouse>("GetMouseButton")
        .function<&inputMouseDown>("GetMouseButtonDown")
        .function<&inputMouseUp>("GetMouseButtonUp")
        .staticReadOnly<&inputMousePosition>("mousePosition")
        .staticReadOnly<&inputTouchCount>("touchCount")
        .staticReadOnly<&inputAcceleration>("acceleration")
        .staticReadOnly<&inputAnyKey>("anyKey")
        .end();
    r.library("Engine")
        .function<&engineQuit0, &engineQuit>("Quit")
        .function<&engineFind>("Find")
        .function<&newObjectUnnamed, &newObject>("CreateObject")
        .rawFunction("Destroy", &engineDestroy)
        .rawFunction("DestroyImmediate", &engineDestroyImmediate)
        .function<&engineInstantiate, &engineInstantiateUnder>("Instantiate")
        .rawFunction("IsNull", &isNull)
        .end();
    bindAssets(r);
}

}  // namespace script
