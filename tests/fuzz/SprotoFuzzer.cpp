// Feeds arbitrary bytes to sproto.core: schema loading, unpack, and decode (packed or not);
// whatever decodes must encode again.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzLua.h"

namespace {

// A small hand-assembled schema: .Person { name 0 : string, age 1 : integer, marital 2 :
// boolean, children 3 : *Person } and .Extra with doubles, decimals, keyed arrays and a map.
std::string u16(unsigned v) {
    return std::string{char(v & 0xff), char(v >> 8)};
}
std::string u32(uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char(v >> 24)};
}
struct Value {
    int tag;
    bool inlined;
    unsigned number;
    std::string data;
};
std::string structOf(const std::vector<Value>& values) {
    std::string slots, data;
    int count = 0, last = -1;
    for (const Value& v : values) {
        if (v.tag > last + 1) slots += u16(unsigned(v.tag - last - 1) * 2 - 1), ++count;
        slots += u16(v.inlined ? (v.number + 1) * 2 : 0);
        ++count;
        if (!v.inlined) data += u32(uint32_t(v.data.size())) + v.data;
        last = v.tag;
    }
    return u16(unsigned(count)) + slots + data;
}
std::string arrayOf(const std::vector<std::string>& elements) {
    std::string out;
    for (const auto& e : elements) out += u32(uint32_t(e.size())) + e;
    return out;
}
// name, buildin (-1: struct), type (-1: none), tag, array, key (-1: none), map
std::string field(const char* name, int buildin, int type, int tag, bool array = false,
                  int key = -1, bool map = false) {
    std::vector<Value> v{{0, false, 0, name}};
    if (buildin >= 0) v.push_back({1, true, unsigned(buildin), {}});
    if (type >= 0) v.push_back({2, true, unsigned(type), {}});
    v.push_back({3, true, unsigned(tag), {}});
    if (array) v.push_back({4, true, 1, {}});
    if (key >= 0) v.push_back({5, true, unsigned(key), {}});
    if (map) v.push_back({6, true, 1, {}});
    return structOf(v);
}
std::string type(const char* name, const std::vector<std::string>& fields) {
    return structOf({{0, false, 0, name}, {1, false, 0, arrayOf(fields)}});
}
std::string schema() {
    // Name order: Extra 0, Pair 1, Person 2.
    return structOf(
        {{0, false, 0,
          arrayOf(
              {type("Extra", {field("ratio", 3, -1, 0), field("price", 0, 2, 1),
                              field("tags", 2, -1, 2, true), field("byname", -1, 2, 3, true, 0),
                              field("kv", -1, 1, 4, true, -1, true), field("reals", 3, -1, 5, true),
                              field("ints", 0, -1, 6, true), field("flags", 1, -1, 7, true)}),
               type("Pair", {field("k", 2, -1, 0), field("v", 0, -1, 1)}),
               type("Person", {field("name", 2, -1, 0), field("age", 0, -1, 1),
                               field("marital", 1, -1, 2), field("children", -1, 2, 3, true)})})}});
}

const char* kDriver = R"(
local core = require 'sproto.core'
local sp = assert(core.newproto(...))
local types = {core.querytype(sp, 'Person'), core.querytype(sp, 'Extra'), core.querytype(sp, 'Pair')}
return function(data, mode)
  if mode % 4 == 0 then
    -- Schemas that load are deleted again at once.
    local other = core.newproto(data)
    if other then
      core.deleteproto(other)
    end
    return
  end
  if mode % 4 == 1 then
    local ok, bin = pcall(core.unpack, data)
    if not ok then return end
    data = bin
  elseif mode % 4 == 2 then
    local packed = core.pack(data)
    local back = core.unpack(packed)
    if back:sub(1, #data) ~= data or #back % 8 ~= 0 then error('pack round trip changed the data') end
  end
  local st = types[mode % 3 + 1]
  local ok, t = pcall(core.decode, st, data)
  if ok then
    local eok, err = pcall(core.encode, st, t)
    if not eok then error('decoded value does not encode: ' .. tostring(err)) end
  end
end
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzlua::start(kDriver, schema());
    return 0;
}
