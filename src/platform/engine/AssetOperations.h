// Async operations of the asset system: opening a bundle and loading an asset. Both are
// pollable (isDone, progress) and awaitable by routines; they complete in the frame loop.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Ref.h"
#include "platform/engine/WorkerPool.h"

namespace engine {

class AssetOperation : public AsyncOperation {
public:
    using AsyncOperation::AsyncOperation;
    // Why the operation failed; empty when it succeeded (or is still running).
    const std::string& error() const { return error_; }

protected:
    friend class AssetSystem;
    friend class AssetBundle;
    // Worker side: how far the work got (read 0.5, decoded 0.9); progress() shows it from the
    // next hand-over on. `self` is this operation. Reports made while one is still queued ride
    // on it: the main thread runs at most one per operation and hand-over, showing the latest.
    static void reportWork(const std::shared_ptr<AssetOperation>& self, WorkerPool& pool, float p) {
        // Sequentially consistent: a report that finds one queued must have its value seen by
        // the queued one, which clears the flag before it reads the value.
        self->work_.store(p);
        if (self->reportQueued_.exchange(true)) return;
        pool.post([self] {
            self->reportQueued_.store(false);
            if (!self->isDone()) self->setProgress(self->work_.load());
        });
    }
    void complete(std::string error) {
        error_ = std::move(error);
        finish();
    }

private:
    std::atomic<float> work_{0.0f};
    std::atomic<bool> reportQueued_{false};
    std::string error_;
};

class BundleLoadOperation : public AssetOperation {
public:
    using AssetOperation::AssetOperation;
    // The opened bundle; null while running, on failure, and once the bundle was unloaded.
    AssetBundle* bundle() const { return bundle_.get(); }

private:
    friend class AssetSystem;
    Ref<AssetBundle> bundle_;
    // The worker's side, kept in the operation so that starting a load costs the main thread
    // one allocation for it: what to open, then what was opened (or why not). The worker
    // writes it, the hand-over reads it after the worker is done.
    std::string source_;  // the file path, or "memory"
    std::string label_;   // the name the bundle gets
    bool fromFile_ = false;
    Bytes bytes_;  // a memory bundle's bytes, until the worker takes them
    std::shared_ptr<const ZipArchive> archive_;
    BundleIndex index_;
    std::string reason_;
};

class AssetLoadOperation : public AssetOperation {
public:
    using AssetOperation::AssetOperation;
    // The loaded asset; null while running, on failure, and once the asset was destroyed.
    Asset* asset() const { return asset_.get(); }
    template <class T>
    T* asset() const {
        return dynamic_cast<T*>(asset_.get());
    }

private:
    friend class AssetBundle;
    Ref<Asset> asset_;
    // The worker's side, as for bundle loads: the archive stays alive while the worker reads
    // it, even if the bundle is unloaded meanwhile.
    std::shared_ptr<const ZipArchive> archive_;
    std::string entryName_;
    AssetType entryType_ = AssetType::text;
    std::string source_;  // the bundle's, for the message should it be unloaded first
    std::unique_ptr<Asset> fresh_;
    std::string reason_;
};

}  // namespace engine
