// Shared helpers of the codec tests.
#include "CodecTestSupport.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codecs/Codecs.h"

namespace codecs::test {

// Returns the whole file byte for byte; binary mode prevents newline translation. A file that
// cannot be opened throws, while an empty one gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fixture(const std::string& name) {
    return std::string(CODECS_FIXTURE_DIR) + "/" + name + ".pb";
}

std::string hex(const std::string& bytes) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a byte from 0x80 up could be negative as a plain char and index outside
    // the digits. The bytes 0A FF become "0a ff".
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Reverses hex() and skips everything that is not a hex digit, so digits pair up across gaps. A
// last unpaired digit is dropped. Prefixes do not work: "0x0a" pairs its two zeros and loses the
// a.
std::string unhex(const std::string& text) {
    std::string out;
    int hi = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9'                     ? c - '0'
                : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                         : -1;
        if (v < 0) continue;
        if (hi < 0)
            hi = v;
        else
            out += char(hi * 16 + v), hi = -1;
    }
    return out;
}

std::string nestedNodes(int levels) {
    // Built from the inside out: each level wraps the one inside it as a length-delimited field.
    std::string nested;
    // No levels give an empty string, one gives 12 00, two give 12 02 12 00. The byte 12 is the
    // protobuf tag for field 2, length-delimited.
    for (int i = 0; i < levels; ++i) {
        std::string len;
        size_t n = nested.size();
        // Writes the length as a varint, low seven bits first, with the high bit set while more
        // follow: 128 becomes 80 01. The test comes last so that a length of 0 still writes its
        // one byte.
        do {
            len += char((n & 0x7f) | (n >= 0x80 ? 0x80 : 0));
            n >>= 7;
        } while (n);
        nested = "\x12" + len + nested;
    }
    return nested;
}

Lua::Lua() : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    codecs::openAll(L_);
}

Lua::~Lua() {
    lua_close(L_);
}

// Returns an empty string on success, otherwise the error text. Loading and running both leave
// their error on top of the stack, so one read serves both, and the text is copied before the
// stack is reset.
std::string Lua::run(const std::string& code) {
    int top = lua_gettop(L_);
    std::string err;
    if (luaL_loadbuffer(L_, code.data(), code.size(), "=test") != 0 ||
        lua_pcall(L_, 0, 0, 0) != 0) {
        const char* m = lua_tostring(L_, -1);
        err = m ? m : "(error object is not a string)";
    }
    lua_settop(L_, top);
    return err;
}

// Passes the length along, so zero bytes inside the data survive; getString does the same on the
// way back.
void Lua::setString(const char* name, const std::string& bytes) {
    lua_pushlstring(L_, bytes.data(), bytes.size());
    lua_setglobal(L_, name);
}

std::string Lua::getString(const char* name) {
    lua_getglobal(L_, name);
    size_t n = 0;
    const char* p = lua_tolstring(L_, -1, &n);
    std::string s = p ? std::string(p, n) : std::string("<not a string>");
    lua_pop(L_, 1);
    return s;
}

// Files are built in the order of the set, and each needs its imports in the pool already, so the
// set must list dependencies first.
Oracle::Oracle(const std::string& descriptorSetPath) {
    google::protobuf::FileDescriptorSet set;
    if (!set.ParseFromString(readFile(descriptorSetPath)))
        throw std::runtime_error("bad descriptor set " + descriptorSetPath);
    for (const auto& file : set.file()) {
        if (!pool_.BuildFile(file)) throw std::runtime_error("cannot build " + file.name());
    }
}

// The message relies on the pool and the factory, so it must be destroyed before this Oracle.
std::unique_ptr<google::protobuf::Message> Oracle::make(const std::string& type) {
    const auto* d = pool_.FindMessageTypeByName(type);
    if (!d) throw std::runtime_error("no type " + type);
    return std::unique_ptr<google::protobuf::Message>(factory_.GetPrototype(d)->New());
}

std::unique_ptr<google::protobuf::Message> Oracle::fromText(const std::string& type,
                                                            const std::string& text) {
    auto m = make(type);
    if (!google::protobuf::TextFormat::ParseFromString(text, m.get()))
        throw std::runtime_error("bad text for " + type + ": " + text);
    return m;
}

std::unique_ptr<google::protobuf::Message> Oracle::parse(const std::string& type,
                                                         const std::string& bytes) {
    auto m = make(type);
    // Bytes that do not parse give null instead of an exception, unlike bad text in fromText;
    // callers must check.
    if (!m->ParseFromString(bytes)) return nullptr;
    return m;
}

// Returns an empty string for equal messages, otherwise the list of differences. The report must
// be attached before Compare, which fills it. Both messages must share one descriptor.
std::string diff(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    google::protobuf::util::MessageDifferencer d;
    std::string report;
    d.ReportDifferencesToString(&report);
    return d.Compare(a, b) ? "" : report;
}

}  // namespace codecs::test
