// Util2 for scripts: a library table of static functions, in the order of the script API
// listing. Arguments that take several kinds (scenes by index or name, curve data) are read
// here; the work is Util2's.
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Texture.h"
#include "platform/gui/Label.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Reference.h"
#include "platform/script/Registry.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"
#include "platform/tween/TweenManager.h"
#include "util/UtilScript.h"
#include "util/UtilScriptValues.h"

namespace util {

namespace {

using engine::Vector3;

engine::Engine& engineFor(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("Util2: the script state has no engine");
    return *e;
}

// Runs `read` with `value` pushed on L, popping it afterwards, also when `read` throws.
template <class F>
auto withPushed(lua_State* L, const script::Value& value, F&& read) {
    value.push(L);
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    return read(lua_gettop(L));
}

// curveData: none (the linear curve), a curve, or a table holding a curve array.
engine::AnimationCurve toCurve(lua_State* L, const script::Value& data) {
    if (data.isNil()) return Util2::ArrayToCurve(std::nullopt);
    if (auto* c = data.object<engine::AnimationCurve>()) return *c;
    if (data.type() != script::Value::Type::Table)
        throw std::invalid_argument("Util2: curve data must be a curve or an array of numbers");
    return withPushed(L, data, [&](int index) {
        LuaArray a = Util2::ReadLuaTab(L, index, engineFor(L).log());
        auto* numbers = std::get_if<std::vector<float>>(&a);
        if (numbers) return Util2::ArrayToCurve(*numbers);
        if (auto* texts = std::get_if<std::vector<std::string>>(&a); texts && texts->empty())
            return Util2::ArrayToCurve(std::nullopt);  // {} reads as an empty array
        throw std::invalid_argument("Util2: curve data must be an array of numbers");
    });
}

// As toCurve, and a number is one of the tweening library's ease values.
EaseData toEase(lua_State* L, const script::Value& data) {
    if (data.type() == script::Value::Type::Number)
        return static_cast<tween::Ease>(static_cast<int>(data.number()));
    return toCurve(L, data);
}

std::function<void(float)> scriptCallback(script::FunctionRef f) {
    if (!f) throw std::invalid_argument("Util2: a script function is needed");
    return [f = std::move(f)](float v) { f.invoke(v); };
}

std::string appContentPath(lua_State* L) {
    return Util2::AppContentPath(engineFor(L).app());
}

std::optional<script::Bytes> readBytes(lua_State* L, const std::string& path) {
    engine::Engine& e = engineFor(L);
    std::optional<std::string> bytes = Util2::ReadBytes(e.app(), e.log(), path);
    if (!bytes) return std::nullopt;
    return script::Bytes(bytes->begin(), bytes->end());
}

void loadScene(lua_State* L, const script::Value& scene) {
    if (scene.type() == script::Value::Type::Number) {
        // Outside the int range (or NaN) the conversion is undefined: no such build index.
        const double index = scene.number();
        if (!(index >= double(std::numeric_limits<int>::min()) &&
              index <= double(std::numeric_limits<int>::max())))
            throw std::invalid_argument("Util2.LoadScene: no scene at index " +
                                        std::to_string(index));
        Util2::LoadScene(engineFor(L), static_cast<int>(index));
    } else if (scene.type() == script::Value::Type::String) {
        Util2::LoadScene(engineFor(L), scene.string());
    } else {
        throw std::invalid_argument("Util2.LoadScene: a scene index or name is needed");
    }
}

std::string sceneName(lua_State* L) {
    return Util2::GetSceneName(engineFor(L));
}

tween::Tween glideNum(lua_State* L, gui::Label& label, int fromNum, int toNum, int dotime) {
    engine::Engine& e = engineFor(L);
    tween::TweenManager* tweens = tween::TweenManager::of(e);
    if (!tweens) throw std::runtime_error("Util2.GlideNum: the tweening library is not set up");
    return Util2::GlideNum(*tweens, e.log(), label, fromNum, toNum, dotime);
}

render::Camera* findCamera(lua_State* L, std::optional<std::string> name) {
    return Util2::FindCamera(engineFor(L), name);
}

engine::Quaternion lookAt(const engine::Transform& src, Vector3 target, float scale) {
    return Util2::LookAt(src, target, scale);
}

void nest(lua_State* L, tween::Sequence sequence, float seconds, script::FunctionRef callback,
          script::Value curveData) {
    Util2::Nest(sequence, seconds, scriptCallback(std::move(callback)), toEase(L, curveData));
}

void to(lua_State* L, tween::Sequence sequence, float from, float toValue, float duration,
        script::FunctionRef func, script::Value curveData) {
    Util2::To(sequence, from, toValue, duration, scriptCallback(std::move(func)),
              toEase(L, curveData), engineFor(L).log());
}

void curve(lua_State* L, tween::Sequence sequence, script::Value curveData,
           script::FunctionRef func) {
    Util2::Curve(sequence, toCurve(L, curveData), scriptCallback(std::move(func)),
                 engineFor(L).log());
}

float curveTime(lua_State* L, script::Value curveData) {
    return Util2::CurveTime(toCurve(L, curveData));
}

// The state scripts name is a thread of the same Lua universe (LuaMgr.GetState()). The chunk
// runs on the calling thread, which shares that universe's globals: running it on another
// thread (a suspended or dead coroutine, say) would corrupt that thread's stack.
LuaDataMap readLuaStr(lua_State* L, script::Value state, const std::string& name,
                      const std::string& str) {
    lua_State* target = withPushed(L, state, [L](int i) { return lua_tothread(L, i); });
    if (!target) throw std::invalid_argument("Util2.ReadLuaStr: the first argument is not a state");
    return Util2::ReadLuaStr(L, name, str, engineFor(L).log());
}

LuaArray readLuaTab(lua_State* L, script::TableRef table) {
    if (!table) throw std::invalid_argument("Util2.ReadLuaTab: a table is needed");
    return withPushed(L, script::Value(table),
                      [L](int i) { return Util2::ReadLuaTab(L, i, engineFor(L).log()); });
}

// A missing file has no bytes: the script gets an error instead of a value.
script::Bytes pbBuffer(lua_State* L, const std::string& pbName) {
    std::optional<std::string> bytes = Util2::GetPbBuffer(engineFor(L), pbName);
    if (!bytes) throw std::runtime_error("Util2.GetPbBuffer: no bytes for " + pbName);
    return script::Bytes(bytes->begin(), bytes->end());
}

// The component of the registered class named `type` on the child at `path`.
engine::Component* childComponent(lua_State* L, engine::SceneObject& obj, const std::string& path,
                                  const std::string& type) {
    engine::SceneObject* child = obj.find(path);
    if (!child) return nullptr;
    const script::ClassInfo* cls = script::classNamed(L, type);
    if (!cls || !cls->fromEngineObject) return nullptr;
    for (engine::Component* c : child->components())
        if (cls->fromEngineObject(c)) return c;
    return nullptr;
}

engine::Component* childComponentOf(lua_State* L, engine::Transform& t, const std::string& path,
                                    const std::string& type) {
    return childComponent(L, t.sceneObject(), path, type);
}

// The callback is a Lua function holding the transform's handle and the point; a destroyed
// transform makes it do nothing.
int lookAtDeleCall(lua_State* L) {
    auto* t = script::toPointer<engine::Transform>(L, lua_upvalueindex(1));
    auto* p = script::toPointer<Vector3>(L, lua_upvalueindex(2));
    if (t && p) t->lookAt(*p);
    return 0;
}

int lookAtDele(lua_State* L) {
    if (!script::toPointer<engine::Transform>(L, 1))
        return luaL_error(L, "invalid arguments to method: Util2.LookAtDele");
    if (!script::toPointer<Vector3>(L, 2))
        return luaL_error(L, "invalid arguments to method: Util2.LookAtDele");
    lua_settop(L, 2);
    lua_pushcclosure(L, &lookAtDeleCall, 2);
    return 1;
}

void editorState(int) {}

void playMovie(lua_State* L, const std::string& pathName) {
    Util2::PlayMovie(engineFor(L), pathName);
}

engine::Texture* loadTexture(lua_State* L, int width, int height, const std::string& path) {
    return Util2::LoadTexture(engineFor(L), width, height, path);
}

void openLog(lua_State* L, bool open) {
    Util2::OpenLog(engineFor(L), open);
}

}  // namespace

void registerUtil2(script::Registry& r) {
    r.library("Util2", "Conversions, tweens that call back, geometry and engine services")
        .function<&Util2::GC>("GC", "Util2.GC(): hands unreferenced heap memory back to the system")
        .function<&Util2::NowSec>(
            "NowSec", "Util2.NowSec(): whole seconds of the local clock since 1970-01-01 08:00")
        .function<&Util2::NowSecMill>("NowSecMill",
                                      "Util2.NowSecMill(): the same in milliseconds, with fraction")
        .function<&Util2::NewBezier0>("NewBezier0",
                                      "Util2.NewBezier0(start, end, len): a straight Bezier")
        .function<&Util2::NewBezier1>("NewBezier1",
                                      "Util2.NewBezier1(start, end, p1, len): a quadratic Bezier")
        .function<&Util2::NewBezier2>("NewBezier2",
                                      "Util2.NewBezier2(start, end, p1, p2, len): a cubic Bezier")
        .function<&Util2::CurveToArray>("CurveToArray",
                                        "Util2.CurveToArray(curve): five numbers per key")
        .function<&Util2::ArrayToCurve>(
            "ArrayToCurve", "Util2.ArrayToCurve(array): a curve; short or nil gives (0,0)-(1,1)")
        .function<&loadScene>("LoadScene",
                              "Util2.LoadScene(index or name): replaces the current scene")
        .function<&sceneName>("GetSceneName", "Util2.GetSceneName(): the active scene's name")
        .function<&glideNum>(
            "GlideNum",
            "Util2.GlideNum(label, from, to, seconds): a tween counting the label's text")
        .function<&Util2::CalPlaneLineIntersectPoint>(
            "CalPlaneLineIntersectPoint",
            "Util2.CalPlaneLineIntersectPoint(normal, planePoint, dir, linePoint): an error when "
            "parallel")
        .function<&lookAt>(
            "LookAt", "Util2.LookAt(transform, target, scale): rotation part way to facing target")
        .function<&Util2::GetRenderersInChildren>(
            "GetRenderersInChildren",
            "Util2.GetRenderersInChildren(obj): renderers of obj and its active descendants")
        .function<&nest>("Nest",
                         "Util2.Nest(seq, seconds, f, curveData): appends a tween calling f(v), v "
                         "from 0 to seconds")
        .function<&to>(
            "To", "Util2.To(seq, from, to, duration, f, curveData): appends a tween calling f(v)")
        .function<&curve>("Curve",
                          "Util2.Curve(seq, curveData, f): appends a tween calling f(curve(t)) "
                          "over the curve's keys")
        .function<&curveTime>("CurveTime",
                              "Util2.CurveTime(curveData): the time of the curve's last key")
        .function<&readLuaStr>(
            "ReadLuaStr",
            "Util2.ReadLuaStr(state, name, text): runs name={text} and reads the table")
        .function<&readLuaTab>("ReadLuaTab",
                               "Util2.ReadLuaTab(t): the array part as a native array")
        .function<&pbBuffer>(
            "GetPbBuffer",
            "Util2.GetPbBuffer(name): bytes of lua/proto/<name>.pb under the data directory")
        .function<&findCamera>("FindCamera",
                               "Util2.FindCamera(name): the enabled camera of that name, or nil")
        .function<&childComponent, &childComponentOf>(
            "ChildComponent",
            "Util2.ChildComponent(obj, path, typeName): the child's component, or nil")
        .rawFunction("LookAtDele", &lookAtDele,
                     "Util2.LookAtDele(transform, pos): a callback turning transform to face pos")
        .function<&editorState>("EditorState", "Util2.EditorState(n): does nothing")
        .function<&playMovie>(
            "PlayMovie",
            "Util2.PlayMovie(path): plays a video full-screen until it ends or a touch")
        .function<&loadTexture>(
            "LoadTexture",
            "Util2.LoadTexture(w, h, path): a texture from packed image bytes, or nil")
        .function<&openLog>("OpenLog", "Util2.OpenLog(on): switches the engine log on or off")
        .function<&appContentPath>("AppContentPath",
                                   "Util2.AppContentPath(): the URL prefix of the packed content")
        .function<&readBytes>("ReadBytes",
                              "Util2.ReadBytes(path): a packed-content file's bytes, or nil")
        .end();
}

}  // namespace util
