// What the layers below the boot layer reach it through: the resource manager's links (the
// game manager's names, the script bundle reader, the script host's state) and the text
// request of the network script source. Boot owns one beside the engine and hands it to the
// managers it adds.
#pragma once

#include <optional>
#include <string>

#include "resources/GameLinks.h"

namespace engine {
class Log;
}

namespace boot {

class BootLinks : public resources::GameLinks {
public:
    std::string AppName() const override;
    std::string BasicVersion() const override;
    /// The script bundle reader while a script host's state is installed in it, else null.
    resources::ScriptBundleSource* ScriptSource() override;
    std::optional<std::string> VersionOfChunk(const resources::Bytes& chunk,
                                              const std::string& chunkName) override;

    /// The blocking text request of the network script source: POST `url`, the body or none
    /// (having logged why to `log`, if given). The network manager's request when one runs
    /// (it logs its own failures), else the same request made here.
    virtual std::optional<std::string> TextRequest(const std::string& url, engine::Log* log);
};

}  // namespace boot
