// tavrin-devserver: one loopback process serving updates, loose scripts and a game server.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include <fmt/format.h>

#include "DevServerOptions.h"
#include "GameServer.h"
#include "UpdateServer.h"
#include "VendorServer.h"

namespace {
std::mutex gOutputLock;  // the servers log from their own threads

// One lock around the line and its newline keeps output from different server threads from mixing.
void logLine(bool quiet, const std::string& line) {
    if (quiet) return;
    std::lock_guard lock(gOutputLock);
    std::cout << line << '\n' << std::flush;
}

// Ignores the quiet option, so the addresses and the closing summary are printed in either case.
void announce(const std::string& line) {
    std::lock_guard lock(gOutputLock);
    std::cout << line << '\n' << std::flush;
}
}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto parsed = devserver::parseOptions(argc, argv, exitCode);
    // No options means there is nothing to run; parseOptions has then chosen the exit code.
    if (!parsed) return exitCode;
    const devserver::DevServerOptions& o = *parsed;

    // sigwait below needs these signals blocked in all threads, and a new thread inherits the mask
    // of the one that starts it. A thread left unblocked could take the signal and end the process
    // without the orderly stop.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any server thread starts

    auto log = [quiet = o.quiet](const std::string& line) { logLine(quiet, line); };
    try {
        // Constructing binds the port and start() begins serving, so a port in use ends in the
        // catch below with exit code 1.
        devserver::UpdateServer http({o.updateDir, o.scriptDir, o.scriptBase, o.httpPort}, log);
        std::unique_ptr<devserver::GameServer> game;
        if (!o.noGame) game = std::make_unique<devserver::GameServer>(o.tcpPort, o.maxFrame, log);
        http.start();
        if (game) game->start();
        std::unique_ptr<devserver::VendorServer> vendor;
        if (!o.noVendor) {
            vendor = std::make_unique<devserver::VendorServer>(
                devserver::VendorServerOptions{o.vendorPort, o.voiceDir}, log);
            vendor->start();
        }

        announce(fmt::format("tavrin-devserver: http://127.0.0.1:{}/", http.port()));
        if (!o.updateDir.empty()) announce("tavrin-devserver: updates from " + o.updateDir);
        if (!o.scriptDir.empty())
            announce(fmt::format("tavrin-devserver: scripts at http://127.0.0.1:{}{} from {}",
                                 http.port(), o.scriptBase, o.scriptDir));
        if (game)
            announce(fmt::format("tavrin-devserver: game server tcp://127.0.0.1:{}", game->port()));
        if (vendor)
            announce(fmt::format("tavrin-devserver: vendor services http://127.0.0.1:{}/vendor/",
                                 vendor->port()));
        // Written once every enabled server has its port, so ports picked by the system appear as
        // real numbers. A server that is switched off is listed as 0.
        if (!o.portFile.empty()) {
            std::ofstream out(o.portFile);
            out << "http=" << http.port() << "\ntcp=" << (game ? game->port() : 0) << "\n";
            out << "vendor=" << (vendor ? vendor->port() : 0) << "\n";
        }

        int received = 0;
        // The main thread sleeps here while the servers work on their own threads, until SIGINT or
        // SIGTERM arrives.
        sigwait(&stopSignals, &received);
        // The servers are stopped before their counters are read for the summary.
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
