// Helper process for the crash-safety test: replaces one update file over and over, alternating
// two contents, until it is killed. Usage: resources_crash_writer DATA_DIR NAME
// Writes one byte to standard output once it is about to start writing.
#include <cstdio>
#include <exception>
#include <string>

#include "CrashPayloads.h"
#include "resources/BaseUtil.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR NAME\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1];
    engine::AppInfo app;
    app.setPlatform(engine::Platform::LinuxPlayer);
    app.setDataDir(data);
    app.setStreamingAssetsDir(data + "/StreamingAssets");
    resources::BaseUtil::Attach(app);
    const auto payloads = restest::crashPayloads();
    // Starts with the content the file does not hold, so every completed write flips it.
    const std::string path = resources::BaseUtil::ResUpdateDataPath() + argv[2];
    std::size_t first = 0;
    try {
        first = resources::BaseUtil::md5file(path) == resources::BaseUtil::md5(payloads[0]) ? 1 : 0;
    } catch (const std::exception&) {
    }
    // Tells the parent that start-up is over: its kill timing then covers the writes only.
    std::fputc('r', stdout);
    std::fflush(stdout);
    for (std::size_t i = first;; ++i)
        resources::BaseUtil::SaveFileToUpdateDir(argv[2], "data", payloads[i % 2]);
}
