// Rectangle edges, containment and overlap.
#include <gtest/gtest.h>

#include "platform/engine/Rect.h"

using namespace engine;

// Checks a rectangle given as position and size: its derived edges, the setters that move one edge
// or the centre, point containment and overlap. Sizes may be negative, in which case min and max
// still come out in order. The lower edges belong to the rectangle and the upper ones do not, so
// rectangles that merely touch do not overlap.
TEST(Rect, EdgesAndCentre) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.min(), Vector2(10, 20));
    EXPECT_EQ(r.max(), Vector2(40, 60));
    EXPECT_EQ(r.center(), Vector2(25, 40));
    EXPECT_EQ(r.size(), Vector2(30, 40));
    EXPECT_EQ(Rect::minMaxRect(10, 20, 40, 60), r);
    // A negative size extends towards lower values: x runs from 10 - 5 = 5 to 10, y from 20 - 4 =
    // 16 to 20.
    Rect neg(10, 20, -5, -4);
    EXPECT_EQ(neg.min(), Vector2(5, 16));
    EXPECT_EQ(neg.max(), Vector2(10, 20));
    // Moving one edge keeps the opposite one fixed, so the width grows from 30 to 40 while the
    // right edge stays at 40.
    r.setXMin(0);
    EXPECT_EQ(r, Rect(0, 20, 40, 40));
    r.setYMax(100);
    EXPECT_EQ(r, Rect(0, 20, 40, 80));
    r.setCenter({0, 0});
    EXPECT_EQ(r, Rect(-20, -40, 40, 80));
}

TEST(Rect, ContainsIsHalfOpen) {
    Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 p;
        bool inside;
    } cases[] = {{{0, 0}, true},  {{5, 2}, true},       {{9.99f, 4.99f}, true}, {{10, 2}, false},
                 {{5, 5}, false}, {{-0.01f, 1}, false}, {{5, -1}, false}};
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    // Covers 0 to 10 by 0 to 5 despite the negative size, so the origin sits on the inclusive
    // corner.
    EXPECT_TRUE(Rect(10, 5, -10, -5).contains({0, 0}));
}

TEST(Rect, Overlaps) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.overlaps(Rect(2, 2, 1, 1)));  // inside
    EXPECT_TRUE(Rect(2, 2, 1, 1).overlaps(r));
    EXPECT_FALSE(r.overlaps(Rect(10, 0, 5, 5)));  // touching edge
    EXPECT_FALSE(r.overlaps(Rect(0, 11, 5, 5)));
    EXPECT_FALSE(r.overlaps(Rect(-6, -6, 5, 5)));
}
