// tavrin-client's command line: parsing and checking what it names.
#pragma once

#include <string>

#include "boot/ClientConfig.h"

struct ClientCommand {
    boot::ClientConfig config = boot::defaultClientConfig();
    std::string platform = "linux-player";
    std::string dumpApi;  // --dump-api DIR
    bool version = false;
};

constexpr int kGoOn = -1;
constexpr int kUsageError = 2;

// Parses the command line into `command`. Returns kGoOn, or the exit status when the program
// should stop at once (help printed: 0; a refused line, reported on stderr: kUsageError).
int parseClientCommand(int argc, char** argv, ClientCommand& command);
// Sets the platform identity and makes the writable directories when missing; kGoOn, or
// kUsageError with the reason on stderr.
int checkClientCommand(ClientCommand& command);
// Reports a usage error on stderr; returns kUsageError.
int usageError(const std::string& message);
