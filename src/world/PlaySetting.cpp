/*
 * Wires up the settings panel and carries out its choices. start looks up the parts by path and
 * keeps references that may be empty, so the later steps check them before use. ButtonClick then
 * routes an index to the panel, blur or quality step, each of which reads the toggle states held
 * in this component and passes them on to the camera's blur component or the render system.
 */
#include "world/PlaySetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "world/CreateNPCCamera.h"
#include "world/FPS_and_Memory.h"

namespace world {

namespace {

std::string nameOf(const render::Camera* camera) {
    return camera ? camera->sceneObject().name() : "null";
}

}  // namespace

void PlaySetting::start() {
    engine::SceneObject& self = sceneObject();
    auto find = [&](const char* path) { return engine::Ref<engine::SceneObject>(self.find(path)); };
    panelRT = find("Panel");
    gaussianBlur.object = find("Panel/BlurType/Toggle_NPC_GaussianBlur");
    boxBlur.object = find("Panel/BlurType/Toggle_NPC_BoxBlur");
    qualityLow.object = find("Panel/Quality/Toggle_Quality_Low");
    qualityMid.object = find("Panel/Quality/Toggle_Quality_Mid");
    qualityHigh.object = find("Panel/Quality/Toggle_Quality_Height");
    fpsTextObject = find("Panel/FPSText");
    sb.object = find("Panel/Scrollbar");
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    render::Camera* main = render::Camera::main(engine());
    // Without a main camera CNC stays empty, and applyBlur then logs and returns.
    CNC = main ? main->sceneObject().getComponent<CreateNPCCamera>() : nullptr;
    fps = self.getComponent<FPS_and_Memory>();
    engine().log().info("Camera: " + nameOf(main) + " current " + nameOf(rs.currentCamera()));
    // The same limit that applyQuality sets for the high level; the quality level itself is not
    // touched here.
    rs.maximumLOD = 400;
    rs.globals().setFloat("_DiscolorVal", 0);
}

void PlaySetting::update() {
    // With no monitor, fpsText keeps its last value.
    if (FPS_and_Memory* monitor = fps.get())
        fpsText = monitor->sUserMemory + "\r" + monitor->FPSAAA + "\r" + monitor->warning;
}

void PlaySetting::ButtonClick(int index) {
    engine().log().info("here::::: " + std::to_string(index));
    if (index == 0) switchPanel();
    if (index == 1) applyBlur();
    if (index == 2) applyQuality();
}

void PlaySetting::switchPanel() {
    openPanel = !openPanel;
    if (engine::SceneObject* panel = panelRT.get())
        panel->transform().setLocalPosition(openPanel ? engine::Vector3(-400, 0, 0)
                                                      : engine::Vector3(0, 0, 0));
}

void PlaySetting::applyBlur() {
    if (!gaussianBlur.present() || !boxBlur.present()) {
        engine().log().info("没有获取控制模糊的UI组件对象！");
        return;
    }
    CreateNPCCamera* blur = CNC.get();
    if (!blur) {
        engine().log().info("没有获取CreateNPCCamera组件！");
        return;
    }
    blur->setScreenBlur(gaussianBlur.isOn || boxBlur.isOn);
    // Gaussian wins when both toggles are on; with neither on, the blur is switched off and its
    // type is left alone.
    if (gaussianBlur.isOn)
        blur->SetBlurType(0);
    else if (boxBlur.isOn)
        blur->SetBlurType(1);
}

void PlaySetting::applyQuality() {
    if (!qualityLow.present() || !qualityMid.present() || !qualityHigh.present()) {
        engine().log().info("没有获取控制Shader组件对象！");
        return;
    }
    render::RenderSystem& rs = render::RenderSystem::of(engine());
    const Toggle* order[] = {&qualityLow, &qualityMid, &qualityHigh};
    // The first toggle that is on decides, from low to high: levels 0, 1 and 2 give LOD limits of
    // 200, 300 and 400. With none on, both settings stay as they were.
    for (int level = 0; level < 3; ++level)
        if (order[level]->isOn) {
            rs.maximumLOD = 200 + 100 * level;
            rs.setQualityLevel(level);
            return;
        }
}

void PlaySetting::OnSliderDiscolorValueChange() {
    render::RenderSystem::of(engine()).globals().setFloat("_DiscolorVal", sb.value);
}

}  // namespace world
