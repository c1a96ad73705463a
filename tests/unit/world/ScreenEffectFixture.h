// A small lit scene under a main camera for the camera-effect tests: bright and dark sprites
// over a dark background on layer 0, one sprite on layer 5.
#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Renderer.h"
#include "unit/render/RenderTestSupport.h"

namespace worldtest {

using engine::Color32;

struct EffectScene : rendertest::Scene {
    render::Camera& main;
    std::shared_ptr<engine::CaptureLogSink> log;

    EffectScene() : main(camera("Main Camera")) {
        log = engine.log().capture();
        main.sceneObject().setTag("MainCamera");
        main.orthographicSize = 3;
        addSprite({1, 1, 0.9f, 1}, {-2.0f, 0.8f, 0}, 0, 1.0f);
        addSprite({0.2f, 0.6f, 1, 1}, {1.3f, -0.6f, 0}, 0, 1.4f);
        addSprite({0.9f, 0.3f, 0.1f, 1}, {2.6f, 1.2f, -1}, 5, 0.8f);
    }

    render::SpriteRenderer& addSprite(engine::Color c, engine::Vector3 pos, int layer, float size) {
        engine::SceneObject& o = engine.createObject("sprite");
        o.setLayer(layer);
        auto& r = o.addComponent<render::SpriteRenderer>();
        r.texture = engine::Ref<engine::Texture>(
            rs.createTexture(rendertest::makeImage(16, 16, [](int x, int y) {
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                return edge ? Color32{120, 120, 120, 255} : Color32{255, 255, 255, 255};
            })));
        r.pixelsPerUnit = 16.0f / size;
        r.color = c;
        o.transform().setPosition(pos);
        return r;
    }

    engine::Shader& effectShader() { return rs.shader("Tavrin/ScreenEffect"); }

    // Pass numbers of this frame's blits through a material, in order.
    std::vector<int> passes() const {
        std::vector<int> out;
        for (const auto* e : rs.trace().of(render::TraceEvent::Kind::blit))
            if (e->pass >= 0) out.push_back(e->pass);
        return out;
    }
    const render::TraceEvent* lastBlitOfPass(int pass) const {
        const render::TraceEvent* hit = nullptr;
        for (const auto* e : rs.trace().of(render::TraceEvent::Kind::blit))
            if (e->pass == pass) hit = e;
        return hit;
    }
    // Every temporary taken inside a callback was back in the pool when it returned.
    void expectPoolEmptyAfterCallbacks() const {
        auto ends = rs.trace().of(render::TraceEvent::Kind::callbackEnd);
        ASSERT_FALSE(ends.empty()) << rs.trace().text();
        for (const auto* e : ends) EXPECT_EQ(e->poolInUse, 0) << rs.trace().text();
        EXPECT_EQ(rs.pool().inUse(), 0);
    }
};

}  // namespace worldtest
