// The links of a resource manager that runs without the boot layer.
#include "resources/GameLinks.h"

#include "resources/ResourceError.h"

namespace resources {

std::optional<std::string> StandaloneLinks::VersionOfChunk(const Bytes&, const std::string&) {
    throw ResourceError("ReadPkgVersion: no Lua state");
}

}  // namespace resources
