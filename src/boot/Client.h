// The client program's body: sets the engine up from a ClientConfig, boots and runs frames.
#pragma once

#include "boot/ClientConfig.h"

namespace boot {

/// Exit status 1 when the boot fails (the error is written to stderr even with `quiet`).
constexpr int kBootFailed = 1;
/// Exit status of a run with script errors under ClientConfig::failOnScriptError.
constexpr int kScriptErrors = 3;

/// Runs until Engine.Quit(code) (returns code), the frame or time limit (returns 0), or a boot
/// failure (returns kBootFailed once the frame or time limit, if any, is used up). With
/// failOnScriptError, a run that logged script errors returns kScriptErrors instead of its
/// code (a boot failure keeps kBootFailed). The last log line says how many there were.
int runClient(const ClientConfig& config);

}  // namespace boot
