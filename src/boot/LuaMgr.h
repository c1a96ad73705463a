// The script host: owns the one Lua state, its native libraries, search paths and looper, and
// offers the framework ways to run script code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "boot/BootLinks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/script/Reference.h"
#include "platform/script/State.h"
#include "platform/script/Value.h"

namespace engine {
class AsyncOperation;
}

namespace boot {

class LuaMgr : public engine::Component {
public:
    using Values = std::vector<script::Value>;
    /// What LuaCxCoroutine waits for: an engine wait or an asynchronous operation.
    using Wait = std::variant<engine::WaitAwaiter, std::shared_ptr<engine::AsyncOperation>>;

    /// `links`: boot's links, which must outlive the host; none: links of its own.
    explicit LuaMgr(BootLinks* links = nullptr);

    static inline LuaMgr* gInstance = nullptr;
    static LuaMgr* Instance() { return gInstance; }

    /// The Windows player's optional file of extra search paths, one per line. A setting of
    /// the deployment; on other systems a relative path is taken from the working directory.
    static inline std::string luaPathFile = "c:/luapath.txt";

    std::unique_ptr<script::State> lua;
    engine::Ref<engine::Component> loop;

    /// Adds the search paths, starts the state and then the looper.
    void InitStart();
    /// Binds the per-frame looper to the state.
    void StartLooper();
    /// Runs "UpdateEnter.lua" and calls "FirstInit" of the table it returns. Throws
    /// script::LuaError when the file is missing, fails, or returns no such function.
    void StartUpdate();

    Values DoFile(const std::string& filename);
    /// Runs the packed content file `filePath` (Util2::ReadBytes) as a chunk of that name.
    Values DoPathFile(const std::string& filePath);
    Values DoStr(const std::string& luaStr);
    script::FunctionRef GetFunction(const std::string& FuncName);
    script::TableRef GetTable(const std::string& TableName);
    /// None when `funcName` names no function; errors of the call propagate.
    std::optional<Values> CallFunction(const std::string& funcName, const Values& args);
    /// CallFunction(module + "." + func, args) on the live host; none without one.
    static std::optional<Values> CallMethod(const std::string& module, const std::string& func,
                                            const Values& args);
    script::State& GetState() { return *lua; }
    void LuaGC();
    /// Waits for `yIns` in a routine of this component, then calls `callBack` once and
    /// releases it.
    void LuaCxCoroutine(Wait yIns, script::FunctionRef callBack);

    /// The links the script bundle reader is installed with.
    BootLinks& links() { return *links_; }

    /// The error that stopped the creation sequence, or empty when the state started.
    const std::string& startError() const { return startError_; }

    void awake() override;
    void onDestroy() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void openNativeLibraries();
    void InitLuaPath();
    void installReader();

    BootLinks ownLinks_;
    BootLinks* links_;
    std::string startError_;
};

/// The native libraries the script host opens in its state: the codec modules, then LPeg, the
/// bit library and LuaSocket's core.
void openClientLibraries(script::State& state);

}  // namespace boot
