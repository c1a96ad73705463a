// The boot component: prepares the process, adds the managers to its own scene object in
// their fixed order and hands control to the scripts' update entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace natives {
class CrashReporter;
}
namespace tween {
class TweenManager;
}

namespace boot {

class Main : public engine::Component {
public:
    /// What the boot needs from its host program; set before the component starts.
    struct Services {
        natives::CrashReporter* crashReporter = nullptr;  ///< none: the recording stand-in
        std::string crashReporterAppId;                   ///< the crash service's application id
        tween::TweenManager* tweens = nullptr;            ///< none: the manager attached last
    };
    Services services;

    /// True once the boot sequence ran to its end without an error.
    bool booted() const { return booted_; }
    /// The error that stopped the boot sequence, empty while none did.
    const std::string& bootError() const { return bootError_; }
    /// The managers of this build in the order they are added, and whether each exists.
    struct ManagerSlot {
        const char* name;
        bool present;
    };
    static std::vector<ManagerSlot> managerSlots();

    void start() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void configureCrashReporter();
    void addManagers();
    void fail(std::string error);

    std::unique_ptr<natives::CrashReporter> ownReporter_;
    bool booted_ = false;
    std::string bootError_;
};

}  // namespace boot
