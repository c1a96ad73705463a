// An engine with a resource manager on a package that the real package tool built in a temp
// directory; helpers to step frames until something happened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "GameTree.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "resources/BaseUtil.h"
#include "resources/GameLinks.h"
#include "resources/ResMgr.h"

namespace restest {

class ResFixture : public ::testing::Test {
protected:
    // Packs `tree` as the installed package; call before start().
    pack::PackReport install(const GameTree& tree) { return tree.pack(dir / "src", dataDir()); }
    std::string dataDir() const { return dir / "data"; }

    void start(engine::Platform platform = engine::Platform::LinuxPlayer) {
        auto& app = eng.app();
        app.setPlatform(platform);
        app.setDataDir(dataDir());
        app.setStreamingAssetsDir(dataDir() + "/StreamingAssets");
        app.setPersistentDataDir(dir / "persist");
        app.setTemporaryCacheDir(dir / "cache");
        eng.log().clearSinks();
        log = std::make_shared<engine::CaptureLogSink>();
        eng.log().addSink(log);
        boot = &eng.createObject("Boot");
        boot->keepAcrossSceneLoads();
        mgr = &boot->addComponent<resources::ResMgr>(links);
    }

    // Steps frames until `done` holds (at most `limit` frames); returns the frames stepped.
    // Before each frame the work of the worker threads is let finish, so every file or asset
    // load is handed over at the next frame start and the frame counts are deterministic.
    int runUntil(const std::function<bool()>& done, int limit = 200) {
        int frames = 0;
        while (!done() && frames < limit) {
            step();
            ++frames;
        }
        return frames;
    }
    void step() {
        settleWorkers();
        eng.runFrame();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void settleWorkers() {
        auto& w = eng.assets().workers();
        for (int spins = 0; w.readyCompletions() < w.pending() && spins < 20000; ++spins)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    std::int32_t refCount(const std::string& resPath) const {
        const auto* r = mgr->record(resources::BaseUtil::ToAbFileName(resPath));
        return r ? r->getRefCount() : -1;
    }
    bool loaded(const std::string& resPath) const {
        return mgr->record(resources::BaseUtil::ToAbFileName(resPath)) != nullptr;
    }
    // Open engine bundles read from the file of `resPath`'s bundle.
    int openCopies(const std::string& resPath) {
        const std::string name = resources::BaseUtil::ToAbFileName(resPath);
        int n = 0;
        for (auto* b : eng.assets().bundles())
            if (b->source().size() >= name.size() &&
                b->source().compare(b->source().size() - name.size(), name.size(), name) == 0)
                ++n;
        return n;
    }
    bool logged(const std::string& line) const { return log->contains(line); }

    // Completes what the update directory holds, as the update scripts do last: the file list
    // in the update root names each of its files with its MD5.
    void commitUpdate() const {
        std::string text;
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(resources::BaseUtil::ResUpdateDataPath(), ec)) {
            if (!e.is_regular_file()) continue;
            text += e.path().filename().string() + "|" +
                    resources::BaseUtil::md5file(e.path().string()) + "|" +
                    std::to_string(e.file_size()) + "\n";
        }
        std::string error;
        const bool ok =
            engine::BundleBuilder()
                .addText("datalist.bytes", text)
                .writeFile(resources::BaseUtil::ResUpdatePath() + "datalist.bytes", error);
        EXPECT_TRUE(ok) << error;
    }

    TempDir dir;
    resources::GameLinks* links = nullptr;  // what the manager is given: set before start()
    engine::Engine eng;
    std::shared_ptr<engine::CaptureLogSink> log;
    engine::SceneObject* boot = nullptr;
    resources::ResMgr* mgr = nullptr;
};

}  // namespace restest
