// Fonts for the text tests: the project's default dynamic font, and a small bitmap font drawn
// here from character art and packed with the real package tool.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Packer.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/DynamicFont.h"
#include "platform/text/FontLibrary.h"
#include "unit/resources/TempDir.h"

namespace texttest {

// Glyphs of the pixel font: 12 rows each, '#' covered. CJK cells are 12 wide, Latin 6.
inline const std::map<std::string, std::vector<std::string>>& pixelArt() {
    static const std::map<std::string, std::vector<std::string>> art = {
        {"技",
         {"..#....#....", "..#....#....", "####.######.", "..#....#....", "..#.#######.",
          "..##..#..#..", "###...#..#..", "..#....##...", "..#....##...", "..#...#..#..",
          "..#..#....#.", ".##.#......#"}},
        {"能",
         {"..#...#.....", ".#.#..#..#..", "#####.###...", "......#.....", "####..#...#.",
          "#..#..#####.", "####..#.....", "#..#..#..#..", "####..###...", "#..#..#.....",
          "#..#..#...#.", "#.##..#####."}},
        {"I",
         {"......", "#####.", "..#...", "..#...", "..#...", "..#...", "..#...", "..#...", "..#...",
          "#####.", "......", "......"}},
        {"D",
         {"......", "####..", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.",
          "####..", "......", "......"}},
        {"=",
         {"......", "......", "......", "......", "#####.", "......", "#####.", "......", "......",
          "......", "......", "......"}},
        {"3",
         {"......", ".###..", "#...#.", "....#.", "..##..", "....#.", "....#.", "....#.", "#...#.",
          ".###..", "......", "......"}},
    };
    return art;
}

// The atlas PNG and glyph table of the pixel font (glyphs side by side in one row).
inline std::pair<engine::Image, std::string> pixelFontFiles() {
    int width = 0;
    for (const auto& [c, rows] : pixelArt()) width += int(rows[0].size()) + 1;
    engine::Image im(static_cast<std::uint32_t>(width), 12);
    std::string glyphs;
    int x = 0;
    for (const auto& [c, rows] : pixelArt()) {
        const int w = int(rows[0].size());
        for (int y = 0; y < 12; ++y)
            for (int i = 0; i < w; ++i) {
                std::uint8_t* p = im.at(std::uint32_t(x + i), std::uint32_t(y));
                p[0] = p[1] = p[2] = 255;
                p[3] = rows[std::size_t(y)][std::size_t(i)] == '#' ? 255 : 0;
            }
        glyphs += R"({"char": ")" + c + R"(", "x": )" + std::to_string(x) +
                  R"(, "y": 0, "width": )" + std::to_string(w) + R"(, "height": 12, "xadvance": )" +
                  std::to_string(w + 1) + "},";
        x += w + 1;
    }
    glyphs += R"({"char": " ", "x": 0, "y": 0, "width": 0, "height": 0, "xadvance": 4})";
    return {std::move(im),
            R"({"size": 12, "base": 10, "texture": "Pixel.png", "glyphs": [)" + glyphs + "]}"};
}

// Packs res/Fonts/Pixel.fnt and its atlas with the package tool and loads the font back from
// the table's bundle.
inline std::shared_ptr<text::BitmapFont> packedPixelFont(engine::Engine& e, std::string& error) {
    restest::TempDir dir;
    auto [atlas, table] = pixelFontFiles();
    std::string pngError;
    auto png = atlas.encodePng(pngError);
    if (!png) {
        error = pngError;
        return nullptr;
    }
    restest::writeText(dir / "src/res/Fonts/Pixel.fnt", table);
    restest::writeText(dir / "src/res/Fonts/Pixel.png", std::string(png->begin(), png->end()));
    restest::writeText(dir / "src/lua/Main.lua", "return {}\n");
    pack::PackOptions o;
    o.source = dir / "src";
    o.out = dir / "out";
    const pack::PackReport report = pack::makePackage(o);
    const std::string bundle =
        dir / ("out/StreamingAssets/data/" + report.resourceBundles.at("Fonts/Pixel.fnt"));
    std::string reason;
    engine::AssetBundle* ab = e.assets().loadFromFile(bundle, &reason);
    if (!ab) {
        error = reason;
        return nullptr;
    }
    auto font = text::BitmapFont::load(*ab, "Pixel.fnt", error);
    ab->unload(true);
    return std::shared_ptr<text::BitmapFont>(std::move(font));
}

// The default dynamic font, shared by the tests of one process.
inline std::shared_ptr<text::DynamicFont> defaultFont() {
    static std::shared_ptr<text::DynamicFont> font = [] {
        std::string error;
        auto f = text::DynamicFont::open(text::FontLibrary::kDefaultFontPath, error);
        EXPECT_TRUE(f) << error << " (scripts/install-deps.sh installs the font)";
        return std::shared_ptr<text::DynamicFont>(std::move(f));
    }();
    return font;
}

}  // namespace texttest
