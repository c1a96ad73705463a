// The framework's version, as printed by the programs.
#pragma once

namespace engine {
inline constexpr const char* kVersion = "0.1.0";
}
