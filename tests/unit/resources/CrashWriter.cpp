// Helper process for the crash-safety test: replaces one update file over and over, alternating
// two contents, until it is killed. Usage: resources_crash_writer DATA_DIR NAME
#include <cstdio>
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
    // The other content first, so that even an early kill can leave either of the two.
    for (std::size_t i = 1;; ++i)
        resources::BaseUtil::SaveFileToUpdateDir(argv[2], "data", payloads[i % 2]);
}
