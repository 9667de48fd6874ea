// Segment lists: building from polygons, ownership and views, dangling chains, splitting at points,
// mutual intersection points and writing back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/SegList.h"

using namespace rebarscope;

namespace {

// Exercises TSegList, which owns its segments, and TSegView, which only refers to segments owned
// elsewhere. Seg builds a line on the heap and passes its ownership to the list, and results are
// then read back by position, so the order of the Add calls is part of what is tested. Three tests
// are driven by tables: each row starts from a new list or view, and SCOPED_TRACE tells which row
// failed. Raw pointers taken from GetItem serve as identities, to show that a segment was moved or
// shared and not rebuilt.
std::unique_ptr<TCSeg2D> Seg(double x1, double y1, double x2, double y2, int32_t tag = 0) {
    return std::make_unique<TCSeg2D>(TCSeg2D::CreateLine(WPoint(x1, y1), WPoint(x2, y2), tag));
}

// The closed square (0,0)-(10,10) as four segments in order.
void AddSquare(TSegList& L) {
    L.Add(Seg(0, 0, 10, 0));
    L.Add(Seg(10, 0, 10, 10));
    L.Add(Seg(10, 10, 0, 10));
    L.Add(Seg(0, 10, 0, 0));
}

// Returns positions in the list, not segments, so a case can compare them with a literal array.
TIntegerArray Dangling(const TSegListBase& L) {
    TIntegerArray out;
    L.GetDanglingSegments(out);
    return out;
}

} // namespace

TEST(SegList, FromPolygonsAndBack) {
    // A vertex carries the radius and kind of the edge that leaves it, so the arc at vertex 1 runs
    // from (10,0) to (10,10). Its chord of 10 is twice the radius 5, which makes it a half circle.
    const TWXPoly poly = {WXPoint(0, 0, 0, ekLine), WXPoint(10, 0, 5, ekMinorArcCCW),
                          WXPoint(10, 10, 0, ekLine)};
    const TSegList list = TSegList::CreateFromPoly(poly);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.GetItem(0)->IsArc);
    EXPECT_TRUE(list.GetItem(1)->IsArc);
    EXPECT_EQ(list.GetItem(2)->Tag, 0);
    EXPECT_NEAR(list.GetItem(2)->GetEndPoint().X, 0, 1e-12); // the last edge closes back to vertex 0
    TWXPoly back;
    list.ToWXPoly(back);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(back[i].X, poly[i].X, 1e-9);
        EXPECT_NEAR(back[i].Y, poly[i].Y, 1e-9);
        EXPECT_EQ(back[i].Kind, poly[i].Kind);
    }
    EXPECT_DOUBLE_EQ(double(back[1].R), 5);

    // With a single vertex the closing edge runs from vertex 0 back to itself, so one segment of
    // no length is expected, not an empty list.
    const TSegList one = TSegList::CreateFromPoly({WXPoint(3, 4, 0, ekLine)});
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(double(one.GetItem(0)->GetStartPoint().X), 3);
    EXPECT_EQ(double(one.GetItem(0)->GetEndPoint().Y), 4);

    TSegList empty;
    // The array still holds three vertices from the conversion above, so finding it empty shows
    // that old output is dropped.
    empty.ToWXPoly(back);
    EXPECT_TRUE(back.empty());
    EXPECT_THROW(empty.GetItem(0), vcl::ERangeError);
    EXPECT_THROW(list.GetItem(3), vcl::ERangeError);
    EXPECT_THROW(list.GetItem(-1), vcl::ERangeError);
}

TEST(SegList, OwnershipAndViews) {
    TSegList owner;
    AddSquare(owner);
    TCSeg2D* first = owner.GetItem(0);
    TCSeg2D* third = owner.GetItem(2);

    // Views share the segments and free nothing, whatever they drop.
    {
        TSegView view(owner);
        EXPECT_EQ(view.IndexOf(third), 2);
        view.Remove(third);
        // Removing the third segment leaves the first, second and fourth, so index 0 is still the
        // first one and two remain afterwards.
        view.Delete(0);
        EXPECT_EQ(view.Count(), 2);
        view.Clear();
    }
    EXPECT_EQ(owner.Count(), 4);
    EXPECT_EQ(owner.GetItem(2), third);

    // Extract hands the segment over; the list no longer frees it.
    std::unique_ptr<TCSeg2D> taken = owner.Extract(0);
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(owner.IndexOf(first), -1);
    // Asking for a segment the list does not hold gives a null pointer, not an exception.
    EXPECT_EQ(owner.ExtractSeg(first), nullptr);
    // The list is now second, third, fourth; inserting at 1 gives second, first, third, fourth and
    // returns ownership to the list.
    owner.Insert(1, std::move(taken));
    EXPECT_EQ(owner.IndexOf(first), 1);

    // Both indices refer to the list as it stands before the call: 3 is the fourth segment and 0
    // the second, leaving first, third. The larger index may come first.
    owner.DeletePair(3, 0);
    EXPECT_EQ(owner.Count(), 2);
    EXPECT_EQ(owner.GetItem(0), first);
    // The same index given twice deletes one segment, not two.
    owner.DeletePair(1, 1);
    EXPECT_EQ(owner.Count(), 1);
    // Index 0 is valid here, yet nothing is deleted: a bad index in either place must leave the
    // list whole.
    EXPECT_THROW(owner.DeletePair(0, 5), vcl::ERangeError);
    EXPECT_EQ(owner.Count(), 1);

    std::vector<std::unique_ptr<TCSeg2D>> all = owner.ExtractAll();
    EXPECT_EQ(owner.Count(), 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].get(), first);
}

TEST(SegList, AssignOperations) {
    TSegList owner;
    for (int i = 0; i < 5; ++i)
        owner.Add(Seg(i, 0, i + 1, 0, i));
    // The views built here borrow from owner, so owner has to outlive them.
    const auto pick = [&owner](std::initializer_list<int> idx) {
        TSegView v;
        for (int i : idx)
            v.Add(owner.GetItem(i));
        return v;
    };
    const auto tags = [](const TSegView& v) {
        std::vector<int> out;
        for (const TCSeg2D* s : v.Items())
            out.push_back(s->Tag);
        return out;
    };
    struct Case {
        TListAssignOp op;
        std::vector<int> expected;
    };
    // Destination {0, 1, 2}, source {2, 3, 1, 4}.
    const std::vector<Case> cases = {
        {laCopy, {2, 3, 1, 4}}, {laAnd, {1, 2}},       {laOr, {0, 1, 2, 3, 4}},
        {laXor, {0, 3, 4}},     {laSrcUnique, {3, 4}}, {laDestUnique, {0}},
    };
    const TSegView source = pick({2, 3, 1, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        // Assign changes its destination, so each operation needs a new one.
        TSegView dest = pick({0, 1, 2});
        // Order matters in the comparison. Survivors of the destination come first in their own
        // order and additions follow in source order: laAnd gives 1, 2 although the source lists 2
        // before 1, and laOr appends 3, 4 to 0, 1, 2.
        dest.Assign(source, c.op);
        EXPECT_EQ(tags(dest), c.expected);
    }
    TSegView fromOwner;
    fromOwner.Assign(owner, laCopy);
    EXPECT_EQ(fromOwner.Count(), 5);
}

TEST(SegList, DanglingSegments) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> segs;
        TIntegerArray expected;
    };
    // A segment is expected when it belongs to a chain with a free end, up to the first point
    // where more than two segments meet. In the two-segment spur, (20,15) is free, (15,15) joins
    // just two segments, and (10,10) joins three, so 4 and 5 are reported and the square is not.
    // The direction of a segment has no influence, and the positions come in ascending order.
    const std::vector<Case> cases = {
        {"closed square", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}, {}},
        {"square with a reversed side", {{0, 0, 10, 0}, {10, 10, 10, 0}, {10, 10, 0, 10}, {0, 10, 0, 0}}, {}},
        {"square plus a two-segment spur",
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}, {10, 10, 15, 15}, {15, 15, 20, 15}},
         {4, 5}},
        {"the spur listed first, free end outwards",
         {{20, 15, 15, 15}, {15, 15, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}},
         {0, 1}},
        {"a lone segment", {{0, 0, 1, 1}}, {0}},
        // Two squares share the corner (10, 10); the spur ends there too, so its walk stops at the corner.
        {"spur into a corner of four",
         {{0, 0, 10, 0},
          {10, 0, 10, 10},
          {10, 10, 0, 10},
          {0, 10, 0, 0},
          {10, 10, 20, 10},
          {20, 10, 20, 20},
          {20, 20, 10, 20},
          {10, 20, 10, 10},
          {10, 10, 5, 15}},
         {8}},
        {"an open chain", {{0, 0, 1, 0}, {1, 0, 2, 0}, {2, 0, 3, 1}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSegList L;
        for (const auto& s : c.segs)
            L.Add(Seg(s[0], s[1], s[2], s[3]));
        EXPECT_EQ(Dangling(L), c.expected);
    }
}

TEST(SegList, SplitAtPoints) {
    TSegList L;
    L.Add(Seg(0, 0, 10, 0, 1));
    L.Add(Seg(2, 0, 8, 0, 2)); // overlaps the first one
    L.Add(Seg(5, -5, 5, 5, 3));
    // The point lies inside all three segments, so each is replaced in place by two halves that
    // keep its tag and direction.
    L.SplitAtPoint(WPoint(5, 0));
    ASSERT_EQ(L.Count(), 6);
    const int tags[] = {1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(L.GetItem(i)->Tag, tags[i]);
    EXPECT_EQ(double(L.GetItem(0)->GetEndPoint().X), 5);
    EXPECT_EQ(double(L.GetItem(1)->GetStartPoint().X), 5);
    EXPECT_EQ(double(L.GetItem(5)->GetEndPoint().Y), 5);

    // End points split nothing; points are taken in order.
    L.SplitAtPoint(WPoint(10, 0));
    EXPECT_EQ(L.Count(), 6);
    // (1,0) cuts only the piece 0 to 5, (7,0) cuts both overlapping pieces 5 to 10 and 5 to 8, and
    // (100,0) touches nothing: 6 + 1 + 2 = 9.
    L.SplitAtPoints({WPoint(1, 0), WPoint(7, 0), WPoint(100, 0)});
    EXPECT_EQ(L.Count(), 9);
}

TEST(SegList, IntersectionPoints) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> segs;
        TWPointArray expected;
    };
    // Overlapping lines contribute the ends of their common stretch, and an end point touching
    // another segment counts as a meeting. The three lines through (5,5) form three pairs but
    // yield one point, so duplicates are merged.
    const std::vector<Case> cases = {
        {"crossing once", {{0, 0, 10, 10}, {0, 10, 10, 0}}, {WPoint(5, 5)}},
        {"A inside B on one line", {{2, 0, 6, 0}, {0, 0, 10, 0}}, {WPoint(2, 0), WPoint(6, 0)}},
        {"T junction", {{0, 0, 10, 0}, {4, 0, 4, 5}}, {WPoint(4, 0)}},
        {"three through one point", {{0, 0, 10, 10}, {0, 10, 10, 0}, {5, 0, 5, 10}}, {WPoint(5, 5)}},
        {"apart", {{0, 0, 1, 0}, {0, 1, 1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSegList L;
        for (const auto& s : c.segs)
            L.Add(Seg(s[0], s[1], s[2], s[3]));
        TWPointArray pts;
        L.GetIntersectionPoints(pts);
        // Has to stop the test on a mismatch, because the loop below indexes both arrays by the
        // same counter.
        ASSERT_EQ(pts.size(), c.expected.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].X, c.expected[i].X, 1e-9);
            EXPECT_NEAR(pts[i].Y, c.expected[i].Y, 1e-9);
        }
    }
    // An arc crossing a line twice.
    TSegList L;
    // This is the upper half of the circle of radius 10 round the origin; the line y = 5 meets it
    // at x = ±√75, about ±8.66.
    L.Add(std::make_unique<TCSeg2D>(TCSeg2D::CreateFromWXLine(WXLine(10, 0, -10, 0, 10, ekMinorArcCCW), 0)));
    L.Add(Seg(-20, 5, 20, 5));
    TWPointArray pts;
    L.GetIntersectionPoints(pts);
    EXPECT_EQ(pts.size(), 2u);
}
