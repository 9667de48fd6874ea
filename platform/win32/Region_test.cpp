// Regions and rectangles: the arithmetic update regions and clipping rely on.
#include "platform/win32/Region.h"

#include <gtest/gtest.h>

#include "platform/win32/WinRect.h"

namespace {

// Pins down half-open rectangles, the handling of empty ones and the exact results of combining,
// shrinking and moving regions and plain rectangles.
TEST(Region, UnionsSubtractionsAndTheirBounds) {
    win32::Region r(RECT{0, 0, 10, 10});
    r.Unite(RECT{20, 0, 30, 10});
    EXPECT_EQ(r.Bounds(), (RECT{0, 0, 30, 10}));
    EXPECT_TRUE(r.Contains({5, 5}));
    EXPECT_FALSE(r.Contains({15, 5}));
    EXPECT_FALSE(r.Contains({10, 5})); // right edges are outside
    EXPECT_FALSE(r.Intersects(RECT{11, 0, 19, 10}));
    // Cuts the top half off both squares, which leaves two separate strips from y 5 to 10.
    r.Subtract(RECT{0, 0, 30, 5});
    EXPECT_EQ(r.Rects().size(), 2u);
    EXPECT_EQ(r.Bounds(), (RECT{0, 5, 30, 10}));
    r.Offset(1, 2);
    EXPECT_EQ(r.Bounds(), (RECT{1, 7, 31, 12}));
    r.Unite(RECT{5, 5, 5, 9}); // empty rectangles add nothing
    EXPECT_EQ(r.Bounds(), (RECT{1, 7, 31, 12}));
    // Right and bottom lie before left and top, so this rectangle is empty and the intersection
    // clears the region.
    r.Intersect(RECT{100, 100, 50, 50});
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Bounds(), (RECT{}));
    win32::Region copy = win32::Region(RECT{0, 0, 2, 2});
    EXPECT_TRUE(copy == win32::Region(RECT{0, 0, 2, 2}));
}

TEST(Rect, IntersectionUnionAndSubtraction) {
    const RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, far{20, 20, 30, 30}, empty{3, 3, 3, 8};
    RECT r;
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_EQ(r, (RECT{5, 5, 10, 10}));
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    // Without an overlap the result is set to zeros and does not keep the rectangle from the call
    // before.
    EXPECT_EQ(r, (RECT{}));
    EXPECT_TRUE(UnionRect(&r, &a, &empty));
    EXPECT_EQ(r, a);
    EXPECT_TRUE(UnionRect(&r, &a, &far));
    EXPECT_EQ(r, (RECT{0, 0, 30, 30}));
    const RECT topHalf{0, 0, 10, 5}, middle{2, 2, 8, 8};
    EXPECT_TRUE(SubtractRect(&r, &a, &topHalf));
    // The cut spans the full width of a, so what remains is still one rectangle.
    EXPECT_EQ(r, (RECT{0, 5, 10, 10}));
    EXPECT_TRUE(SubtractRect(&r, &a, &middle)); // a hole cannot be expressed: unchanged
    EXPECT_EQ(r, a);
    EXPECT_TRUE(PtInRect(&a, {0, 0}));
    EXPECT_FALSE(PtInRect(&a, {10, 0}));
    RECT m = a;
    InflateRect(&m, 2, 1);
    OffsetRect(&m, 1, 1);
    // Inflating by 2 and 1 gives {-2, -1, 12, 11}, and the offset then adds 1 to each side.
    EXPECT_EQ(m, (RECT{-1, 0, 13, 12}));
    EXPECT_TRUE(IsRectEmpty(&empty));
}

} // namespace
