// Async operations of the asset system: opening a bundle and loading an asset. Both are
// pollable (isDone, progress) and awaitable by routines; they complete in the frame loop.
#pragma once

#include <atomic>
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
    // next hand-over on. `self` is this operation.
    static void reportWork(const std::shared_ptr<AssetOperation>& self, WorkerPool& pool, float p) {
        self->work_.store(p, std::memory_order_relaxed);
        pool.post([self] {
            if (!self->isDone()) self->setProgress(self->work_.load(std::memory_order_relaxed));
        });
    }
    void complete(std::string error) {
        error_ = std::move(error);
        finish();
    }

private:
    std::atomic<float> work_{0.0f};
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
};

}  // namespace engine
