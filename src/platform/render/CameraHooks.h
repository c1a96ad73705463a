// Per-camera hooks a component can take part in besides the engine's own per-frame ones.
#pragma once

namespace render {

class Camera;
class RenderTexture;

// A post-process step: a component on a camera's object that implements this is handed the
// camera's finished picture and writes the output picture. Steps run in component order.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void onRenderImage(RenderTexture& src, RenderTexture& dest) = 0;
};

// Calls around each camera's rendering, for components registered with
// RenderSystem::addListener (only while the component is active and enabled).
class CameraListener {
public:
    virtual ~CameraListener() = default;
    // Before the camera draws anything.
    virtual void onCameraPreRender(Camera&) {}
    // After the camera has drawn the scene, before its post-process chain.
    virtual void onCameraRenderObject(Camera&) {}
    // After the camera's frame is finished.
    virtual void onCameraPostRender(Camera&) {}
};

}  // namespace render
