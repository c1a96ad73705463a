// The Lua state: creation, libraries, start-up, running chunks, look-ups and releases.
#include "platform/script/State.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/script/Delegate.h"
#include "platform/script/Int64.h"
#include "platform/script/WaitScheduler.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_bit(lua_State* L);
}

namespace script {

namespace {

void* allocThunk(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* core = static_cast<StateCore*>(ud);
    return core->baseAlloc(core->baseUd, ptr, osize, nsize);
}

// Message handler of every protected call: the message with the stack trace of the failure.
int traceback(lua_State* L) {
    StateCore* core = StateCore::of(L);
    if (core->onScriptError) core->onScriptError(L, core->debugData);
    // An error that already carries a trace is one counted further in, passed on through a
    // native call; error objects are counted as they are.
    const char* text = lua_tostring(L, 1);
    if (!text || !std::strstr(text, "\nstack traceback:")) ++core->scriptErrors;
    if (!lua_isstring(L, 1)) return 1;  // error objects pass through untouched
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// package.loaders entry: module "a.b.c" is the script "a/b/c" read through the file service.
int loadModule(lua_State* L) {
    std::size_t n = 0;
    const char* raw = luaL_checklstring(L, 1, &n);
    StateCore* core = StateCore::of(L);
    int status = 0;
    bool found = false;
    {
        std::string file(raw, n);
        for (char& c : file)
            if (c == '.') c = '/';
        try {
            std::optional<Bytes> bytes = core->owner->files().read(file, false);
            if (bytes) {
                found = true;
                std::string chunk = "@" + FileService::withLuaExtension(file);
                status = luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes->data()),
                                         bytes->size(), chunk.c_str());
            } else {
                std::string text = core->owner->files().cannotOpen(file);
                std::size_t cut = text.find('\n');
                std::string places = cut == std::string::npos ? "" : text.substr(cut);
                lua_pushlstring(L, places.data(), places.size());
            }
        } catch (const std::exception& e) {
            setPendingError(e.what());
            status = kException;
        }
    }
    if (status == kException) raiseStatus(L, status);
    if (found && status != 0) lua_error(L);  // syntax error: the message is on the stack
    return 1;
}

// Where the calling script is, "Game.lua:12" (the chunk's short name), or empty.
std::string callerPosition(lua_State* L) {
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline < 0) return {};
    return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
}

// print(...): as Lua's own (tostring of each argument, tabs between), but a line of the
// State's log at information level, so it keeps its place among the other lines and follows
// the log's switches and files.
int printFn(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checkstack(L, 2 * n + 2, "too many arguments to 'print'");
    // The pieces stay Lua values until the line is whole: a failing __tostring unwinds nothing
    // of ours.
    lua_getglobal(L, "tostring");
    const int tostringAt = lua_gettop(L);
    int pieces = 0;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) {
            lua_pushliteral(L, "\t");
            ++pieces;
        }
        lua_pushvalue(L, tostringAt);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1))
            return luaL_error(L, "'tostring' must return a string to 'print'");
        ++pieces;
    }
    if (pieces == 0)
        lua_pushliteral(L, "");
    else
        lua_concat(L, pieces);
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    StateCore* core = StateCore::of(L);
    if (core->log) {
        core->info(std::string_view(text, len), callerPosition(L));
    } else {
        std::fwrite(text, 1, len, stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}

// Tavrin.ReportError(text): the State's log at error level (used by the start-up scripts).
int reportErrorFn(lua_State* L) {
    std::size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    StateCore::of(L)->error(std::string_view(s, n));
    return 0;
}

}  // namespace

State::State() : State(Options()) {}

State::State(Options options) : options_(std::move(options)), core_(std::make_unique<StateCore>()) {
    L_ = luaL_newstate();
    if (!L_) throw std::runtime_error("cannot create a Lua state");
    core_->baseAlloc = lua_getallocf(L_, &core_->baseUd);
    lua_setallocf(L_, &allocThunk, core_.get());
    core_->owner = this;
    core_->L = L_;
    core_->releases->L = L_;
    core_->delegates = std::make_shared<DelegateCache>();
    waits_ = std::make_unique<WaitScheduler>(*this);
    // The standard libraries first: native libraries and registrations may rely on them.
    luaL_openlibs(L_);
    lua_register(L_, "print", &printFn);
    lua_pushcfunction(L_, &traceback);
    core_->releases->tracebackRef = luaL_ref(L_, LUA_REGISTRYINDEX);
    installIndexFactory(L_, *core_);
    Registry r(*this);
    registerInt64(r);
    registerDelegateSupport(r);
    WaitScheduler::registerFunctions(*this);
    r.rawFunction("Tavrin.ReportError", &reportErrorFn,
                  "ReportError(text): writes text to the log at error level");
    // The layer's message handler, for the start-up scripts' own protected calls.
    r.rawFunction(
        "Tavrin.Traceback", &traceback,
        "Traceback(message): the message with a stack trace (the layer's message handler)");
}

State::~State() {
    close();
}

void State::close() {
    if (!L_) return;
    waits_->stopAll();
    core_->delegates->clear();
    core_->releases->open = false;
    core_->releases->live -= static_cast<long>(core_->releases->pending.size());
    core_->releases->pending.clear();
    core_->releases->L = nullptr;
    lua_close(L_);
    L_ = nullptr;
    core_->L = nullptr;
    core_->objectCache.clear();
}

void State::openLibrary(const char* name, lua_CFunction opener) {
    StackGuard guard(L_);
    lua_pushcfunction(L_, opener);
    lua_pushstring(L_, name);
    lua_call(L_, 1, 1);
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "loaded");
    if (!lua_isnil(L_, -3)) {
        lua_pushvalue(L_, -3);
        lua_setfield(L_, -2, name);
    }
    lua_pop(L_, 3);
}

void State::openNativeLibraries() {
    openLibrary("lpeg", &luaopen_lpeg);
    openLibrary("bit", &luaopen_bit);
    openLibrary("socket.core", &luaopen_socket_core);
}

void State::start() {
    if (started_) return;
    StackGuard guard(L_);
    // require: the preload table, then scripts through the file service; no loading of
    // native modules or loose files from package.path / package.cpath.
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "loaders");
    lua_newtable(L_);
    lua_rawgeti(L_, -2, 1);
    lua_rawseti(L_, -2, 1);
    lua_pushcfunction(L_, &loadModule);
    lua_rawseti(L_, -2, 2);
    lua_setfield(L_, -3, "loaders");
    lua_pop(L_, 2);
    started_ = true;
    doFile(options_.startupScript, false);
}

std::vector<Value> State::runLoaded(int base) {
    // Function at base + 1; put the handler below it.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, core_->releases->tracebackRef);
    lua_insert(L_, base + 1);
    protectedCall(L_, 0, LUA_MULTRET, base + 1);
    std::vector<Value> results;
    const int top = lua_gettop(L_);
    for (int i = base + 2; i <= top; ++i) results.push_back(Value::from(L_, i));
    lua_settop(L_, base);
    return results;
}

namespace {
[[noreturn]] void throwLoadError(lua_State* L, int base) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
    lua_settop(L, base);
    throw LuaError(message);
}
}  // namespace

std::vector<Value> State::doFile(std::string_view fileName, bool forcePkg) {
    StackGuard guard(L_);
    std::optional<Bytes> bytes = files_.read(fileName, forcePkg);
    if (!bytes) throw LuaError(files_.cannotOpen(fileName));
    const int base = lua_gettop(L_);
    std::string chunk = "@" + std::string(fileName);
    if (luaL_loadbuffer(L_, reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                        chunk.c_str()) != 0)
        throwLoadError(L_, base);
    return runLoaded(base);
}

std::vector<Value> State::doString(std::string_view text, std::string_view chunkName) {
    StackGuard guard(L_);
    const int base = lua_gettop(L_);
    std::string chunk(chunkName);
    if (luaL_loadbuffer(L_, text.data(), text.size(), chunk.c_str()) != 0) throwLoadError(L_, base);
    return runLoaded(base);
}

std::vector<Value> State::doBuffer(const Bytes& bytes, std::string_view chunkName) {
    return doString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    chunkName);
}

void pushPath(lua_State* L, std::string_view path) {
    const int base = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) dot = path.size();
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        std::string_view part = path.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        getTableOrThrow(L, base);
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void setDebugHooks(lua_State* L, const DebugHooks& hooks) {
    StateCore* core = StateCore::of(L);
    core->onScriptError = hooks.onScriptError;
    core->onResume = hooks.onResume;
    core->debugData = hooks.data;
}

DebugHooks debugHooks(lua_State* L) {
    const StateCore* core = StateCore::of(L);
    return {core->onScriptError, core->onResume, core->debugData};
}

const ClassInfo* classNamed(lua_State* L, std::string_view fullName) {
    const StateCore* core = StateCore::of(L);
    auto it = core->byName.find(std::string(fullName));
    return it == core->byName.end() ? nullptr : it->second->cls;
}

lua_State* mainThread(lua_State* L) {
    return StateCore::of(L)->L;
}

namespace {
// The string keys of the table at `idx`, for which `keep(L)` (value on top) holds.
template <class Keep>
std::vector<std::string> keysOf(lua_State* L, int idx, Keep keep) {
    std::vector<std::string> out;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        if (lua_type(L, -2) == LUA_TSTRING && keep(L)) out.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    return out;
}
}  // namespace

std::optional<State::LiveMembers> State::liveMembers(std::string_view path) {
    StackGuard guard(L_);
    const int top = lua_gettop(L_);
    pushPath(L_, path);
    if (!lua_istable(L_, -1)) {
        lua_settop(L_, top);
        return std::nullopt;
    }
    LiveMembers m;
    const int table = lua_gettop(L_);
    m.functions = keysOf(L_, table, [](lua_State* L) { return lua_isfunction(L, -1) != 0; });
    if (lua_getmetatable(L_, table)) {
        lua_getfield(L_, -1, "__names");
        if (lua_istable(L_, -1))
            m.statics = keysOf(L_, lua_gettop(L_), [](lua_State*) { return true; });
    }
    // The class whose table is published there (a later library of the same path replaces it).
    auto it = core_->byTable.find(lua_topointer(L_, table));
    if (it != core_->byTable.end() && it->second->gettersRef != kNoRef) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, it->second->gettersRef);
        m.variables = keysOf(L_, lua_gettop(L_), [](lua_State*) { return true; });
    }
    lua_settop(L_, top);
    return m;
}

FunctionRef State::getFunction(std::string_view path, bool logMiss) {
    StackGuard guard(L_);
    pushPath(L_, path);
    FunctionRef f;
    if (lua_isfunction(L_, -1)) f = FunctionRef(L_, -1);
    lua_pop(L_, 1);
    if (!f && logMiss) core_->warning("script function not found: " + std::string(path));
    return f;
}

TableRef State::getTable(std::string_view path, bool logMiss) {
    StackGuard guard(L_);
    pushPath(L_, path);
    TableRef t;
    if (lua_istable(L_, -1)) t = TableRef(L_, -1);
    lua_pop(L_, 1);
    if (!t && logMiss) core_->warning("script table not found: " + std::string(path));
    return t;
}

void State::collectGarbage() {
    releasePending();
    sweepObjectCache(*core_, core_->objectCache.size());
    lua_gc(L_, LUA_GCCOLLECT, 0);
}

void State::releasePending() {
    ReleaseQueue& q = *core_->releases;
    if (!q.open) return;
    // Releasing may drop delegates, which queue more references: drain until empty.
    while (!q.pending.empty()) {
        std::vector<int> batch;
        batch.swap(q.pending);
        for (int ref : batch) {
            luaL_unref(L_, LUA_REGISTRYINDEX, ref);
            --q.live;
        }
    }
}

void State::setWaitHost(engine::Component* host) {
    waits_->setHost(host);
}
WaitScheduler& State::waits() {
    return *waits_;
}

}  // namespace script
