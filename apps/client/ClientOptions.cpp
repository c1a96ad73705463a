// tavrin-client's command line. Kept apart from main.cpp: the command-line parser's headers
// are the heaviest part of the program's compile, and the framework's the other.
#include "ClientOptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "platform/engine/Log.h"

namespace {

// Turns the argument vector into a ClientCommand in two passes. parseClientCommand ties the
// options to fields of the command, so the values the struct starts with are the defaults and an
// option left out keeps its field as it was. checkClientCommand then does what needs more than
// syntax: it maps the platform name to an identity and checks or creates directories. Both return
// kGoOn or an exit status, and the parse must come first, because the check reads the strings it
// stored.
std::string platformList() {
    std::string names;
    // This list is kept by hand: a platform added to the enum appears in the help and in the error
    // text only once it is added here.
    for (auto p :
         {engine::Platform::Android, engine::Platform::IPhone, engine::Platform::WindowsPlayer,
          engine::Platform::WindowsEditor, engine::Platform::MacEditor,
          engine::Platform::LinuxPlayer, engine::Platform::LinuxEditor}) {
        if (!names.empty()) names += ", ";
        names += engine::platformName(p);
    }
    return names;
}

// CLI11's range validators print the whole double range; one short line is enough.
CLI::Validator positive(const char* what) {
    // CLI11 takes an empty return as acceptance and other text as the error message. `what` is
    // captured as a bare pointer, so it must outlive the validator; the callers pass string
    // literals. It chooses only the wording and the help label, not the test.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            // strtod leaves `end` where it stopped: "12x" stops on 'x' and is refused, and ""
            // never moves off the start. Written as !(value > 0), the test also refuses NaN, which
            // value <= 0 would let through.
            if (end == text.c_str() || *end != '\0' || !(value > 0))
                return std::string("must be a positive ") + what + ", got '" + text + "'";
            return {};
        },
        what == std::string("integer") ? "N>0" : "S>0");
}

bool isHexId(const std::string& id) {
    // Exactly ten: "00abCDef12" passes, nine digits do not, and neither does a "0x" prefix, since
    // 'x' is no hexadecimal digit.
    if (id.size() != 10) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The writable directories are made when missing; a path that cannot be one is a usage error.
bool ensureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories returns false for a directory that already exists, so its result says too
    // little; asking afterwards covers both cases. The error_code overloads report failure without
    // throwing.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

int usageError(const std::string& message) {
    std::fprintf(stderr, "tavrin-client: %s\n", message.c_str());
    return kUsageError;
}

// The options are registered first and hold references into `command`; the values are written
// during app.parse. No directory is checked here, which lets main serve --version and --dump-api
// without an installed package.
int parseClientCommand(int argc, char** argv, ClientCommand& command) {
    CLI::App app{
        "Runs a Tavrin game: boots the framework on the package installed in the data\n"
        "directory (StreamingAssets/ inside it) and runs the frame loop until a script calls\n"
        "Engine.Quit(code) (the exit status is that code), a frame or time limit is reached\n"
        "(exit status 0), or the boot fails (the error on stderr, exit status 1). Without\n"
        "arguments it runs the demo package that scripts/demo.sh installs, offline.\n"
        "Bad options or directories exit with status 2; with --fail-on-script-error, a run\n"
        "that logged script errors exits with status 3.",
        "tavrin-client"};
    bool realtime = false;  // the default; the flag stays for command lines that name it
    // capture_default_str records the field's value at this moment for the help, so `command` must
    // already hold its defaults when the options are added.
    app.add_option("--data-dir", command.config.dataDir,
                   "Engine data directory: the package tavrin-pack --out wrote (StreamingAssets/ "
                   "inside). On the desktop identities hot updates land under it too "
                   "(<data dir>/qorv_game/update/, the writable directory)")
        ->capture_default_str();
    app.add_option("--persistent-dir", command.config.persistentDir,
                   "Writable per-user directory (where the phone identities, android and "
                   "iphone, put hot updates)")
        ->capture_default_str();
    app.add_option("--cache-dir", command.config.cacheDir, "Temporary cache directory")
        ->capture_default_str();
    // Stored as plain text; checkClientCommand turns it into the enum value and refuses unknown
    // names.
    app.add_option("--platform", command.platform, "Platform identity: " + platformList())
        ->capture_default_str();
    app.add_option("--frames", command.config.frames, "Stop after N frames (exit status 0)")
        ->check(positive("integer"));
    app.add_option("--seconds", command.config.seconds,
                   "Stop after S seconds (exit status 0): wall-clock seconds since the start in "
                   "the default real-time mode, seconds of game time (frames x 1/frame rate) "
                   "with --fixed-step")
        ->check(positive("number"));
    // The option pointer is kept so that --paced can require this flag and --realtime can rule it
    // out. CLI11 then refuses "--paced" alone, or "--realtime --fixed-step", during the parse.
    auto* fixedFlag = app.add_flag("--fixed-step", command.config.fixedStep,
                                   "Exact game time: each frame advances 1/target frame rate and "
                                   "runs at once, without sleeping (for tests and bots); "
                                   "asset work started in a frame is handed over at the start "
                                   "of the next, so runs repeat exactly (network and HTTP keep "
                                   "the wall clock)");
    app.add_flag("--paced", command.config.paced,
                 "With --fixed-step, still sleep to keep to the target frame rate")
        ->needs(fixedFlag);
    app.add_flag("--realtime", realtime,
                 "Game time follows the wall clock, frames paced to the target frame rate "
                 "(the default)")
        ->excludes(fixedFlag);
    app.add_option("--log-file", command.config.logFile, "Also append the log to FILE");
    app.add_flag("-q,--quiet", command.config.quiet, "No log lines on stderr");
    app.add_option("--crash-reporter-id", command.config.crashReporterAppId,
                   "Application id given to the crash reporter (10 hexadecimal digits)")
        ->capture_default_str();
    app.add_option("--vendor-url", command.config.vendorUrl,
                   "SDK bridges use tavrin-devserver's vendor services at this URL "
                   "(http://127.0.0.1:PORT)");
    app.add_option("--microphone", command.config.microphoneWav,
                   "WAV file the desktop voice chat records from (needs --vendor-url)");
    app.add_option("--speech-vocabulary", command.config.speechVocabulary,
                   "File of the words voice recognition listens for (default: any English)");
    // The range includes both ends, so 0 stays valid as "any port"; positive() would refuse it.
    app.add_option("--debug-port", command.config.debugPort,
                   "Serve the script debugger (debug adapter protocol) on 127.0.0.1:N (0: any)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--console-port", command.config.consolePort,
                   "Serve a script console on 127.0.0.1:N (0: any free port)")
        ->check(CLI::Range(0, 65535));
    app.add_flag("--window", command.config.window,
                 "Show the picture in a desktop window that also feeds mouse, touch, keys and "
                 "focus into the game (headless without it)");
    auto* captureOpt = app.add_option("--capture", command.config.captureDir,
                                      "Write the frames given by --capture-at as PNG files "
                                      "(frame-N.png) into DIR");
    // The text is split at commas before the check, which then sees each number: "1,30,60" passes,
    // while "1,0" is refused because frames count from 1.
    app.add_option("--capture-at", command.config.captureAt,
                   "Frames to capture, comma-separated (1 is the first frame)")
        ->delimiter(',')
        ->needs(captureOpt)
        ->check(CLI::PositiveNumber);
    app.add_option("--log-format", command.config.logFormat,
                   "Fields before each log line's text: 'plain' (the default, \"[I] text\") or "
                   "a comma-separated list of time (seconds since start), frame (frame number) "
                   "and source (script file:line, or engine)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // The parse result serves only as a yes or no here; the option stores the text
                // itself.
                return engine::parseLogFormat(text)
                           ? std::string()
                           : "must be plain or a list of time,frame,source, got '" + text + "'";
            },
            "FIELDS"));
    app.add_flag("--fail-on-script-error", command.config.failOnScriptError,
                 "Exit with status 3 when any script error was logged (callbacks included); the "
                 "last log line says how many there were either way");
    app.add_option("--dump-api", command.dumpApi,
                   "Write the script API reference into DIR and exit: tavrin-api.lua (annotations "
                   "for editors), .luacheckrc (the globals, for luacheck) and script-api.md");
    app.add_option("--default-font", command.config.defaultFont,
                   "Font file for labels that name no font (default: the set-up's CJK font)");
    // A plain flag, so the parse runs to its end and main prints the version; a bad option on the
    // same line is still refused first.
    app.add_flag("--version", command.version, "Print the version and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so this handler has to stand before the next one.
        // app.exit prints the help and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Goes through usageError rather than app.exit, which would return CLI11's own code for
        // the error instead of 2.
        return usageError(e.what());
    }
    return kGoOn;
}

// The order matters: the platform, the id and the data directory are judged before anything is
// created, so a refusal there leaves no new directories behind. A failure further down leaves
// those made before it in place.
int checkClientCommand(ClientCommand& command) {
    auto parsed = engine::parsePlatform(command.platform);
    if (!parsed)
        return usageError("unknown platform '" + command.platform + "' (one of " + platformList() +
                          ")");
    command.config.platform = *parsed;
    // Tests the field wherever its value came from, so the built-in default has to satisfy the
    // rule too.
    if (!isHexId(command.config.crashReporterAppId))
        return usageError("--crash-reporter-id must be 10 hexadecimal digits");
    std::error_code ec;
    // Only checked, not created, unlike the directories below: a fresh empty one would hold no
    // package to boot. A plain file at this path is refused as well.
    if (!std::filesystem::is_directory(command.config.dataDir, ec))
        return usageError("data directory '" + command.config.dataDir + "' does not exist");
    if (!ensureDirectory(command.config.persistentDir))
        return usageError("cannot create persistent directory '" + command.config.persistentDir +
                          "'");
    if (!ensureDirectory(command.config.cacheDir))
        return usageError("cannot create cache directory '" + command.config.cacheDir + "'");
    // An empty name means --capture was not given; without this test ensureDirectory would fail on
    // it and stop every run that captures nothing.
    if (!command.config.captureDir.empty() && !ensureDirectory(command.config.captureDir))
        return usageError("cannot create capture directory '" + command.config.captureDir + "'");
    return kGoOn;
}
