// The UI camera's render camera.
#include "boot/UiRendering.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/UiCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/text/TextSystem.h"

namespace boot {

UiRendering* UiRendering::attach(engine::Engine& e) {
    gui::UiCamera* ui = gui::UiCamera::find(e);
    if (!ui) return nullptr;
    engine::SceneObject& o = ui->sceneObject();
    // Makes attach repeatable: a second call returns the component already there instead of adding
    // one that would draw the same list again.
    if (UiRendering* done = o.getComponent<UiRendering>()) return done;
    return &o.addComponent<UiRendering>();
}

void UiRendering::awake() {
    engine::SceneObject& o = sceneObject();
    ui_ = o.getComponent<gui::UiCamera>();
    if (!ui_) {
        engine().log().error("UiRendering needs a UI camera on " + o.name());
        // camera_ stays unset on this path, so camera() returns null and onDestroy has no render
        // camera to release.
        setEnabled(false);
        return;
    }
    render::Camera* cam = o.getComponent<render::Camera>();
    if (!cam) cam = &o.addComponent<render::Camera>();
    camera_ = cam;
    cam->orthographic = true;
    cam->orthographicSize = ui_->orthographicSize;
    // The toolkit's widgets sit at the camera's own depth (z = 0 under the root): an
    // orthographic view may reach behind the camera.
    cam->nearClipPlane = -1000.0f;
    cam->farClipPlane = 1000.0f;
    cam->depth = kDepth;
    // A zero mask matches no layer, so this camera's picture comes from the draw list alone.
    cam->cullingMask = 0;
    cam->clearFlags = render::ClearFlags::depth;
    cam->backgroundColor = engine::Color(0, 0, 0, 1);
    // The callback captures its own Ref, not `this`, and resolves it on each call, so a destroyed
    // or disabled UI camera draws nothing.
    engine::Ref<gui::UiCamera> ui = ui_;
    // Text runs become glyph quads on the way to the renderer.
    text::TextSystem* texts = &text::TextSystem::of(engine());
    cam->setDrawListSource([ui, texts]() -> const gui::DrawList* {
        const gui::UiCamera* c = ui.get();
        return c && c->isActiveAndEnabled() ? texts->drawn(&c->drawList()) : nullptr;
    });
    render::RenderSystem::of(engine()).addListener(*this, *this);
}

void UiRendering::onDestroy() {
    if (auto* rs = engine().service<render::RenderSystem>()) rs->removeListener(*this);
    // The render camera can outlive this component, so its draw-list callback is taken away here.
    if (render::Camera* cam = camera_.get()) cam->setDrawListSource({});
}

void UiRendering::onCameraPreRender(render::Camera& camera) {
    if (&camera != camera_.get()) return;
    if (const gui::UiCamera* ui = ui_.get()) camera.orthographicSize = ui->orthographicSize;
    bool screenDrawn = false;
    for (render::Camera* c : render::RenderSystem::of(engine()).cameras()) {
        // Stopping here relies on cameras() being in draw order. After a scene camera that draws
        // to the screen, only depth is cleared; when only texture cameras come first, the screen
        // is cleared to black.
        if (c == &camera) break;
        if (!c->targetTexture) screenDrawn = true;
    }
    camera.clearFlags = screenDrawn ? render::ClearFlags::depth : render::ClearFlags::solidColor;
}

}  // namespace boot
