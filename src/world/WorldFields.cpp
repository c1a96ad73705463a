// Field tables of the world components that scenes author rather than scripts: the bloom on
// the city's camera comes with the camera, as its settings do.
#include "world/WorldFields.h"

#include <string>

#include "platform/engine/FieldRegistry.h"
#include "platform/render/RenderSystem.h"
#include "world/MainCamera_RenderImage.h"

namespace world {

namespace {

// A shader is not an object of the file: the field names its program, and the renderer's
// shader of that name is taken (an unknown program gives a shader the effect cannot use, so
// the picture passes through unchanged).
std::string renderShaderName(const MainCamera_RenderImage& fx) {
    return fx.renderShader ? fx.renderShader->programName() : std::string();
}

void setRenderShader(MainCamera_RenderImage& fx, const std::string& program) {
    if (program.empty()) {
        fx.renderShader.reset();
        return;
    }
    fx.renderShader =
        engine::Ref<engine::Shader>(render::RenderSystem::of(fx.engine()).shader(program));
}

}  // namespace

void registerFields(engine::FieldRegistry& fields) {
    using B = MainCamera_RenderImage;
    fields.define<B>("MainCamera_RenderImage")
        .property<std::string>("renderShader", &renderShaderName, &setRenderShader)
        .field("ScreenBloom", &B::ScreenBloom)
        .field("downSample", &B::downSample)
        .field("iterations", &B::iterations)
        .field("blurSpread", &B::blurSpread)
        .field("luminanceThreshold", &B::luminanceThreshold)
        .field("bloomAmount", &B::bloomAmount)
        .field("ScreenShake", &B::ScreenShake)
        .field("shakeAmountX", &B::shakeAmountX)
        .field("shakeAmountY", &B::shakeAmountY);
}

}  // namespace world
