// Default socket hooks until a network manager is linked in: events dropped, errors to stderr.
#include <cstdio>

#include "net/GameSocket.h"

namespace net {

GameSocket::Hooks GameSocket::defaultHooks() {
    Hooks hooks;
    hooks.logError = [](std::string_view line) {
        std::fprintf(stderr, "[E] %.*s\n", static_cast<int>(line.size()), line.data());
    };
    return hooks;
}

}  // namespace net
