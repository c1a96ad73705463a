// Served after each frame, so a chunk or a request never runs in the middle of one.
#include "platform/debug/DevTools.h"

#include "platform/engine/Engine.h"

namespace dbg {

DevTools::DevTools(engine::Engine& engine) : engine_(engine) {
    callback_ = engine_.addFrameCallback(engine::FramePhase::AfterFrame, [this] {
        if (debugger_) debugger_->poll();
        if (console_) console_->poll();
    });
}

DevTools::~DevTools() {
    engine_.removeFrameCallback(callback_);
    // The debugger first: it puts the VM's hooks back while the VM still exists.
    debugger_.reset();
    console_.reset();
}

int DevTools::startConsole(int port) {
    console_ = std::make_unique<Console>();
    console_->start(port);
    return console_->port();
}

int DevTools::startDebugger(int port) {
    debugger_ = std::make_unique<DapServer>();
    debugger_->start(port);
    return debugger_->port();
}

void DevTools::setState(lua_State* L) {
    if (console_) console_->setState(L);
    if (debugger_) debugger_->setState(L);
}

}  // namespace dbg
