// Camera matrices and conversions, copying settings, and the main and current cameras.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/engine/Transform.h"
#include "platform/render/CameraHooks.h"

namespace {

using engine::Vector3;
using rendertest::Scene;

// Checks camera conversions, copied settings and rendering hooks against a small scene whose
// screen is 160 by 90 pixels. The conversion tests compare vectors within a small tolerance, as
// the matrices work in floats. The hook test runs whole frames with a recording component and
// compares the order of calls, then disables the listener and a camera to see both drop out.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
    for (bool ortho : {false, true}) {
        Scene s;
        render::Camera& cam = s.camera("Main Camera", ortho);
        cam.transform().setPosition({1, 2, -6});
        cam.transform().setRotation(engine::Quaternion::euler(10, 20, 0));
        // The view takes the middle half of the width, pixels 40 to 120, so its centre stays at
        // (80, 45) while an ignored rect would still shift other points.
        cam.rect = {0.25f, 0.0f, 0.5f, 1.0f};
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1.5f, -0.5f, 2}, Vector3{-2, 3, 1}}) {
            // The z of the screen point carries the distance from the camera, which the way back
            // needs to recover p.
            Vector3 screen = cam.worldToScreenPoint(p);
            expectNear(cam.screenToWorldPoint(screen), p);
            Vector3 vp = cam.worldToViewportPoint(p);
            expectNear(cam.viewportToScreenPoint(vp), screen);
            expectNear(cam.screenToViewportPoint(screen), vp);
        }
        // The camera's own axis lands on the viewport's centre, at its distance.
        Vector3 ahead = cam.transform().position() + cam.transform().forward() * 4.0f;
        expectNear(cam.worldToScreenPoint(ahead), {80, 45, 4});
        engine::Ray ray = cam.screenPointToRay({80, 45, 0});
        expectNear(ray.direction, cam.transform().forward());
    }
}

TEST(Camera, OrthographicSizeIsHalfTheViewHeight) {
    Scene s;
    render::Camera& cam = s.camera();
    // Half the height is 3, so 6 units span 90 pixels at 15 pixels per unit: y = 3 lands 45 pixels
    // above the centre, at 90.
    cam.orthographicSize = 3;
    cam.transform().setPosition({0, 0, -10});
    expectNear(cam.worldToScreenPoint({0, 3, 0}), {80, 90, 10});
    // Half the width is 3 * 160 / 90, about 5.33 units or 80 pixels, which puts this point on the
    // left edge.
    expectNear(cam.worldToScreenPoint({-3 * 160.0f / 90.0f, 0, 0}), {0, 45, 10});
}

TEST(Camera, CopyFromTakesSettingsAndPose) {
    Scene s;
    render::Camera& a = s.camera("a", false);
    a.fieldOfView = 33;
    a.cullingMask = 0x55;
    a.depth = 4;
    a.backgroundColor = {0.5f, 0.25f, 0, 1};
    a.transform().setPosition({3, 4, 5});
    a.transform().setRotation(engine::Quaternion::euler(0, 90, 0));
    // Made with the default orthographic projection, so the check below shows that the projection
    // was copied as well.
    render::Camera& b = s.camera("b");
    b.copyFrom(a);
    EXPECT_EQ(b.fieldOfView, 33);
    EXPECT_EQ(b.cullingMask, 0x55);
    EXPECT_EQ(b.depth, 4);
    EXPECT_FALSE(b.orthographic);
    EXPECT_EQ(b.backgroundColor, a.backgroundColor);
    expectNear(b.transform().position(), {3, 4, 5});
    expectNear(b.transform().forward(), a.transform().forward());
}

// Notes each call as text, in order, and marks whether the camera was the current one during its
// pre-render call.
struct Probe : engine::Component, render::CameraListener {
    std::vector<std::string> seen;
    void onCameraPreRender(render::Camera& c) override {
        seen.push_back("pre " + c.sceneObject().name() +
                       (render::Camera::current(c.engine()) == &c ? " current" : ""));
    }
    void onCameraRenderObject(render::Camera& c) override {
        seen.push_back("object " + c.sceneObject().name());
    }
};

TEST(Camera, MainCurrentAndPerCameraHooks) {
    Scene s;
    render::Camera& one = s.camera("one");
    render::Camera& two = s.camera("two");
    // The lower depth makes this camera draw first although it was created second.
    two.depth = -1;
    // Both cameras are enabled, but neither counts as main until it carries the MainCamera tag.
    EXPECT_EQ(render::Camera::main(s.engine), nullptr);
    one.sceneObject().setTag("MainCamera");
    EXPECT_EQ(render::Camera::main(s.engine), &one);
    engine::SceneObject& o = s.engine.createObject("probe");
    auto& probe = o.addComponent<Probe>();
    // The same object is passed as the component, whose enabled state decides whether it is
    // called, and as the listener.
    s.rs.addListener(probe, probe);
    s.engine.runFrame();
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"pre two current", "object two",
                                                    "pre one current", "object one"}));
    EXPECT_EQ(render::Camera::current(s.engine), nullptr);  // outside rendering
    // A disabled listener hears nothing; a disabled camera is neither main nor drawn.
    probe.seen.clear();
    probe.setEnabled(false);
    s.engine.runFrame();
    EXPECT_TRUE(probe.seen.empty());
    one.setEnabled(false);
    // The other camera is still enabled but untagged, so it doesn't take over as main.
    EXPECT_EQ(render::Camera::main(s.engine), nullptr);
    EXPECT_EQ(render::Camera::allCameras(s.engine).size(), 1u);
}

}  // namespace
