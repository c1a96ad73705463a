// The pool of temporary render targets: taken and given back within one callback, reused by
// size, depth and filter, so a warm pool makes no allocation. Targets unused for a while are
// dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/RenderTexture.h"

namespace render {

class TemporaryPool {
public:
    // Frames a free target is kept before its memory goes back.
    static constexpr std::int64_t kKeepFrames = 30;

    explicit TemporaryPool(engine::ObjectRegistry& registry) : registry_(registry) {}
    TemporaryPool(const TemporaryPool&) = delete;
    TemporaryPool& operator=(const TemporaryPool&) = delete;
    ~TemporaryPool();

    // Sides below 1 become 1. The target's pixels are left as the last user left them.
    RenderTexture& get(int width, int height, int depthBits, FilterMode filter);
    // Gives a target back; a target the pool does not lend (or one given back twice) is
    // refused with false.
    bool release(RenderTexture& target);
    bool lent(const RenderTexture& target) const;

    int inUse() const { return inUse_; }
    // Targets the pool has made (its allocations, counted over its life).
    int created() const { return created_; }
    std::size_t size() const { return entries_.size(); }
    void endFrame(std::int64_t frame);

private:
    struct Entry {
        std::unique_ptr<RenderTexture> target;
        bool used = false;
        std::int64_t lastUsed = 0;
    };
    engine::ObjectRegistry& registry_;
    std::vector<Entry> entries_;
    int inUse_ = 0;
    int created_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace render
