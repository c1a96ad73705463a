// The binding layer against the same operations written by hand on the Lua C API.
//
// Each pair runs the same Lua loop in one State; the hand-written side uses the form a careful
// author would write without a binding layer (a plain lua_CFunction, an unchecked method in a
// metatable's __index table, a plain __index / __newindex C function, a raw lua_pcall through a
// registry reference). After the run the ratios binding / hand-written are printed, from the
// fastest repetition of each (run with --benchmark_repetitions=N on a busy machine).
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/ScriptAll.h"

namespace {

constexpr int kLoop = 1000;  // Lua iterations per benchmark iteration

class Health : public engine::Component {
public:
    double hp = 100;
    double damage(double d) { return hp -= d; }
    engine::Transform* getTransform() { return &transform(); }
};
// A component registered without its bases' variables: its members come from a plain table,
// which shows what the member look-up costs apart from the type check.
class Plate : public Health {};
double plateDamage(Plate& p, double d) {
    return p.damage(d);
}
class Armor : public Health {
public:
    int plates = 2;
};
// A plain class with methods only (no variables): its members come from a plain table.
struct Tally {
    double total = 0;
    double damage(double d) { return total -= d; }
};

double add(double a, double b) {
    return a + b;
}

// --- Hand-written forms.

int rawAdd(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}
int rawDamage(lua_State* L) {  // unchecked: trusts slot 1
    auto* h = *static_cast<Health**>(lua_touserdata(L, 1));
    lua_pushnumber(L, h->damage(luaL_checknumber(L, 2)));
    return 1;
}
int rawIndex(lua_State* L) {
    auto* h = *static_cast<Health**>(lua_touserdata(L, 1));
    const char* k = lua_tostring(L, 2);
    if (k && std::strcmp(k, "hp") == 0) {
        lua_pushnumber(L, h->hp);
        return 1;
    }
    return 0;
}
int rawNewindex(lua_State* L) {
    auto* h = *static_cast<Health**>(lua_touserdata(L, 1));
    const char* k = lua_tostring(L, 2);
    if (k && std::strcmp(k, "hp") == 0) h->hp = luaL_checknumber(L, 3);
    return 0;
}
// The least a C __index function can do: a raw get from the methods table in upvalue 1.
int rawIndexFunction(lua_State* L) {
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}
// The least one that also finds variables: the key must outlive the methods look-up (a copy),
// and a miss must be told from a hit (a type test) before the variables are searched.
int rawIndexWithVariables(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TNIL) return 1;
    return rawIndex(L);
}
// Returns the transform as a fresh userdata with the metatable in upvalue 1.
int rawGetTransform(lua_State* L) {
    auto* h = *static_cast<Health**>(lua_touserdata(L, 1));
    auto** box = static_cast<engine::Transform**>(lua_newuserdata(L, sizeof(void*)));
    *box = h->getTransform();
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

struct Fixture {
    engine::Engine e;
    script::State s;
    Health* health = nullptr;
    Armor* armor = nullptr;
    Tally counter;
    int rawFuncRef = LUA_NOREF;
    script::FunctionRef func;

    explicit Fixture(bool luaIndex) : s(options(luaIndex)) {
        e.log().setEnabled(false);
        script::bindEngine(s, e);
        s.registry()
            .library("B")
            .function<&add>("Add")
            .end()
            .cls<Health>("Health")
            .base<engine::Component>()
            .component()
            .variable<&Health::hp>("hp")
            .function<&Health::damage>("Damage")
            .function<&Health::getTransform>("GetTransform")
            .end()
            .cls<Tally>("Tally")
            .function<&Tally::damage>("Damage")
            .end()
            .cls<Plate>("Plate")
            .function<&plateDamage>("Damage")
            .end()
            .cls<Armor>("Armor")
            .base<Health>()
            .component()
            .variable<&Armor::plates>("plates")
            .end();
        s.files().setReader([](const std::string&, bool) -> std::optional<script::Bytes> {
            std::string text = "UpdateBeat = {}";
            return script::Bytes(text.begin(), text.end());
        });
        s.start();
        engine::SceneObject& o = e.createObject("Bench");
        health = &o.addComponent<Health>();
        armor = &o.addComponent<Armor>();
        lua_State* L = s.L();
        lua_register(L, "rawAdd", &rawAdd);
        // Hand-written objects: a pointer in a userdata, with a metatable per form.
        lua_newtable(L);  // method form: __index = { Damage = rawDamage }
        lua_newtable(L);
        lua_pushcfunction(L, &rawDamage);
        lua_setfield(L, -2, "Damage");
        lua_newtable(L);  // metatable of the returned transform userdata
        lua_pushcclosure(L, &rawGetTransform, 1);
        lua_setfield(L, -2, "GetTransform");
        lua_setfield(L, -2, "__index");
        pushRaw(L, health, -1);
        lua_setglobal(L, "rawMethods");
        lua_pop(L, 1);
        lua_newtable(L);  // variable form
        lua_pushcfunction(L, &rawIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &rawNewindex);
        lua_setfield(L, -2, "__newindex");
        pushRaw(L, health, -1);
        lua_setglobal(L, "rawVars");
        lua_pop(L, 1);
        // Floors of a C __index function in front of the methods (see rawIndexFunction), the
        // second with variables behind the methods.
        setIndexedGlobal(L, &rawIndexFunction, "rawIndexed");
        setIndexedGlobal(L, &rawIndexWithVariables, "rawIndexedVars");
        // Inheritance by hand: derived __index table chained to the base's through a metatable.
        lua_newtable(L);  // metatable of the object
        lua_newtable(L);  // derived methods
        lua_newtable(L);  // its metatable
        lua_newtable(L);  // base methods
        lua_pushcfunction(L, &rawDamage);
        lua_setfield(L, -2, "Damage");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setfield(L, -2, "__index");
        pushRaw(L, armor, -1);
        lua_setglobal(L, "rawDerived");
        lua_pop(L, 1);
        script::push(L, health);
        lua_setglobal(L, "health");
        script::push(L, &o.addComponent<Plate>());
        lua_setglobal(L, "plate");
        script::push(L, &counter);
        lua_setglobal(L, "counter");
        script::push(L, armor);
        lua_setglobal(L, "armor");
        s.doString("function Sum(a, b) return a + b end");
        lua_getglobal(L, "Sum");
        rawFuncRef = luaL_ref(L, LUA_REGISTRYINDEX);
        func = s.getFunction("Sum");
    }
    static script::State::Options options(bool luaIndex) {
        script::State::Options o;
        o.luaIndex = luaIndex;
        return o;
    }
    // Sets global `name` to the health component with a metatable whose __index is `index`,
    // holding the methods table { Damage = rawDamage } as its upvalue.
    void setIndexedGlobal(lua_State* L, lua_CFunction index, const char* name) {
        lua_newtable(L);
        lua_newtable(L);
        lua_pushcfunction(L, &rawDamage);
        lua_setfield(L, -2, "Damage");
        lua_pushcclosure(L, index, 1);
        lua_setfield(L, -2, "__index");
        pushRaw(L, health, -1);
        lua_setglobal(L, name);
        lua_pop(L, 1);
    }
    static void pushRaw(lua_State* L, Health* h, int metatableIdx) {
        int mt = lua_gettop(L) + metatableIdx + 1;
        *static_cast<Health**>(lua_newuserdata(L, sizeof(void*))) = h;
        lua_pushvalue(L, mt);
        lua_setmetatable(L, -2);
    }
};

// The State's own choice of __index form, unless TAVRIN_BENCH_INDEX is "lua" or "c" (to
// measure the other form on this VM).
Fixture& fixture() {
    static Fixture f([] {
        const char* form = std::getenv("TAVRIN_BENCH_INDEX");
        if (form && std::strcmp(form, "lua") == 0) return true;
        if (form && std::strcmp(form, "c") == 0) return false;
        return script::State::Options().luaIndex;
    }());
    return f;
}

// Runs `body` kLoop times per benchmark iteration, compiled once.
void runLoop(benchmark::State& state, const char* setup, const char* body) {
    Fixture& f = fixture();
    lua_State* L = f.s.L();
    std::string code = "local n = ... local x " + std::string(setup) + " for i = 1, n do " +
                       std::string(body) + " end return x";
    if (luaL_loadbuffer(L, code.data(), code.size(), "bench") != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushinteger(L, kLoop);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
    state.SetItemsProcessed(state.iterations() * kLoop);
    f.health->hp = 100;
}

#define LOOP_BENCH(name, setup, body)    \
    void name(benchmark::State& state) { \
        runLoop(state, setup, body);     \
    }                                    \
    BENCHMARK(name)

// Objects and functions are held in locals so both sides pay the same look-ups.
LOOP_BENCH(StaticCall_Hand, "local f = rawAdd", "x = f(i, 2)");
LOOP_BENCH(StaticCall_Binding, "local f = B.Add", "x = f(i, 2)");
LOOP_BENCH(MemberCall_Hand, "local o = rawMethods", "x = o:Damage(0.001)");
LOOP_BENCH(MemberCall_Binding, "local o = health", "x = o:Damage(0.001)");
LOOP_BENCH(MemberCallNoVariables_Binding, "local o = plate", "x = o:Damage(0.001)");
LOOP_BENCH(MemberCallPlainClass_Binding, "local o = counter", "x = o:Damage(0.001)");
LOOP_BENCH(MemberCallThroughCIndex_Floor, "local o = rawIndexed", "x = o:Damage(0.001)");
LOOP_BENCH(MemberCallThroughCIndexWithVariables_Floor, "local o = rawIndexedVars",
           "x = o:Damage(0.001)");
LOOP_BENCH(VariableGet_Hand, "local o = rawVars", "x = o.hp");
LOOP_BENCH(VariableGet_Binding, "local o = health", "x = o.hp");
LOOP_BENCH(VariableSet_Hand, "local o = rawVars", "o.hp = i");
LOOP_BENCH(VariableSet_Binding, "local o = health", "o.hp = i");
LOOP_BENCH(ReturnObject_Hand, "local o = rawMethods", "x = o:GetTransform()");
LOOP_BENCH(ReturnObject_Binding, "local o = health", "x = o:GetTransform()");
LOOP_BENCH(InheritedCall_Hand, "local o = rawDerived", "x = o:Damage(0.001)");
LOOP_BENCH(InheritedCall_Binding, "local o = armor", "x = o:Damage(0.001)");

void FunctionRefCall_Hand(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.s.L();
    double sum = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.rawFuncRef);
        lua_pushnumber(L, 1.5);
        lua_pushnumber(L, sum);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        sum = lua_tonumber(L, -1) * 0.5;
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FunctionRefCall_Hand);

// The raw call with a message handler pushed per call, as a stack trace needs.
void FunctionRefCallWithHandler_Floor(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.s.L();
    int handler = f.s.core().releases->tracebackRef;
    double sum = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.rawFuncRef);
        lua_pushnumber(L, 1.5);
        lua_pushnumber(L, sum);
        if (lua_pcall(L, 2, 1, -4) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        sum = lua_tonumber(L, -1) * 0.5;
        lua_pop(L, 2);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FunctionRefCallWithHandler_Floor);

void FunctionRefCall_Binding(benchmark::State& state) {
    Fixture& f = fixture();
    double sum = 0;
    for (auto _ : state) sum = f.func.invoke<double>(1.5, sum) * 0.5;
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(FunctionRefCall_Binding);

// Binding against hand-written for every pair: X_Binding (and X_Floor, the hand-written form
// with the one extra step a binding cannot avoid) against X_Hand.
std::vector<benchreport::Pair> bindingPairs(
    const std::map<std::string, std::vector<double>>& times) {
#ifdef TAVRIN_LUAJIT
    const std::string vm = "LuaJIT ";
#else
    const std::string vm = "PUC Lua 5.1 ";
#endif
    std::vector<benchreport::Pair> pairs;
    for (const auto& [name, runs] : times) {
        bool floor = name.find("_Floor") != std::string::npos;
        auto cut = name.find(floor ? "_Floor" : "_Binding");
        if (cut == std::string::npos) continue;
        std::string base = name.substr(0, cut);
        if (base.rfind("MemberCall", 0) == 0) base = "MemberCall";
        if (base == "FunctionRefCallWithHandler") base = "FunctionRefCall";
        if (!times.count(base + "_Hand")) continue;
        pairs.push_back(
            {vm + name.substr(0, cut) + (floor ? " (floor)" : ""), base + "_Hand", name});
    }
    // The two goals, each against its floor in the same repetition: a member call of a class
    // with variables against the bare C __index function, and the FunctionRef call (with its
    // message handler) against the raw call.
    if (times.count("MemberCall_Binding") && times.count("MemberCallThroughCIndex_Floor"))
        pairs.push_back({vm + "MemberCall vs the C __index floor", "MemberCallThroughCIndex_Floor",
                         "MemberCall_Binding", benchreport::Sense::cost, "<= 1.1x"});
    // For reading the goal: what finding variables costs by hand, and the binding against it.
    if (times.count("MemberCall_Binding") &&
        times.count("MemberCallThroughCIndexWithVariables_Floor")) {
        pairs.push_back({vm + "C __index with variables vs the C __index floor",
                         "MemberCallThroughCIndex_Floor",
                         "MemberCallThroughCIndexWithVariables_Floor"});
        pairs.push_back({vm + "MemberCall vs the C __index with variables",
                         "MemberCallThroughCIndexWithVariables_Floor", "MemberCall_Binding"});
    }
    for (auto& p : pairs)
        if (p.ours == "FunctionRefCall_Binding") p.goal = "<= 1.15x";
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    return benchreport::run(argc, argv, {}, bindingPairs);
}
