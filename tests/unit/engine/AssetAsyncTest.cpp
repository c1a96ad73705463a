// Async bundle and asset loads: worker threads read and decode, the frame loop hands results
// over, routines await them and callers poll them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AssetTestUtil.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"

namespace engine {
namespace {

using testing::AssetEngine;
using testing::TempDir;

// Runs frames until `done` holds (workers are real threads, so this waits in real time).
template <class Pred>
bool runUntil(Engine& engine, Pred done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    // The limit turns a hang into a false result that the caller can assert on. The steady clock
    // is not affected by changes to the system time.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine.runFrame();
        // Leaves the workers some processor time instead of spinning through frames.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Holds every worker of the pool until released, so a test controls when work can run.
class WorkerGate {
public:
    // Submits one blocking task per thread. A held thread cannot take a second task, so once
    // holding_ equals the thread count the whole pool is occupied. The constructor returns only
    // then, and work submitted afterwards has to wait for release().
    explicit WorkerGate(WorkerPool& pool) {
        for (std::size_t i = 0; i < pool.threadCount(); ++i)
            pool.submit(
                [this] {
                    std::unique_lock lock(m_);
                    ++holding_;
                    // One condition variable serves the constructor, the held tasks and the
                    // destructor, each waiting for something different. Waking a single waiter
                    // could pick the wrong one, hence notify_all throughout.
                    cv_.notify_all();
                    // Waiting gives up the lock, which lets the other workers come in and count
                    // themselves.
                    cv_.wait(lock, [this] { return open_; });
                    --holding_;
                    cv_.notify_all();
                },
                {});
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return holding_ == pool.threadCount(); });
    }
    // Waits for the held workers to leave, so the gate's lock outlives every use of it.
    ~WorkerGate() {
        // Harmless if a test has released the gate already, since open_ is only ever set to true.
        // For the same reason a gate cannot be closed again.
        release();
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return holding_ == 0; });
    }
    void release() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    // Guards holding_ and open_, which the workers and the test thread both use.
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t holding_ = 0;
    bool open_ = false;
};

// Filled in by openAndLoad through a pointer, so it must outlive the routine. `done` is set last
// on both paths, and a test that sees it true can read the other fields.
struct RoutineResult {
    bool done = false;
    std::string bundleName;
    std::string text;
    std::uint32_t textureWidth = 0;
    std::string error;
};

// `path` is taken by value because the coroutine keeps its own copy across suspensions, and a
// caller may pass a temporary. The objects behind `assets` and `out` are not copied and have to
// stay alive until the routine ends.
Routine openAndLoad(AssetSystem* assets, std::string path, RoutineResult* out) {
    auto open = assets->loadFromFileAsync(path);
    co_await *open;
    AssetBundle* bundle = open->bundle();
    // A failed open completes the await like a successful one; the null bundle is what tells them
    // apart.
    if (bundle == nullptr) {
        out->error = open->error();
        out->done = true;
        co_return;
    }
    out->bundleName = bundle->name();
    auto text = bundle->loadAsync("Hero.lua.bytes", AssetType::text);
    auto tex = bundle->loadAsync("hero.png");  // two loads in flight at once
    co_await *text;
    co_await *tex;
    // If the asset is missing or of another type, the field keeps its default and the test's
    // comparison fails.
    if (auto* t = text->asset<TextAsset>()) out->text = std::string(t->text());
    if (auto* t = tex->asset<Texture>()) out->textureWidth = t->width();
    out->done = true;
}

TEST(AssetAsync, RoutinesAwaitBundleAndAssetLoads) {
    AssetEngine e;
    TempDir dir;
    std::string path = dir.file("hero.bundle");
    testing::writeBytes(path, testing::build(testing::everyTypeBundle()));
    RoutineResult result;
    e.engine.startRoutine(openAndLoad(&e.assets(), path, &result));
    // No frame has run since the start, so no load result can have been handed over yet.
    EXPECT_FALSE(result.done);
    ASSERT_TRUE(runUntil(e.engine, [&] { return result.done; }));
    EXPECT_EQ("", result.error);
    EXPECT_EQ("hero.bundle", result.bundleName);
    EXPECT_EQ("return { hp = 10 }\n", result.text);
    EXPECT_EQ(8u, result.textureWidth);

    RoutineResult missing;
    e.engine.startRoutine(openAndLoad(&e.assets(), dir.file("none.bundle"), &missing));
    ASSERT_TRUE(runUntil(e.engine, [&] { return missing.done; }));
    EXPECT_NE(std::string::npos, missing.error.find("none.bundle")) << missing.error;
}

TEST(AssetAsync, ManyLoadsInFlightNeverBlockTheFrameLoopInRealTime) {
    AssetEngine e;
    // Fixed-step frames wait for the work instead (the test below).
    e.engine.clock().setMode(ClockMode::RealTime);
    TempDir dir;
    const int kBundles = 40;
    for (int i = 0; i < kBundles; ++i) {
        BundleBuilder b;
        b.addText("n.txt", std::to_string(i));
        std::string error;
        ASSERT_TRUE(b.writeFile(dir.file(std::to_string(i)), error)) << error;
    }
    std::vector<std::shared_ptr<BundleLoadOperation>> ops;
    {
        // The gate is taken before any load is requested, so none of them can progress during the
        // five frames. Leaving this block opens it.
        WorkerGate gate(e.assets().workers());
        for (int i = 0; i < kBundles; ++i)
            ops.push_back(e.assets().loadFromFileAsync(dir.file(std::to_string(i))));
        const auto frames = e.engine.clock().frameCount();
        e.engine.runFrames(5);  // returns although no worker can make progress
        EXPECT_EQ(frames + 5, e.engine.clock().frameCount());
        for (const auto& op : ops) {
            EXPECT_FALSE(op->isDone());
            EXPECT_LT(op->progress(), 1.0f);
        }
    }
    ASSERT_TRUE(runUntil(e.engine, [&] {
        return std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->isDone(); });
    }));
    for (int i = 0; i < kBundles; ++i) {
        ASSERT_NE(nullptr, ops[i]->bundle()) << ops[i]->error();
        EXPECT_FLOAT_EQ(1.0f, ops[i]->progress());
        // Each bundle holds its own number as text, so a result attached to the wrong operation
        // would show up here.
        EXPECT_EQ(std::to_string(i), ops[i]->bundle()->load<TextAsset>("n.txt")->text());
    }
    EXPECT_EQ(std::size_t(kBundles), e.assets().bundles().size());
    // The gate's own tasks count as pending until their (empty) completions are drained.
    EXPECT_TRUE(runUntil(e.engine, [&] { return e.assets().pendingOperations() == 0; }));
}

TEST(AssetAsync, FixedStepFramesHandOverWorkOfTheFrameBeforeHoweverSlowItIs) {
    AssetEngine e;
    ASSERT_EQ(ClockMode::FixedStep, e.engine.clock().mode());
    TempDir dir;
    for (int i = 0; i < 6; ++i) {
        BundleBuilder b;
        b.addText("n.txt", std::to_string(i));
        std::string error;
        ASSERT_TRUE(b.writeFile(dir.file(std::to_string(i)), error)) << error;
    }
    e.engine.runFrame();
    std::vector<std::shared_ptr<BundleLoadOperation>> ops;
    double waited = 0;
    {
        auto gate = std::make_unique<WorkerGate>(e.assets().workers());
        for (int i = 0; i < 6; ++i)
            ops.push_back(e.assets().loadFromFileAsync(dir.file(std::to_string(i))));
        // The workers are held for a while; the next frame waits for them.
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            gate->release();
        });
        const auto start = std::chrono::steady_clock::now();
        // A single frame, unlike runUntil: it has to block until the opener releases the gate and
        // then hand over all six loads.
        e.engine.runFrame();
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The opener uses `gate`, so it must finish before the block destroys it.
        opener.join();
    }
    // The opener may begin its 150 ms sleep before the start time is read, so the measured wait
    // can be somewhat shorter. The bound of 0.1 s leaves room for that.
    EXPECT_GE(waited, 0.1);
    std::vector<std::string> names;
    for (const auto& op : ops) {
        ASSERT_TRUE(op->isDone());
        ASSERT_NE(nullptr, op->bundle()) << op->error();
        names.push_back(op->bundle()->name());
    }
    // Opened in the order asked for, whichever worker was first.
    std::vector<std::string> bundles;
    for (AssetBundle* b : e.assets().bundles()) bundles.push_back(b->name());
    // `names` follows the order of the requests and `bundles` the order in the asset system; the
    // two must agree.
    EXPECT_EQ(names, bundles);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3", "4", "5"}), bundles);
}

TEST(AssetAsync, ResultsAreHandedOverOnlyInTheFrameLoop) {
    AssetEngine e;
    auto op = e.assets().loadFromMemoryAsync(testing::build(testing::everyTypeBundle()), "mem");
    // Give the worker ample time: without a frame the result must still not be visible.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (e.assets().workers().unfinishedWork() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Fails here if the loop above ran out of time, so the checks that follow are about finished
    // work that no frame has collected.
    ASSERT_EQ(0u, e.assets().workers().unfinishedWork());
    EXPECT_GE(e.assets().workers().readyCompletions(), 1u);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(0.0f, op->progress());  // progress too is published by the frame loop
    EXPECT_TRUE(e.assets().bundles().empty());
    ASSERT_TRUE(runUntil(e.engine, [&] { return op->isDone(); }));
    ASSERT_NE(nullptr, op->bundle()) << op->error();
    EXPECT_EQ("mem", op->bundle()->name());
}

TEST(AssetAsync, FailuresCompleteWithAReason) {
    AssetEngine e;
    // This failure is waited for with frames, whereas the two loadAsync requests below must be
    // complete without one.
    auto bad = e.assets().loadFromMemoryAsync(Bytes{1, 2, 3});
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    // Requests the index can refuse complete at once.
    auto missing = b->loadAsync("nothing");
    // The asset exists, but as a texture, so asking for a text is refused.
    auto wrongType = b->loadAsync("hero.png", AssetType::text);
    EXPECT_TRUE(missing->isDone());
    EXPECT_NE(std::string::npos, missing->error().find("no asset named 'nothing'"));
    EXPECT_NE(std::string::npos, wrongType->error().find("not a text"));
    ASSERT_TRUE(runUntil(e.engine, [&] { return bad->isDone(); }));
    EXPECT_EQ(nullptr, bad->bundle());
    // The load was given no name, so the reason speaks of memory instead.
    EXPECT_NE(std::string::npos, bad->error().find("from memory")) << bad->error();
}

TEST(AssetAsync, UnloadingTheBundleFailsLoadsInFlight) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    std::shared_ptr<AssetLoadOperation> op;
    {
        // Holding the workers ensures that the load is still waiting when the bundle is unloaded.
        // Otherwise it might finish first and the test would depend on timing.
        WorkerGate gate(e.assets().workers());
        op = b->loadAsync("hero.png");
        b->unload(true);
    }
    ASSERT_TRUE(runUntil(e.engine, [&] { return op->isDone(); }));
    EXPECT_EQ(nullptr, op->asset());
    EXPECT_NE(std::string::npos, op->error().find("unloaded")) << op->error();
    // The abandoned load must not leave an asset registered.
    EXPECT_EQ(0u, e.assets().assetCount());
}

TEST(AssetAsync, SyncAndAsyncLoadsOfOneAssetShareTheObject) {
    AssetEngine e;
    AssetBundle* b = e.assets().loadFromMemory(testing::build(testing::everyTypeBundle()));
    ASSERT_NE(nullptr, b);
    std::shared_ptr<AssetLoadOperation> op;
    Texture* sync = nullptr;
    {
        // With the workers held, the synchronous load creates the texture first. The asynchronous
        // one finishes later and has to deliver that same object instead of a second copy.
        WorkerGate gate(e.assets().workers());
        op = b->loadAsync("hero.png");
        sync = b->load<Texture>("hero.png");
    }
    ASSERT_TRUE(runUntil(e.engine, [&] { return op->isDone(); }));
    EXPECT_EQ(sync, op->asset());
    EXPECT_EQ(1u, e.assets().assetCount());
    // Already taken: a later async request is done at once with the same object.
    auto again = b->loadAsync("hero.png", AssetType::texture);
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(sync, again->asset());
}

}  // namespace
}  // namespace engine
