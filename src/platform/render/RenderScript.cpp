// The renderer for scripts: cameras (Camera.main, by name through Util2 and the like), their
// conversions, render textures, materials and the shader globals.
#include "platform/render/RenderScript.h"

#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/Registry.h"

namespace render {

namespace {

engine::Engine& engineFor(lua_State* L) {
    engine::Engine* e = script::engineOf(L);
    if (!e) throw std::runtime_error("render: the script state has no engine");
    return *e;
}

Camera* cameraMain(lua_State* L) {
    return Camera::main(engineFor(L));
}
Camera* cameraCurrent(lua_State* L) {
    return Camera::current(engineFor(L));
}
std::vector<Camera*> cameraAll(lua_State* L) {
    return Camera::allCameras(engineFor(L));
}
int clearFlags(const Camera& c) {
    return static_cast<int>(c.clearFlags);
}
void setClearFlags(Camera& c, int f) {
    if (f < 1 || f > 4) throw std::invalid_argument("clearFlags must be 1..4");
    c.clearFlags = static_cast<ClearFlags>(f);
}
RenderTexture* targetTexture(const Camera& c) {
    return c.targetTexture.get();
}
void setTargetTexture(Camera& c, RenderTexture* t) {
    c.targetTexture = engine::Ref<RenderTexture>(t);
}
void copyFrom(Camera& c, Camera* other) {
    if (!other) throw std::invalid_argument("CopyFrom needs a camera");
    c.copyFrom(*other);
}

RenderTexture* newTarget(lua_State* L, int w, int h, int depth) {
    return &RenderSystem::of(engineFor(L)).createTarget(w, h, depth);
}
int rtWidth(const RenderTexture& t) {
    return t.widthPx();
}
int rtHeight(const RenderTexture& t) {
    return t.heightPx();
}
void rtRelease(RenderTexture& t) {
    t.release();
}

float matGetFloat(const engine::Material& m, const std::string& n) {
    return m.getFloat(n);
}
void matSetFloat(engine::Material& m, const std::string& n, float v) {
    m.setFloat(n, v);
}
void matSetColor(engine::Material& m, const std::string& n, engine::Color c) {
    m.setColor(n, c);
}
engine::Color matGetColor(const engine::Material& m, const std::string& n) {
    return m.getColor(n);
}
void matSetVector(engine::Material& m, const std::string& n, engine::Vector4 v) {
    m.setVector(n, v);
}
void matSetTexture(engine::Material& m, const std::string& n, engine::Texture* t) {
    m.setTexture(n, t);
}
engine::Texture* matGetTexture(const engine::Material& m, const std::string& n) {
    return m.getTexture(n);
}
bool matHas(const engine::Material& m, const std::string& n) {
    return m.hasProperty(n);
}
int matQueue(const engine::Material& m) {
    return m.renderQueue();
}
void matSetQueue(engine::Material& m, int q) {
    m.setRenderQueue(q);
}

void setGlobalFloat(lua_State* L, const std::string& n, float v) {
    RenderSystem::of(engineFor(L)).globals().setFloat(n, v);
}
float getGlobalFloat(lua_State* L, const std::string& n) {
    return RenderSystem::of(engineFor(L)).globals().getFloat(n);
}
void setGlobalColor(lua_State* L, const std::string& n, engine::Color c) {
    RenderSystem::of(engineFor(L)).globals().setColor(n, c);
}
void setGlobalTexture(lua_State* L, const std::string& n, engine::Texture* t) {
    RenderSystem::of(engineFor(L)).globals().setTexture(n, t);
}
int globalLod(lua_State* L) {
    return RenderSystem::of(engineFor(L)).maximumLOD;
}
void setGlobalLod(lua_State* L, int lod) {
    RenderSystem::of(engineFor(L)).maximumLOD = lod;
}
int qualityLevel(lua_State* L) {
    return RenderSystem::of(engineFor(L)).qualityLevel();
}
void setQualityLevel(lua_State* L, int level) {
    RenderSystem::of(engineFor(L)).setQualityLevel(level);
}

engine::Material* rendererMaterial(const Renderer& r) {
    return r.material();
}
void setRendererMaterial(Renderer& r, engine::Material* m) {
    r.setMaterial(m);
}

void setMesh(MeshRenderer& r, const std::string& shape) {
    std::shared_ptr<const Mesh> m = Mesh::shape(shape);
    if (!m)
        throw std::invalid_argument("SetMesh: the shape is quad, box or sphere, not '" + shape +
                                    "'");
    r.mesh = std::move(m);
}

}  // namespace

void registerScriptClasses(script::Registry& r) {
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
    r.cls<RenderTexture>("RenderTexture", "A texture cameras and blits draw into")
        .base<engine::Texture>()
        .factory<&newTarget>("RenderTexture.New(width, height, depth): a render target")
        .readOnly<&rtWidth>("width", "Width in pixels")
        .readOnly<&rtHeight>("height", "Height in pixels")
        .function<&rtRelease>("Release", "Gives up the storage; it is made again when drawn into")
        .end();
    r.cls<engine::Material>("Material", "Shader values and a render queue")
        .base<engine::Asset>()
        .function<&matGetFloat>("GetFloat", "A float property (0 when missing)")
        .function<&matSetFloat>("SetFloat", "Sets a float property")
        .function<&matGetColor>("GetColor", "A colour property (white when missing)")
        .function<&matSetColor>("SetColor", "Sets a colour property")
        .function<&matSetVector>("SetVector", "Sets a vector property")
        .function<&matGetTexture>("GetTexture", "A texture property, or nil")
        .function<&matSetTexture>("SetTexture", "Sets (nil clears) a texture property")
        .function<&matHas>("HasProperty", "Whether the material holds the property")
        .property<&matQueue, &matSetQueue>("renderQueue",
                                           "Drawing queue (above 2500 is transparent)")
        .end();
    r.cls<engine::Shader>("Shader", "A shader program; its statics hold the global shader values")
        .base<engine::Asset>()
        .function<&setGlobalFloat>("SetGlobalFloat", "Sets a global float")
        .function<&getGlobalFloat>("GetGlobalFloat", "A global float (0 when missing)")
        .function<&setGlobalColor>("SetGlobalColor", "Sets a global colour")
        .function<&setGlobalTexture>("SetGlobalTexture", "Sets (nil clears) a global texture")
        .function<&globalLod>("GetGlobalMaximumLOD", "The shaders' global maximum level of detail")
        .function<&setGlobalLod>("SetGlobalMaximumLOD",
                                 "Sets the shaders' global maximum level of detail")
        .end();
    r.library("QualitySettings", "The graphics quality level")
        .function<&qualityLevel>("GetQualityLevel", "The current quality level")
        .function<&setQualityLevel>("SetQualityLevel", "Selects a quality level")
        .end();
    r.cls<Renderer>("Renderer", "Something a scene object draws")
        .base<engine::Component>()
        .component()
        .property<&rendererMaterial, &setRendererMaterial>("material", "The material drawn with")
        .variable<&Renderer::color>("color", "Tint multiplied with the material colour")
        .end();
    r.cls<MeshRenderer>("MeshRenderer", "Draws a simple mesh with the object's transform")
        .base<Renderer>()
        .component()
        .addable()
        .function<&setMesh>("SetMesh", "Selects the mesh: quad, box or sphere")
        .end();
}

}  // namespace render
