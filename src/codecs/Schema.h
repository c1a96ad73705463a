// The protobuf type registry: message and enum types loaded from serialized descriptor sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace codecs::pb {

// Field types, numbered as in descriptor sets.
enum class FieldType : uint8_t {
    None = 0,
    Double = 1,
    Float = 2,
    Int64 = 3,
    Uint64 = 4,
    Int32 = 5,
    Fixed64 = 6,
    Fixed32 = 7,
    Bool = 8,
    String = 9,
    Group = 10,
    Message = 11,
    Bytes = 12,
    Uint32 = 13,
    Enum = 14,
    Sfixed32 = 15,
    Sfixed64 = 16,
    Sint32 = 17,
    Sint64 = 18,
};

const char* fieldTypeName(FieldType t);
uint32_t wireTypeOf(FieldType t);
bool isPackable(FieldType t);
bool is64Bit(FieldType t);

struct Type;

struct Field {
    std::string name;
    int32_t number = 0;
    FieldType type = FieldType::None;
    uint8_t wire = 0;  // wire type of one value, kept in step with `type`
    bool repeated = false;
    bool packed = false;
    bool required = false;
    bool presence = false;    // proto2 singular, proto3 "optional", messages and oneof members
    int32_t oneof = -1;       // index into Type::oneofs
    Type* sub = nullptr;      // message or enum type
    std::string defaultText;  // as declared (bytes unescaped); empty when none
    int64_t defaultInt = 0;   // parsed declared default of integer and bool fields
    double defaultReal = 0;   // parsed declared default of float and double fields
    int key = 0;              // slot of `name` in the state's interned key table
    uint32_t order = 0;       // position in the owner's `sorted`, as of its `layout`
};

struct Oneof {
    std::string name;
    int key = 0;
};

struct EnumValue {
    std::string name;
    int32_t number = 0;
    int key = 0;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

struct Type {
    enum class Kind : uint8_t { Placeholder, Message, Enum };

    std::string name;  // ".pkg.Msg"
    std::string base;  // "Msg"
    Kind kind = Kind::Placeholder;
    bool isMap = false;
    bool proto3 = false;
    int id = 0;  // stable index for per-type Lua data (hooks, defaults)
    // Renewed, unique across all types, whenever `sorted` is rebuilt: a decode in progress and
    // look-up caches check it (0: never built).
    uint64_t layout = 0;

    // Messages.
    std::vector<std::unique_ptr<Field>> fields;  // declaration order
    std::vector<Oneof> oneofs;
    std::vector<Field*> sorted;  // by number
    std::vector<Field*> dense;   // number -> field, for small numbers
    StringMap<Field*> byName;

    // Enums.
    std::vector<EnumValue> values;
    std::unordered_map<int32_t, size_t> valueByNumber;
    StringMap<int32_t> valueByName;

    const Field* fieldByNumber(int64_t number) const {
        if (number >= 0 && uint64_t(number) < dense.size()) return dense[size_t(number)];
        return fieldBySearch(number);
    }
    const Field* fieldBySearch(int64_t number) const;
    const Field* fieldByName(std::string_view n) const {
        auto it = byName.find(n);
        return it == byName.end() ? nullptr : it->second;
    }
    const EnumValue* enumByNumber(int64_t number) const;
    const EnumValue* enumByName(std::string_view n) const;
    bool usable() const { return kind != Kind::Placeholder; }
};

// All loaded types. Types are never freed while the registry lives (cleared types become
// placeholders and removed fields are parked), so raw pointers held by fields stay valid.
class Registry {
public:
    struct LoadResult {
        bool ok = false;
        size_t pos = 0;  // bytes read, or where parsing stopped
        std::string error;
    };

    // Loads a serialized descriptor set; nothing changes unless the whole set parses.
    LoadResult load(std::string_view data);
    // Names of files loaded so far (to check that dependencies came first).
    bool hasFile(std::string_view name) const { return files_.count(std::string(name)) != 0; }
    // Every file in the set names only dependencies loaded before it or earlier in the set.
    static bool dependenciesMet(std::string_view data, const Registry& reg, std::string* missing);

    Type* find(std::string_view name) const;  // accepts names with or without the leading '.'
    const std::vector<Type*>& all() const { return order_; }

    void clearType(Type* t);
    void clearField(Type* t, std::string_view fieldName);

    // Interned field/oneof/enum names; `keys()[k - 1]` is the name of key slot k.
    const std::vector<std::string>& keys() const { return keys_; }
    int intern(std::string_view name);

private:
    Type* getOrCreate(std::string_view fullName);
    void rebuild(Type* t);
    friend struct Loader;

    StringMap<std::unique_ptr<Type>> types_;
    std::vector<Type*> order_;
    StringMap<int> keyIndex_;
    std::vector<std::string> keys_;
    StringMap<bool> files_;
    std::vector<std::unique_ptr<Field>> parked_;
};

}  // namespace codecs::pb
