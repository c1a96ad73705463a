/*
 * Turns the text of a check into a Check and tests it against a captured picture. parseCheck
 * decides between the two forms, and an empty golden name is what later tells run that it has a
 * pixel check. run tests the bounds first and then hands over to pixel or region, which read the
 * picture without testing them again. Each check gives an empty list when it holds and a one-line
 * message when it fails. readPng and cut supply the pictures to compare with.
 */
#include "CaptureCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace capture_check {

namespace {

// Six digits and the end mark fit the 8 bytes. Alpha is left out of the text, although region
// compares it.
std::string hex(const std::uint8_t* p) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
}

// The signs are tested before the sums are cast to unsigned, where a negative value would turn
// into a huge one. On a 4x3 picture x = 3 with width 2 ends at 5 and is refused; so is an empty
// area.
bool inside(const engine::Image& picture, Rect r) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 &&
           static_cast<std::uint32_t>(r.x + r.width) <= picture.width &&
           static_cast<std::uint32_t>(r.y + r.height) <= picture.height;
}

std::vector<std::string> pixel(const engine::Image& picture, const Check& c) {
    const std::uint8_t* p = picture.at(c.area.x, c.area.y);
    // Splits RRGGBB into its bytes: fa0000 becomes 250, 0, 0. With ~2, a wanted f80000 accepts a
    // red of 250, since the difference of 2 is still allowed.
    const int want[3] = {static_cast<int>(c.colour >> 16 & 0xff),
                         static_cast<int>(c.colour >> 8 & 0xff), static_cast<int>(c.colour & 0xff)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - want[i]) > c.tolerance) return {c.text + ": the pixel is " + hex(p)};
    return {};
}

std::vector<std::string> region(const engine::Image& picture, const Check& c,
                                const engine::Image& golden) {
    // The sizes must agree before the loops, which index the golden picture by the area's own
    // width and height.
    if (golden.width != static_cast<std::uint32_t>(c.area.width) ||
        golden.height != static_cast<std::uint32_t>(c.area.height))
        return {c.text + ": the golden picture is " + std::to_string(golden.width) + "x" +
                std::to_string(golden.height)};
    long differing = 0;
    std::string first;
    for (int y = 0; y < c.area.height; ++y) {
        for (int x = 0; x < c.area.width; ++x) {
            const std::uint8_t* p = picture.at(c.area.x + x, c.area.y + y);
            const std::uint8_t* g = golden.at(x, y);
            if (std::equal(p, p + 4, g,
                           [&c](int a, int b) { return std::abs(a - b) <= c.tolerance; }))
                continue;
            // The count is tested before it goes up, so the position and colours of the first
            // difference alone are kept.
            if (differing++ == 0)
                first = " (first at " + std::to_string(c.area.x + x) + "," +
                        std::to_string(c.area.y + y) + ": " + hex(p) + " instead of " + hex(g) +
                        ")";
        }
    }
    if (differing == 0) return {};
    return {c.text + ": " + std::to_string(differing) + " pixel(s) differ" + first};
}

}  // namespace

bool parseRect(const std::string& text, Rect& out) {
    static const std::regex form(R"((\d+),(\d+),(\d+),(\d+))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    out = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return true;
}

bool parseCheck(const std::string& text, Check& out, std::string& error) {
    static const std::regex pixelForm(R"((\d+),(\d+)=([0-9a-fA-F]{6})(?:~(\d+))?)");
    static const std::regex regionForm(R"((\d+,\d+,\d+,\d+)=(.+\.png)(?:~(\d+))?)");
    std::smatch m;
    // Starting from a fresh Check clears the golden name of an earlier parse, which would
    // otherwise turn a pixel check into a region check. `out` is changed even when parsing fails.
    out = Check{};
    out.text = text;
    if (std::regex_match(text, m, pixelForm)) {
        out.area = {std::stoi(m[1]), std::stoi(m[2]), 1, 1};
        out.colour = static_cast<unsigned>(std::stoul(m[3], nullptr, 16));
        out.tolerance = m[4].matched ? std::stoi(m[4]) : 0;
        return true;
    }
    if (std::regex_match(text, m, regionForm) && parseRect(m[1], out.area)) {
        out.golden = m[2];
        out.tolerance = m[3].matched ? std::stoi(m[3]) : 0;
        return true;
    }
    error = "'" + text + "' is neither X,Y=RRGGBB[~T] nor X,Y,W,H=FILE.png";
    return false;
}

std::vector<std::string> run(const engine::Image& picture, const Check& check,
                             const engine::Image* golden) {
    if (!inside(picture, check.area))
        return {check.text + ": outside the " + std::to_string(picture.width) + "x" +
                std::to_string(picture.height) + " picture"};
    if (check.golden.empty()) return pixel(picture, check);
    if (!golden) return {check.text + ": no golden picture"};
    return region(picture, check, *golden);
}

bool cut(const engine::Image& picture, Rect area, engine::Image& out) {
    if (!inside(picture, area)) return false;
    out = engine::Image(area.width, area.height);
    // Copied row by row, 4 bytes a pixel, because a row of the picture is longer than a row of a
    // narrower cut.
    for (int y = 0; y < area.height; ++y)
        std::copy_n(picture.at(area.x, area.y + y), std::size_t(area.width) * 4, out.at(0, y));
    return true;
}

bool readPng(const std::string& path, engine::Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto image = engine::Image::decodePng(bytes.data(), bytes.size(), error);
    if (!image) {
        error = path + ": " + error;
        return false;
    }
    out = std::move(*image);
    return true;
}

}  // namespace capture_check
