// The capture task: delete the old file, wait for the end of the frame, read the screen as RGB,
// encode it as PNG and write it.
#include "world/ShotScreen.h"

#include <filesystem>

#include "platform/engine/AppInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"

namespace world {

namespace {

engine::Routine captureTask(ShotScreen* self, std::string path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) std::filesystem::remove(path, ec);
    co_await engine::endOfFrame();
    self->capture(path);
}

}  // namespace

void ShotScreen::awake() {
    strImagtPath = (std::filesystem::path(engine().app().temporaryCacheDir()) / ssname).string();
}

void ShotScreen::ShotScreenMeth() {
    engine().log().info("开始截屏");
    startRoutine(captureTask(this, strImagtPath));
}

bool ShotScreen::capture(const std::string& path) {
    const engine::Screen& screen = engine().screen();
    render::RenderSystem::Picture shot = render::RenderSystem::of(engine()).readScreen(
        {0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())}, 3);
    std::string error;
    auto png = render::encodePng(shot.bytes.data(), shot.width, shot.height, 3, error);
    if (!png || !render::writeFile(path, *png, error)) {
        engine().log().error("ShotScreen: " + error);
        return false;
    }
    engine().log().info("截屏成功");
    return true;
}

}  // namespace world
