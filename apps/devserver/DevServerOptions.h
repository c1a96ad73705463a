// The development server's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devserver {

struct DevServerOptions {
    std::string updateDir, scriptDir, scriptBase = "/lua/", portFile, voiceDir;
    uint16_t httpPort = 0, tcpPort = 0, vendorPort = 0;
    uint32_t maxFrame = 4u << 20;
    bool quiet = false, noGame = false, noVendor = false;
};

// Parses the command line. Returns nullopt when the program should exit at once (help was
// printed, or the line was refused and the reason printed); `exitCode` then says with what.
std::optional<DevServerOptions> parseOptions(int argc, char** argv, int& exitCode);

}  // namespace devserver
