// CreateNPCCamera for scripts.
#include "platform/script/Registry.h"
#include "world/CreateNPCCamera.h"
#include "world/WorldScript.h"

namespace world {

// Exposes the background camera component and its tuning values to scripts. Most settings are
// plain variables that the next rendered frame picks up, without a call to apply them. ScreenBlur
// goes through its setter instead, because the flag, the camera and the camera's object have to
// change together.
void registerCreateNPCCamera(script::Registry& r) {
    // downSample differs from the other numbers: it is read when start() builds the background
    // target, so a script must set it before then. The iteration, spread and intensity values
    // matter only while blur is on and the type is 0 or 1. Reading material can create it, which
    // needs bloomShader assigned beforehand.
    r.cls<CreateNPCCamera>("CreateNPCCamera", "The blurred background camera of the main camera")
        .base<engine::Component>()
        .component()
        .addable()
        .function<&CreateNPCCamera::SetBlurType>("SetBlurType",
                                                 "0 Gaussian, 1 box, other values no blur pass")
        .variable<&CreateNPCCamera::bloomShader>("bloomShader", "The screen effect shader")
        .variable<&CreateNPCCamera::downSample>("downSample",
                                                "Divisor of the background texture size")
        .variable<&CreateNPCCamera::iterations>("iterations", "Number of blur iterations")
        .variable<&CreateNPCCamera::blurSpread>("blurSpread",
                                                "Growth of the blur radius per iteration")
        .variable<&CreateNPCCamera::blurIntensity>("blurIntensity",
                                                   "Strength of the background picture")
        .variable<&CreateNPCCamera::ScreenShake>("ScreenShake", "Apply the shake amounts")
        .variable<&CreateNPCCamera::shakeAmountX>("shakeAmountX",
                                                  "Horizontal screen shift while shaking")
        .variable<&CreateNPCCamera::shakeAmountY>("shakeAmountY",
                                                  "Vertical screen shift while shaking")
        .variable<&CreateNPCCamera::saturationVal>("saturationVal",
                                                   "Colour saturation of the picture")
        .property<&CreateNPCCamera::ScreenBlur, &CreateNPCCamera::setScreenBlur>(
            "ScreenBlur", "Switches the background blur camera on or off")
        .readOnly<&CreateNPCCamera::material>("material", "The effect material, made on first use")
        .end();
}

}  // namespace world
