// Bloom: a bright-pass downsample, `iterations` rounds of the two blur passes, then the
// composite of the picture with the bloom texture and the shake offset.
#include "world/MainCamera_RenderImage.h"

#include <string>

#include "platform/render/RenderSystem.h"
#include "world/ScreenEffects.h"

namespace world {

void MainCamera_RenderImage::start() {
    checkScreenEffectSupport(*this);
}

engine::Material* MainCamera_RenderImage::material() {
    return screenEffectMaterial(*this, renderShader.get(), renderMaterial);
}

void MainCamera_RenderImage::onRenderImage(render::RenderTexture& src,
                                           render::RenderTexture& dest) {
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    engine::Material* m = material();
    if (!m) {
        rs.blit(src, dest);
        return;
    }
    render::RenderTexture* bloom = nullptr;
    if (ScreenBloom) {
        // Longer than the short-string buffer: one copy kept, so a frame allocates nothing.
        static const std::string kThreshold = "_LuminanceThreshold";
        m->setFloat(kThreshold, luminanceThreshold);
        m->setFloat("_BloomAmount", bloomAmount);
        const int w = downsampled(src.widthPx(), downSample);
        const int h = downsampled(src.heightPx(), downSample);
        render::RenderTexture* a = &rs.getTemporary(w, h, 0, render::FilterMode::bilinear);
        rs.blit(src, *a, m, 0);
        for (int i = 0; i < iterations; ++i) {
            m->setFloat("_BlurSize", 1.0f + static_cast<float>(i) * blurSpread);
            render::RenderTexture& b = rs.getTemporary(w, h);
            rs.blit(*a, b, m, 1);
            rs.releaseTemporary(*a);
            a = &rs.getTemporary(w, h);
            rs.blit(b, *a, m, 2);
            rs.releaseTemporary(b);
        }
        m->setTexture("_Bloom", a);
        bloom = a;
    }
    m->setFloat("_ShakeAmountX", ScreenShake ? shakeAmountX : 0.0f);
    m->setFloat("_ShakeAmountY", ScreenShake ? shakeAmountY : 0.0f);
    rs.blit(src, dest, m, 3);
    // The bloom texture lives until the composite has been drawn.
    if (bloom) rs.releaseTemporary(*bloom);
}

}  // namespace world
