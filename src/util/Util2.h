// Script utilities: the clock, packed content, script tables to native data, curves and tweens
// that call scripts, small geometry, and thin wrappers over engine services.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/script/LuaApi.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace tween {
class TweenManager;
}
#include "world/Bezier.h"

namespace gui {
class Label;
}
namespace render {
class Camera;
class Renderer;
}  // namespace render

namespace engine {
class AppInfo;
class Engine;
class Log;
class SceneObject;
class Texture;
class Transform;
}  // namespace engine

namespace util {

// ReadLuaTab's result: the array part of a table as one native array, or the text "ERROR" for
// a kind it does not handle.
using LuaArray = std::variant<std::vector<std::string>, std::vector<float>, std::vector<bool>,
                              std::vector<std::vector<float>>, std::string>;
// A value of ReadLuaData's map. Whole numbers are 32-bit integers; a whole number outside that
// range stays a double rather than going through an undefined conversion.
using LuaDataValue = std::variant<int, float, double, bool, std::string, LuaArray>;
using LuaDataMap = std::map<std::string, LuaDataValue>;
// How a tween eases: a value of the tweening library, or an animation curve.
using EaseData = std::variant<tween::Ease, engine::AnimationCurve>;

class Util2 {
public:
    /// Seconds since 1970-01-01 08:00:00 on the local clock, truncated to 32 bits: Unix time
    /// on a device set to UTC+8, and offset by (local offset - 8 h) elsewhere.
    static int32_t NowSec();
    /// The same difference in milliseconds, with fraction.
    static double NowSecMill();

    /// URL prefix of the packed-content directory, built once from the platform identity and
    /// the data directory and reused afterwards.
    static const std::string& AppContentPath(const engine::AppInfo& app);
    /// Reads AppContentPath + path through the engine's blocking request; logs
    /// "读取数据异常: " + reason and returns nothing on any failure.
    static std::optional<std::string> ReadBytes(const engine::AppInfo& app, engine::Log& log,
                                                std::string_view path);

    // ---- memory and curves --------------------------------------------------------------
    /// Asks the C library to hand unreferenced heap memory back to the system.
    static void GC();
    static world::Bezier NewBezier0(engine::Vector3 start, engine::Vector3 end, float len);
    static world::Bezier NewBezier1(engine::Vector3 start, engine::Vector3 end,
                                    engine::Vector3 point1, float len);
    static world::Bezier NewBezier2(engine::Vector3 start, engine::Vector3 end,
                                    engine::Vector3 point1, engine::Vector3 point2, float len);
    /// Five numbers per key: time, value, in-tangent, out-tangent, tangent mode.
    static std::vector<float> CurveToArray(const engine::AnimationCurve& curve);
    /// The reverse; none or fewer than five numbers give the linear curve (0,0)-(1,1).
    static engine::AnimationCurve ArrayToCurve(const std::optional<std::vector<float>>& data);
    /// Time of the curve's last key (0 without keys).
    static float CurveTime(const engine::AnimationCurve& curve) { return curve.endTime(); }

    // ---- tweens that call back (appended to `sequence`, made by its manager) ---------------
    /// A hidden number from 0 to `seconds` over `seconds` seconds; callback(v) on each update.
    static void Nest(tween::Sequence sequence, float seconds, std::function<void(float)> callback,
                     const EaseData& ease);
    /// A number from `from` to `to`; func(v) on each update. An exception from func is logged
    /// as the warning "Tween回调函数异常=" + its text and the tween goes on.
    static void To(tween::Sequence sequence, float from, float to, float duration,
                   std::function<void(float)> func, const EaseData& ease, engine::Log& log);
    /// t from the curve's first key time to its last, linearly over (last - first) seconds;
    /// func(curve(t)) on each update; exceptions logged as in To.
    static void Curve(tween::Sequence sequence, const engine::AnimationCurve& curve,
                      std::function<void(float)> func, engine::Log& log);

    // ---- script tables -------------------------------------------------------------------
    /// The array part of the table at `index` of L as a native array. A mixed array throws
    /// std::runtime_error; an unhandled first kind logs "未处理的表类型 = " + the kind.
    static LuaArray ReadLuaTab(lua_State* L, int index, engine::Log& log);
    /// The table at `index` read into a map by key (keys must be text, else it throws).
    static LuaDataMap ReadLuaData(lua_State* L, int index, engine::Log& log);
    /// Runs `name` + "=" + str (braced if needed) on L, then reads the global `name`.
    static LuaDataMap ReadLuaStr(lua_State* L, const std::string& name, std::string str,
                                 engine::Log& log);

    // ---- geometry --------------------------------------------------------------------------
    /// Where the line meets the plane. Throws std::out_of_range naming "直线与平面平行，无交点"
    /// when the line is parallel to the plane.
    static engine::Vector3 CalPlaneLineIntersectPoint(engine::Vector3 planeNormal,
                                                      engine::Vector3 planePoint,
                                                      engine::Vector3 lineDirection,
                                                      engine::Vector3 linePoint);
    /// `scale` of the way from src's world rotation to the one looking at target (up = world up).
    static engine::Quaternion LookAt(const engine::Transform& src, engine::Vector3 target,
                                     float scale);

    // ---- engine services -----------------------------------------------------------------
    /// Logs the warnings "Util2 glideNum in" and "label.text:<text> fromNum:<from> toNum:<to>
    /// dotime:<dotime>", then returns an integer tween from fromNum to toNum over dotime
    /// seconds writing each value into the label's text (nothing once the label is gone).
    static tween::Tween GlideNum(tween::TweenManager& tweens, engine::Log& log, gui::Label& label,
                                 int fromNum, int toNum, int dotime);
    /// Renderers of obj and its active descendants, depth first.
    static std::vector<render::Renderer*> GetRenderersInChildren(engine::SceneObject& obj);
    /// The first enabled camera (in drawing order) named exactly `name`; none for none.
    static render::Camera* FindCamera(engine::Engine& e, const std::optional<std::string>& name);
    /// By build index or by name; a load that fails is logged by the scene manager.
    static void LoadScene(engine::Engine& e, int index);
    static void LoadScene(engine::Engine& e, const std::string& name);
    static std::string GetSceneName(engine::Engine& e);
    /// <data dir>/lua/proto/<pbName>.pb, or nothing after logging "path not found: " + path.
    static std::optional<std::string> GetPbBuffer(engine::Engine& e, const std::string& pbName);
    /// Plays <streaming assets>/pathName full-screen on black, filling the screen, until it ends
    /// or the screen is touched.
    static void PlayMovie(engine::Engine& e, const std::string& pathName);
    /// A texture from the image bytes of ReadBytes(path) (the image's size wins over the given
    /// one), or nullptr after logging "读取图片异常: " + the reason.
    static engine::Texture* LoadTexture(engine::Engine& e, int width, int height,
                                        const std::string& path);
    static void OpenLog(engine::Engine& e, bool open);

    /// Builds the prefix without caching (what AppContentPath caches).
    static std::string contentPathFor(const engine::AppInfo& app);
    /// Forgets the cached prefix; for tests that switch platform identities.
    static void resetAppContentPathForTests();
};

}  // namespace util
