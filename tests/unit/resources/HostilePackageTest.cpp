// Hostile package contents: a manifest from the update server naming bundles outside the
// bundle directory, and a FIFO where a bundle file should be.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ResFixture.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/Prefab.h"
#include "resources/SafeName.h"

using resources::BaseUtil;
using resources::ResMgr;
namespace fs = std::filesystem;

namespace {

restest::GameTree heroTree() {
    restest::GameTree t;
    t.resources["UI/Hero.prefab"] = restest::prefabJson("Hero");
    t.resources["UI/sheet.txt"] = "sheet";
    t.deps = R"({"UI/Hero.prefab": ["UI/sheet.txt"]})";
    return t;
}

class HostilePackage : public restest::ResFixture {
protected:
    std::string upd(const std::string& file) const { return BaseUtil::ResUpdateDataPath() + file; }
};

TEST_F(HostilePackage, ManifestNamesLeavingTheBundleDirectoryAreRefusedAndTheLoadFails) {
    install(heroTree());
    start();
    // A bundle the manifest would reach by walking out of the update directory.
    const std::string outside = dir / "outside";
    fs::create_directories(outside);
    fs::copy_file(dataDir() + "/StreamingAssets/data/" + BaseUtil::ToAbFileName("UI/sheet.txt"),
                  outside + "/evilbundle");
    const std::string hero = BaseUtil::ToAbFileName("UI/Hero.prefab");
    const char* names[] = {"../../../outside/evilbundle", "/etc/passwd", "sub/evil", "..", ""};
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        engine::BundleManifest::DependencyMap all;
        all[hero] = {bad};
        all[bad] = {};
        engine::BundleManifest manifest(all);
        std::string error;
        fs::create_directories(BaseUtil::ResUpdateDataPath());
        ASSERT_TRUE(
            engine::BundleBuilder().addManifest(manifest).writeFile(upd("mainbundles"), error))
            << error;
        commitUpdate();
        ResMgr::ReInitMgr();
        log->clear();
        // The dependency's load fails; the main bundle itself is loaded as usual.
        ResMgr::LoadPrefab("UI/Hero.prefab", false);
        EXPECT_TRUE(logged(std::string("[E] bundle name refused: \"") + bad + "\" (" +
                           resources::fileNameProblem(bad) + ")"));
        for (auto* b : eng.assets().bundles())
            EXPECT_EQ(b->source().find("outside"), std::string::npos);
        EXPECT_FALSE(mgr->record(bad));
        ResMgr::UnloadAllAbFiles2();
    }
}

// Ends the process when the scope is not left within `seconds`: a blocked open never returns.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                  std::fprintf(stderr, "blocked on a FIFO\n");
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

TEST_F(HostilePackage, AFifoInPlaceOfABundleFailsTheLoadInsteadOfBlocking) {
    install(heroTree());
    start();
    const std::string sheet = BaseUtil::ToAbFileName("UI/sheet.txt");
    const std::string packed = BaseUtil::ResLocalDataPath() + sheet;
    fs::remove(packed);
    ASSERT_EQ(::mkfifo(packed.c_str(), 0600), 0);
    Watchdog watchdog(20);
    ResMgr::LoadPrefab("UI/Hero.prefab", false);  // the dependency fails, as a bad file does
    EXPECT_TRUE(
        logged("[E] 加载一个资源失败，名字=" + sheet + ", from=依赖, from2=UI/Hero.prefab"));
    // Hashing a file (GetResMd5Info, downloads) opens it too.
    std::string error;
    try {
        BaseUtil::md5file(packed);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
