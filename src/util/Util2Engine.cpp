// Util2's geometry and its wrappers over engine services.
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/engine/AppInfo.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FullScreenVideo.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/gui/Label.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/tween/TweenManager.h"
#include "util/Util2.h"

namespace util {

using engine::Vector3;

void Util2::GC() {
    malloc_trim(0);
}

world::Bezier Util2::NewBezier0(Vector3 start, Vector3 end, float len) {
    return world::Bezier(start, end, len);
}
world::Bezier Util2::NewBezier1(Vector3 start, Vector3 end, Vector3 point1, float len) {
    return world::Bezier(start, end, point1, len);
}
world::Bezier Util2::NewBezier2(Vector3 start, Vector3 end, Vector3 point1, Vector3 point2,
                                float len) {
    return world::Bezier(start, end, point1, point2, len);
}

Vector3 Util2::CalPlaneLineIntersectPoint(Vector3 planeNormal, Vector3 planePoint,
                                          Vector3 lineDirection, Vector3 linePoint) {
    const float d = Vector3::dot(planeNormal, lineDirection);
    if (d == 0.0f)
        throw std::out_of_range(
            "Specified argument was out of the range of valid values: "
            "直线与平面平行，无交点");
    const float t = Vector3::dot(planeNormal, planePoint - linePoint) / d;
    return linePoint + t * lineDirection;
}

engine::Quaternion Util2::LookAt(const engine::Transform& src, Vector3 target, float scale) {
    const engine::Quaternion look =
        engine::Quaternion::lookRotation(target - src.position(), Vector3::up());
    return engine::Quaternion::slerp(src.rotation(), look, scale);
}

void Util2::LoadScene(engine::Engine& e, int index) {
    e.scenes().loadSceneAt(index);
}

void Util2::LoadScene(engine::Engine& e, const std::string& name) {
    e.scenes().loadScene(name);
}

std::string Util2::GetSceneName(engine::Engine& e) {
    return e.scenes().activeScene().name();
}

std::optional<std::string> Util2::GetPbBuffer(engine::Engine& e, const std::string& pbName) {
    const std::string path = e.app().dataDir() + "/" + "lua/proto/" + pbName + ".pb";
    std::ifstream in(path, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(path)) {
        e.log().error("path not found: " + path);
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Util2::PlayMovie(engine::Engine& e, const std::string& pathName) {
    e.video().play(e.app().streamingAssetsDir() + "/" + pathName, engine::Color::black(),
                   engine::VideoControlMode::CancelOnInput, engine::VideoScalingMode::Fill);
}

engine::Texture* Util2::LoadTexture(engine::Engine& e, int, int, const std::string& path) {
    std::optional<std::string> bytes = ReadBytes(e.app(), e.log(), path);
    std::string error = "no bytes read from " + path;
    if (bytes) {
        engine::Bytes data(bytes->begin(), bytes->end());
        if (engine::Texture* t = e.assets().loadTexture(data, error)) return t;
    }
    e.log().error("读取图片异常: " + error);
    return nullptr;
}

tween::Tween Util2::GlideNum(tween::TweenManager& tweens, engine::Log& log, gui::Label& label,
                             int fromNum, int toNum, int dotime) {
    log.warning("Util2 glideNum in");
    log.warning("label.text:" + label.text() + " fromNum:" + std::to_string(fromNum) +
                " toNum:" + std::to_string(toNum) + " dotime:" + std::to_string(dotime));
    engine::Ref<gui::Label> target(label);
    tween::Tween t = tweens.fromTo<std::int32_t>(
        [target](const std::int32_t& v) {
            if (gui::Label* l = target.get()) l->setText(std::to_string(v));
        },
        fromNum, toNum, static_cast<float>(dotime));
    t.setTarget(engine::Ref<engine::Object>(label));
    return t;
}

std::vector<render::Renderer*> Util2::GetRenderersInChildren(engine::SceneObject& obj) {
    return obj.getComponentsInChildren<render::Renderer>();
}

render::Camera* Util2::FindCamera(engine::Engine& e, const std::optional<std::string>& name) {
    if (!name) return nullptr;
    for (render::Camera* c : render::Camera::allCameras(e))
        if (c->sceneObject().name() == *name) return c;
    return nullptr;
}

void Util2::OpenLog(engine::Engine& e, bool open) {
    e.log().setEnabled(open);
}

}  // namespace util
