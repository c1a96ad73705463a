// Checks of a captured screen picture: pixels of a given colour and regions equal to a
// golden picture, each failure described in a line a reader can act on.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Image.h"

namespace capture_check {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// "X,Y=RRGGBB" or "X,Y=RRGGBB~T": the pixel's red, green and blue each within T (default 0).
// "X,Y,W,H=FILE.png" or "X,Y,W,H=FILE.png~T": each pixel of the region within T of the one of
// the picture in FILE, channel by channel, alpha included (T lets a capture of a real-time run,
// whose positions can differ in their last bits, round a few edge pixels the other way).
struct Check {
    std::string text;  ///< as given, for the messages
    Rect area;         ///< a pixel check has width and height 1
    unsigned colour = 0;
    int tolerance = 0;
    std::string golden;  ///< empty for a pixel check
};

// Parses one check; false with `error` set when it is not in one of the forms above.
bool parseCheck(const std::string& text, Check& out, std::string& error);
// Parses "X,Y,W,H".
bool parseRect(const std::string& text, Rect& out);

// The failures of `check` on `picture` (empty when it holds); `golden` is the picture a region
// check compares with.
std::vector<std::string> run(const engine::Image& picture, const Check& check,
                             const engine::Image* golden);

// The region of `picture` as a picture of its own; false when it does not lie inside.
bool cut(const engine::Image& picture, Rect area, engine::Image& out);

// Loads a PNG file; false with `error` set.
bool readPng(const std::string& path, engine::Image& out, std::string& error);

}  // namespace capture_check
