// Helper process for the crash-safety test: replaces one update file over and over, alternating
// two contents, until it is killed. Usage: resources_crash_writer ROOT NAME
#include <cstdio>
#include <string>

#include "CrashPayloads.h"
#include "resources/BaseUtil.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ROOT NAME\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    engine::AppInfo app;
    app.setPlatform(engine::Platform::LinuxPlayer);
    app.setDataDir(root + "/Data");
    app.setStreamingAssetsDir(root + "/Data/StreamingAssets");
    resources::BaseUtil::Attach(app);
    const auto payloads = restest::crashPayloads();
    for (std::size_t i = 0;; ++i)
        resources::BaseUtil::SaveFileToUpdateDir(argv[2], "data", payloads[i % 2]);
}
