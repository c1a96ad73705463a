// Environments, readers, writers and patterns of the protobuf.c module.
#include "codecs/PbcObjects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "codecs/Wire.h"

namespace codecs::pbc {

namespace {

// Implements the objects behind the script handles, together with the record of which addresses
// are alive. A reader scans its bytes once into a flat list of occurrences and then groups them by
// field for look-up, while nested messages are parsed when first asked for. A writer appends
// encoded fields to a string and joins its children in when serialized. integerBits and realOf
// undo on reading what writeInteger and writeReal do on writing. Objects must be tracked before
// their address can pass liveObject.
constexpr int kMaxDepth = 100;

std::mutex gLiveMutex;
// The callers hold gLiveMutex while they use the map.
std::unordered_map<const void*, Kind>& live() {
    static std::unordered_map<const void*, Kind> m;
    return m;
}

}  // namespace

// Several wire types share a code, for example Int32 and Sint32. A repeated field has Repeated
// added to its code, but an unlisted type returns None at once, without that addition.
int codeOf(const Field& f) {
    int code = None;
    switch (f.type) {
        case FieldType::Int32:
        case FieldType::Sint32:
            code = Int;
            break;
        case FieldType::Uint32:
        case FieldType::Uint64:
            code = Uint;
            break;
        case FieldType::Float:
        case FieldType::Double:
            code = Real;
            break;
        case FieldType::Bool:
            code = Bool;
            break;
        case FieldType::Enum:
            code = Enum;
            break;
        case FieldType::String:
            code = String;
            break;
        case FieldType::Message:
            code = Message;
            break;
        case FieldType::Fixed64:
        case FieldType::Sfixed64:
            code = Fixed64;
            break;
        case FieldType::Fixed32:
        case FieldType::Sfixed32:
            code = Fixed32;
            break;
        case FieldType::Bytes:
            code = Bytes;
            break;
        case FieldType::Int64:
        case FieldType::Sint64:
            code = Int64;
            break;
        default:
            return None;
    }
    return f.repeated ? code + Repeated : code;
}

// Handles are checked on every call, and a script's calls mostly repeat a few of them: each
// thread remembers its last hits, valid until any object is destroyed.
std::atomic<uint64_t> gDestroyed{0};
struct Hit {
    const void* p = nullptr;
    Kind kind = Kind::Env;
    // Value of gDestroyed when the hit was stored. A single destruction anywhere raises the
    // counter and so voids the hits of all threads without touching their memory.
    uint64_t destroyed = 0;
};
thread_local Hit tHits[4];
thread_local unsigned tNextHit = 0;

// Runs after the members of the derived class are gone, so nested readers and writers have already
// taken and freed the lock for themselves; the mutex is not recursive. Raising the counter after
// the erase makes remembered hits for this address fail.
Object::~Object() {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    live().erase(this);
    gDestroyed.fetch_add(1, std::memory_order_release);
}

void track(Object* o) {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    live()[o] = o->kind;
}

// Returns nullptr for an unknown address or one of another kind. The pointer is not read through,
// so a stale one may be passed. Refusals are not remembered and take the lock each time.
Object* liveObject(const void* p, Kind kind) {
    auto* o = static_cast<Object*>(const_cast<void*>(p));
    // Read before the map is searched. If an object dies in between, the hit is stored under the
    // older count and just misses next time, instead of vouching for a dead address.
    uint64_t destroyed = gDestroyed.load(std::memory_order_acquire);
    for (const Hit& h : tHits)
        if (h.p == p && h.kind == kind && h.destroyed == destroyed) return o;
    std::lock_guard<std::mutex> lock(gLiveMutex);
    auto it = live().find(p);
    if (it == live().end() || it->second != kind) return nullptr;
    // The four entries are replaced in turn. Wrapping of the unsigned counter does not disturb
    // this, as its range is a multiple of 4.
    tHits[tNextHit++ % 4] = {p, kind, destroyed};
    return o;
}

// The registry is a member and outlives this body, so types and fields are still there while the
// objects that point to them are deleted.
Env::~Env() {
    std::vector<Object*> objects;
    objects.swap(owned);
    for (Object* o : objects) delete o;
}

// Gives up ownership without deleting; callers delete the object next. An object that is not on
// the list is ignored.
void Env::release(Object* o) {
    auto it = std::find(owned.begin(), owned.end(), o);
    if (it != owned.end()) owned.erase(it);
}

bool Env::registerSet(std::string_view data) {
    std::string missing;
    // Checked before loading, so a set with an absent dependency is refused without reaching load.
    // An empty name after a failure means the set itself could not be read.
    if (!pb::Registry::dependenciesMet(data, registry, &missing)) {
        lastError = missing.empty() ? "malformed descriptor set"
                                    : "dependency '" + missing + "' is not registered";
        return false;
    }
    auto r = registry.load(data);
    if (!r.ok) lastError = r.error + " at byte " + std::to_string(r.pos);
    return r.ok;
}

// An enum of that name gives nullptr just like an unknown name, so callers can build readers and
// writers from the result directly.
const Type* Env::message(std::string_view name) const {
    const Type* t = registry.find(name);
    return t && t->kind == Type::Kind::Message ? t : nullptr;
}

Reader::~Reader() = default;

// With copy set, the reader keeps its own bytes; otherwise the caller must keep data alive as long
// as the reader. Top-level messages have nesting 0, so a child at depth 100 is still parsed and
// one at 101 is refused.
bool Reader::parse(std::string_view data, int nesting, bool copy) {
    if (copy) {
        storage.assign(data);
        bytes = storage;
    } else {
        bytes = data;
    }
    seen_.clear();
    values_.clear();
    slots_.clear();
    if (nesting > kMaxDepth) {
        env->lastError = "message nesting too deep";
        return false;
    }
    auto base = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!collect(base, base + bytes.size(), base)) return false;
    group();
    return true;
}

// Walks [p, end) and records the known fields in wire order; offsets are counted from base.
// Returns false with lastError set on the first malformed item.
bool Reader::collect(const uint8_t* p, const uint8_t* end, const uint8_t* base) {
    auto bad = [&](const char* what) {
        env->lastError = std::string("invalid wire data for '") + type->name + "': " + what;
        return false;
    };
    while (p < end) {
        uint64_t tag;
        p = wire::readVarint(p, end, &tag);
        // The low three bits are the wire type and the rest is the field number: 0x12 is field 2,
        // length-delimited. Number 0 is not legal in protobuf.
        if (!p || tag > 0xffffffffu || (tag >> 3) == 0) return bad("bad tag");
        auto wt = uint32_t(tag & 7), num = uint32_t(tag >> 3);
        const Field* f = type->fieldByNumber(num);
        uint32_t expect = f ? pb::wireTypeOf(f->type) : 0;
        // A repeated scalar may come as one length-delimited run in place of separate tagged
        // values, and both forms are accepted for the same field.
        bool packed =
            f && f->repeated && wt == wire::Len && expect != wire::Len && pb::isPackable(f->type);
        // Unknown fields, and known ones sent with an unexpected wire type, are stepped over so
        // that messages from other schema versions still parse.
        if (!f || (wt != expect && !packed)) {
            p = wire::skipValue(p, end, wt, num, kMaxDepth);
            if (!p) return bad("bad field");
            continue;
        }
        uint64_t v = 0;
        if (wt == wire::Len) {
            p = wire::readVarint(p, end, &v);
            // Compared with the bytes left before p is advanced, so a huge length cannot push the
            // pointer past the end.
            if (!p || v > uint64_t(end - p)) return bad("bad length");
            const uint8_t* q = p;
            const uint8_t* qend = p + v;
            p = qend;
            if (!packed) {
                // Not marked as replacing, so all occurrences of a length-delimited field are
                // kept, even of a singular one.
                seen_.push_back({f, {0, uint32_t(q - base), uint32_t(v)}, false});
                continue;
            }
            while (q < qend) {
                uint64_t x = 0;
                if (expect == wire::Varint) {
                    q = wire::readVarint(q, qend, &x);
                } else {
                    size_t w = expect == wire::I32 ? 4 : 8;
                    // The bound is the end of the run, not of the message. A run of 6 bytes for a
                    // 4-byte type yields one value and then fails, as 2 bytes remain.
                    if (size_t(qend - q) < w)
                        q = nullptr;
                    else
                        x = w == 4 ? wire::load32(q) : wire::load64(q), q += w;
                }
                if (!q) return bad("bad packed run");
                seen_.push_back({f, {x, 0, 0}, false});
            }
            continue;
        }
        if (wt == wire::Varint) {
            p = wire::readVarint(p, end, &v);
        } else {
            size_t w = wt == wire::I32 ? 4 : 8;
            if (size_t(end - p) < w)
                p = nullptr;
            else
                v = w == 4 ? wire::load32(p) : wire::load64(p), p += w;
        }
        if (!p) return bad("truncated value");
        // A later scalar of a singular field replaces the earlier one; those of a repeated field
        // add up.
        seen_.push_back({f, {v, 0, 0}, !f->repeated});
    }
    return true;
}

// The first slot of [first, last) whose field is not below `f` (slots are sorted by field).
template <class It>
It lowerSlot(It first, It last, const Field* f) {
    // Slots are ordered by field address, not number. std::less gives a total order for pointers
    // to unrelated objects, which the built-in < does not promise.
    return std::lower_bound(first, last, f, [](const auto& s, const Field* x) {
        return std::less<const Field*>{}(s.field, x);
    });
}

Reader::Slot* Reader::slotOf(const Field* f) {
    auto it = lowerSlot(slots_.begin(), slots_.end(), f);
    return it == slots_.end() || it->field != f ? nullptr : &*it;
}

// Groups the kept occurrences by field into one array, with a slot per field sorted for
// look-up.
void Reader::group() {
    // First pass: count what each field keeps. A repeated field seen twice counts 2 and a singular
    // scalar seen three times counts 1, so values_ gets 3 places, with starts 0 and 2 if the
    // repeated field sorts first.
    for (const Occurrence& o : seen_) {
        auto it = lowerSlot(slots_.begin(), slots_.end(), o.field);
        if (it == slots_.end() || it->field != o.field)
            it = slots_.insert(it, Slot{o.field, 0, {}});
        Slot* s = &*it;
        s->values.count = o.replaces ? 1 : s->values.count + 1;
    }
    size_t at = 0;
    for (Slot& s : slots_) {
        s.start = at;
        at += s.values.count;
        // The count is reset to serve as the write position in the second pass, which brings it
        // back to the same number.
        s.values.count = 0;
    }
    values_.resize(at);
    for (const Occurrence& o : seen_) {
        Slot* s = slotOf(o.field);
        if (o.replaces) s->values.count = 0;
        values_[s->start + s->values.count++] = o.value;
    }
    // Set after the resize, since growing values_ could move the array these pointers refer to.
    for (Slot& s : slots_) s.values.first = values_.data() + s.start;
    seen_.clear();
}

const Values* Reader::find(const Field* f) const {
    auto it = lowerSlot(slots_.begin(), slots_.end(), f);
    return it == slots_.end() || it->field != f || !it->values.count ? nullptr : &it->values;
}

Reader* Reader::child(const Field* f, size_t index) {
    if (!f->sub || f->sub->kind != Type::Kind::Message) return nullptr;
    const auto* list = find(f);
    if (!list || index >= list->size()) return nullptr;
    // Field number in the upper half, index in the lower: field 3, index 2 gives 0x300000002. The
    // cache makes repeated calls return the same child.
    uint64_t key = uint64_t(uint32_t(f->number)) << 32 | uint32_t(index);
    auto it = children.find(key);
    if (it != children.end()) return it->second.get();
    const Value& v = (*list)[index];
    auto r = std::make_unique<Reader>(env, f->sub);
    track(r.get());
    r->depth = depth + 1;
    // Children read their part of this reader's bytes, which outlive them.
    if (!r->parse(bytes.substr(v.offset, v.length), r->depth, false)) return nullptr;
    Reader* raw = r.get();
    children.emplace(key, std::move(r));
    return raw;
}

Writer::~Writer() = default;

// f->sub must not be null. The returned pointer stays good when children grows, because the vector
// moves the unique_ptr and not the writer.
Writer* Writer::child(const Field* f) {
    auto w = std::make_unique<Writer>(env, f->sub);
    track(w.get());
    children.emplace_back(f, std::move(w));
    return children.back().second.get();
}

// The writer's own fields come first, then the children in the order they were made. A child is
// encoded into a separate string because its length has to be written ahead of its bytes.
void Writer::serialize(std::string& into) const {
    into += out;
    for (const auto& [f, w] : children) {
        std::string body;
        w->serialize(body);
        writeBytes(into, *f, body);
    }
}

void writeVarint(std::string& out, uint64_t v) {
    // A varint carries 7 bits per byte, so 64 bits need at most 10 bytes.
    char buf[10];
    out.append(buf, wire::writeVarint(buf, v));
}

void writeTag(std::string& out, const Field& f, uint32_t wireType) {
    writeVarint(out, uint64_t(uint32_t(f.number)) << 3 | wireType);
}

void writeInteger(std::string& out, const Field& f, uint64_t v) {
    char buf[8];
    switch (f.type) {
        case FieldType::Float:
        case FieldType::Double:
            // No endless recursion: writeReal handles these two types itself and sends back only
            // the others.
            return writeReal(out, f, double(int64_t(v)));
        case FieldType::Fixed32:
        case FieldType::Sfixed32:
            writeTag(out, f, wire::I32);
            wire::store32(buf, uint32_t(v));
            out.append(buf, 4);
            return;
        case FieldType::Fixed64:
        case FieldType::Sfixed64:
            writeTag(out, f, wire::I64);
            wire::store64(buf, v);
            out.append(buf, 8);
            return;
        default:
            break;
    }
    writeTag(out, f, wire::Varint);
    switch (f.type) {
        case FieldType::Int32:
        case FieldType::Enum:
            // Cut to 32 bits, then sign-extended to 64 as protobuf requires, so -1 takes ten
            // bytes.
            writeVarint(out, uint64_t(int64_t(int32_t(v))));
            break;
        case FieldType::Uint32:
            writeVarint(out, uint32_t(v));
            break;
        case FieldType::Sint32:
            // Zigzag keeps small negative numbers short: -1 becomes 1 and 1 becomes 2.
            writeVarint(out, wire::zigzag32(int32_t(v)));
            break;
        case FieldType::Sint64:
            writeVarint(out, wire::zigzag64(int64_t(v)));
            break;
        case FieldType::Bool:
            writeVarint(out, v != 0);
            break;
        default:
            writeVarint(out, v);
            break;
    }
}

void writeReal(std::string& out, const Field& f, double v) {
    char buf[8];
    if (f.type == FieldType::Float) {
        auto x = float(v);
        writeTag(out, f, wire::I32);
        std::memcpy(buf, &x, 4);
        out.append(buf, 4);
    } else if (f.type == FieldType::Double) {
        writeTag(out, f, wire::I64);
        std::memcpy(buf, &v, 8);
        out.append(buf, 8);
    } else {
        // The conversion drops the fraction, so 2.75 is written as 2.
        writeInteger(out, f, uint64_t(int64_t(v)));
    }
}

void writeBytes(std::string& out, const Field& f, std::string_view s) {
    writeTag(out, f, wire::Len);
    writeVarint(out, s.size());
    out.append(s);
}

// Widens the raw wire bits to 64-bit two's complement by the field's type. Signed types of 32 bits
// are sign-extended and unsigned ones zero-extended, so 0xffffffff gives -1 for Sfixed32 and
// 4294967295 for Fixed32.
uint64_t integerBits(const Field& f, const Value& v) {
    switch (f.type) {
        case FieldType::Int32:
        case FieldType::Enum:
        case FieldType::Sfixed32:
            return uint64_t(int64_t(int32_t(v.bits)));
        case FieldType::Uint32:
        case FieldType::Fixed32:
            return uint32_t(v.bits);
        case FieldType::Sint32:
            return uint64_t(int64_t(wire::unzigzag32(uint32_t(v.bits))));
        case FieldType::Sint64:
            return uint64_t(wire::unzigzag64(v.bits));
        case FieldType::Bool:
            return v.bits != 0;
        case FieldType::Float:
        case FieldType::Double:
            return uint64_t(int64_t(realOf(f, v)));
        default:
            return v.bits;
    }
}

// The bits of Float and Double are reinterpreted, not converted: 0x3fc00000 in a Float field is
// 1.5. Other types go through integerBits, which calls back here for those two alone.
double realOf(const Field& f, const Value& v) {
    if (f.type == FieldType::Float) {
        float x;
        auto bits = uint32_t(v.bits);
        std::memcpy(&x, &bits, 4);
        return x;
    }
    if (f.type == FieldType::Double) {
        double x;
        std::memcpy(&x, &v.bits, 8);
        return x;
    }
    uint64_t b = integerBits(f, v);
    bool isUnsigned = f.type == FieldType::Uint32 || f.type == FieldType::Uint64 ||
                      f.type == FieldType::Fixed32 || f.type == FieldType::Fixed64;
    return isUnsigned ? double(b) : double(int64_t(b));
}

}  // namespace codecs::pbc
