// The objects behind the `protobuf.c` module's handles: environments, readers, writers and
// positional patterns, all over the shared descriptor registry and wire primitives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codecs/Schema.h"

namespace codecs::pbc {

using pb::Field;
using pb::FieldType;
using pb::Type;

// Type codes the module reports for fields.
enum Code : int {
    None = 0,
    Int = 1,
    Real = 2,
    Bool = 3,
    Enum = 4,
    String = 5,
    Message = 6,
    Fixed64 = 7,
    Fixed32 = 8,
    Bytes = 9,
    Int64 = 10,
    Uint = 11,
    Repeated = 128,
};
int codeOf(const Field& f);

enum class Kind : uint8_t { Env, Reader, Writer, Pattern };

struct Env;

// Every handle a script can hold; tracked so that stale or foreign handles are refused.
struct Object {
    Kind kind;
    Env* env;
    explicit Object(Kind k, Env* e) : kind(k), env(e) {}
    virtual ~Object();
};

// Makes an object's handle acceptable from scripts (until it is destroyed).
void track(Object* o);
// The handle at `p` when it is a live object of `kind`, else nullptr.
Object* liveObject(const void* p, Kind kind);

struct Env : Object {
    pb::Registry registry;
    std::string lastError;
    std::vector<Object*> owned;  // readers, writers and patterns made from this environment

    Env() : Object(Kind::Env, this) {}
    ~Env() override;
    // Loads a descriptor set whose dependencies are already registered.
    bool registerSet(std::string_view data);
    const Type* message(std::string_view name) const;
    void adopt(Object* o) { owned.push_back(o); }
    void release(Object* o);
};

// One decoded value occurrence: a varint or fixed value, or a length-delimited span.
struct Value {
    uint64_t bits;
    uint32_t offset;
    uint32_t length;
};

// The values one field has in a message, in the order they occur.
struct Values {
    const Value* first = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    const Value& operator[](size_t i) const { return first[i]; }
};

struct Reader : Object {
    const Type* type;
    int depth = 0;           // nesting level below the top-level reader
    std::string storage;     // a top-level reader's copy of the message
    std::string_view bytes;  // the message: `storage`, or a part of the parent's bytes
    std::unordered_map<uint64_t, std::unique_ptr<Reader>> children;  // (field, index) -> child

    Reader(Env* e, const Type* t) : Object(Kind::Reader, e), type(t) {}
    ~Reader() override;
    // Indexes the message (copied unless it lives in a parent reader); false (with the env's
    // last error) when the bytes are malformed.
    bool parse(std::string_view data, int nesting, bool copy = true);
    const Values* find(const Field* f) const;
    Reader* child(const Field* f, size_t index);

private:
    struct Occurrence {
        const Field* field;
        Value value;
        bool replaces;  // a singular scalar: the last occurrence wins
    };
    struct Slot {
        const Field* field;
        size_t start;
        Values values;
    };
    bool collect(const uint8_t* p, const uint8_t* end, const uint8_t* base);
    void group();
    Slot* slotOf(const Field* f);

    std::vector<Occurrence> seen_;  // every occurrence, in order
    std::vector<Value> values_;     // the kept ones, grouped by field
    std::vector<Slot> slots_;       // sorted by field
};

struct Writer : Object {
    const Type* type;
    std::string out;
    std::vector<std::pair<const Field*, std::unique_ptr<Writer>>> children;
    std::string serialized;

    Writer(Env* e, const Type* t) : Object(Kind::Writer, e), type(t) {}
    ~Writer() override;
    Writer* child(const Field* f);
    // The message: fields written so far, then every nested writer.
    void serialize(std::string& into) const;
};

struct Pattern : Object {
    const Type* type;
    std::vector<const Field*> fields;

    Pattern(Env* e, const Type* t) : Object(Kind::Pattern, e), type(t) {}
};

// Wire helpers shared by the module's writers and patterns.
void writeTag(std::string& out, const Field& f, uint32_t wireType);
void writeVarint(std::string& out, uint64_t v);
void writeInteger(std::string& out, const Field& f, uint64_t v);  // tag + value per type
void writeReal(std::string& out, const Field& f, double v);
void writeBytes(std::string& out, const Field& f, std::string_view s);

// Interpretations of a stored value.
uint64_t integerBits(const Field& f, const Value& v);  // sign- or zig-zag-decoded, as bits
double realOf(const Field& f, const Value& v);

}  // namespace codecs::pbc
