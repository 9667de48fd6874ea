// The value types: rectangles as the window system reads them (half-open, never normalised behind the
// caller's back) and UTF-8 strings that keep every character on the way to wide text and back.
#include <gtest/gtest.h>

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"

namespace {

TEST(MfcRect, PointsOnTheRightAndBottomEdgesAreOutsideAndUpsideDownRectsStayAsGiven) {
    const CRect r(10, 20, 30, 40);
    struct Case {
        POINT P;
        bool Inside;
    };
    const Case cases[] = {{{10, 20}, true}, {{29, 39}, true},  {{30, 39}, false}, {{29, 40}, false},
                          {{9, 25}, false}, {{15, 19}, false}, {{20, 30}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(c.P), c.Inside) << c.P.x << "," << c.P.y;

    CRect kit(0, 100, 50, 0); // top above bottom
    EXPECT_EQ(kit.Height(), -100);
    EXPECT_TRUE(kit.IsRectEmpty());
    // Each edge moves by the sign that shrinks an upright rectangle: top 100 becomes 105 and
    // bottom 0 becomes -5, so this one grows taller.
    kit.DeflateRect(5, 5);
    EXPECT_EQ(kit, CRect(5, 105, 45, -5));
    kit.NormalizeRect();
    EXPECT_EQ(kit, CRect(5, -5, 45, 105));

    CRect both;
    EXPECT_TRUE(both.IntersectRect(&r, CRect(25, 0, 100, 25)));
    EXPECT_EQ(both, CRect(25, 20, 30, 25));
    // The second rectangle starts at x = 30, where r ends, so they share no point, and the earlier
    // result must not survive in both.
    EXPECT_FALSE(both.IntersectRect(&r, CRect(30, 0, 100, 25)));
    EXPECT_TRUE(both.IsRectNull());
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 7), CSize(3, -2));
    // The packed coordinates are signed 16-bit values, so -4 must not come back as 65532.
    EXPECT_EQ(CPoint(MAKEPOINTLPARAM(-4, 300)), CPoint(-4, 300));
}

TEST(MfcString, PartsClampAndWideTextRoundTrips) {
    // The three escaped bytes are one character, U+4E2D. Positions count bytes: 7 for "Rotate ", 3
    // for the character and 1 for the space put "view" at 11.
    CString s("Rotate \xe4\xb8\xad view");
    EXPECT_EQ(s.Wide(), std::wstring(L"Rotate \u4e2d view"));
    EXPECT_EQ(CString(s.Wide()), s);
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Mid(-2, 6), "Rotate");
    EXPECT_EQ(s.Right(4), "view");
    EXPECT_EQ(s.Mid(200), "");
    EXPECT_EQ(s.Find("view"), 11);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.ReverseFind('e'), 13);

    CString f;
    f.Format("%s = %d", "Num Lights", 8);
    EXPECT_EQ(f, "Num Lights = 8");
    f.AppendFormat("; %.1f", 0.25);
    // 0.25 is exact in binary and lies halfway between 0.2 and 0.3; the even digit is expected.
    EXPECT_EQ(f, "Num Lights = 8; 0.2");
    EXPECT_EQ(f.Replace(" ", "_"), 4);
    EXPECT_EQ(CString("  a b ").Trim(), "a b");
    EXPECT_EQ(CString("Grid").CompareNoCase("gRID"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);

    char* buffer = f.GetBuffer(64);
    std::snprintf(buffer, 64, "%s", "short");
    // The length is taken from the terminator, not from the 64 bytes asked for.
    f.ReleaseBuffer();
    EXPECT_EQ(f.GetLength(), 5);
    EXPECT_EQ(std::string(static_cast<LPCTSTR>(f + "!")), "short!");
}

} // namespace
