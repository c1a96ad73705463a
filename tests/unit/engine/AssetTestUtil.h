// Shared helpers of the asset tests: a quiet engine with captured log lines, temp dirs, and a
// bundle holding one asset of every type.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/BundleBuilder.h"
#include "platform/engine/BundleManifest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Shader.h"

namespace engine::testing {

// Provides what the asset tests share: an engine whose log lines are captured, a temporary
// directory, and fixed content to pack. everyTypeBundle() combines gradient(), heroTree() and
// cityTree() with a material that refers by name to the texture and shader packed beside it. Tests
// turn the builder into bytes with build() or write it to a file, and load the result through
// AssetEngine. Many tests repeat the values set here as plain numbers, so a change here needs a
// matching change there.
struct AssetEngine {
    Engine engine;
    std::shared_ptr<CaptureLogSink> log;
    AssetEngine() {
        // Clearing comes first; the other way round it would drop the capture as well.
        engine.log().clearSinks();
        log = engine.log().capture();
    }
    AssetSystem& assets() { return engine.assets(); }
};

// A fresh directory under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // objects within one process apart. It is atomic so that two threads never draw the same
        // number.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tavrin-assets-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The stream closes on return, so the file can be loaded straight away. Binary mode keeps the
// bytes from being translated.
inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ASSERT cannot be used in a function that returns a value. A failed build is therefore recorded
// and gives empty bytes, and the test goes on.
inline Bytes build(const BundleBuilder& b) {
    std::string error;
    auto bytes = b.build(error);
    EXPECT_TRUE(bytes) << error;
    return bytes ? *bytes : Bytes{};
}

// Red follows x and green follows y, so swapped axes, rows or channels change the image: pixel (7,
// 3) is 112, 48, 10, 200. The constant alpha below 255 shows whether alpha is kept. Up to 16
// pixels a side each pixel is distinct; beyond that red and green wrap, since 16 * 16 is 256.
inline Image gradient(std::uint32_t w, std::uint32_t h) {
    Image img(w, h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = std::uint8_t(x * 16);
            p[1] = std::uint8_t(y * 16);
            p[2] = std::uint8_t(x + y);
            p[3] = 200;
        }
    return img;
}

inline ObjectTree heroTree() {
    ObjectDesc hand;
    hand.name = "Hand";
    hand.position = {0.5f, 0, 0};
    ObjectDesc body;
    body.name = "Body";
    body.layer = 3;
    // The child is copied in, so it must be complete before it is added; changes to hand after
    // this would not reach the tree.
    body.children.push_back(hand);
    ObjectDesc hidden;
    hidden.name = "Hidden";
    hidden.active = false;
    ObjectDesc hero;
    hero.name = "Hero";
    hero.tag = "Player";
    hero.position = {1, 2, 3};
    // In x, y, z, w order: sine and cosine of 45 degrees, a quarter turn about y.
    hero.rotation = {0, 0.70710678f, 0, 0.70710678f};
    hero.scale = {2, 2, 2};
    hero.children = {body, hidden};
    ObjectTree tree;
    tree.roots.push_back(hero);
    return tree;
}

inline ObjectTree cityTree() {
    ObjectDesc ground;
    ground.name = "Ground";
    ObjectDesc lamp;
    lamp.name = "Lamp";
    lamp.position = {4, 0, 0};
    ObjectTree tree;
    tree.roots = {ground, lamp};
    return tree;
}

// One asset of every type: the fixture of the round-trip tests.
inline BundleBuilder everyTypeBundle() {
    // This is the shader's program name, not its asset name Unlit.shader, and must match the
    // Shader added below.
    Material material("Tavrin/Unlit");
    material.setFloat("_Cutoff", 0.5f);
    material.setColor("_Color", Color(1, 0.5f, 0.25f, 1));
    material.setVector("_Tiling", Vector4(2, 2, 0, 0));
    // A texture, by contrast, is referred to by its asset name in the bundle.
    material.setTextureName("_MainTex", "hero.png");
    BundleBuilder b;
    b.addText("Hero.lua.bytes", "return { hp = 10 }\n")
        .addBytes("blob.bytes", Bytes{0, 1, 2, 255, 0})
        .addTexture("hero.png", gradient(8, 4))
        .addShader("Unlit.shader", Shader("Tavrin/Unlit", {{"Base", {{"Queue", "Geometry"}}}}))
        .addMaterial("Hero.mat", material)
        .addCurve("Jump.curve", AnimationCurve::easeInOut(0, 0, 1, 5))
        .addManifest(*BundleManifest::fromDirect({{"ui", {"atlas"}}, {"atlas", {"tex"}}}))
        .addPrefab("Hero.prefab", heroTree())
        .addScene("City.scene", cityTree());
    return b;
}

}  // namespace engine::testing
