// The capture checker on small pictures made here: what holds passes, what does not is named.
#include <gtest/gtest.h>

#include "CaptureCheck.h"

namespace capture_check {
namespace {

// 4x3, black but for a red pixel at (1, 1) and a grey one at (2, 2).
engine::Image picture() {
    engine::Image im(4, 3);
    for (std::size_t i = 3; i < im.pixels.size(); i += 4) im.pixels[i] = 255;
    std::uint8_t* red = im.at(1, 1);
    red[0] = 250;
    std::uint8_t* grey = im.at(2, 2);
    grey[0] = grey[1] = grey[2] = 128;
    return im;
}

std::vector<std::string> check(const std::string& text, const engine::Image* golden = nullptr) {
    Check c;
    std::string error;
    EXPECT_TRUE(parseCheck(text, c, error)) << error;
    return run(picture(), c, golden);
}

TEST(CaptureCheck, PixelColours) {
    struct Case {
        const char* text;
        bool holds;
    } cases[] = {
        {"1,1=fa0000", true},  {"1,1=f80000", false},   {"1,1=f80000~2", true},
        {"2,2=808080", true},  {"2,2=7e807f~1", false}, {"0,0=000000", true},
        {"4,0=000000", false},  // outside
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.text).empty(), c.holds) << c.text;
    EXPECT_EQ(check("1,1=f80000"), std::vector<std::string>{"1,1=f80000: the pixel is fa0000"});
}

TEST(CaptureCheck, RegionsAgainstAGolden) {
    engine::Image golden;
    ASSERT_TRUE(cut(picture(), {1, 1, 2, 2}, golden));
    EXPECT_TRUE(check("1,1,2,2=g.png", &golden).empty());
    // Shifted by one: the differing pixels are counted and the first one named.
    EXPECT_EQ(check("0,0,2,2=g.png", &golden),
              std::vector<std::string>{
                  "0,0,2,2=g.png: 2 pixel(s) differ (first at 0,0: 000000 instead of fa0000)"});
    // Within a tolerance: the grey pixel one level off still matches, the red one does not.
    engine::Image near = golden;
    near.at(1, 1)[2] = 129;
    EXPECT_FALSE(check("1,1,2,2=g.png", &near).empty());
    EXPECT_TRUE(check("1,1,2,2=g.png~1", &near).empty());
    near.at(0, 0)[0] = 248;
    EXPECT_EQ(check("1,1,2,2=g.png~1", &near),
              std::vector<std::string>{
                  "1,1,2,2=g.png~1: 1 pixel(s) differ (first at 1,1: fa0000 instead of f80000)"});
    EXPECT_EQ(check("0,0,3,2=g.png", &golden),
              std::vector<std::string>{"0,0,3,2=g.png: the golden picture is 2x2"});
    EXPECT_FALSE(check("3,2,2,2=g.png", &golden).empty());  // runs off the picture
    engine::Image none;
    EXPECT_FALSE(cut(picture(), {3, 0, 2, 1}, none));
}

TEST(CaptureCheck, RefusesOtherForms) {
    for (const char* bad :
         {"1,1", "1,1=red", "1,1,2=g.png", "1,1,2,2=g.bmp", "1,1,2,2=g.png~", "-1,0=000000"}) {
        Check c;
        std::string error;
        EXPECT_FALSE(parseCheck(bad, c, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace capture_check
