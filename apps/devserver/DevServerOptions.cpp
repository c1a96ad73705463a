// Kept apart from main.cpp: the command-line parser's headers are the heaviest part of the
// program's compile, and the servers' headers the other.
#include "DevServerOptions.h"

#include <CLI/CLI.hpp>

namespace devserver {

namespace {

// Maps the development server's command line onto a DevServerOptions. addOptions ties the options
// to the struct's fields by reference, and parseOptions builds the parser, runs it and returns the
// filled struct. Fields start at the defaults in the struct's declaration, which
// capture_default_str copies into the help, so a default changed there changes the help too.
void addOptions(CLI::App& app, DevServerOptions& o) {
    // The check runs only when the option is given, so the empty default passes.
    app.add_option("--update-dir", o.updateDir, "Update-server directory to serve over HTTP GET")
        ->check(CLI::ExistingDirectory);
    app.add_option("--script-dir", o.scriptDir, "Directory of loose scripts for the network source")
        ->check(CLI::ExistingDirectory);
    app.add_option("--script-base", o.scriptBase, "URL path prefix of the script source")
        ->capture_default_str();
    // The 16-bit field bounds the port: 70000 does not fit, and CLI11 refuses it while converting.
    app.add_option("--http-port", o.httpPort,
                   "HTTP port (0 = pick a free one; fix it so a script URL survives a restart)")
        ->capture_default_str();
    app.add_option("--tcp-port,--game-port", o.tcpPort,
                   "Game server port (0 = pick a free one; fix it so clients keep their address "
                   "across restarts)")
        ->capture_default_str();
    // The default of 4u << 20 appears in the help as 4194304, which is 4 MiB.
    app.add_option("--max-frame", o.maxFrame, "Largest frame payload accepted, in bytes")
        ->capture_default_str();
    app.add_flag("--no-game", o.noGame, "Do not start the TCP game server");
    app.add_option("--vendor-port", o.vendorPort,
                   "Port of the simulated vendor services (accounts, payments, push, sharing, "
                   "voice messages; 0 = pick a free one)")
        ->capture_default_str();
    app.add_flag("--no-vendor", o.noVendor, "Do not start the simulated vendor services");
    app.add_option("--voice-dir", o.voiceDir,
                   "Where the vendor services keep voice messages (default: a temporary one)");
    app.add_option("--port-file", o.portFile,
                   "Write 'http=PORT', 'tcp=PORT' and 'vendor=PORT' lines to this file");
    app.add_flag("-q,--quiet", o.quiet, "Print only the start-up lines and the final account");
}

}  // namespace

std::optional<DevServerOptions> parseOptions(int argc, char** argv, int& exitCode) {
    CLI::App app{
        "Development server for Tavrin games, bound to 127.0.0.1 only.\n"
        "Serves an update-server directory written by tavrin-pack over HTTP GET (with range\n"
        "requests), loose script files as the network script source (POST <script-base><file>),\n"
        "and a TCP game server speaking 4-byte little-endian length frames (echo, login, chat,\n"
        "ping; see docs/devserver-protocol.md). Ports 0 pick free ports; the chosen ports are\n"
        "printed on start-up and written to --port-file. Stops on SIGINT or SIGTERM.",
        "tavrin-devserver"};
    // Must be declared before the parse and stay in place until it ends, because the parser writes
    // through references to it.
    DevServerOptions options;
    addOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // One handler serves both help and errors, since CLI11 derives its help request from
        // ParseError. exit prints the fitting text and returns 0 for help, nonzero for a refused
        // line.
        exitCode = app.exit(e);
        return std::nullopt;
    }
    return options;
}

}  // namespace devserver
