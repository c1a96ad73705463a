// Reads compiled sproto schemas (themselves sproto messages) and implements zero-packing.
#include "codecs/SprotoSchema.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace codecs::sproto {

namespace {

uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Item {
    int tag;
    bool inlined;
    int64_t value;
    const uint8_t* data;
    uint32_t len;
};

// Splits one encoded struct into its present fields.
bool readStruct(const uint8_t* p, size_t n, std::vector<Item>& out) {
    out.clear();
    if (n < 2) return false;
    size_t fn = u16(p);
    size_t header = 2 + 2 * fn;
    if (n < header) return false;
    const uint8_t* d = p + header;
    size_t rem = n - header;
    int tag = -1;
    for (size_t i = 0; i < fn; ++i) {
        unsigned v = u16(p + 2 + 2 * i);
        if (v & 1) {
            tag += int((v + 1) / 2);
            continue;
        }
        ++tag;
        if (v != 0) {
            out.push_back({tag, true, int64_t(v / 2) - 1, nullptr, 0});
            continue;
        }
        if (rem < 4) return false;
        uint32_t len = u32(d);
        if (len > rem - 4) return false;
        out.push_back({tag, false, 0, d + 4, len});
        d += 4 + len;
        rem -= 4 + size_t(len);
    }
    return true;
}

bool itemInt(const Item& it, int64_t* v) {
    if (it.inlined) return *v = it.value, true;
    if (it.len == 4) return *v = int32_t(u32(it.data)), true;
    if (it.len == 8) return *v = int64_t(u32(it.data) | uint64_t(u32(it.data + 4)) << 32), true;
    return false;
}

// Splits an array of length-prefixed elements.
bool readElements(const uint8_t* p, size_t n,
                  std::vector<std::pair<const uint8_t*, uint32_t>>& out) {
    out.clear();
    while (n > 0) {
        if (n < 4) return false;
        uint32_t len = u32(p);
        if (len > n - 4) return false;
        out.emplace_back(p + 4, len);
        p += 4 + len;
        n -= 4 + size_t(len);
    }
    return true;
}

struct RawField {
    std::string name;
    int64_t buildin = -1, type = -1, tag = -1, key = -1;
    bool array = false, isMap = false;
};

bool fail(std::string* error, const char* what) {
    *error = what;
    return false;
}

bool parseField(const uint8_t* p, uint32_t n, RawField& f, std::string* error) {
    std::vector<Item> items;
    if (!readStruct(p, n, items)) return fail(error, "malformed field record");
    for (const Item& it : items) {
        int64_t v = 0;
        switch (it.tag) {
            case 0:
                if (it.inlined) return fail(error, "field name is not a string");
                f.name.assign(reinterpret_cast<const char*>(it.data), it.len);
                break;
            case 1:
            case 2:
            case 3:
            case 5:
                if (!itemInt(it, &v)) return fail(error, "bad integer in field record");
                (it.tag == 1 ? f.buildin : it.tag == 2 ? f.type : it.tag == 3 ? f.tag : f.key) = v;
                break;
            case 4:
                f.array = it.inlined && it.value != 0;
                break;
            case 6:
                f.isMap = it.inlined && it.value != 0;
                break;
            default:
                break;
        }
    }
    return true;
}

bool buildField(Schema& s, const RawField& r, Field& f, std::string* error) {
    if (r.name.empty()) return fail(error, "field without a name");
    if (r.tag < 0 || r.tag > kMaxTag) return fail(error, "field tag out of range");
    f.name = r.name;
    f.tag = int(r.tag);
    f.array = r.array;
    if (r.buildin < 0) {
        if (r.type < 0 || size_t(r.type) >= s.types.size())
            return fail(error, "bad sub-type index");
        f.kind = Kind::Struct;
        f.sub = &s.types[size_t(r.type)];
        f.isMap = r.isMap;
        if (r.key >= 0 && !r.array) return fail(error, "key on a field that is not an array");
        f.keyTag = int(r.key);
        return true;
    }
    if (r.buildin > 3) return fail(error, "unknown built-in type");
    f.kind = Kind(r.buildin);
    if (f.kind == Kind::Integer && r.type > 0) {
        if (r.type > 15) return fail(error, "decimal precision out of range");
        f.decimals = int(r.type);
        f.scale = std::pow(10.0, double(r.type));
    }
    if (f.kind == Kind::String && r.type == 1) f.binary = true;
    return true;
}

bool parseType(Schema& s, const uint8_t* p, uint32_t n, size_t index, std::vector<RawField>& raws,
               std::string* error) {
    std::vector<Item> items;
    if (!readStruct(p, n, items)) return fail(error, "malformed type record");
    Type& t = s.types[index];
    for (const Item& it : items) {
        if (it.tag == 0 && !it.inlined)
            t.name.assign(reinterpret_cast<const char*>(it.data), it.len);
        if (it.tag != 1) continue;
        if (it.inlined) return fail(error, "type fields are not an array");
        std::vector<std::pair<const uint8_t*, uint32_t>> elems;
        if (!readElements(it.data, it.len, elems)) return fail(error, "malformed field list");
        for (auto& [ep, en] : elems) {
            raws.emplace_back();
            if (!parseField(ep, en, raws.back(), error)) return false;
        }
    }
    return !t.name.empty() || fail(error, "type without a name");
}

bool resolveKeys(Type& t, std::string* error) {
    for (Field& f : t.fields) {
        if (f.kind != Kind::Struct) continue;
        if (f.keyTag >= 0) {
            f.keyField = f.sub->field(f.keyTag);
            if (!f.keyField || f.keyField->array || f.keyField->kind == Kind::Struct)
                return fail(error, "bad main key of a keyed array");
        }
        if (f.isMap && (!f.array || f.sub->fields.size() != 2 || f.sub->fields[0].array ||
                        f.sub->fields[0].kind == Kind::Struct))
            return fail(error, "bad map field");
    }
    return true;
}

bool parseProtocol(Schema& s, const uint8_t* p, uint32_t n, std::string* error) {
    std::vector<Item> items;
    if (!readStruct(p, n, items)) return fail(error, "malformed protocol record");
    Protocol pr;
    int64_t tag = -1;
    for (const Item& it : items) {
        int64_t v = 0;
        switch (it.tag) {
            case 0:
                if (it.inlined) return fail(error, "protocol name is not a string");
                pr.name.assign(reinterpret_cast<const char*>(it.data), it.len);
                break;
            case 1:
            case 2:
            case 3:
                if (!itemInt(it, &v)) return fail(error, "bad integer in protocol record");
                if (it.tag == 1) {
                    tag = v;
                } else {
                    if (v < 0 || size_t(v) >= s.types.size())
                        return fail(error, "bad protocol type");
                    (it.tag == 2 ? pr.request : pr.response) = &s.types[size_t(v)];
                }
                break;
            case 4:
                pr.confirm = it.inlined && it.value != 0;
                break;
            default:
                break;
        }
    }
    if (pr.name.empty() || tag < 0 || tag > 0x7fffffff) return fail(error, "bad protocol record");
    pr.tag = int(tag);
    s.protocols.push_back(std::move(pr));
    return true;
}

bool parseGroup(Schema& s, const uint8_t* p, size_t n, std::string* error) {
    std::vector<Item> items;
    if (!readStruct(p, n, items)) return fail(error, "malformed schema");
    std::vector<std::pair<const uint8_t*, uint32_t>> typeElems, protoElems;
    for (const Item& it : items) {
        if (it.inlined || it.tag > 1) continue;
        if (!readElements(it.data, it.len, it.tag == 0 ? typeElems : protoElems))
            return fail(error, "malformed schema list");
    }
    if (typeElems.size() > 0xffff) return fail(error, "too many types");
    s.types.resize(typeElems.size());  // never resized again: fields point into it
    std::vector<std::vector<RawField>> raws(typeElems.size());
    for (size_t i = 0; i < typeElems.size(); ++i)
        if (!parseType(s, typeElems[i].first, typeElems[i].second, i, raws[i], error)) return false;
    for (size_t i = 0; i < s.types.size(); ++i) {
        Type& t = s.types[i];
        int last = -1;
        for (const RawField& r : raws[i]) {
            t.fields.emplace_back();
            if (!buildField(s, r, t.fields.back(), error)) return false;
            if (t.fields.back().tag <= last) return fail(error, "field tags not ascending");
            last = t.fields.back().tag;
        }
        t.byTag.assign(size_t(last + 1), -1);
        for (size_t k = 0; k < t.fields.size(); ++k) t.byTag[size_t(t.fields[k].tag)] = int(k);
    }
    for (Type& t : s.types)
        if (!resolveKeys(t, error)) return false;
    for (auto& [pp, pn] : protoElems)
        if (!parseProtocol(s, pp, pn, error)) return false;
    return true;
}

std::mutex gLiveMutex;
std::unordered_set<const void*>& liveSet() {
    static std::unordered_set<const void*> s;
    return s;
}

}  // namespace

const Type* Schema::findType(std::string_view name) const {
    for (const Type& t : types)
        if (t.name == name) return &t;
    return nullptr;
}

const Protocol* Schema::findProtocol(std::string_view name) const {
    for (const Protocol& p : protocols)
        if (p.name == name) return &p;
    return nullptr;
}

const Protocol* Schema::findProtocol(int tag) const {
    for (const Protocol& p : protocols)
        if (p.tag == tag) return &p;
    return nullptr;
}

Schema* parseSchema(const uint8_t* p, size_t n, std::string* error) {
    try {
        auto s = std::make_unique<Schema>();
        if (!parseGroup(*s, p, n, error)) return nullptr;
        return s.release();
    } catch (const std::exception&) {
        *error = "not enough memory";
        return nullptr;
    }
}

bool registerSchema(const Schema* s) {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    try {
        liveSet().insert(s);
        for (const Type& t : s->types) liveSet().insert(&t);
        return true;
    } catch (const std::exception&) {
        liveSet().erase(s);
        for (const Type& t : s->types) liveSet().erase(&t);
        return false;
    }
}

void unregisterSchema(const Schema* s) {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    liveSet().erase(s);
    for (const Type& t : s->types) liveSet().erase(&t);
}

bool isLiveSchema(const void* s) {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    return liveSet().count(s) != 0;
}

bool isLiveType(const void* t) {
    return isLiveSchema(t);
}

size_t packBound(size_t n) {
    size_t words = (n + 7) / 8;
    return words * 9 + 2;
}

size_t pack(const uint8_t* in, size_t n, uint8_t* out) {
    size_t words = (n + 7) / 8;
    uint8_t* o = out;
    uint8_t* runCount = nullptr;  // count byte of the open raw run
    int run = 0;
    for (size_t w = 0; w < words; ++w) {
        uint8_t word[8] = {0};
        std::memcpy(word, in + w * 8, std::min<size_t>(8, n - w * 8));
        uint8_t bitmap = 0;
        int nonzero = 0;
        for (int i = 0; i < 8; ++i)
            if (word[i]) bitmap |= uint8_t(1 << i), ++nonzero;
        // Words that are almost full join an open raw run: cheaper than a bitmap each.
        if (runCount && nonzero >= 6 && run < 256) {
            std::memcpy(o, word, 8);
            o += 8;
            *runCount = uint8_t(run++);
            continue;
        }
        runCount = nullptr;
        if (bitmap == 0xff) {
            *o++ = 0xff;
            runCount = o++;
            *runCount = 0;
            run = 1;
            std::memcpy(o, word, 8);
            o += 8;
            continue;
        }
        *o++ = bitmap;
        for (int i = 0; i < 8; ++i)
            if (word[i]) *o++ = word[i];
    }
    return size_t(o - out);
}

size_t unpack(const uint8_t* in, size_t n, uint8_t* out) {
    size_t size = 0;
    const uint8_t* end = in + n;
    while (in < end) {
        uint8_t bitmap = *in++;
        if (bitmap == 0xff) {
            if (in >= end) return SIZE_MAX;
            size_t len = (size_t(*in++) + 1) * 8;
            if (size_t(end - in) < len) return SIZE_MAX;
            if (out) std::memcpy(out + size, in, len);
            in += len;
            size += len;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            uint8_t b = 0;
            if (bitmap & (1 << i)) {
                if (in >= end) return SIZE_MAX;
                b = *in++;
            }
            if (out) out[size + size_t(i)] = b;
        }
        size += 8;
    }
    return size;
}

}  // namespace codecs::sproto
