// A script value of any kind, for lists of arguments and results.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/script/Reference.h"

namespace script {

// What the framework hands to scripts and gets back: nil, booleans, numbers, text (or raw
// bytes), 64-bit integers, tables, functions and objects. Objects made in C++ are pushed as
// their class; objects read back from Lua keep their userdata alive through a Reference.
class Value {
public:
    enum class Type { Nil, Boolean, Number, String, Int64, Table, Function, Object, Other };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(float d) : v_(double(d)) {}
    Value(int d) : v_(double(d)) {}
    Value(unsigned d) : v_(double(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const Bytes& b) : v_(std::string(b.begin(), b.end())) {}
    Value(TableRef t) : v_(std::move(t)) {}
    Value(FunctionRef f) : v_(std::move(f)) {}
    static Value int64(std::int64_t v) {
        Value r;
        r.v_ = Int64{v};
        return r;
    }
    template <class T>
    static Value object(T* p) {
        if (!p) return Value();
        Value r;
        r.v_ = Made{&classInfoOf<std::remove_cv_t<T>>(),
                    const_cast<void*>(static_cast<const void*>(p)),
                    [](lua_State* L, void* q) { pushPointer(L, static_cast<T*>(q)); }};
        return r;
    }
    // Reads the value at `idx`.
    static Value from(lua_State* L, int idx);

    Type type() const;
    bool isNil() const { return type() == Type::Nil; }
    bool boolean() const { return std::holds_alternative<bool>(v_) && std::get<bool>(v_); }
    double number() const;  // 0 unless a number or an int64
    std::int64_t integer() const;
    std::string string() const;  // text and raw bytes; numbers in Lua's text form
    Bytes bytes() const;
    TableRef table() const;
    FunctionRef function() const;
    template <class T>
    T* object() const {
        return static_cast<T*>(objectAs(&classInfoOf<std::remove_cv_t<T>>()));
    }
    // Truthiness as Lua sees it.
    bool truthy() const;

    void push(lua_State* L) const;

private:
    struct Int64 {
        std::int64_t v;
    };
    struct Made {
        const ClassInfo* cls;
        void* ptr;
        void (*push)(lua_State*, void*);
    };
    struct Held {
        Reference ref;  // a userdata or another kind with no C++ form (thread, light userdata)
        bool object;
    };
    void* objectAs(const ClassInfo* target) const;
    std::variant<std::monostate, bool, double, std::string, Int64, TableRef, FunctionRef, Made,
                 Held>
        v_;
};

template <>
struct Stack<Value> : SimpleHolder<Value> {
    static void push(lua_State* L, const Value& v) { v.push(L); }
    static bool get(lua_State* L, int i, Value& out) {
        out = Value::from(L, i);
        return true;
    }
};

}  // namespace script
