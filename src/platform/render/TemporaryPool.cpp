// Temporary render target pool.
#include "platform/render/TemporaryPool.h"

#include <algorithm>

namespace render {

TemporaryPool::~TemporaryPool() = default;

RenderTexture& TemporaryPool::get(int width, int height, int depthBits, FilterMode filter) {
    // Clamped before the search, so a request for 0 x 0 finds a free 1 x 1 target again.
    width = std::max(width, 1);
    height = std::max(height, 1);
    depthBits = std::max(depthBits, 0);
    for (Entry& e : entries_) {
        RenderTexture& t = *e.target;
        // The filter is not compared, since a reused target is given the requested one below.
        if (e.used || t.widthPx() != width || t.heightPx() != height || t.depthBits() != depthBits)
            continue;
        e.used = true;
        e.lastUsed = frame_;
        t.setFilter(filter);
        t.create();
        ++inUse_;
        return t;
    }
    auto target = std::make_unique<RenderTexture>(width, height, depthBits, filter);
    target->setName("TempBuffer " + std::to_string(entries_.size()));
    target->create();
    registry_.add(*target);
    // Entries own their targets by pointer, so references already lent stay valid when the vector
    // grows or moves its entries.
    entries_.push_back({std::move(target), true, frame_});
    ++inUse_;
    ++created_;
    return *entries_.back().target;
}

bool TemporaryPool::release(RenderTexture& target) {
    for (Entry& e : entries_)
        if (e.target.get() == &target) {
            // A second return stops here, before inUse_ could be lowered twice for one loan.
            if (!e.used) return false;
            e.used = false;
            e.lastUsed = frame_;
            --inUse_;
            return true;
        }
    return false;
}

bool TemporaryPool::lent(const RenderTexture& target) const {
    for (const Entry& e : entries_)
        if (e.target.get() == &target) return e.used;
    return false;
}

void TemporaryPool::endFrame(std::int64_t frame) {
    frame_ = frame;
    // Lent targets stay whatever their age. One released while frame_ is 10 survives frame 40 (30
    // is not above 30) and is destroyed at 41.
    std::erase_if(entries_,
                  [&](const Entry& e) { return !e.used && frame - e.lastUsed > kKeepFrames; });
}

}  // namespace render
