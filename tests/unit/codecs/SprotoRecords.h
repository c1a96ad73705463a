// A minimal writer of sproto structs, independent of the codec: the sproto tests and fuzzer
// assemble compiled schemas with it by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codecs::test {

inline std::string u16(unsigned v) {
    return std::string{char(v & 0xff), char(v >> 8)};
}
inline std::string u32(uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char(v >> 24)};
}

struct Value {
    int tag;
    bool inlined;
    unsigned number;   // inline value (integers 0..0x7ffe, booleans 0/1)
    std::string data;  // data part content
};
inline Value num(int tag, unsigned v) {
    return {tag, true, v, {}};
}
inline Value str(int tag, const std::string& s) {
    return {tag, false, 0, s};
}

// A struct: a 16-bit field count, one 16-bit slot per field (skip slots for gaps), then the
// data part.
inline std::string structOf(const std::vector<Value>& values) {
    std::string slots, data;
    int count = 0, last = -1;
    for (const Value& v : values) {
        if (v.tag > last + 1) {
            slots += u16(unsigned(v.tag - last - 1) * 2 - 1);
            ++count;
        }
        slots += u16(v.inlined ? (v.number + 1) * 2 : 0);
        ++count;
        if (!v.inlined) data += u32(uint32_t(v.data.size())) + v.data;
        last = v.tag;
    }
    return u16(unsigned(count)) + slots + data;
}

inline std::string arrayOf(const std::vector<std::string>& elements) {
    std::string out;
    for (const auto& e : elements) out += u32(uint32_t(e.size())) + e;
    return out;
}

// field { name 0, buildin 1, type 2, tag 3, array 4, key 5, map 6 }
struct FieldSpec {
    std::string name;
    int buildin;  // -1: a struct, `type` is its index
    int type;     // sub-type index, decimal precision or binary flag; -1 for none
    int tag;
    bool array = false;
    int key = -1;
    bool map = false;
};

inline std::string fieldRecord(const FieldSpec& f) {
    std::vector<Value> v{str(0, f.name)};
    if (f.buildin >= 0) v.push_back(num(1, unsigned(f.buildin)));
    if (f.type >= 0) v.push_back(num(2, unsigned(f.type)));
    v.push_back(num(3, unsigned(f.tag)));
    if (f.array) v.push_back(num(4, 1));
    if (f.key >= 0) v.push_back(num(5, unsigned(f.key)));
    if (f.map) v.push_back(num(6, 1));
    return structOf(v);
}

inline std::string typeRecord(const std::string& name, const std::vector<FieldSpec>& fields) {
    std::vector<std::string> records;
    for (const auto& f : fields) records.push_back(fieldRecord(f));
    return structOf({str(0, name), str(1, arrayOf(records))});
}

}  // namespace codecs::test
