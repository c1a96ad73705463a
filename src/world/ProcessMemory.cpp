/*
 * Reads the kernel's status text and turns its kB fields into byte counts, with missing fields
 * counting as 0.
 */
#include "world/ProcessMemory.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace world {

namespace {

// "Name:   1234 kB" -> bytes; 0 when the field is absent.
std::uint64_t field(std::string_view status, std::string_view name) {
    std::size_t at = 0;
    // Accepts the name only at the start of a line, so a match inside a longer field name is
    // passed over.
    while ((at = status.find(name, at)) != std::string_view::npos) {
        if (at == 0 || status[at - 1] == '\n') break;
        at += name.size();
    }
    if (at == std::string_view::npos) return 0;
    std::size_t p = at + name.size();
    while (p < status.size() && (status[p] == ' ' || status[p] == '\t')) ++p;
    std::uint64_t kb = 0;
    // kb stays 0 when no digits follow; 1234 gives 1263616 bytes.
    std::from_chars(status.data() + p, status.data() + status.size(), kb);
    return kb * 1024;
}

}  // namespace

ProcessMemory ProcessMemory::parse(std::string_view status) {
    ProcessMemory m;
    m.allocated = field(status, "RssAnon:");
    m.reserved = field(status, "VmData:") + field(status, "VmStk:");
    return m;
}

ProcessMemory ProcessMemory::read() {
    std::ifstream in("/proc/self/status");
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

}  // namespace world
