// What tavrin-client was asked to do, filled from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AppInfo.h"

namespace boot {

struct ClientConfig {
    std::string dataDir;        ///< engine data directory; the package's StreamingAssets/ is inside
    std::string persistentDir;  ///< writable per-user directory
    std::string cacheDir;       ///< temporary cache directory
    engine::Platform platform = engine::Platform::LinuxPlayer;
    std::optional<std::int64_t> frames;  ///< stop after this many frames (exit status 0)
    std::optional<double> seconds;       ///< stop after this much time (exit status 0): wall-clock
                                         ///< seconds in real time, game seconds with fixedStep
    bool fixedStep = false;  ///< exact game time (1/frame rate per frame) instead of real time
    bool paced = false;      ///< fixed-step frames still keep to the frame rate's wall clock
    std::string logFile;     ///< also write the log here
    bool quiet = false;      ///< no log lines on stderr
    std::string crashReporterAppId = "a3f29c01d7";  ///< crash-reporting service id (a setting)
    std::string vendorUrl;                ///< dev server vendor services; empty: inert SDK sides
    std::string microphoneWav;            ///< WAV file the desktop voice side records from
    std::string speechVocabulary;         ///< words the desktop recogniser listens for; empty: any
    std::optional<int> debugPort;         ///< debug-adapter server on 127.0.0.1 (0: any free port)
    std::optional<int> consolePort;       ///< script console on 127.0.0.1 (0: any free port)
    bool window = false;                  ///< show the back buffer in a desktop window (SDL2)
    std::string captureDir;               ///< write the frames of captureAt here as PNG files
    std::vector<std::int64_t> captureAt;  ///< frames to capture; 1 is the first frame
    std::string logFormat;                ///< fields before each log line (Log.h's LogFormat)
    bool failOnScriptError = false;       ///< exit status kScriptErrors when a script failed
    std::string defaultFont;  ///< font file labels use when they name no font; empty: the set-up's
};

/// XDG-style defaults: $XDG_DATA_HOME/tavrin/demo for the data directory (where
/// scripts/demo.sh installs the demo package), $XDG_DATA_HOME/tavrin/persistent and
/// $XDG_CACHE_HOME/tavrin.
ClientConfig defaultClientConfig();

}  // namespace boot
