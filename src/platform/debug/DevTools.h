// The client's development services: the script console and the debug-adapter server, both on
// 127.0.0.1, served on the main thread between frames.
#pragma once

#include <memory>

#include "platform/debug/Console.h"
#include "platform/debug/DapServer.h"

namespace engine {
class Engine;
}

namespace dbg {

class DevTools {
public:
    explicit DevTools(engine::Engine& engine);
    ~DevTools();
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;

    // Each returns the port it listens on; throws std::runtime_error when it cannot.
    int startConsole(int port);
    int startDebugger(int port);
    // The VM both serve, once the script host has made it.
    void setState(lua_State* L);

private:
    engine::Engine& engine_;
    int callback_ = 0;
    std::unique_ptr<Console> console_;
    std::unique_ptr<DapServer> debugger_;
};

}  // namespace dbg
