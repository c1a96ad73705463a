// Helpers of the renderer tests: an engine with a small screen, procedural textures, and the
// exact comparison of pictures with the golden PNGs under tests/golden/render/.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace rendertest {

// Calls fn once for each pixel, row by row from y = 0, and stores the result as four bytes in the
// order r, g, b, a. The sizes are cast to unsigned, so they must not be negative.
inline engine::Image makeImage(int w, int h, const std::function<engine::Color32(int, int)>& fn) {
    engine::Image im(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            engine::Color32 c = fn(x, y);
            std::uint8_t* p = im.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return im;
}

// The screen as RGBA, rows top to bottom.
inline engine::Image screenImage(render::RenderSystem& rs) {
    // Reads the rectangle covering the whole screen. The 4 asks for four bytes per pixel, which is
    // the layout the image and the comparison below rely on.
    render::RenderSystem::Picture p =
        rs.readScreen({0, 0, static_cast<float>(rs.screen().widthPx()),
                       static_cast<float>(rs.screen().heightPx())},
                      4);
    engine::Image im(static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height));
    im.pixels = p.bytes;
    return im;
}

// The path starts from the source directory fixed at build time, so the tests find their pictures
// from any working directory. The name is given without an extension.
inline std::string goldenPath(const std::string& name) {
    return std::string(TAVRIN_SOURCE_DIR) + "/tests/golden/render/" + name + ".png";
}

// Compares exactly with the golden picture; TAVRIN_UPDATE_GOLDEN=1 writes it instead. A
// mismatch leaves the actual picture beside the build for inspection.
inline void expectGolden(const engine::Image& actual, const std::string& name) {
    std::string error;
    // Encoded before anything else because both the update and the mismatch report write these
    // bytes. The ASSERT macros in this helper return only from the helper, so the calling test
    // carries on after a failure.
    auto png = render::encodePng(actual.pixels.data(), static_cast<int>(actual.width),
                                 static_cast<int>(actual.height), 4, error, {9, true});
    ASSERT_TRUE(png) << error;
    // Only the variable's presence is tested, so even the value 0 switches updating on. Nothing is
    // compared in that case.
    if (std::getenv("TAVRIN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(render::writeFile(goldenPath(name), *png, error)) << error;
        return;
    }
    std::ifstream f(goldenPath(name), std::ios::binary);
    // A missing picture is a failure and is not created silently.
    ASSERT_TRUE(f) << "missing golden picture " << goldenPath(name);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    auto golden = engine::Image::decodePng(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(golden) << error;
    // Sizes are settled first, because the loop uses offsets of the actual picture to index the
    // golden one.
    ASSERT_EQ(golden->width, actual.width);
    ASSERT_EQ(golden->height, actual.height);
    std::size_t differing = 0;
    // Steps over four bytes at a time, so a pixel counts once however many of its channels differ.
    // There is no tolerance: a difference of 1 in one channel is enough.
    for (std::size_t i = 0; i < actual.pixels.size(); i += 4)
        if (!std::equal(actual.pixels.begin() + i, actual.pixels.begin() + i + 4,
                        golden->pixels.begin() + i))
            ++differing;
    if (differing) {
        std::string out = std::string(TAVRIN_BINARY_DIR) + "/" + name + ".actual.png";
        render::writeFile(out, *png, error);
        ADD_FAILURE() << name << ": " << differing << " pixels differ (actual picture: " << out
                      << ")";
    }
}

// An engine with its render system. The default size of 160x90 puts the world origin at pixel (80,
// 45) for the orthographic camera below, and tests read that pixel.
struct Scene {
    engine::Engine engine;
    render::RenderSystem& rs;
    explicit Scene(int w = 160, int h = 90) : rs(render::RenderSystem::of(engine)) {
        engine.screen().setSize(w, h);
        // The trace is switched on here for all scenes; the UI test counts passes from it.
        rs.trace().enabled = true;
    }
    // The camera sits at z = -10, so objects near the origin lie in front of it. The background
    // gives bytes that tests compare with: 0.1 becomes 26 and 0.2 becomes 51.
    render::Camera& camera(const std::string& name = "Main Camera", bool ortho = true) {
        engine::SceneObject& o = engine.createObject(name);
        auto& cam = o.addComponent<render::Camera>();
        cam.orthographic = ortho;
        cam.clearFlags = render::ClearFlags::solidColor;
        cam.backgroundColor = engine::Color(0.1f, 0.1f, 0.2f, 1.0f);
        o.transform().setPosition({0, 0, -10});
        return cam;
    }
};

}  // namespace rendertest
