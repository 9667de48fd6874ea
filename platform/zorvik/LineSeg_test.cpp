// Segment crossings: crossing points, touching ends, segments on one line, parallels and points.
#include "platform/zorvik/LineSeg.h"

#include <gtest/gtest.h>

#include <cmath>

// The expected point of an overlap follows the direction of a. In the reversed row b's ends lie at
// 1.2 and -0.3 along a; sorted and clipped to 0..1 the range starts at 0, which gives (0, 0). In
// the row that would cross beyond an end, t is 10 / 8 = 1.25, past the end of a.
TEST(LineSeg, CrossingsTable) {
    struct Case {
        const char* what;
        double a[4], b[4];
        bool meets, collinear;
        double x, y;
    };
    const Case cases[] = {
        {"plain crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, false, 5, 5},
        {"shared end", {0, 0, 4, 0}, {4, 0, 4, 5}, true, false, 4, 0},
        {"end touches the middle", {0, 0, 10, 0}, {3, 0, 3, 7}, true, false, 3, 0},
        {"would cross beyond an end", {0, 0, 4, 0}, {5, -1, 5, 1}, false, false, 0, 0},
        {"parallel apart", {0, 0, 10, 0}, {0, 1, 10, 1}, false, false, 0, 0},
        {"one line, overlapping", {0, 0, 10, 0}, {4, 0, 20, 0}, true, true, 4, 0},
        {"one line, reversed overlap", {0, 0, 10, 0}, {12, 0, -3, 0}, true, true, 0, 0},
        {"one line, touching ends", {0, 0, 10, 0}, {10, 0, 15, 0}, true, true, 10, 0},
        {"one line, apart", {0, 0, 10, 0}, {11, 0, 15, 0}, false, false, 0, 0},
        {"point on a segment", {3, 3, 3, 3}, {0, 0, 6, 6}, true, false, 3, 3},
        {"point off a segment", {3, 4, 3, 4}, {0, 0, 6, 6}, false, false, 0, 0},
        {"segment through a point", {0, 0, 6, 6}, {2, 2, 2, 2}, true, false, 2, 2},
        {"two equal points", {1, 2, 1, 2}, {1, 2, 1, 2}, true, false, 1, 2},
        {"fractional crossing", {0.5, 0.25, 2.5, 0.25}, {1.75, -1, 1.75, 3}, true, false, 1.75, 0.25},
    };
    for (const Case& c : cases) {
        double x = -99, y = -99;
        // Starts as the opposite of the expected value, so the check passes only if the call
        // itself sets the flag.
        bool collinear = !c.collinear;
        const bool meets = core::LineSegIntersection(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2],
                                                     c.b[3], x, y, collinear);
        EXPECT_EQ(meets, c.meets) << c.what;
        EXPECT_EQ(core::LineSegIntersectTest(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]),
                  c.meets)
            << c.what;
        // Without a meeting x and y are not written, so the zeros in those rows are only fillers.
        if (!c.meets) continue;
        EXPECT_EQ(collinear, c.collinear) << c.what;
        EXPECT_NEAR(x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(y, c.y, 1e-9) << c.what;
    }
}

TEST(LineSeg, CrossingIsSymmetricInTheSegments) {
    // Ends computed in floating point that should touch still meet, either way round.
    const double ax = 0.1 * 3, ay = 0.7, bx = 0.3, by = 0.2 + 0.5;
    // In doubles 0.1 * 3 is slightly above 0.3, a gap far below the tolerance of 1e-12 at this
    // size.
    EXPECT_TRUE(core::LineSegIntersectTest(0, 0, ax, ay, bx, by, 1, 0));
    EXPECT_TRUE(core::LineSegIntersectTest(bx, by, 1, 0, 0, 0, ax, ay));
    // The second segment starts 1e-6 to the right of the diagonal, far more than the tolerance of
    // 2e-12 here, so the gap must count.
    EXPECT_FALSE(core::LineSegIntersectTest(0, 0, 1, 1, 0.5 + 1e-6, 0.5, 2, 0.5));
}
