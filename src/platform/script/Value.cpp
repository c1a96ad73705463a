// Script values of any kind: reading them from the stack and pushing them back.
#include "platform/script/Value.h"

#include "platform/script/Int64.h"

namespace script {

// Copies plain values out of the stack and holds the other kinds by reference. The stack is left
// as it was, and an index with nothing at it reads as nil.
Value Value::from(lua_State* L, int idx) {
    // Makes a relative index absolute, so later pushes can't shift it: with 3 values on the stack,
    // -1 becomes 3 + (-1) + 1 = 3. Pseudo-indices are negative too and must not be passed.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return Value();
        case LUA_TBOOLEAN:
            return Value(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            return Value(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            std::size_t n = 0;
            // The type is already known to be a string, so this can't convert a number in place;
            // the length keeps embedded zeros.
            const char* s = lua_tolstring(L, idx, &n);
            return Value(std::string(s, n));
        }
        case LUA_TTABLE:
            return Value(TableRef(L, idx));
        case LUA_TFUNCTION:
            return Value(FunctionRef(L, idx));
        case LUA_TUSERDATA: {
            Box* b = toBox(L, idx);
            // A boxed 64-bit integer is unpacked into a plain value, so type() reports Int64 and
            // no userdata is held. script::Int64 is the boxed class, not the struct nested in
            // Value.
            if (b && b->cls == &classInfoOf<script::Int64>())
                return int64(static_cast<script::Int64*>(b->ptr)->value);
            Value r;
            // The flag records whether the userdata is one of the registered boxes; type() reports
            // Object or Other from it.
            r.v_ = Held{Reference(L, idx), b != nullptr};
            return r;
        }
        default: {
            Value r;
            r.v_ = Held{Reference(L, idx), false};
            return r;
        }
    }
}

Value::Type Value::type() const {
    // The case numbers follow the order of the alternatives in v_, here and in push(). Reordering
    // the variant means changing both switches.
    switch (v_.index()) {
        case 0:
            return Type::Nil;
        case 1:
            return Type::Boolean;
        case 2:
            return Type::Number;
        case 3:
            return Type::String;
        case 4:
            return Type::Int64;
        case 5:
            return Type::Table;
        case 6:
            return Type::Function;
        case 7:
            return Type::Object;
        default:
            return std::get<Held>(v_).object ? Type::Object : Type::Other;
    }
}

double Value::number() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    // A double is exact only up to 2^53, so 9007199254740993 comes out as 9007199254740992.
    if (auto* i = std::get_if<Int64>(&v_)) return static_cast<double>(i->v);
    return 0;
}

std::int64_t Value::integer() const {
    // Read directly rather than through number(), which would round large values.
    if (auto* i = std::get_if<Int64>(&v_)) return i->v;
    return detail::numberTo<std::int64_t>(number());
}

std::string Value::string() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (auto* d = std::get_if<double>(&v_)) {
        char buf[32];
        // With Lua's usual "%.14g" format, 3.0 gives "3". Nil, booleans and references fall
        // through to the empty string.
        std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, *d);
        return buf;
    }
    if (auto* i = std::get_if<Int64>(&v_)) return std::to_string(i->v);
    return {};
}

Bytes Value::bytes() const {
    std::string s = string();
    return Bytes(s.begin(), s.end());
}

TableRef Value::table() const {
    if (auto* t = std::get_if<TableRef>(&v_)) return *t;
    return {};
}

FunctionRef Value::function() const {
    if (auto* f = std::get_if<FunctionRef>(&v_)) return *f;
    return {};
}

bool Value::truthy() const {
    // As in Lua, only nil and false fail: 0 and the empty string are truthy.
    if (v_.index() == 0) return false;
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return true;
}

void* Value::objectAs(const ClassInfo* target) const {
    if (auto* m = std::get_if<Made>(&v_)) return m->cls->castTo(m->ptr, target);
    if (auto* h = std::get_if<Held>(&v_)) {
        lua_State* L = h->ref.state();
        if (!L) return nullptr;
        // The userdata goes on the stack only for the class check and is popped again. The pointer
        // returned is not an owner.
        h->ref.push(L);
        void* p = toObject(L, -1, target);
        lua_pop(L, 1);
        return p;
    }
    return nullptr;
}

void Value::push(lua_State* L) const {
    switch (v_.index()) {
        case 0:
            lua_pushnil(L);
            break;
        case 1:
            lua_pushboolean(L, std::get<bool>(v_));
            break;
        case 2:
            lua_pushnumber(L, std::get<double>(v_));
            break;
        case 3: {
            const std::string& s = std::get<std::string>(v_);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case 4:
            pushInt64(L, std::get<Int64>(v_).v);
            break;
        case 5:
            std::get<TableRef>(v_).push(L);
            break;
        case 6:
            std::get<FunctionRef>(v_).push(L);
            break;
        case 7: {
            const Made& m = std::get<Made>(v_);
            // The stored function casts the void pointer back to the type that object() was called
            // with.
            m.push(L, m.ptr);
            break;
        }
        default:
            std::get<Held>(v_).ref.push(L);
            break;
    }
}

}  // namespace script
