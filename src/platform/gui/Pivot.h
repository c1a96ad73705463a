// The nine anchor points a widget's rectangle can be placed by.
#pragma once

#include <cstdint>

#include "platform/engine/Vector2.h"

namespace gui {

enum class Pivot : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

// Where the pivot sits inside the rectangle: x from the left edge, y from the bottom edge, as
// fractions of width and height (top-left = (0, 1), centre = (0.5, 0.5)).
constexpr engine::Vector2 pivotFraction(Pivot p) {
    const int i = static_cast<int>(p);
    const int column = i % 3;
    const int row = i / 3;
    return {column * 0.5f, 1.0f - row * 0.5f};
}

}  // namespace gui
