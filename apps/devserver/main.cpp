// tavrin-devserver: one loopback process serving updates, loose scripts and a game server.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "GameServer.h"
#include "UpdateServer.h"
#include "VendorServer.h"

namespace {
std::mutex gOutputLock;  // the servers log from their own threads

void logLine(bool quiet, const std::string& line) {
    if (quiet) return;
    std::lock_guard lock(gOutputLock);
    std::cout << line << '\n' << std::flush;
}

void announce(const std::string& line) {
    std::lock_guard lock(gOutputLock);
    std::cout << line << '\n' << std::flush;
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Development server for Tavrin games, bound to 127.0.0.1 only.\n"
        "Serves an update-server directory written by tavrin-pack over HTTP GET (with range\n"
        "requests), loose script files as the network script source (POST <script-base><file>),\n"
        "and a TCP game server speaking 4-byte little-endian length frames (echo, login, chat,\n"
        "ping; see docs/devserver-protocol.md). Ports 0 pick free ports; the chosen ports are\n"
        "printed on start-up and written to --port-file. Stops on SIGINT or SIGTERM.",
        "tavrin-devserver"};
    std::string updateDir, scriptDir, scriptBase = "/lua/", portFile;
    uint16_t httpPort = 0, tcpPort = 0;
    uint32_t maxFrame = 4u << 20;
    bool quiet = false, noGame = false;
    uint16_t vendorPort = 0;
    bool noVendor = false;
    std::string voiceDir;
    app.add_option("--update-dir", updateDir, "Update-server directory to serve over HTTP GET")
        ->check(CLI::ExistingDirectory);
    app.add_option("--script-dir", scriptDir, "Directory of loose scripts for the network source")
        ->check(CLI::ExistingDirectory);
    app.add_option("--script-base", scriptBase, "URL path prefix of the script source")
        ->capture_default_str();
    app.add_option("--http-port", httpPort,
                   "HTTP port (0 = pick a free one; fix it so a script URL survives a restart)")
        ->capture_default_str();
    app.add_option("--tcp-port,--game-port", tcpPort,
                   "Game server port (0 = pick a free one; fix it so clients keep their address "
                   "across restarts)")
        ->capture_default_str();
    app.add_option("--max-frame", maxFrame, "Largest frame payload accepted, in bytes")
        ->capture_default_str();
    app.add_flag("--no-game", noGame, "Do not start the TCP game server");
    app.add_option("--vendor-port", vendorPort,
                   "Port of the simulated vendor services (accounts, payments, push, sharing, "
                   "voice messages; 0 = pick a free one)")
        ->capture_default_str();
    app.add_flag("--no-vendor", noVendor, "Do not start the simulated vendor services");
    app.add_option("--voice-dir", voiceDir,
                   "Where the vendor services keep voice messages (default: a temporary one)");
    app.add_option("--port-file", portFile,
                   "Write 'http=PORT', 'tcp=PORT' and 'vendor=PORT' lines to this file");
    app.add_flag("-q,--quiet", quiet, "Print only the start-up lines and the final account");
    CLI11_PARSE(app, argc, argv);

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any server thread starts

    auto log = [quiet](const std::string& line) { logLine(quiet, line); };
    try {
        devserver::UpdateServer http({updateDir, scriptDir, scriptBase, httpPort}, log);
        std::unique_ptr<devserver::GameServer> game;
        if (!noGame) game = std::make_unique<devserver::GameServer>(tcpPort, maxFrame, log);
        http.start();
        if (game) game->start();
        std::unique_ptr<devserver::VendorServer> vendor;
        if (!noVendor) {
            vendor = std::make_unique<devserver::VendorServer>(
                devserver::VendorServerOptions{vendorPort, voiceDir}, log);
            vendor->start();
        }

        announce(fmt::format("tavrin-devserver: http://127.0.0.1:{}/", http.port()));
        if (!updateDir.empty()) announce("tavrin-devserver: updates from " + updateDir);
        if (!scriptDir.empty())
            announce(fmt::format("tavrin-devserver: scripts at http://127.0.0.1:{}{} from {}",
                                 http.port(), scriptBase, scriptDir));
        if (game)
            announce(fmt::format("tavrin-devserver: game server tcp://127.0.0.1:{}", game->port()));
        if (vendor)
            announce(fmt::format("tavrin-devserver: vendor services http://127.0.0.1:{}/vendor/",
                                 vendor->port()));
        if (!portFile.empty()) {
            std::ofstream out(portFile);
            out << "http=" << http.port() << "\ntcp=" << (game ? game->port() : 0) << "\n";
            out << "vendor=" << (vendor ? vendor->port() : 0) << "\n";
        }

        int received = 0;
        sigwait(&stopSignals, &received);
        http.stop();
        if (game) game->stop();
        if (vendor) vendor->stop();
        announce(
            fmt::format("tavrin-devserver: stopped; {} files and {} scripts served, {} "
                        "connections, {} frames handled",
                        http.filesServed(), http.scriptsServed(),
                        game ? game->connectionsAccepted() : 0, game ? game->framesHandled() : 0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrin-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
