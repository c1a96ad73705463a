// Parses serialized descriptor sets (only the parts the codecs need) into the type registry.
#include "codecs/Schema.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "codecs/Wire.h"

namespace codecs::pb {

// Turns serialized protobuf descriptor sets into linked message and enum types that can be looked
// up by name or number. A load first parses the whole input into plain description structs, then a
// Loader applies them to the registry, and last the lookup tables of the registry's types are
// rebuilt. Types are created on first mention, so a field can point at a type that is defined
// later or in another file. Removal parks field objects instead of freeing them, so raw pointers
// to them stay valid. The small functions at the top classify field types by name, wire format,
// packability and width.
const char* fieldTypeName(FieldType t) {
    static const char* const names[] = {"none",     "double",   "float",   "int64",  "uint64",
                                        "int32",    "fixed64",  "fixed32", "bool",   "string",
                                        "group",    "message",  "bytes",   "uint32", "enum",
                                        "sfixed32", "sfixed64", "sint32",  "sint64"};
    auto i = size_t(t);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "none";
}

// The default branch covers the varint types, and also None, which is a field whose type is still
// unresolved. That is why rebuild() calls this again after it has settled such a field's type.
uint32_t wireTypeOf(FieldType t) {
    switch (t) {
        case FieldType::Double:
        case FieldType::Fixed64:
        case FieldType::Sfixed64:
            return wire::I64;
        case FieldType::Float:
        case FieldType::Fixed32:
        case FieldType::Sfixed32:
            return wire::I32;
        case FieldType::String:
        case FieldType::Bytes:
        case FieldType::Message:
            return wire::Len;
        case FieldType::Group:
            return wire::StartGroup;
        default:
            return wire::Varint;
    }
}

bool isPackable(FieldType t) {
    switch (t) {
        case FieldType::String:
        case FieldType::Bytes:
        case FieldType::Message:
        case FieldType::Group:
        case FieldType::None:
            return false;
        default:
            return true;
    }
}

bool is64Bit(FieldType t) {
    switch (t) {
        case FieldType::Int64:
        case FieldType::Uint64:
        case FieldType::Sint64:
        case FieldType::Fixed64:
        case FieldType::Sfixed64:
            return true;
        default:
            return false;
    }
}

// Binary search that relies on `sorted` being in ascending number order, as rebuild() leaves it.
// With fields 1, 5 and 9, a search for 6 lands on 9, and the equality check turns that into
// nullptr.
const Field* Type::fieldBySearch(int64_t number) const {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), number,
                               [](const Field* f, int64_t n) { return f->number < n; });
    return it != sorted.end() && (*it)->number == number ? *it : nullptr;
}

const EnumValue* Type::enumByNumber(int64_t number) const {
    // The range check must come before the narrowing cast: 4294967297 would otherwise become 1 and
    // match an unrelated value.
    if (number < INT32_MIN || number > INT32_MAX) return nullptr;
    auto it = valueByNumber.find(int32_t(number));
    return it == valueByNumber.end() ? nullptr : &values[it->second];
}

// Goes from name to number and then through enumByNumber(), so aliases share one entry: with A = 1
// followed by B = 1, asking for B yields the entry named A.
const EnumValue* Type::enumByName(std::string_view n) const {
    auto it = valueByName.find(n);
    return it == valueByName.end() ? nullptr : enumByNumber(it->second);
}

namespace {

// Calls `f(number, wireType, value, bytes)` for every field of one serialized message; `value`
// carries varints and fixed values, `bytes` length-delimited payloads. Groups are skipped.
template <class F>
bool eachField(std::string_view msg, F&& f) {
    // The `bytes` views handed to the callback point into `msg`, so they live only as long as the
    // caller's buffer. A false return from the callback stops the walk and makes the whole call
    // fail.
    auto p = reinterpret_cast<const uint8_t*>(msg.data());
    auto end = p + msg.size();
    while (p < end) {
        uint64_t tag, v = 0;
        p = wire::readVarint(p, end, &tag);
        // A tag is the field number shifted left by three, plus the wire type: 0x1A is 26, so
        // number 3 and type 2. Field number zero and tags wider than 32 bits are malformed.
        if (!p || tag > 0xffffffffu || (tag >> 3) == 0) return false;
        uint32_t wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
        std::string_view bytes;
        switch (wt) {
            case wire::Varint:
                p = wire::readVarint(p, end, &v);
                if (!p) return false;
                break;
            case wire::I64:
                if (end - p < 8) return false;
                v = wire::load64(p);
                p += 8;
                break;
            case wire::I32:
                if (end - p < 4) return false;
                v = wire::load32(p);
                p += 4;
                break;
            case wire::Len:
                p = wire::readVarint(p, end, &v);
                // Compares the length with the bytes left instead of computing `p + v`, which
                // could overflow for a huge length. The callback also receives this length as
                // `value`.
                if (!p || v > uint64_t(end - p)) return false;
                bytes = std::string_view(reinterpret_cast<const char*>(p), size_t(v));
                p += v;
                break;
            case wire::StartGroup:
                p = wire::skipValue(p, end, wt, num, 32);
                if (!p) return false;
                // Continues the outer while loop, so the callback is not called for a group.
                continue;
            default:
                // Reached for an end-group tag with no matching start, since skipValue consumes
                // whole groups, and for the undefined wire types 6 and 7.
                return false;
        }
        if (!f(num, wt, v, bytes)) return false;
    }
    return true;
}

// One field or extension as read from the descriptor, before type names are resolved. The initial
// values stand for parts the input leaves out: label 1 is optional, type 0 means the kind must
// come from the named type, and oneofIndex -1 means no oneof.
struct FieldDesc {
    std::string name, typeName, defaultValue, extendee;
    int64_t number = 0;
    int label = 1;
    int type = 0;
    int64_t oneofIndex = -1;
    // `packedSet` keeps an explicit packed = false apart from no option at all, because the
    // default differs between proto2 and proto3.
    bool packedSet = false, packed = false, proto3Optional = false;
};
struct EnumDesc {
    std::string name;
    std::vector<std::pair<std::string, int32_t>> values;
};
struct MsgDesc {
    std::string name;
    std::vector<FieldDesc> fields, extensions;
    std::vector<MsgDesc> nested;
    std::vector<EnumDesc> enums;
    std::vector<std::string> oneofs;
    bool mapEntry = false;
};
struct FileDesc {
    std::string name, package, syntax;
    std::vector<std::string> deps;
    std::vector<MsgDesc> messages;
    std::vector<EnumDesc> enums;
    std::vector<FieldDesc> extensions;
};

bool isLen(uint32_t wt) {
    return wt == wire::Len;
}

// The callback stores a value first and checks its wire type afterwards. That does no harm because
// a false return fails the whole load, and the half-filled descriptions are thrown away.
bool parseField(std::string_view in, FieldDesc& fd) {
    bool ok = eachField(in, [&](uint32_t n, uint32_t wt, uint64_t v, std::string_view b) {
        switch (n) {
            case 1:
                fd.name = b;
                return isLen(wt);
            case 2:
                fd.extendee = b;
                return isLen(wt);
            case 3:
                // Negative int32 values are sent as ten-byte varints, so the cast to 32 bits
                // brings back the sign. A number of -1 then fails the range check below.
                fd.number = int64_t(int32_t(v));
                return wt == wire::Varint;
            case 4:
                fd.label = int(v);
                return wt == wire::Varint;
            case 5:
                fd.type = int(v);
                return wt == wire::Varint;
            case 6:
                fd.typeName = b;
                return isLen(wt);
            case 7:
                fd.defaultValue = b;
                return isLen(wt);
            case 8:
                if (!isLen(wt)) return false;
                return eachField(b, [&](uint32_t on, uint32_t owt, uint64_t ov, std::string_view) {
                    if (on == 2 && owt == wire::Varint) fd.packedSet = true, fd.packed = ov != 0;
                    return true;
                });
            case 9:
                fd.oneofIndex = int64_t(int32_t(v));
                return wt == wire::Varint;
            case 17:
                fd.proto3Optional = v != 0;
                return wt == wire::Varint;
            default:
                return true;
        }
    });
    // 536870911 is 2^29 - 1, the highest field number protobuf allows. The lower bound of 1 also
    // matters to rebuild(), which uses the number as an array index.
    if (!ok || fd.name.empty() || fd.number < 1 || fd.number > 536870911) return false;
    if (fd.label < 1 || fd.label > 3 || fd.type < 0 || fd.type > 18) return false;
    // Type 0 is accepted only with a type name, since rebuild() later decides between enum and
    // message from the type that name refers to.
    bool needsType = fd.type == 0 || fd.type == int(FieldType::Message) ||
                     fd.type == int(FieldType::Enum) || fd.type == int(FieldType::Group);
    return !needsType || !fd.typeName.empty();
}

bool parseEnum(std::string_view in, EnumDesc& ed) {
    bool ok = eachField(in, [&](uint32_t n, uint32_t wt, uint64_t, std::string_view b) {
        if (n == 1) return ed.name = b, isLen(wt);
        if (n != 2) return true;
        if (!isLen(wt)) return false;
        // The pair starts with number 0, so a value that omits its number gets 0, while one
        // without a name is rejected.
        std::pair<std::string, int32_t> value;
        bool vok = eachField(b, [&](uint32_t vn, uint32_t vwt, uint64_t vv, std::string_view vb) {
            if (vn == 1) return value.first = vb, isLen(vwt);
            if (vn == 2) return value.second = int32_t(vv), vwt == wire::Varint;
            return true;
        });
        if (!vok || value.first.empty()) return false;
        ed.values.push_back(std::move(value));
        return true;
    });
    return ok && !ed.name.empty();
}

bool parseMessage(std::string_view in, MsgDesc& md, int depth) {
    // Bounds the recursion, so deeply nested input fails instead of exhausting the stack.
    // Top-level messages start at depth 0, so depth 64 is the last one accepted.
    if (depth > 64) return false;
    bool ok = eachField(in, [&](uint32_t n, uint32_t wt, uint64_t, std::string_view b) {
        switch (n) {
            case 1:
                md.name = b;
                return isLen(wt);
            case 2:
            case 6: {
                FieldDesc fd;
                if (!isLen(wt) || !parseField(b, fd)) return false;
                (n == 2 ? md.fields : md.extensions).push_back(std::move(fd));
                return true;
            }
            case 3:
                md.nested.emplace_back();
                // The reference to the new element stays valid during the recursion, because the
                // nested call grows only that element's own vectors.
                return isLen(wt) && parseMessage(b, md.nested.back(), depth + 1);
            case 4:
                md.enums.emplace_back();
                return isLen(wt) && parseEnum(b, md.enums.back());
            case 7:
                if (!isLen(wt)) return false;
                return eachField(b, [&](uint32_t on, uint32_t owt, uint64_t ov, std::string_view) {
                    if (on == 7 && owt == wire::Varint) md.mapEntry = ov != 0;
                    return true;
                });
            case 8: {
                if (!isLen(wt)) return false;
                std::string name;
                bool oo =
                    eachField(b, [&](uint32_t on, uint32_t owt, uint64_t, std::string_view ob) {
                        if (on == 1) name = ob;
                        return on != 1 || isLen(owt);
                    });
                md.oneofs.push_back(std::move(name));
                return oo;
            }
            default:
                return true;
        }
    });
    if (!ok || md.name.empty()) return false;
    // Checked only after the whole message is read, because oneof declarations may follow the
    // fields that use them. With two oneofs, indexes 0 and 1 pass and 2 fails. Loader::message()
    // relies on this when it indexes its per-oneof tables.
    for (auto& f : md.fields)
        if (f.oneofIndex >= int64_t(md.oneofs.size())) return false;
    return true;
}

bool parseFile(std::string_view in, FileDesc& fd) {
    return eachField(in, [&](uint32_t n, uint32_t wt, uint64_t, std::string_view b) {
        switch (n) {
            case 1:
                fd.name = b;
                return isLen(wt);
            case 2:
                fd.package = b;
                return isLen(wt);
            case 3:
                fd.deps.emplace_back(b);
                return isLen(wt);
            case 4:
                fd.messages.emplace_back();
                return isLen(wt) && parseMessage(b, fd.messages.back(), 0);
            case 5:
                fd.enums.emplace_back();
                return isLen(wt) && parseEnum(b, fd.enums.back());
            case 7: {
                FieldDesc f;
                if (!isLen(wt) || !parseField(b, f)) return false;
                fd.extensions.push_back(std::move(f));
                return true;
            }
            case 12:
                fd.syntax = b;
                return isLen(wt);
            default:
                return true;
        }
    });
}

// Splits a descriptor set into its files; `failAt` gets the offset of the first bad one.
bool eachFile(std::string_view data, size_t* failAt,
              const std::function<bool(std::string_view)>& f) {
    size_t offset = 0;
    auto p = reinterpret_cast<const uint8_t*>(data.data());
    auto end = p + data.size();
    while (p < end) {
        // Remembers where the current entry's tag starts, so a failure anywhere inside the entry
        // reports the entry's start and not the point where decoding stopped.
        offset = size_t(p - reinterpret_cast<const uint8_t*>(data.data()));
        uint64_t tag, len;
        const uint8_t* q = wire::readVarint(p, end, &tag);
        if (!q || tag > 0xffffffffu || (tag >> 3) == 0) return *failAt = offset, false;
        if ((tag & 7) != wire::Len) {
            q = wire::skipValue(q, end, uint32_t(tag & 7), uint32_t(tag >> 3), 32);
            if (!q) return *failAt = offset, false;
            p = q;
            continue;
        }
        q = wire::readVarint(q, end, &len);
        if (!q || len > uint64_t(end - q)) return *failAt = offset, false;
        // Only field 1 holds a file. Other length-delimited fields are stepped over, and a
        // callback that refuses a file counts as a failure at that entry.
        if ((tag >> 3) == 1 && !f(std::string_view(reinterpret_cast<const char*>(q), len)))
            return *failAt = offset, false;
        p = q + len;
    }
    return true;
}

// Builds names with a leading dot, the form used as registry keys: an empty scope and "pkg" give
// ".pkg", then ".pkg" and "Msg" give ".pkg.Msg".
std::string qualified(std::string_view scope, std::string_view name) {
    std::string s(scope);
    s += '.';
    s += name;
    return s;
}

}  // namespace

// Applies parsed files to the registry by merging: a type, field, oneof or enum value that already
// exists is updated, and entries the new file does not mention stay. `proto3` holds the syntax of
// the file being applied and steers the presence and packing defaults.
struct Loader {
    Registry& reg;
    bool proto3 = false;

    void enumType(const EnumDesc& ed, std::string_view scope) {
        Type* t = reg.getOrCreate(qualified(scope, ed.name));
        // The same Type object is reused when a name changes from message to enum, so fields that
        // already point at it see the new definition. The old fields must go first.
        if (t->kind == Type::Kind::Message) reg.clearType(t);
        t->kind = Type::Kind::Enum;
        for (auto& [name, number] : ed.values) {
            auto it = t->valueByName.find(name);
            if (it != t->valueByName.end()) {
                // Reloading an enum value replaces it.
                for (auto& v : t->values)
                    if (v.name == name) v.number = number;
                it->second = number;
            } else {
                t->values.push_back({name, number, reg.intern(name)});
                t->valueByName.emplace(name, number);
            }
        }
        // Built afresh because a reload may have changed numbers, which would leave old numbers
        // mapped to renumbered values.
        t->valueByNumber.clear();
        for (size_t i = 0; i < t->values.size(); ++i)
            t->valueByNumber.emplace(t->values[i].number, i);  // the first name wins
    }

    // Adds a field, or overwrites the first existing one with the same number or name. Overwriting
    // in place keeps the Field's address, so outside pointers see the new definition. The lookup
    // tables are not updated here; load() rebuilds them when all files are applied.
    void field(Type* t, const FieldDesc& fd, const std::vector<int>& oneofMap) {
        Field* f = nullptr;
        for (auto& existing : t->fields)
            if (existing->number == fd.number || existing->name == fd.name) {
                f = existing.get();
                break;
            }
        if (!f) {
            t->fields.push_back(std::make_unique<Field>());
            f = t->fields.back().get();
        }
        *f = Field{};
        f->name = fd.name;
        f->key = reg.intern(fd.name);
        f->number = int32_t(fd.number);
        f->type = FieldType(fd.type);
        f->repeated = fd.label == 3;
        f->required = fd.label == 2;
        if (!fd.typeName.empty()) {
            // A type that is not defined yet is created by name and filled in when its definition
            // arrives, so the order of definitions does not matter.
            f->sub =
                reg.getOrCreate(fd.typeName[0] == '.' ? fd.typeName : qualified("", fd.typeName));
        }
        // Translates the descriptor's oneof index into the index within the type. A proto3
        // optional field gets -1, because the oneof wrapped around it exists only to mark
        // presence.
        f->oneof = fd.oneofIndex >= 0 && !fd.proto3Optional ? oneofMap[size_t(fd.oneofIndex)] : -1;
        // Repeated fields never have presence. Singular proto2 fields always do, while in proto3 a
        // plain int32 does not, but an optional one, a oneof member or a message does.
        f->presence =
            !f->repeated && (!proto3 || fd.proto3Optional || f->oneof >= 0 ||
                             f->type == FieldType::Message || f->type == FieldType::Group);
        // An explicit packed option wins in either direction; without one, packable repeated
        // fields are packed in proto3 and unpacked in proto2.
        f->packed = f->repeated && isPackable(f->type) && (fd.packedSet ? fd.packed : proto3);
        f->defaultText = fd.defaultValue;
        // Descriptors carry bytes defaults in C-escaped form, whereas other defaults are stored as
        // they are.
        if (f->type == FieldType::Bytes) f->defaultText = unescape(fd.defaultValue);
        parseDefault(*f);
    }

    static void parseDefault(Field& f) {
        const std::string& s = f.defaultText;
        if (s.empty()) return;
        switch (f.type) {
            case FieldType::Bool:
                f.defaultInt = s == "true";
                break;
            case FieldType::Float:
            case FieldType::Double:
                if (s == "inf")
                    f.defaultReal = HUGE_VAL;
                else if (s == "-inf")
                    f.defaultReal = -HUGE_VAL;
                else if (s == "nan")
                    f.defaultReal = std::nan("");
                else
                    f.defaultReal = std::strtod(s.c_str(), nullptr);
                break;
            case FieldType::Uint64:
            case FieldType::Fixed64:
                // Parsed as unsigned because values above INT64_MAX would saturate in strtoll. The
                // bits are kept in the signed field, so 18446744073709551615 is stored as -1.
                f.defaultInt = int64_t(std::strtoull(s.c_str(), nullptr, 10));
                break;
            case FieldType::String:
            case FieldType::Bytes:
            // These kinds keep their default as text only. An enum default is a value name, and
            // its type may not be loaded yet.
            case FieldType::Enum:
                break;
            default:
                f.defaultInt = std::strtoll(s.c_str(), nullptr, 10);
                break;
        }
    }

    static std::string unescape(std::string_view s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            // A lone backslash at the very end has nothing to escape and is copied as it is.
            if (s[i] != '\\' || i + 1 == s.size()) {
                out += s[i];
                continue;
            }
            char c = s[++i];
            if (c >= '0' && c <= '7') {
                // Takes up to three octal digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65, the letter
                // A.
                int v = 0, n = 0;
                while (n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7')
                    v = v * 8 + (s[i++] - '0'), ++n;
                // The digit loop stops one past the last digit, so this steps back to let the for
                // loop's increment land on the next unread character.
                --i;
                out += char(v);
            } else if (c == 'x' && i + 1 < s.size()) {
                int v = 0, n = 0;
                while (n < 2 && i + 1 < s.size() && isxdigit(uint8_t(s[i + 1]))) {
                    char h = s[++i];
                    // Setting bit 0x20 lowers a letter's case, so A and a both give 10. For \x4A
                    // the result is 4 * 16 + 10 = 74.
                    v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++n;
                }
                out += char(v);
            } else {
                static const char from[] = "nrtabfv", to[] = "\n\r\t\a\b\f\v";
                const char* k = std::strchr(from, c);
                // strchr also matches the terminating zero, so `*k` keeps a zero character from
                // being treated as a known escape. Characters not in the list, such as quotes and
                // backslashes, stand for themselves.
                out += k && *k ? to[k - from] : c;
            }
        }
        return out;
    }

    void message(const MsgDesc& md, std::string_view scope) {
        std::string full = qualified(scope, md.name);
        Type* t = reg.getOrCreate(full);
        if (t->kind == Type::Kind::Enum) reg.clearType(t);
        t->kind = Type::Kind::Message;
        t->proto3 = proto3;
        t->isMap = md.mapEntry;
        // Oneofs that belong to a proto3 optional field are marked before the mapping is built, so
        // that they are never added to the type.
        std::vector<bool> synthetic(md.oneofs.size(), false);
        for (auto& fd : md.fields)
            if (fd.proto3Optional && fd.oneofIndex >= 0) synthetic[size_t(fd.oneofIndex)] = true;
        // Maps descriptor positions to positions in `t->oneofs`, which can differ because marked
        // oneofs are skipped and a reload reuses entries by name. If the first of two oneofs is
        // skipped on a fresh type, the map is {-1, 0}.
        std::vector<int> oneofMap(md.oneofs.size(), -1);
        for (size_t i = 0; i < md.oneofs.size(); ++i) {
            if (synthetic[i]) continue;
            auto it = std::find_if(t->oneofs.begin(), t->oneofs.end(),
                                   [&](const Oneof& o) { return o.name == md.oneofs[i]; });
            if (it == t->oneofs.end()) {
                t->oneofs.push_back({md.oneofs[i], reg.intern(md.oneofs[i])});
                it = t->oneofs.end() - 1;
            }
            oneofMap[i] = int(it - t->oneofs.begin());
        }
        // Fields come after the oneof map they need. Nested types may follow, since a field that
        // refers to one has already created it by name.
        for (auto& fd : md.fields) field(t, fd, oneofMap);
        for (auto& n : md.nested) message(n, full);
        for (auto& e : md.enums) enumType(e, full);
        for (auto& x : md.extensions) extension(x);
    }

    void extension(const FieldDesc& fd) {
        // An extension that names no message to extend has nowhere to go and is ignored.
        if (fd.extendee.empty()) return;
        Type* t = reg.getOrCreate(fd.extendee[0] == '.' ? fd.extendee : qualified("", fd.extendee));
        bool saved = proto3;
        proto3 = false;  // extensions always have presence
        field(t, fd, {});
        // Restored because extensions inside a nested message are applied before the sibling
        // messages that follow, and those still need the file's own syntax.
        proto3 = saved;
    }

    // Expects a fully parsed file. A package "a.b" gives the scope ".a.b"; without a package the
    // scope is empty and top-level names become ".Name". Recording the file name is what lets
    // later sets list it as a dependency.
    void file(const FileDesc& fd) {
        proto3 = fd.syntax == "proto3";
        std::string scope = fd.package.empty() ? "" : qualified("", fd.package);
        for (auto& m : fd.messages) message(m, scope);
        for (auto& e : fd.enums) enumType(e, scope);
        for (auto& x : fd.extensions) extension(x);
        reg.files_[fd.name] = true;
    }
};

// All files are parsed before any is applied, so malformed input leaves the registry unchanged. On
// failure `pos` is the offset of the bad entry, on success the input size.
Registry::LoadResult Registry::load(std::string_view data) {
    LoadResult r;
    std::vector<FileDesc> files;
    size_t failAt = 0;
    bool ok = eachFile(data, &failAt, [&](std::string_view in) {
        files.emplace_back();
        return parseFile(in, files.back());
    });
    if (!ok) {
        r.pos = failAt;
        r.error = "malformed descriptor set";
        return r;
    }
    Loader loader{*this};
    for (auto& f : files) loader.file(f);
    // Covers types from earlier loads too, because their fields may refer to a type that has only
    // now been defined.
    for (Type* t : order_) rebuild(t);
    r.ok = true;
    r.pos = data.size();
    return r;
}

// Walks the files in order, so a dependency must already be registered or come earlier in the same
// set: if b imports a, the order a, b passes and b, a fails. `missing` is written only for an
// unmet dependency, so it stays untouched when the set itself is malformed.
bool Registry::dependenciesMet(std::string_view data, const Registry& reg, std::string* missing) {
    std::vector<std::string> seen;
    size_t failAt = 0;
    return eachFile(data, &failAt, [&](std::string_view in) {
        std::string name;
        std::vector<std::string> deps;
        eachField(in, [&](uint32_t n, uint32_t wt, uint64_t, std::string_view b) {
            if (n == 1 && wt == wire::Len) name = b;
            if (n == 3 && wt == wire::Len) deps.emplace_back(b);
            return true;
        });
        for (auto& d : deps) {
            if (!reg.hasFile(d) && std::find(seen.begin(), seen.end(), d) == seen.end()) {
                *missing = d;
                return false;
            }
        }
        // Added after the file's own dependencies are checked, so a file cannot satisfy an import
        // of itself.
        seen.push_back(std::move(name));
        return true;
    });
}

// Accepts names with or without the leading dot. The dotted form is built in a stack buffer to
// avoid an allocation; a dotless name may have up to 255 characters, since the dot takes the
// remaining byte, and longer ones return nullptr.
Type* Registry::find(std::string_view name) const {
    if (name.empty()) return nullptr;
    StringMap<std::unique_ptr<Type>>::const_iterator it;
    if (name[0] == '.') {
        it = types_.find(name);
    } else {
        char buf[256];
        if (name.size() >= sizeof(buf)) return nullptr;
        buf[0] = '.';
        std::memcpy(buf + 1, name.data(), name.size());
        it = types_.find(std::string_view(buf, name.size() + 1));
    }
    return it == types_.end() ? nullptr : it->second.get();
}

// Expects the dotted full name, because it is used as the key unchanged. The map owns the Type
// through a pointer, so the address returned here stays valid as the map grows.
Type* Registry::getOrCreate(std::string_view fullName) {
    auto it = types_.find(fullName);
    if (it != types_.end()) return it->second.get();
    auto t = std::make_unique<Type>();
    t->name = fullName;
    auto dot = t->name.rfind('.');
    t->base = dot == std::string::npos ? t->name : t->name.substr(dot + 1);
    // Ids start at 1 and follow creation order, so the type with id n sits at `order_[n - 1]`.
    t->id = int(order_.size()) + 1;
    Type* raw = t.get();
    types_.emplace(std::string(fullName), std::move(t));
    order_.push_back(raw);
    return raw;
}

// Recomputes what is derived from `fields`. It must run after fields are added, changed or
// removed, since the tables hold raw pointers and copies of the numbering.
void Registry::rebuild(Type* t) {
    t->sorted.clear();
    t->dense.clear();
    t->byName.clear();
    for (auto& f : t->fields) {
        // Settles a field whose descriptor gave only a type name. If that type is still undefined,
        // the field stays None and gets another chance at the next load.
        if (f->type == FieldType::None && f->sub && f->sub->usable())
            f->type = f->sub->kind == Type::Kind::Enum ? FieldType::Enum : FieldType::Message;
        f->wire = uint8_t(wireTypeOf(f->type));
        t->sorted.push_back(f.get());
        t->byName[f->name] = f.get();
    }
    std::sort(t->sorted.begin(), t->sorted.end(),
              [](const Field* a, const Field* b) { return a->number < b->number; });
    for (size_t i = 0; i < t->sorted.size(); ++i) t->sorted[i]->order = uint32_t(i);
    // The counter is shared by all registries, so each rebuild gets a layout number that no type
    // in the process has had before.
    static std::atomic<uint64_t> layouts{0};
    t->layout = ++layouts;
    if (!t->sorted.empty()) {
        int32_t top = t->sorted.back()->number;
        // A direct table is used when numbers are small or at least about half the slots would be
        // filled. 200 fields with a top number of 400 get 401 slots, while 200 fields reaching 401
        // get no table.
        if (top < 256 || size_t(top) <= 2 * t->sorted.size()) {
            t->dense.assign(size_t(top) + 1, nullptr);
            for (Field* f : t->sorted) t->dense[size_t(f->number)] = f;
        }
    }
}

// Empties a type but keeps the Type object, its name and its id, so fields elsewhere that point to
// it stay valid and a later load can fill it again.
void Registry::clearType(Type* t) {
    for (auto& f : t->fields) parked_.push_back(std::move(f));
    t->fields.clear();
    t->oneofs.clear();
    t->values.clear();
    t->valueByName.clear();
    t->valueByNumber.clear();
    t->kind = Type::Kind::Placeholder;
    t->isMap = false;
    rebuild(t);
}

void Registry::clearField(Type* t, std::string_view fieldName) {
    auto it = std::find_if(t->fields.begin(), t->fields.end(),
                           [&](const std::unique_ptr<Field>& f) { return f->name == fieldName; });
    if (it == t->fields.end()) return;
    // Moved out before the erase, which would otherwise destroy the Field while others may still
    // point at it. The rebuild then drops it from the lookup tables.
    parked_.push_back(std::move(*it));
    t->fields.erase(it);
    rebuild(t);
}

// Gives equal names the same number across all types of this registry.
int Registry::intern(std::string_view name) {
    auto it = keyIndex_.find(name);
    if (it != keyIndex_.end()) return it->second;
    keys_.emplace_back(name);
    // Taken after the append, so keys start at 1, 0 is never handed out, and key k belongs to
    // `keys_[k - 1]`.
    int k = int(keys_.size());
    keyIndex_.emplace(std::string(name), k);
    return k;
}

}  // namespace codecs::pb
