// tavrin-client: boots the framework on an installed package and runs the frame loop.
#include <cstdio>

#include "ClientOptions.h"
#include "boot/Client.h"
#include "boot/ScriptApiDump.h"
#include "platform/engine/InstallLayout.h"
#include "platform/engine/Version.h"

// Takes the command through parse, early exits, check and run, in that order. --version and
// --dump-api are served before checkClientCommand, so neither needs a data directory nor creates
// the writable ones.
int main(int argc, char** argv) {
    ClientCommand command;
    // Compared with kGoOn, not with zero: printed help returns 0 and must still end the program.
    if (int status = parseClientCommand(argc, argv, command); status != kGoOn) return status;
    if (command.version) {
        std::printf("tavrin-client %s\n", engine::kVersion);
        return 0;
    }
    if (!command.dumpApi.empty()) {
        std::string error;
        if (!boot::dumpScriptApi(command.dumpApi,
                                 engine::runtimeScriptsDir(TAVRIN_CLIENT_RUNTIME_LUA), error))
            return usageError("--dump-api: " + error);
        return 0;
    }
    if (int status = checkClientCommand(command); status != kGoOn) return status;
    return boot::runClient(command.config);
}
