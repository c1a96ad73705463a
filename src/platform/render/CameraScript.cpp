// Camera for scripts: settings, the main and current cameras, and point conversions.
#include <stdexcept>

#include "platform/render/Camera.h"
#include "platform/render/RenderScripts.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

// The static lookups need an engine, which a script does not pass; these wrappers find it from the
// Lua state and forward the call.
Camera* cameraMain(lua_State* L) {
    return Camera::main(engineFor(L));
}
Camera* cameraCurrent(lua_State* L) {
    return Camera::current(engineFor(L));
}
std::vector<Camera*> cameraAll(lua_State* L) {
    return Camera::allCameras(engineFor(L));
}
// Scripts see the enum as its plain number, so the values in ClearFlags are part of the script
// interface and renumbering them would change what existing scripts mean.
int clearFlags(const Camera& c) {
    return static_cast<int>(c.clearFlags);
}
void setClearFlags(Camera& c, int f) {
    // Checked before the cast, so the field can't receive a number without an enumerator from
    // here. A rejected value such as 0 or 5 leaves the old setting in place.
    if (f < 1 || f > 4) throw std::invalid_argument("clearFlags must be 1..4");
    c.clearFlags = static_cast<ClearFlags>(f);
}
// Unwraps the reference, since scripts deal in plain texture pointers; null means the camera draws
// to the screen.
RenderTexture* targetTexture(const Camera& c) {
    return c.targetTexture.get();
}
// Passing null clears the target, after which targetWidth() and targetHeight() fall back to the
// screen's size.
void setTargetTexture(Camera& c, RenderTexture* t) {
    c.targetTexture = engine::Ref<RenderTexture>(t);
}
void copyFrom(Camera& c, Camera* other) {
    // The other camera arrives as a pointer because a script may pass nil, so it is checked before
    // being dereferenced.
    if (!other) throw std::invalid_argument("CopyFrom needs a camera");
    c.copyFrom(*other);
}

}  // namespace

// Plain fields are bound straight to their members. clearFlags and targetTexture go through the
// wrappers above because they need a range check and enum conversion, or wrapping in a Ref. Pixel
// sizes and aspect are read-only since they are computed from the viewport and target on each
// read. The quoted names are what scripts use, so changing one breaks its callers.
void registerCamera(script::Registry& r) {
    r.cls<Camera>("Camera", "A camera drawing the scene objects of its culling mask")
        .base<engine::Component>()
        .component()
        .addable()
        .staticReadOnly<&cameraMain>("main", "The first enabled camera tagged MainCamera, or nil")
        .staticReadOnly<&cameraCurrent>("current", "The camera rendering now, or nil")
        .staticReadOnly<&cameraAll>("allCameras", "Every enabled camera in drawing order")
        .variable<&Camera::fieldOfView>("fieldOfView", "Vertical field of view in degrees")
        .variable<&Camera::orthographic>("orthographic", "Orthographic instead of perspective")
        .variable<&Camera::orthographicSize>("orthographicSize",
                                             "Half the view height (world units)")
        .variable<&Camera::nearClipPlane>("nearClipPlane", "Distance of the near plane")
        .variable<&Camera::farClipPlane>("farClipPlane", "Distance of the far plane")
        .variable<&Camera::depth>("depth", "Drawing order among cameras (lower first)")
        .variable<&Camera::cullingMask>("cullingMask", "Bit n set draws the objects of layer n")
        .property<&clearFlags, &setClearFlags>("clearFlags",
                                               "1 skybox, 2 colour, 3 depth, 4 nothing")
        .variable<&Camera::backgroundColor>("backgroundColor", "Colour the view is cleared to")
        .variable<&Camera::rect>("rect", "Normalised viewport rectangle")
        .property<&targetTexture, &setTargetTexture>(
            "targetTexture", "Render texture drawn into, or nil for the screen")
        .readOnly<&Camera::pixelWidth>("pixelWidth", "Viewport width in pixels")
        .readOnly<&Camera::pixelHeight>("pixelHeight", "Viewport height in pixels")
        .readOnly<&Camera::aspect>("aspect", "Viewport width over height")
        .function<&Camera::worldToScreenPoint>("WorldToScreenPoint",
                                               "World point to screen pixels (z = distance)")
        .function<&Camera::screenToWorldPoint>("ScreenToWorldPoint",
                                               "Screen pixels and distance to a world point")
        .function<&Camera::worldToViewportPoint>("WorldToViewportPoint",
                                                 "World point to viewport 0..1")
        .function<&Camera::viewportToWorldPoint>("ViewportToWorldPoint",
                                                 "Viewport 0..1 and distance to a world point")
        .function<&Camera::screenToViewportPoint>("ScreenToViewportPoint",
                                                  "Screen pixels to viewport 0..1")
        .function<&Camera::viewportToScreenPoint>("ViewportToScreenPoint",
                                                  "Viewport 0..1 to screen pixels")
        .function<&copyFrom>("CopyFrom", "Takes every setting and the pose of another camera")
        .end();
}

}  // namespace render
