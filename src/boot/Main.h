// The boot component: prepares the process, adds the managers to its own scene object in
// their fixed order and hands control to the scripts' update entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boot/BootLinks.h"
#include "platform/engine/Component.h"

namespace natives {
class CrashReporter;
}

namespace boot {

class Main : public engine::Component {
public:
    /// What the boot needs from its host program; set before the component starts.
    struct Services {
        natives::CrashReporter* crashReporter = nullptr;  ///< none: the recording stand-in
        std::string crashReporterAppId;                   ///< the crash service's application id
        BootLinks* links = nullptr;  ///< outlives the engine; none: links of the component's own
    };
    Services services;

    /// True once the boot sequence ran to its end without an error.
    bool booted() const { return booted_; }
    /// The error that stopped the boot sequence, empty while none did.
    const std::string& bootError() const { return bootError_; }
    /// The names of the managers in the order they are added.
    static std::vector<const char*> managerNames();

    void start() override;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void configureCrashReporter();
    void addManagers();
    void fail(std::string error);

    std::unique_ptr<natives::CrashReporter> ownReporter_;
    BootLinks ownLinks_;
    bool booted_ = false;
    std::string bootError_;
};

}  // namespace boot
