// The process's memory as the kernel reports it in /proc/self/status: what a memory monitor
// shows on a desktop stand-in of the phone.
#pragma once

#include <cstdint>
#include <string_view>

namespace world {

struct ProcessMemory {
    std::uint64_t allocated = 0;  // anonymous resident memory: heaps, stacks, private data
    std::uint64_t reserved = 0;   // private data and stack address space set aside for them

    // Reserved but not (yet) resident; 0 when the kernel counts it otherwise.
    std::uint64_t unusedReserved() const { return reserved > allocated ? reserved - allocated : 0; }

    // Zeros when the file cannot be read.
    static ProcessMemory read();
    // Parses the text of a status file (fields "RssAnon:" and "VmData:" + "VmStk:", in kB).
    static ProcessMemory parse(std::string_view status);
};

}  // namespace world
