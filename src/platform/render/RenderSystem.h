// The renderer of one engine: cameras and renderers, pass programs, global shader values, the
// temporary target pool, blits, the back buffer and the frame trace. Installed on the engine
// as a service (RenderSystem::of) and run in the engine's render phase.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Material.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Vector2.h"
#include "platform/render/CameraHooks.h"
#include "platform/render/CommandList.h"
#include "platform/render/PassProgram.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderTrace.h"
#include "platform/render/ShaderValues.h"
#include "platform/render/TemporaryPool.h"

namespace engine {
class Engine;
struct Matrix4x4;
}  // namespace engine

namespace render {

class Camera;
class Renderer;
struct Mesh;

class RenderSystem {
public:
    // The engine's render system, made and installed on first use.
    static RenderSystem& of(engine::Engine& engine);

    explicit RenderSystem(engine::Engine& engine);
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    ~RenderSystem();

    engine::Engine& engine() const { return engine_; }
    RenderDevice& device() { return *device_; }
    ProgramLibrary& programs() { return programs_; }
    ShaderValues& globals() { return globals_; }
    TemporaryPool& pool() { return pool_; }
    RenderTrace& trace() { return trace_; }
    // The back buffer: the screen's size, drawn by cameras without a target texture.
    RenderTexture& screen();

    // Device abilities (tests switch them off) and quality settings.
    bool supportsImageEffects = true;
    bool supportsRenderTextures = true;
    int qualityLevel() const { return qualityLevel_; }
    void setQualityLevel(int level) { qualityLevel_ = level; }
    // The shaders' global maximum level of detail.
    int maximumLOD = 600;
    // A shader is supported when a pass program exists for its program name.
    bool isSupported(const engine::Shader* shader) const;

    // Objects made at run time, owned here and registered for handles.
    engine::Shader& shader(std::string_view programName);
    engine::Material& createMaterial(engine::Shader& shader);
    engine::Texture& createTexture(engine::Image image);
    RenderTexture& createTarget(int width, int height, int depthBits = 0,
                                FilterMode filter = FilterMode::bilinear);
    // Drops an object made here (no effect on others).
    void destroy(engine::Object& object);

    // Temporaries, traced.
    RenderTexture& getTemporary(int width, int height, int depthBits = 0,
                                FilterMode filter = FilterMode::bilinear);
    void releaseTemporary(RenderTexture& target);

    // Copies `src` into `dest` through the material's pass (pass < 0 or no material: a plain
    // scaled copy). Traced with sizes, pass and the material's values.
    void blit(const engine::Texture& src, RenderTexture& dest,
              const engine::Material* material = nullptr, int pass = -1);
    // A copy through a multi-tap pass, with tap offsets in source pixels.
    void blitMultiTap(const engine::Texture& src, RenderTexture& dest,
                      const engine::Material& material, int pass,
                      std::span<const engine::Vector2> taps);
    void setGlobalTexture(const std::string& name, engine::Texture* texture);

    // Cameras, renderers and listeners enter and leave as they are enabled and disabled.
    void addCamera(Camera& c);
    void removeCamera(Camera& c);
    void addRenderer(Renderer& r);
    void removeRenderer(Renderer& r);
    void addListener(engine::Component& owner, CameraListener& listener);
    void removeListener(CameraListener& listener);
    // Enabled cameras on active objects, in drawing order (depth, then the order they came).
    std::vector<Camera*> cameras() const;
    Camera* currentCamera() const { return current_; }
    // The target the current camera draws into now (the screen outside rendering).
    RenderTexture& activeTarget();

    // Every camera in order (the engine's render phase calls this once a frame).
    void renderFrame();
    void render(Camera& camera);
    // The engine's screen overlay (gui::ScreenOverlay), over the back buffer; the engine's GUI
    // phase calls this once a frame, after the passes that filled it.
    void drawOverlay();

    // Drawing inside a camera's pass (renderers call these).
    void drawMesh(Camera& camera, const Mesh& mesh, const engine::Matrix4x4& model,
                  const Renderer& renderer, const engine::Texture* texture);
    // A quad given by world corners (bottom-left, top-left, top-right, bottom-right) and
    // texture coordinates of the same corners.
    void drawQuad(Camera& camera, const engine::Vector3 (&corners)[4],
                  const engine::Vector2 (&uv)[4], const RasterState& state);
    RasterState stateFor(const Renderer& renderer, const engine::Texture* texture,
                         const Camera& camera);

    // Reads a rectangle of the screen (pixels, bottom-left origin; clipped to the screen) into
    // an RGB (3 channels) or RGBA (4) image, rows top to bottom.
    struct Picture {
        int width = 0, height = 0, channels = 3;
        std::vector<std::uint8_t> bytes;
    };
    Picture readScreen(engine::Rect rect, int channels = 3);

private:
    struct Listener {
        engine::Ref<engine::Component> owner;
        CameraListener* listener;
    };
    void runCommandLists(Camera& camera, CameraEvent at, RenderTexture& active);
    void runCommandList(Camera& camera, const CommandList& list, RenderTexture& active);
    void drawRenderers(Camera& camera, bool opaque, const std::vector<Renderer*>& visible);
    void callListeners(Camera& camera, void (CameraListener::*hook)(Camera&));
    void runEffects(Camera& camera, RenderTexture& scene, RenderTexture& final);
    void drawUi(Camera& camera, RenderTexture& target);
    PixelRect viewport(const Camera& camera, const RenderTexture& target) const;
    TraceEvent blitEvent(const engine::Texture& src, const RenderTexture& dest,
                         const engine::Material* material, int pass) const;

    engine::Engine& engine_;
    std::unique_ptr<RenderDevice> device_;
    ProgramLibrary programs_;
    ShaderValues globals_;
    TemporaryPool pool_;
    RenderTrace trace_;
    std::unique_ptr<RenderTexture> screen_;
    std::vector<std::unique_ptr<engine::Object>> owned_;
    std::vector<engine::Ref<Camera>> cameras_;
    std::vector<engine::Ref<Renderer>> renderers_;
    std::vector<Listener> listeners_;
    Camera* current_ = nullptr;
    RenderTexture* active_ = nullptr;
    int qualityLevel_ = 2;
    int frameCallback_ = 0;
    int overlayCallback_ = 0;
    std::uint64_t cameraOrder_ = 0;
};

}  // namespace render
