// Script threads suspended in engine waits, resumed by routines of the script host component.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/script/Reference.h"

namespace engine {
class AsyncOperation;
}

namespace script {

class State;

// Backs "WaitForSeconds", "WaitForFixedUpdate", "WaitForEndOfFrame", "Yield" and
// "StopCoroutine". Each suspended thread has one pending wait, run as an engine routine on the
// host component (so waits stop with it); StopCoroutine cancels it for good.
class WaitScheduler {
public:
    explicit WaitScheduler(State& state) : state_(state) {}
    ~WaitScheduler();

    void setHost(engine::Component* host) { host_ = engine::Ref<engine::Component>(host); }
    engine::Component* host() const { return host_.get(); }

    // Records a wait for thread `co` (which must then yield). False when there is no host.
    bool wait(lua_State* co, engine::WaitAwaiter w);
    bool waitFor(lua_State* co, std::shared_ptr<engine::AsyncOperation> op);
    // Cancels the pending wait of `co`; it is never resumed.
    void stop(lua_State* co);
    void stopAll();
    std::size_t pending() const { return pending_.size(); }

    // Installs the wait functions as globals of the State.
    static void registerFunctions(State& state);

private:
    struct Token {
        WaitScheduler* owner;
        lua_State* thread;
        bool cancelled = false;
    };
    struct Pending {
        Reference thread;  // keeps the suspended thread alive
        std::shared_ptr<Token> token;
        engine::RoutineHandle routine;
    };
    static engine::Routine afterWait(engine::WaitAwaiter w, std::shared_ptr<Token> token);
    static engine::Routine afterOperation(std::shared_ptr<engine::AsyncOperation> op,
                                          std::shared_ptr<Token> token);
    bool start(lua_State* co, engine::Routine routine, std::shared_ptr<Token> token);
    void resume(Token& token);

    State& state_;
    engine::Ref<engine::Component> host_;
    std::unordered_map<lua_State*, Pending> pending_;
};

}  // namespace script
