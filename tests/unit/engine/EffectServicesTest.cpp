// The random source, particle systems, full-screen video, textures from bytes and scenes by
// build index.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FullScreenVideo.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ScriptedInputDriver.h"
#include "platform/engine/Texture.h"

namespace engine {
namespace {

// Runs several engine services and checks the results a game would see. Random generators are
// compared in lockstep, while the particle and video tests step an engine at ten frames a second,
// so that lifetimes and durations can be counted in frames of 0.1 s. isoMedia builds small video
// headers in memory, which one test parses directly and VideoTest writes to disk for the player.
// The last two tests turn encoded image bytes into a texture and load scenes by their position in
// the build list.
TEST(Random, SeededSequencesRepeatAndStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float v = a.value();
        EXPECT_EQ(v, b.value());
        differs |= v != c.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        float r = a.range(0.0f, 90.0f);
        // b repeats each call of a and drops the result, so both have used up the same random
        // state when value() is compared in the next round.
        b.range(0.0f, 90.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 90.0f);
        int n = a.rangeInt(-3, 4);
        b.rangeInt(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        Vector2 p = a.insideUnitCircle();
        b.insideUnitCircle();
        ASSERT_LT(p.x * p.x + p.y * p.y, 1.0f);
    }
    EXPECT_TRUE(differs);
    // An empty range gives its lower bound, and the inverted integer range below gives its first
    // argument.
    EXPECT_EQ(a.range(5.0f, 5.0f), 5.0f);
    EXPECT_EQ(a.rangeInt(7, 2), 7);
    // The points cover the whole disc evenly: each quadrant gets about a quarter.
    int quadrant[4] = {};
    Random q(1);
    for (int i = 0; i < 4000; ++i) {
        Vector2 p = q.insideUnitCircle();
        // A negative x adds 1 and a negative y adds 2, so (-0.5, 0.5) counts in slot 1 and (-0.5,
        // -0.5) in slot 3.
        ++quadrant[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    for (int n : quadrant) EXPECT_NEAR(n, 1000, 150);
}

TEST(ParticleSystem, EmitsWhilePlayingWithTheScaledStartSize) {
    Engine e;
    e.clock().setTargetFrameRate(10);
    auto& o = e.createObject("Fx");
    o.transform().setLocalScale({2, 1, 1});
    auto& ps = o.addComponent<ParticleSystem>();
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake";
    ps.startSize = 0.5f;
    ps.emissionRate = 20;
    ps.startLifetime = 0.45f;
    // One second is longer than the 0.45 s lifetime, so births and deaths have balanced before the
    // particles are counted.
    e.runFrames(10);
    ASSERT_FALSE(ps.particles().empty());
    // 0.5 start size times the x scale of 2.
    EXPECT_EQ(ps.particles().front().size, 1.0f) << "local scale x";
    EXPECT_EQ(ps.particles().size(), 10u) << "two a frame, each lives into its fifth frame";
    ps.scalingMode = ParticleScalingMode::Shape;
    // The x scale is still 2 here; in Shape mode it no longer multiplies the size.
    EXPECT_EQ(ps.scaleFactor(), 1.0f);
    ps.stop();
    // 0.5 s, just longer than the lifetime of a particle born in the last frame before the stop.
    e.runFrames(5);
    EXPECT_TRUE(ps.particles().empty()) << "stopped: the living ones die out";
    EXPECT_FALSE(ps.isAlive());
    ps.loop = false;
    ps.duration = 0.3f;
    ps.play();
    // 0.6 s, twice the duration of the single cycle.
    e.runFrames(6);
    EXPECT_FALSE(ps.isPlaying()) << "one cycle without looping";
}

// A minimal ISO media file: ftyp, then moov holding an mvhd of the given version.
Bytes isoMedia(int version, std::uint32_t timeScale, std::uint64_t duration) {
    Bytes out;
    // Appends the low n bytes of v, highest first: be(600, 4) gives 00 00 02 58.
    auto be = [&out](std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    be(16, 4), tag("ftyp"), tag("isom"), be(0, 4);
    // 8 bytes of box header, 4 of version and flags, the time fields, then 80 more. The times take
    // 4 + 4 + 4 + 4 = 16 bytes in version 0 and 8 + 8 + 4 + 8 = 28 in version 1, which makes 108
    // or 120 in all.
    const std::uint32_t mvhdSize = 8 + 4 + (version == 1 ? 28 : 16) + 80;
    be(8 + mvhdSize, 4), tag("moov");
    be(mvhdSize, 4), tag("mvhd"), be(std::uint32_t(version) << 24, 4);
    be(0, version == 1 ? 8 : 4), be(0, version == 1 ? 8 : 4);  // creation, modification
    be(timeScale, 4), be(duration, version == 1 ? 8 : 4);
    // Zeros for the rest of mvhd, so that the bytes present match the size declared in its header.
    out.resize(out.size() + 80);
    return out;
}

TEST(FullScreenVideo, DurationOfIsoMediaFiles) {
    // The duration is counted in time scale units: 1500 / 600 = 2.5 s.
    EXPECT_DOUBLE_EQ(*FullScreenVideo::readDuration(isoMedia(0, 600, 1500)), 2.5);
    EXPECT_DOUBLE_EQ(*FullScreenVideo::readDuration(isoMedia(1, 1000, 750)), 0.75);
    EXPECT_FALSE(FullScreenVideo::readDuration(Bytes{1, 2, 3}));
    EXPECT_FALSE(FullScreenVideo::readDuration(isoMedia(0, 0, 10))) << "no time scale";
    Bytes cut = isoMedia(0, 600, 1500);
    // ftyp takes 16 bytes, the moov header 8 and the mvhd header with its version word 12, so 40
    // bytes end after the creation time, before the time scale.
    cut.resize(40);
    EXPECT_FALSE(FullScreenVideo::readDuration(cut));
}

class VideoTest : public ::testing::Test {
protected:
    VideoTest() {
        e.clock().setTargetFrameRate(10);
        // The process id keeps test processes running side by side from writing to the same file.
        path =
            std::filesystem::temp_directory_path() / ("tavrin-video-" + std::to_string(::getpid()));
        Bytes file = isoMedia(0, 1000, 500);  // half a second
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test plays the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        e.video().addEndListener([this](const VideoEnd& end) { ends.push_back(end); });
    }
    ~VideoTest() override { std::filesystem::remove(path); }
    Engine e;
    std::filesystem::path path;
    std::vector<VideoEnd> ends;
};

TEST_F(VideoTest, PlaysForTheFilesDurationAndReportsItsEndOnce) {
    ASSERT_TRUE(e.video().play(path.string(), Color::black(), VideoControlMode::CancelOnInput,
                               VideoScalingMode::Fill));
    EXPECT_TRUE(e.video().isPlaying());
    // 0.4 s, short of the half second; the three frames further down take it to 0.7 s.
    e.runFrames(4);
    EXPECT_TRUE(ends.empty());
    e.runFrames(3);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].cancelled);
    EXPECT_EQ(ends[0].path, path.string());
    EXPECT_FALSE(e.video().isPlaying());
}

TEST_F(VideoTest, ATouchEndsItEarlyAndMissingFilesFail) {
    ASSERT_TRUE(e.video().play(path.string(), Color::black(), VideoControlMode::CancelOnInput,
                               VideoScalingMode::Fill));
    auto driver = std::make_shared<ScriptedInputDriver>();
    // Two frames ahead, so the first runFrame below shows that nothing ends without a touch and
    // the second one cancels.
    driver->tap(e.clock().frameCount() + 2, 0, {10, 10});
    e.input().setDriver(driver);
    e.runFrame();
    EXPECT_TRUE(ends.empty());
    e.runFrame();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].cancelled);
    auto lines = e.log().capture();
    EXPECT_FALSE(e.video().play("/nonexistent/movie.mp4", Color::black(), VideoControlMode::Full,
                                VideoScalingMode::Fill));
    EXPECT_TRUE(lines->contains("[E] video not found: /nonexistent/movie.mp4"));
}

TEST(AssetSystem, TexturesFromImageBytes) {
    Engine e;
    Image image(3, 2);
    // A single changed byte in the far corner makes a flipped image compare unequal.
    image.at(2, 1)[0] = 200;
    std::string error;
    auto png = image.encodePng(error);
    ASSERT_TRUE(png) << error;
    Texture* t = e.assets().loadTexture(*png, error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 3u);
    EXPECT_EQ(t->image(), image);
    Ref<Texture> handle(*t);
    e.assets().destroy(*t);
    // The handle turns empty when its texture is destroyed, while the raw pointer t must not be
    // used from here on.
    EXPECT_FALSE(handle);
    EXPECT_EQ(e.assets().loadTexture(Bytes{1, 2, 3}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(SceneManager, ScenesByBuildIndex) {
    Engine e;
    e.scenes().registerScene("Login", [](Engine& en, Scene&) { en.createObject("LoginRoot"); });
    e.scenes().registerScene("City", [](Engine& en, Scene&) { en.createObject("CityRoot"); });
    // "Empty" holds index 0 without being registered here, which puts City at 2.
    EXPECT_EQ(e.scenes().buildScenes(), (std::vector<std::string>{"Empty", "Login", "City"}));
    ASSERT_TRUE(e.scenes().loadSceneAt(2));
    EXPECT_EQ(e.scenes().activeScene().name(), "City");
    auto lines = e.log().capture();
    EXPECT_FALSE(e.scenes().loadSceneAt(3));
    EXPECT_TRUE(lines->contains("[E] scene index 3 cannot be loaded: it is not in the build list"));
    // Replaces the list, so index 0 now means Login and no longer Empty.
    e.scenes().setBuildScenes({"Login"});
    ASSERT_TRUE(e.scenes().loadSceneAt(0));
    EXPECT_EQ(e.scenes().activeScene().name(), "Login");
}

}  // namespace
}  // namespace engine
