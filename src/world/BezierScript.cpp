// Bezier for scripts: New with two, three or four points and a count, SetCurve with a curve or
// a curve array, NextPos(p) and the timed NextPos(), GetVerTexArr, EvalAll, null_v.
#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"
#include "world/Bezier.h"
#include "world/WorldScript.h"

namespace world {

namespace {

using engine::AnimationCurve;

void setCurveData(Bezier& b, const std::vector<float>& data) {
    b.SetCurve(data);
}

// The timed walk steps by the frame time of the engine the script runs in.
Vector3 nextPosTimed(lua_State* L, Bezier& b) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("Bezier.NextPos: the script state has no engine");
    return b.NextPosAfter(e->clock().deltaTime());
}

// Scripts get one table per object, made on the first call and handed out again after it, as
// the samples themselves are: O(1) after the first call, and what a script changes in the
// array it sees again. The tables sit in a weak-keyed registry table, so they go with their
// objects.
constexpr const char* kSampleTables = "tavrin.world.bezier.samples";

void pushSampleTables(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kSampleTables);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSampleTables);
}

int getVerTexArr(lua_State* L) {
    Bezier* b = script::toPointer<Bezier>(L, 1);
    if (!b) return luaL_error(L, "attempt to index GetVerTexArr on a nil value");
    lua_settop(L, 1);
    pushSampleTables(L);
    lua_pushvalue(L, 1);
    lua_rawget(L, 2);
    if (lua_istable(L, -1)) return 1;
    lua_pop(L, 1);
    const std::vector<Vector3>* points = nullptr;
    try {
        points = &b->GetVerTexArr();
    } catch (const std::exception& e) {
        script::setPendingError(e.what());  // raised below, once no C++ object is alive
    }
    if (!points) script::raiseStatus(L, script::kException);
    script::Stack<std::vector<Vector3>>::push(L, *points);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, 2);
    return 1;
}

Vector3 nullV() {
    return Bezier::null_v;
}
void setNullV(Vector3 v) {
    Bezier::null_v = v;
}

constexpr auto kSetCurve = static_cast<void (Bezier::*)(const AnimationCurve&)>(&Bezier::SetCurve);
constexpr auto kNextPos = static_cast<Vector3 (Bezier::*)(float) const>(&Bezier::NextPos);
constexpr auto kEvalLine =
    static_cast<std::vector<Vector3> (*)(Vector3, Vector3, float)>(&Bezier::EvalAll);
constexpr auto kEvalQuadratic =
    static_cast<std::vector<Vector3> (*)(Vector3, Vector3, Vector3, float)>(&Bezier::EvalAll);
constexpr auto kEvalCubic =
    static_cast<std::vector<Vector3> (*)(Vector3, Vector3, Vector3, Vector3, float)>(
        &Bezier::EvalAll);

}  // namespace

void registerBezier(script::Registry& r) {
    r.cls<Bezier>("Bezier",
                  "A line, quadratic or cubic curve between two points, sampled or walked")
        .function<kSetCurve, &setCurveData>(
            "SetCurve",
            "b:SetCurve(curve or curve array): reshapes the parameter before evaluation")
        .function<kNextPos, &nextPosTimed>("NextPos",
                                           "b:NextPos(p): the point at p; b:NextPos(): the next "
                                           "point of the timed walk, or null_v")
        .rawFunction("GetVerTexArr", &getVerTexArr,
                     "b:GetVerTexArr(): pointCount samples at 0, 1/n, ... (n-1)/n; the same table "
                     "on every call")
        .function<kEvalLine, kEvalQuadratic, kEvalCubic>(
            "EvalAll",
            "Bezier.EvalAll(start, end, [p1, [p2,]] count): a new array of count samples")
        .constructor<Vector3, Vector3, float>("Bezier.New(start, end, count): a straight line")
        .constructor<Vector3, Vector3, Vector3, float>(
            "Bezier.New(start, end, p1, count): quadratic")
        .constructor<Vector3, Vector3, Vector3, Vector3, float>(
            "Bezier.New(start, end, p1, p2, count): cubic")
        .staticProperty<&nullV, &setNullV>("null_v", "The sentinel of an absent control point")
        .end();
}

}  // namespace world
