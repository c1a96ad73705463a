// Encodes and decodes a login reply (about 20 fields, nested and repeated) one million times
// with pb from Lua and with libprotobuf's generated code, and reports the throughput ratios;
// and each codec module (pb, sproto.core, protobuf.c through its wrapper script) against its
// floors: building the decoded table, and reading the encoded table's fields, through the Lua
// C API alone (TableShape.h).
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "SprotoRecords.h"
#include "TableShape.h"
#include "chat.pb.h"
#include "codecs/Codecs.h"

namespace {

constexpr int kBatch = 1000;       // operations per benchmark iteration
constexpr int kIterations = 1000;  // iterations: one million operations in all

// The message every codec encodes, as a script gives it (`msg`); each codec's script follows it
// and returns: a function encoding the message n times, one decoding it n times, the encoded
// bytes, the message table and the decoded table.
const char* kMessage = R"(
local msg = {
  code = 0, token = 'a8f3c9e1d2b4', account_id = 1234567890123, server_time = 1766500000,
  role = {role_id = 9876543210, name = 'Wanderer', level = 57, vip = 3, gold = 123456789,
          items = {{id = 1001, count = 5, name = 'potion'}, {id = 2002, count = 1, name = 'sword'},
                   {id = 3003, count = 99, name = 'arrow'}}},
  recent_chat = {
    {sender_id = 1, sender_name = 'alpha', channel = 1, text = 'hello world', sent_at = 1766499990,
     mentions = {7, 8}},
    {sender_id = 2, sender_name = 'beta', channel = 2, text = 'ready for the raid?',
     sent_at = 1766499995, mentions = {}},
  },
  settings = {lang = 'en', sound = 'on'},
  notice = 'Server maintenance at 04:00.', first_login = false, unlocked = {1, 2, 3, 5, 8, 13},
  exp_rate = 1.5,
}
)";

const char* kPbScript = R"(
local pb = require 'pb'
assert(pb.loadfile(...))
local T = 'tavrin.bench.LoginReply'
local bytes = pb.encode(T, msg)
local encode, decode = pb.encode, pb.decode
local function encodeBatch(n) for _ = 1, n do encode(T, msg) end end
local function decodeBatch(n) for _ = 1, n do decode(T, bytes) end end
return encodeBatch, decodeBatch, bytes, msg, decode(T, bytes)
)";

// sproto: the map is a map of a two-field type.
const char* kSprotoScript = R"(
local core = require 'sproto.core'
local sp = assert(core.newproto(...))
local T = assert(core.querytype(sp, 'LoginReply'))
local bytes = core.encode(T, msg)
local encode, decode = core.encode, core.decode
local function encodeBatch(n) for _ = 1, n do encode(T, msg) end end
local function decodeBatch(n) for _ = 1, n do decode(T, bytes) end end
return encodeBatch, decodeBatch, bytes, msg, (decode(T, bytes))
)";

// protobuf.c through its wrapper script. The wrapper's decode leaves nested messages to be
// decoded on first use, so the decode measured here reads every nested message once, as a
// script reading the whole reply does.
const char* kPbcScript = R"(
local wrapperPath, schemaPath = ...
local protobuf = assert(loadfile(wrapperPath))()
local f = assert(io.open(schemaPath, 'rb'))
protobuf.register(f:read('*a'))
f:close()
local T = 'tavrin.bench.LoginReply'
-- The wrapper takes maps as arrays of entries.
msg.settings = {{key = 'lang', value = 'en'}, {key = 'sound', value = 'on'}}
local bytes = protobuf.encode(T, msg)
local encode, decode = protobuf.encode, protobuf.decode
local ipairs = ipairs
local function decodeAll(b)
  local t = decode(T, b)
  local role = t.role
  local _ = role.name
  for _, it in ipairs(role.items) do _ = it.id end
  for _, ch in ipairs(t.recent_chat) do _ = ch.text end
  for _, e in ipairs(t.settings) do _ = e.key end
  return t
end
local function encodeBatch(n) for _ = 1, n do encode(T, msg) end end
local function decodeBatch(n) for _ = 1, n do decodeAll(bytes) end end
return encodeBatch, decodeBatch, bytes, msg, decodeAll(bytes)
)";

// The bench schema compiled for sproto; types in name order: ChatLine 0, Item 1, LoginReply 2,
// Role 3, Setting 4. Kinds: 0 integer, 1 boolean, 2 string, 3 double, -1 a type by index.
std::string sprotoSchema() {
    using codecs::test::typeRecord;
    std::vector<std::string> types = {
        typeRecord("ChatLine", {{"sender_id", 0, -1, 0},
                                {"sender_name", 2, -1, 1},
                                {"channel", 0, -1, 2},
                                {"text", 2, -1, 3},
                                {"sent_at", 0, -1, 4},
                                {"mentions", 0, -1, 5, true}}),
        typeRecord("Item", {{"id", 0, -1, 0}, {"count", 0, -1, 1}, {"name", 2, -1, 2}}),
        typeRecord("LoginReply", {{"code", 0, -1, 0},
                                  {"token", 2, -1, 1},
                                  {"account_id", 0, -1, 2},
                                  {"server_time", 0, -1, 3},
                                  {"role", -1, 3, 4},
                                  {"recent_chat", -1, 0, 5, true},
                                  {"settings", -1, 4, 6, true, -1, true},
                                  {"notice", 2, -1, 7},
                                  {"first_login", 1, -1, 8},
                                  {"unlocked", 0, -1, 9, true},
                                  {"exp_rate", 3, -1, 10}}),
        typeRecord("Role", {{"role_id", 0, -1, 0},
                            {"name", 2, -1, 1},
                            {"level", 0, -1, 2},
                            {"vip", 0, -1, 3},
                            {"gold", 0, -1, 4},
                            {"items", -1, 1, 5, true}}),
        typeRecord("Setting", {{"key", 2, -1, 0}, {"value", 2, -1, 1}}),
    };
    using codecs::test::arrayOf;
    using codecs::test::str;
    using codecs::test::structOf;
    return structOf({str(0, arrayOf(types))});
}

struct LuaBench {
    lua_State* L = luaL_newstate();
    int encodeRef = 0, decodeRef = 0;
    std::string bytes;
    codecsbench::Shape message, decoded;  // the table encoded, and what decoding it gives
    int messageRef = 0;

    LuaBench(const char* script, const std::vector<std::string>& args) {
        luaL_openlibs(L);
        codecs::openAll(L);
        std::string chunk = std::string(kMessage) + script;
        if (luaL_loadstring(L, chunk.c_str()) != 0) throw std::runtime_error(lua_tostring(L, -1));
        for (const std::string& a : args) lua_pushlstring(L, a.data(), a.size());
        if (lua_pcall(L, int(args.size()), 5, 0) != 0)
            throw std::runtime_error(lua_tostring(L, -1));
        decoded = codecsbench::capture(L, -1);
        lua_pop(L, 1);
        message = codecsbench::capture(L, -1);
        messageRef = luaL_ref(L, LUA_REGISTRYINDEX);
        size_t n;
        const char* p = lua_tolstring(L, -1, &n);
        bytes.assign(p, n);
        lua_pop(L, 1);
        decodeRef = luaL_ref(L, LUA_REGISTRYINDEX);
        encodeRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaBench() { lua_close(L); }

    void run(int ref, int n) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, n);
        if (lua_pcall(L, 1, 0, 0) != 0) throw std::runtime_error(lua_tostring(L, -1));
    }
};

enum class Module { pb, sproto, pbc };

LuaBench& luaBench(Module m = Module::pb) {
    static LuaBench pb(kPbScript, {CODECS_BENCH_SCHEMA});
    static LuaBench sproto(kSprotoScript, {sprotoSchema()});
    static LuaBench pbc(kPbcScript, {CODECS_BENCH_WRAPPER, CODECS_BENCH_SCHEMA});
    return m == Module::pb ? pb : m == Module::sproto ? sproto : pbc;
}

void fill(tavrin::bench::LoginReply& m) {
    m.set_code(0);
    m.set_token("a8f3c9e1d2b4");
    m.set_account_id(1234567890123ULL);
    m.set_server_time(1766500000);
    auto* role = m.mutable_role();
    role->set_role_id(9876543210ULL);
    role->set_name("Wanderer");
    role->set_level(57);
    role->set_vip(3);
    role->set_gold(123456789);
    const std::pair<uint32_t, const char*> items[] = {
        {1001, "potion"}, {2002, "sword"}, {3003, "arrow"}};
    const uint32_t counts[] = {5, 1, 99};
    for (int i = 0; i < 3; ++i) {
        auto* it = role->add_items();
        it->set_id(items[i].first);
        it->set_count(counts[i]);
        it->set_name(items[i].second);
    }
    auto* c1 = m.add_recent_chat();
    c1->set_sender_id(1);
    c1->set_sender_name("alpha");
    c1->set_channel(1);
    c1->set_text("hello world");
    c1->set_sent_at(1766499990);
    c1->add_mentions(7);
    c1->add_mentions(8);
    auto* c2 = m.add_recent_chat();
    c2->set_sender_id(2);
    c2->set_sender_name("beta");
    c2->set_channel(2);
    c2->set_text("ready for the raid?");
    c2->set_sent_at(1766499995);
    (*m.mutable_settings())["lang"] = "en";
    (*m.mutable_settings())["sound"] = "on";
    m.set_notice("Server maintenance at 04:00.");
    m.set_first_login(false);
    for (uint32_t u : {1, 2, 3, 5, 8, 13}) m.add_unlocked(u);
    m.set_exp_rate(1.5);
}

void codecEncode(benchmark::State& state, Module m) {
    auto& b = luaBench(m);
    for (auto _ : state) b.run(b.encodeRef, kBatch);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void codecDecode(benchmark::State& state, Module m) {
    auto& b = luaBench(m);
    for (auto _ : state) b.run(b.decodeRef, kBatch);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The decode floor: the same result table built through the C API, nothing parsed.
void decodeFloor(benchmark::State& state, Module m) {
    auto& b = luaBench(m);
    for (auto _ : state)
        for (int i = 0; i < kBatch; ++i) {
            codecsbench::build(b.L, b.decoded);
            lua_pop(b.L, 1);
        }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The encode floor: every field of the message table read through the C API, nothing written.
void encodeFloor(benchmark::State& state, Module m) {
    auto& b = luaBench(m);
    lua_rawgeti(b.L, LUA_REGISTRYINDEX, b.messageRef);
    double sum = 0;
    for (auto _ : state)
        for (int i = 0; i < kBatch; ++i) sum += codecsbench::read(b.L, -1, b.message);
    lua_pop(b.L, 1);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_GeneratedEncode(benchmark::State& state) {
    tavrin::bench::LoginReply m;
    fill(m);
    std::string out;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            out.clear();
            m.SerializeToString(&out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_GeneratedDecode(benchmark::State& state) {
    const std::string& bytes = luaBench().bytes;
    tavrin::bench::LoginReply check;
    if (!check.ParseFromString(bytes) || check.role().items_size() != 3)
        state.SkipWithError("pb bytes do not parse with libprotobuf");
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            // A fresh object per message, as a decode into Lua builds fresh tables.
            tavrin::bench::LoginReply m;
            m.ParseFromString(bytes);
            benchmark::DoNotOptimize(&m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_GeneratedEncode)->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedDecode)->Iterations(kIterations)->Unit(benchmark::kMillisecond);

const std::pair<Module, const char*> kModules[] = {
    {Module::pb, "Pb"}, {Module::sproto, "Sproto"}, {Module::pbc, "Pbc"}};

void registerModules() {
    const std::pair<void (*)(benchmark::State&, Module), const char*> kinds[] = {
        {codecEncode, "Encode"},
        {codecDecode, "Decode"},
        {encodeFloor, "EncodeFloor"},
        {decodeFloor, "DecodeFloor"}};
    for (const auto& [m, name] : kModules)
        for (const auto& [fn, kind] : kinds)
            benchmark::RegisterBenchmark((std::string("BM_") + name + kind).c_str(), fn, m)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    using benchreport::Sense;
    registerModules();
    std::vector<benchreport::Pair> pairs = {
        {"pb encode vs generated C++", "BM_GeneratedEncode", "BM_PbEncode", Sense::throughput},
        {"pb decode vs generated C++", "BM_GeneratedDecode", "BM_PbDecode", Sense::throughput}};
    const char* labels[] = {"pb", "sproto", "protobuf.c"};
    for (int i = 0; i < 3; ++i) {
        std::string n = std::string("BM_") + kModules[i].second;
        pairs.push_back({std::string(labels[i]) + " encode vs reading its fields through the C API",
                         n + "EncodeFloor", n + "Encode", Sense::cost, "<= 1.5x"});
        pairs.push_back({std::string(labels[i]) + " decode vs building its table through the C API",
                         n + "DecodeFloor", n + "Decode", Sense::cost, "<= 1.3x"});
    }
    return benchreport::run(argc, argv, pairs);
}
