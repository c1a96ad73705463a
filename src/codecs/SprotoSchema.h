// Compiled schemas of the compact schema protocol (`sproto.core`): types, fields, protocols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::sproto {

enum class Kind : uint8_t { Integer = 0, Boolean = 1, String = 2, Double = 3, Struct = 4 };

constexpr int kMaxDepth = 64;
constexpr size_t kMaxMessage = 16u << 20;  // 16 MiB
constexpr int kMaxTag = 0x7fff;            // keeps every gap within one skip slot

struct Type;

struct Field {
    std::string name;
    int tag = 0;
    Kind kind = Kind::Integer;
    bool array = false;
    bool binary = false;
    bool isMap = false;  // an array of two-field structs read as key -> value
    int keyTag = -1;     // an array of structs keyed by this field of the sub-type
    int decimals = 0;    // integer(N): stored as round(v * 10^N)
    double scale = 1;    // 10^decimals
    Type* sub = nullptr;
    const Field* keyField = nullptr;  // in `sub`, for keyed arrays
};

struct Type {
    std::string name;
    std::vector<Field> fields;  // ascending tags
    std::vector<int> byTag;     // tag -> index into fields, -1 when absent (dense tags)

    const Field* field(int tag) const {
        if (tag < 0 || size_t(tag) >= byTag.size()) return nullptr;
        int i = byTag[size_t(tag)];
        return i < 0 ? nullptr : &fields[size_t(i)];
    }
};

struct Protocol {
    std::string name;
    int tag = 0;
    Type* request = nullptr;
    Type* response = nullptr;
    bool confirm = false;
};

struct Schema {
    std::vector<Type> types;  // sorted by name, as compiled
    std::vector<Protocol> protocols;

    const Type* findType(std::string_view name) const;
    const Protocol* findProtocol(std::string_view name) const;
    const Protocol* findProtocol(int tag) const;
};

// Parses a compiled schema; nullptr (with `error` set) when it is malformed.
Schema* parseSchema(const uint8_t* p, size_t n, std::string* error);

// Live schemas, so that handles coming back from scripts can be checked before use.
bool registerSchema(const Schema* s);  // false when out of memory
void unregisterSchema(const Schema* s);
bool isLiveSchema(const void* s);
bool isLiveType(const void* t);

// Zero-packing of encoded messages.
size_t packBound(size_t n);
size_t pack(const uint8_t* in, size_t n, uint8_t* out);
// Returns the unpacked size, or SIZE_MAX when the stream is malformed; writes when `out` set.
size_t unpack(const uint8_t* in, size_t n, uint8_t* out);

}  // namespace codecs::sproto
