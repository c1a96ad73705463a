// Temporaries, blits, command lists and post-process chains, as the frame trace shows them.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/CommandList.h"

namespace {

using render::TraceEvent;
using rendertest::Scene;

// Follows render targets through the temporary pool, from direct requests to command lists and
// image effects run by a camera. The pool tests compare addresses and counts to tell reuse from
// creation. The later tests run frames and read the trace, where the number of targets in use
// shows whether each borrower gave its temporaries back, and then check pixels of the result.
TEST(TemporaryPool, ReusesBySizeAndMakesNothingOnceWarm) {
    Scene s;
    render::TemporaryPool& pool = s.rs.pool();
    render::RenderTexture& a = pool.get(64, 32, 0, render::FilterMode::bilinear);
    render::RenderTexture& b = pool.get(64, 32, 0, render::FilterMode::bilinear);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(pool.inUse(), 2);
    EXPECT_TRUE(pool.release(a));
    EXPECT_FALSE(pool.release(a));  // twice
    // The filter mode is no part of the match: a was made bilinear, yet it serves a point request
    // of the same size and depth.
    EXPECT_EQ(&pool.get(64, 32, 0, render::FilterMode::point), &a);
    EXPECT_NE(&pool.get(64, 32, 16, render::FilterMode::point), &a);  // other depth
    const int made = pool.created();
    // The other two targets are in use, so each request can only get b back, which keeps the
    // release in the next round valid.
    for (int i = 0; i < 10; ++i) {
        pool.release(b);
        pool.get(64, 32, 0, render::FilterMode::bilinear);
    }
    EXPECT_EQ(pool.created(), made);
    // Sizes of 0 or less still give a pixel.
    render::RenderTexture& tiny = pool.get(0, -3, 0, render::FilterMode::bilinear);
    EXPECT_EQ(tiny.widthPx(), 1);
    EXPECT_EQ(tiny.heightPx(), 1);
}

TEST(TemporaryPool, DropsTargetsUnusedForAWhile) {
    Scene s;
    render::TemporaryPool& pool = s.rs.pool();
    pool.release(pool.get(8, 8, 0, render::FilterMode::bilinear));
    EXPECT_EQ(pool.size(), 1u);
    // endFrame takes the frame number, so the test jumps past the keep period without running
    // frames.
    pool.endFrame(render::TemporaryPool::kKeepFrames + 5);
    EXPECT_EQ(pool.size(), 0u);
}

TEST(CommandList, RunsAfterOpaqueAndBalancesThePool) {
    Scene s;
    render::Camera& cam = s.camera();
    auto list = std::make_shared<render::CommandList>("grab");
    // Negative sizes divide the camera's size: -1 gives 160 by 90, and -2 below gives 80 by 45.
    list->getTemporary("_Copy", -1, -1);
    list->blit(render::TargetId::active(), "_Copy");
    list->getTemporary("_Half", -2, -2);
    list->blit("_Copy", "_Half");
    list->releaseTemporary("_Copy");
    // The global must be set while the name _Half still stands for a target, so it comes before
    // the release.
    list->setGlobalTexture("_Grabbed", "_Half");
    list->releaseTemporary("_Half");
    cam.addCommandList(render::CameraEvent::afterOpaque, list);
    s.engine.runFrame();
    const render::RenderTrace& t = s.rs.trace();
    auto blits = t.of(TraceEvent::Kind::blit);
    ASSERT_EQ(blits.size(), 2u) << t.text();
    EXPECT_EQ(blits[0]->srcWidth, 160);
    EXPECT_EQ(blits[0]->destWidth, 160);
    EXPECT_EQ(blits[1]->destWidth, 80);
    EXPECT_EQ(blits[1]->destHeight, 45);
    EXPECT_EQ(t.events().back().poolInUse, 0) << t.text();
    // Releasing returned the target to the pool without destroying it, so the global still leads
    // to its picture after the frame.
    engine::Texture* grabbed = s.rs.globals().getTexture("_Grabbed");
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->width(), 80u);
    // The grabbed picture is the cleared background.
    EXPECT_EQ(grabbed->image().at(40, 20)[2], 51);
    cam.removeAllCommandLists();
    s.engine.runFrame();
    EXPECT_TRUE(s.rs.trace().of(TraceEvent::Kind::commandList).empty());
}

// Inverts the picture by way of a half-size temporary, borrowed and returned within one callback.
struct Invert : engine::Component, render::ImageEffect {
    int taken = 0;
    void onRenderImage(render::RenderTexture& src, render::RenderTexture& dest) override {
        render::RenderSystem& rs = render::RenderSystem::of(engine());
        render::RenderTexture& tmp = rs.getTemporary(src.widthPx() / 2, src.heightPx() / 2);
        rs.blit(src, tmp);
        // Steps over four-byte pixels and changes the first three bytes, leaving alpha alone.
        for (std::size_t i = 0; i < tmp.image().pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c) tmp.image().pixels[i + c] = 255 - tmp.image().pixels[i + c];
        rs.blit(tmp, dest);
        if (!keep) rs.releaseTemporary(tmp);
        ++taken;
    }
    // When set, the temporary isn't returned, so the trace counts it as still in use at the
    // callback's end.
    bool keep = false;
};

TEST(ImageEffect, ChainWritesTheCameraPictureAndTracesTheBalance) {
    Scene s;
    render::Camera& cam = s.camera();
    auto& fx = cam.sceneObject().addComponent<Invert>();
    s.engine.runFrame();
    EXPECT_EQ(fx.taken, 1);
    engine::Image im = rendertest::screenImage(s.rs);
    // The background's red is 26, so one inversion gives 229.
    EXPECT_EQ(im.at(10, 10)[0], 255 - 26);
    auto ends = s.rs.trace().of(TraceEvent::Kind::callbackEnd);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->poolInUse, 0);
    EXPECT_EQ(s.rs.pool().inUse(), 0);
    // A callback that keeps a temporary shows in the trace.
    fx.keep = true;
    s.engine.runFrame();
    EXPECT_EQ(s.rs.trace().of(TraceEvent::Kind::callbackEnd)[0]->poolInUse, 1);
    // A second effect runs after the first, on its output.
    fx.keep = false;
    cam.sceneObject().addComponent<Invert>();
    s.engine.runFrame();
    // Two inversions cancel: 26 becomes 229 and then 26 again.
    EXPECT_EQ(rendertest::screenImage(s.rs).at(10, 10)[0], 26);
}

}  // namespace
