// Pixel tests of the drawing layer on memory DCs: lines and shapes on exact pixels, pen styles, mixes that
// undo themselves, clipping and DC state, blits and DIB transfers, objects and regions.
#include "platform/win32/Gdi.h"

#include <gtest/gtest.h>

#include "platform/win32/System.h"
#include "platform/win32/testing/MemoryCanvas.h"

using win32::testing::MemoryCanvas;

namespace {

// Draws on small in-memory bitmaps through GDI-style calls and compares the pixels with values
// worked out by hand or by a plain formula. A test makes a MemoryCanvas of the size it needs,
// draws through its Dc and reads the result with At, Pixels or InkBounds. A canvas made without a
// colour starts white, and Fill repaints the pixels but leaves the pen, brush and mix selected in
// the DC. Tests that select their own pen or brush put another one in its place before deleting
// it, except where deleting a selected object is the point.
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;
// Not interchangeable with a COLORREF, which keeps red in the low byte: RGB(255, 0, 0) is
// 0x0000FF. So At is compared with Red, but GetPixel with RGB(255, 0, 0).
constexpr uint32_t Red = 0xFF0000; // as a pixel, 0x00RRGGBB

struct LineCase {
    POINT From, To;
    // The exact set of inked pixels; the test compares whole pictures, so an extra pixel fails
    // just as a missing one does.
    std::vector<POINT> Drawn;
};

// The cases run right, left, down, diagonally and nowhere. From (2, 5) to (6, 5) the ink is x 2 to
// 5, and the other way round it is x 6 to 3, so the pixel left out depends on the direction and
// not on which end is smaller.
TEST(GdiLines, LineToLeavesOutTheEndPoint) {
    const std::vector<LineCase> cases = {
        {{2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {{6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
        {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const LineCase& c : cases) {
        MemoryCanvas m(10, 10);
        MoveToEx(m.Dc, c.From.x, c.From.y, nullptr);
        EXPECT_TRUE(LineTo(m.Dc, c.To.x, c.To.y));
        // The position moves on to the end point although that pixel stays blank. This lets a
        // following LineTo start there without a gap and without drawing a pixel twice.
        POINT pos;
        GetCurrentPositionEx(m.Dc, &pos);
        EXPECT_EQ(pos, c.To);
        // The expected picture is written straight into the bits at y * width + x, (3, 2) being
        // index 23, so no drawing call takes part in making it.
        MemoryCanvas expected(10, 10);
        for (POINT p : c.Drawn)
            expected.Bits[p.y * 10 + p.x] = Black;
        EXPECT_EQ(m.Pixels(), expected.Pixels()) << m.Art();
    }
}

TEST(GdiLines, PolylineDrawsEveryCornerOnce) {
    MemoryCanvas m(12, 12);
    // The last point repeats the first to close the figure. If each segment leaves out its end, as
    // LineTo does, corner (8, 1) belongs to the second segment and the last one stops at (1, 2).
    const POINT pts[] = {{1, 1}, {8, 1}, {8, 6}, {1, 6}, {1, 1}};
    // An inverting mix makes overdrawing visible: white turns black, and a second hit turns it
    // white again. A plain black pen would hide a corner drawn by both segments that meet there.
    SetROP2(m.Dc, R2_NOT);
    Polyline(m.Dc, pts, 5);
    // Inverting each pixel once leaves a closed black outline with no gaps and no doubly inverted corners.
    for (int x = 1; x <= 8; ++x) {
        EXPECT_EQ(m.At(x, 1), Black) << x;
        EXPECT_EQ(m.At(x, 6), Black) << x;
    }
    for (int y = 1; y <= 6; ++y) {
        EXPECT_EQ(m.At(1, y), Black) << y;
        EXPECT_EQ(m.At(8, y), Black) << y;
    }
    // InkBounds has exclusive right and bottom edges, so ink up to x 8 and y 6 gives 9 and 7.
    EXPECT_EQ(m.InkBounds(), (RECT{1, 1, 9, 7}));
}

TEST(GdiLines, PenStylesFollowTheirPatterns) {
    struct Case {
        int Style;
        std::string Row; // first 24 pixels of a horizontal line
    };
    // The patterns are made of three-pixel units: a dot is 3 on and 3 off, a dash 18 on and 6 off,
    // a dash-dot 9 on, 6 off, 3 on and 6 off. Each of these repeats a whole number of times in 24
    // pixels.
    const std::vector<Case> cases = {
        {PS_SOLID, "########################"}, {PS_DOT, "###...###...###...###..."},
        {PS_DASH, "##################......"},  {PS_DASHDOT, "#########......###......"},
        {PS_NULL, "........................"},
    };
    for (const Case& c : cases) {
        MemoryCanvas m(30, 3);
        HPEN pen = CreatePen(c.Style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(m.Dc, pen);
        SetBkMode(m.Dc, TRANSPARENT);
        // Starting at x = 0 makes pixel x of the row also step x of the pattern. The line runs on
        // to 30, so its end plays no part in the 24 pixels compared.
        MoveToEx(m.Dc, 0, 1, nullptr);
        LineTo(m.Dc, 30, 1);
        std::string row;
        for (int x = 0; x < 24; ++x)
            row += m.At(x, 1) == Black ? '#' : '.';
        EXPECT_EQ(row, c.Row) << "style " << c.Style;
        SelectObject(m.Dc, old);
        DeleteObject(pen);
    }
    // In OPAQUE mode the gaps take the background colour; PS_ALTERNATE sets every other pixel.
    MemoryCanvas m(12, 3);
    LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    // PS_ALTERNATE exists for cosmetic pens only, and their width must be 1; the colour comes from
    // the LOGBRUSH.
    HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &solid, 0, nullptr);
    ASSERT_NE(alt, nullptr);
    SelectObject(m.Dc, alt);
    SetBkMode(m.Dc, OPAQUE);
    SetBkColor(m.Dc, RGB(255, 0, 0));
    MoveToEx(m.Dc, 0, 1, nullptr);
    // The line covers x 0 to 5: even pixels take the pen's black, odd ones the background red. The
    // end point at x = 6 stays white even in OPAQUE mode.
    LineTo(m.Dc, 6, 1);
    EXPECT_EQ(m.At(0, 1), Black);
    EXPECT_EQ(m.At(1, 1), Red);
    EXPECT_EQ(m.At(2, 1), Black);
    EXPECT_EQ(m.At(5, 1), Red);
    EXPECT_EQ(m.At(6, 1), White);
    SelectObject(m.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(alt);
}

TEST(GdiLines, WidePensCoverTheirWidthAndFlatCapsStopAtTheEnds) {
    MemoryCanvas m(40, 20);
    LOGBRUSH solid{BS_SOLID, RGB(0, 0, 0), 0};
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &solid, 0, nullptr);
    ASSERT_NE(flat, nullptr);
    SelectObject(m.Dc, flat);
    MoveToEx(m.Dc, 10, 10, nullptr);
    LineTo(m.Dc, 20, 10);
    // The size is fixed but the place has one pixel of play: ink 10 wide may span 10 to 20 or 11
    // to 21 and still meet the bounds below.
    const RECT ink = m.InkBounds();
    EXPECT_EQ(ink.right - ink.left, 10) << m.Art();
    EXPECT_EQ(ink.bottom - ink.top, 4) << m.Art();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 21);

    // A round-capped pen of the same width reaches past both ends.
    m.Fill(White);
    // CreatePen takes no cap flag and gives wide pens round ends. Half circles of radius 2 about x
    // = 10 and x = 20 put ink near 8 and 22, hence the two limits checked below.
    HPEN round = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
    // This also takes the flat pen out of the DC, so one stock pen at the end is enough for both
    // to be deleted.
    SelectObject(m.Dc, round);
    MoveToEx(m.Dc, 10, 10, nullptr);
    LineTo(m.Dc, 20, 10);
    const RECT roundInk = m.InkBounds();
    EXPECT_LT(roundInk.left, 10);
    EXPECT_GT(roundInk.right, 21);
    SelectObject(m.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(flat);
    DeleteObject(round);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    MemoryCanvas m(12, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // No pen is selected, so the black outline comes from the pen a new DC starts with.
    SelectObject(m.Dc, red);
    Rectangle(m.Dc, 2, 2, 8, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Rectangle leaves out its right and bottom coordinates: 2, 2, 8, 6 covers x 2 to 7
            // and y 2 to 5, which puts the far edges at x = 7 and y = 5.
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 6;
            const bool edge = inside && (x == 2 || x == 7 || y == 2 || y == 5);
            const uint32_t want = !inside ? White : edge ? Black : Red;
            // ASSERT stops at the first wrong pixel; EXPECT could print the picture up to 120
            // times.
            ASSERT_EQ(m.At(x, y), want) << x << "," << y << "\n" << m.Art();
        }
    // A null pen leaves the filled area one pixel short on the right and at the bottom.
    m.Fill(White);
    SelectObject(m.Dc, GetStockObject(NULL_PEN));
    Rectangle(m.Dc, 2, 2, 8, 6);
    // The fill now ends at x 6 and y 4, one short of the outlined case, so the exclusive bounds
    // are 7 and 5.
    EXPECT_EQ(m.InkBounds(), (RECT{2, 2, 7, 5}));
    EXPECT_EQ(m.At(2, 2), Red);
    SelectObject(m.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, FillRectFrameRectAndSystemColourBrushes) {
    MemoryCanvas m(10, 10);
    const RECT r{1, 2, 6, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(m.Dc, &r, red);
    // FillRect and InkBounds both treat right and bottom as exclusive, so the same RECT comes
    // back.
    EXPECT_EQ(m.InkBounds(), r);
    m.Fill(White);
    FrameRect(m.Dc, &r, red);
    // The frame is one pixel thick and lies within the rectangle: (1, 2) and (5, 7) are opposite
    // corners of it, and (3, 4) inside keeps the white of the canvas.
    EXPECT_EQ(m.At(1, 2), Red);
    EXPECT_EQ(m.At(5, 7), Red);
    EXPECT_EQ(m.At(3, 4), White);
    EXPECT_EQ(m.InkBounds(), r);
    // A system colour index + 1 stands for that colour's brush.
    FillRect(m.Dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(m.At(3, 4), PixelRGB(GetRValue(face), GetGValue(face), GetBValue(face)));
    // System brushes are shared: two requests give one handle, and DeleteObject reports success
    // yet leaves the brush in place, so one caller cannot take it from the others.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), OBJ_BRUSH);
    DeleteObject(red);
}

TEST(GdiShapes, PolygonFillsItsInsideAndEllipseStaysInItsBox) {
    MemoryCanvas m(20, 20);
    // With no outline the ink is the fill alone. Corners at x 2 and 10 fill columns 2 to 9, which
    // is the 8 pixels counted in each row.
    SelectObject(m.Dc, GetStockObject(NULL_PEN));
    SelectObject(m.Dc, GetStockObject(BLACK_BRUSH));
    const POINT square[] = {{2, 3}, {10, 3}, {10, 9}, {2, 9}};
    Polygon(m.Dc, square, 4);
    EXPECT_EQ(m.InkBounds(), (RECT{2, 3, 10, 9})) << m.Art();
    for (int y = 3; y < 9; ++y)
        EXPECT_EQ(m.InkInRow(y).size(), 8u) << y;

    m.Fill(White);
    SelectObject(m.Dc, GetStockObject(BLACK_PEN));
    SelectObject(m.Dc, GetStockObject(WHITE_BRUSH));
    // The box covers x 2 to 16 and y 2 to 12, so both sizes are odd and the centre is a single
    // pixel, (9, 7). That is why the mirror check below pairs x with 18 - x.
    Ellipse(m.Dc, 2, 2, 17, 13);
    const RECT box = m.InkBounds();
    EXPECT_EQ(box, (RECT{2, 2, 17, 13})) << m.Art();
    EXPECT_EQ(m.At(9, 7), White); // inside is the brush
    EXPECT_EQ(m.At(2, 7), Black); // the outline touches the box in the middle of each side
    EXPECT_EQ(m.At(16, 7), Black);
    EXPECT_EQ(m.At(2, 2), White); // and leaves the corners alone
    // Mirror symmetry of the outline.
    for (int y = 2; y < 13; ++y)
        for (int x = 2; x < 17; ++x)
            ASSERT_EQ(m.At(x, y), m.At(18 - x, y)) << x << "," << y << "\n" << m.Art();
}

TEST(GdiMixes, XorTwiceRestoresEveryShape) {
    MemoryCanvas m(40, 30);
    // A gradient makes neighbouring pixels differ, so a shape restored in the wrong place cannot
    // match by chance. The largest values, 39 * 6 = 234 and 29 * 8 = 232, still fit a byte.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            m.Bits[y * 40 + x] = PixelRGB(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 0x5A);
    const std::vector<uint32_t> before = m.Pixels();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x12, 0xF0, 0x33));
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0xFF, 0x80, 0x01));
    HBRUSH brush = CreateSolidBrush(RGB(0x80, 0x40, 0xC0));
    // Inverting is an XOR with all ones, so each step here XORs some value into the pixels it
    // touches. A second identical run XORs in the same values and cancels them, however much the
    // shapes overlap within a run.
    auto draw = [&] {
        // Must be set anew at the start, because the previous run ends with R2_NOT in force;
        // without it the second run would invert these shapes and not undo the first.
        SetROP2(m.Dc, R2_XORPEN);
        SelectObject(m.Dc, pen);
        SelectObject(m.Dc, brush);
        MoveToEx(m.Dc, 1, 1, nullptr);
        LineTo(m.Dc, 37, 23);
        Rectangle(m.Dc, 5, 5, 20, 15);
        const POINT tri[] = {{20, 2}, {38, 10}, {25, 28}};
        Polygon(m.Dc, tri, 3);
        Ellipse(m.Dc, 2, 12, 18, 28);
        SelectObject(m.Dc, wide);
        const POINT zig[] = {{3, 25}, {15, 18}, {27, 25}, {36, 5}};
        Polyline(m.Dc, zig, 4);
        SetROP2(m.Dc, R2_NOT);
        SelectObject(m.Dc, pen);
        Rectangle(m.Dc, 22, 3, 35, 9);
        const RECT focus{4, 4, 30, 20};
        // These last three bring their own XOR or inversion and do not depend on the mix set by
        // SetROP2; PATINVERT takes its value from the selected brush.
        DrawFocusRect(m.Dc, &focus);
        PatBlt(m.Dc, 10, 10, 9, 7, PATINVERT);
        const RECT inv{30, 20, 38, 28};
        InvertRect(m.Dc, &inv);
    };
    draw();
    // Without this check the test would also pass if draw did nothing.
    EXPECT_NE(m.Pixels(), before);
    draw();
    EXPECT_EQ(m.Pixels(), before);
    SelectObject(m.Dc, GetStockObject(BLACK_PEN));
    SelectObject(m.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(wide);
    DeleteObject(brush);
}

TEST(GdiMixes, PenMixesFollowTheirTruthTables) {
    struct Case {
        int Rop;
        uint32_t Want; // pen 0x00F0F0 (pixel 0xF0F000 after byte order) on 0x0FFF00
    };
    MemoryCanvas m(4, 1);
    // With these two values the ten mixes give ten different results, so a mix taken for another
    // cannot pass: XOR gives 0xFF0F00, the mask 0x00F000 and the merge 0xFFFF00.
    const uint32_t dest = 0x0FFF00;
    const COLORREF penColour = RGB(0xF0, 0xF0, 0x00);
    const uint32_t pen = 0xF0F000;
    // The & 0xFFFFFF drops the top byte that ~ sets: ~0x0FFF00 is 0xFFF000FF in 32 bits, while the
    // wanted pixel is 0xF000FF.
    const std::vector<Case> cases = {
        {R2_COPYPEN, pen},
        {R2_XORPEN, (pen ^ dest) & 0xFFFFFF},
        {R2_NOT, ~dest & 0xFFFFFF},
        {R2_MASKPEN, pen & dest},
        {R2_MERGEPEN, pen | dest},
        {R2_NOP, dest},
        {R2_BLACK, 0},
        {R2_WHITE, 0xFFFFFF},
        {R2_NOTCOPYPEN, ~pen & 0xFFFFFF},
        {R2_NOTXORPEN, ~(pen ^ dest) & 0xFFFFFF},
    };
    HPEN p = CreatePen(PS_SOLID, 1, penColour);
    SelectObject(m.Dc, p);
    for (const Case& c : cases) {
        m.Fill(dest);
        SetROP2(m.Dc, c.Rop);
        MoveToEx(m.Dc, 0, 0, nullptr);
        // The end point is left out, so this inks one pixel and applies the mix once.
        LineTo(m.Dc, 1, 0);
        EXPECT_EQ(m.At(0, 0), c.Want) << "rop " << c.Rop;
    }
    SelectObject(m.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
}

TEST(GdiClip, ClipRegionsLimitEveryCall) {
    MemoryCanvas m(20, 20);
    HRGN a = CreateRectRgn(2, 2, 10, 10);
    HRGN b = CreateRectRgn(6, 6, 14, 14);
    // CombineRgn replaces the contents of a region that already exists, so an empty one is made to
    // receive the result.
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(m.Dc, both), COMPLEXREGION);
    EXPECT_EQ(ExcludeClipRect(m.Dc, 7, 7, 9, 9), COMPLEXREGION);
    const RECT all{0, 0, 20, 20};
    FillRect(m.Dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(m.Dc, 0, 15, nullptr);
    LineTo(m.Dc, 20, 15); // outside the clip entirely
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Works out the clip from coordinates alone: in either square, but not in the hole at
            // x 7 to 8 and y 7 to 8.
            const bool in =
                ((x >= 2 && x < 10 && y >= 2 && y < 10) || (x >= 6 && x < 14 && y >= 6 && y < 14)) &&
                !(x >= 7 && x < 9 && y >= 7 && y < 9);
            ASSERT_EQ(m.At(x, y), in ? Black : White) << x << "," << y << "\n" << m.Art();
        }
    RECT box;
    // The box runs from the corner of one square to the far corner of the other and knows nothing
    // of the hole, which PtVisible does respect.
    EXPECT_EQ(GetClipBox(m.Dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{2, 2, 14, 14}));
    EXPECT_FALSE(PtVisible(m.Dc, 8, 8));
    EXPECT_TRUE(PtVisible(m.Dc, 3, 3));
    // Reading is clipped too: (0, 0) is on the bitmap but outside the clip.
    EXPECT_EQ(GetPixel(m.Dc, 0, 0), CLR_INVALID);

    // Removing the clip region opens the whole bitmap again; IntersectClipRect then narrows it.
    SelectClipRgn(m.Dc, nullptr);
    // Zero says that no clip region is set, which is not the same as an empty one that would hide
    // everything.
    EXPECT_EQ(GetClipRgn(m.Dc, a), 0);
    m.Fill(White);
    IntersectClipRect(m.Dc, 15, 15, 30, 30);
    FillRect(m.Dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(m.InkBounds(), (RECT{15, 15, 20, 20}));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(both);
}

TEST(GdiState, SaveAndRestoreBringBackClipColoursOriginsAndObjects) {
    MemoryCanvas m(20, 20);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // SaveDC returns the depth of the stack, so the number can be kept and used later to unwind to
    // this point.
    const int level = SaveDC(m.Dc);
    EXPECT_EQ(level, 1);
    SelectObject(m.Dc, red);
    SetTextColor(m.Dc, RGB(1, 2, 3));
    IntersectClipRect(m.Dc, 0, 0, 5, 5);
    SetViewportOrgEx(m.Dc, 3, 4, nullptr);
    SaveDC(m.Dc);
    SetBkMode(m.Dc, TRANSPARENT);
    // A negative number counts back from the latest save, while a positive one names a level and
    // drops it with those above it. The text colour was set before the second save, so it survives
    // this step.
    EXPECT_TRUE(RestoreDC(m.Dc, -1));
    EXPECT_EQ(GetBkMode(m.Dc), OPAQUE) << "the state saved at level 2 comes back";
    EXPECT_EQ(GetTextColor(m.Dc), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(m.Dc, level));
    EXPECT_FALSE(RestoreDC(m.Dc, 1)) << "the stack is empty now";
    EXPECT_EQ(GetCurrentObject(m.Dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetTextColor(m.Dc), RGB(0, 0, 0));
    POINT org;
    GetViewportOrgEx(m.Dc, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    RECT box;
    GetClipBox(m.Dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    // RestoreDC has already put the black pen back, so nothing needs to be reselected first.
    DeleteObject(red);
}

TEST(GdiState, OriginsMoveLogicalCoordinates) {
    MemoryCanvas m(20, 20);
    // A logical point loses the window origin and gains the viewport origin: x is 3 - 2 + 10 = 11
    // and y is 3 - 1 + 5 = 7.
    SetViewportOrgEx(m.Dc, 10, 5, nullptr);
    SetWindowOrgEx(m.Dc, 2, 1, nullptr);
    SetPixel(m.Dc, 3, 3, RGB(255, 0, 0));
    EXPECT_EQ(m.At(11, 7), Red);
    EXPECT_EQ(GetPixel(m.Dc, 3, 3), RGB(255, 0, 0));
    POINT p{3, 3};
    LPtoDP(m.Dc, &p, 1);
    EXPECT_EQ(p, (POINT{11, 7}));
    DPtoLP(m.Dc, &p, 1);
    EXPECT_EQ(p, (POINT{3, 3}));
    // The clip box is reported in logical units.
    RECT box;
    // The reverse mapping turns device 0 to 20 into x -8 to 12 and y -4 to 16.
    GetClipBox(m.Dc, &box);
    EXPECT_EQ(box, (RECT{-8, -4, 12, 16}));
}

TEST(GdiBlits, RasterOperationsMixSourcePatternAndDestination) {
    MemoryCanvas src(8, 8, 0x00FF00), dst(8, 8, 0x0000FF);
    // One marked pixel for the placed copy further down; the cases read (1, 1) and do not meet it.
    src.Bits[0] = 0x123456;
    struct Case {
        DWORD Rop;
        uint32_t Want; // at (1, 1), source 0x00FF00, dest 0x0000FF, brush red
    };
    // SRCPAINT ORs 0x00FF00 with 0x0000FF. SRCERASE ANDs the source with the inverted destination,
    // 0x00FF00 & 0xFFFF00. MERGECOPY ANDs the source with the red brush, which share no bits.
    const std::vector<Case> cases = {
        {SRCCOPY, 0x00FF00},    {SRCPAINT, 0x00FFFF},  {SRCAND, 0x000000},    {SRCINVERT, 0x00FFFF},
        {NOTSRCCOPY, 0xFF00FF}, {DSTINVERT, 0xFFFF00}, {PATCOPY, 0xFF0000},   {PATINVERT, 0xFF00FF},
        {BLACKNESS, 0x000000},  {WHITENESS, 0xFFFFFF}, {MERGECOPY, 0x000000}, {SRCERASE, 0x00FF00},
    };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dst.Dc, red);
    for (const Case& c : cases) {
        dst.Fill(0x0000FF);
        EXPECT_TRUE(BitBlt(dst.Dc, 0, 0, 8, 8, src.Dc, 0, 0, c.Rop));
        EXPECT_EQ(dst.At(1, 1), c.Want) << std::hex << c.Rop;
    }
    dst.Fill(0x0000FF);
    BitBlt(dst.Dc, 2, 3, 4, 4, src.Dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(2, 3), 0x123456u);
    // The argument is the colour that counts as blank, so the bounds enclose just the 4 by 4 block
    // copied to (2, 3).
    EXPECT_EQ(dst.InkBounds(0x0000FF), (RECT{2, 3, 6, 7}));
    SelectObject(dst.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiBlits, OverlappingCopyReadsTheSourceFirstAndStretchMirrors) {
    MemoryCanvas m(10, 1);
    for (int x = 0; x < 10; ++x)
        m.Bits[x] = static_cast<uint32_t>(x);
    // Source x 0 to 5 and destination x 2 to 7 overlap. Copying pixel by pixel from the left would
    // read its own output and repeat 0, 1 up to x 7.
    BitBlt(m.Dc, 2, 0, 6, 1, m.Dc, 0, 0, SRCCOPY);
    const std::vector<uint32_t> want{0, 1, 0, 1, 2, 3, 4, 5, 8, 9};
    EXPECT_EQ(m.Pixels(), want);

    MemoryCanvas src(2, 2), dst(4, 4, 0);
    src.Bits[0] = 1, src.Bits[1] = 2, src.Bits[2] = 3, src.Bits[3] = 4;
    // Each source pixel becomes a 2 by 2 block, so value 1 reaches (1, 1) and value 2 starts at x
    // = 2.
    StretchBlt(dst.Dc, 0, 0, 4, 4, src.Dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 1u);
    EXPECT_EQ(dst.At(1, 1), 1u);
    EXPECT_EQ(dst.At(2, 0), 2u);
    EXPECT_EQ(dst.At(3, 3), 4u);
    // A negative destination width mirrors left and right.
    StretchBlt(dst.Dc, 4, 0, -4, 4, src.Dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), 2u);
    EXPECT_EQ(dst.At(3, 0), 1u);
    EXPECT_EQ(dst.At(0, 3), 4u);
}

TEST(GdiBlits, MonochromeBitmapsUseTextAndBackgroundColours) {
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(mono, 4, 1); // compatible with the default monochrome bitmap
    BITMAP info;
    GetObject(bits, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    SelectObject(mono, bits);
    MemoryCanvas colour(4, 1, 0x00FF00);
    colour.Bits[1] = 0xFFFFFF;
    // Colour to monochrome: the source background colour becomes white (1), all else black.
    SetBkColor(colour.Dc, RGB(0, 255, 0));
    BitBlt(mono, 0, 0, 4, 1, colour.Dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));
    // Monochrome to colour: 0 takes the text colour, 1 the background colour of the destination.
    SetTextColor(colour.Dc, RGB(255, 0, 0));
    SetBkColor(colour.Dc, RGB(0, 0, 255));
    BitBlt(colour.Dc, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(colour.At(0, 0), 0x0000FFu);
    EXPECT_EQ(colour.At(1, 0), Red);
    // The DC goes first, since a bitmap that is still selected cannot be deleted.
    DeleteDC(mono);
    DeleteObject(bits);
}

TEST(GdiDib, TransfersKeepRowOrderAndColours) {
    MemoryCanvas m(3, 2);
    m.Bits[0] = 0x112233, m.Bits[1] = 0x445566, m.Bits[2] = 0x778899;
    m.Bits[3] = 0xAABBCC, m.Bits[4] = 0xDDEEFF, m.Bits[5] = 0x010203;
    // A bottom-up 24-bit copy: the first scan line in memory is the bottom row, rows padded to 4 bytes.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    // Three pixels take 9 bytes, padded to 12 a row. The 0xEE filling lets the check of bits[9]
    // tell cleared padding from bytes that were not written.
    std::vector<uint8_t> bits(2 * 12, 0xEE);
    ASSERT_EQ(GetDIBits(m.Dc, m.Bitmap, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    EXPECT_EQ(bits[0], 0xCC); // blue of (0, 1)
    EXPECT_EQ(bits[2], 0xAA);
    EXPECT_EQ(bits[12], 0x33); // blue of (0, 0)
    EXPECT_EQ(bits[9], 0);     // padding

    // StretchDIBits puts the same picture back at twice the size.
    MemoryCanvas big(6, 4, 0);
    // The result counts source lines, 2, and not the 4 rows drawn. Halving the coordinates gives
    // the source pixel: (5, 1) comes from (2, 0) and (2, 3) from (1, 1).
    EXPECT_EQ(StretchDIBits(big.Dc, 0, 0, 6, 4, 0, 0, 3, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(big.At(0, 0), 0x112233u);
    EXPECT_EQ(big.At(5, 1), 0x778899u);
    EXPECT_EQ(big.At(2, 3), 0xDDEEFFu);

    // An 8-bit DIB with its colour table.
    struct {
        // The colour table has to follow the header directly in memory. BITMAPINFO declares room
        // for one entry, so this struct stands in for it with two.
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } paletted{};
    paletted.h.biWidth = 2;
    paletted.h.biHeight = -1;
    paletted.h.biBitCount = 8;
    paletted.h.biClrUsed = 2;
    // RGBQUAD lists blue first, so this entry is the pixel 0x102030.
    paletted.colours[1] = RGBQUAD{0x30, 0x20, 0x10, 0};
    const uint8_t indices[4] = {1, 0, 0, 0};
    MemoryCanvas small(2, 1);
    SetDIBitsToDevice(small.Dc, 0, 0, 2, 1, 0, 0, 0, 1, indices, reinterpret_cast<BITMAPINFO*>(&paletted),
                      DIB_RGB_COLORS);
    EXPECT_EQ(small.At(0, 0), 0x102030u);
    EXPECT_EQ(small.At(1, 0), 0u);

    // Headers out of range are refused.
    BITMAPINFO bad = info;
    bad.bmiHeader.biBitCount = 7;
    EXPECT_EQ(StretchDIBits(big.Dc, 0, 0, 6, 4, 0, 0, 3, 2, bits.data(), &bad, DIB_RGB_COLORS, SRCCOPY), 0);
    // Copied afresh, so that one field at a time is out of range.
    bad = info;
    bad.bmiHeader.biWidth = 1 << 20;
    EXPECT_EQ(SetDIBits(big.Dc, big.Bitmap, 0, 1, bits.data(), &bad, DIB_RGB_COLORS), 0);
}

TEST(GdiDib, BottomUpSectionsKeepTheirMemoryLayout) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 32;
    void* raw = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bmp);
    // The top row of a bottom-up bitmap two pixels wide starts at index (2 - 1) * 2 = 2.
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    const auto* bits = static_cast<const uint32_t*>(raw);
    EXPECT_EQ(bits[2] & 0xFFFFFF, Red) << "the top row is last in memory";
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0u);
    info.bmiHeader.biBitCount = 24;
    // A failed call must also clear the pointer, which still held the address of the first
    // section.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0), nullptr);
    EXPECT_EQ(raw, nullptr);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(GdiObjects, SelectionDeletionAndDescriptions) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    HBITMAP bmp = CreateBitmap(5, 3, 1, 32, nullptr);
    HGDIOBJ first = SelectObject(dc, bmp);
    EXPECT_EQ(GetObjectType(first), OBJ_BITMAP);
    EXPECT_FALSE(DeleteObject(bmp)) << "a selected bitmap stays";
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bmp), nullptr) << "a bitmap lives in one DC at a time";
    BITMAP bm;
    EXPECT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);

    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    // Unlike a selected bitmap, a selected pen can be deleted: its handle dies at once, but the DC
    // goes on drawing with it.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    // The DC keeps drawing with the pen it holds.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 3, 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    LOGPEN lp;
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(9, 9, 9));
    EXPECT_EQ(GetObject(wide, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(9, 9, 9));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
    EXPECT_EQ(GetStockObject(99), nullptr);

    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bmp)) << "deleting the DC gave the bitmap free";
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(WindowFromDC(other), nullptr);
    DeleteDC(other);
    DeleteObject(wide);
}

TEST(GdiObjects, DeviceCapsDescribeA96DpiTrueColourScreen) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHDIB);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // A released DC answers 0, so the handle no longer works after ReleaseDC.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
}

TEST(GdiRegions, CombineAndShapes) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int Mode, Type;
        RECT Box;
    };
    // The squares share 5 to 10, a plain rectangle. Taking b away leaves an L that still has the
    // box of a, and RGN_COPY ignores b.
    const std::vector<Case> cases = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},   {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}}, {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, c.Mode), c.Type) << c.Mode;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box, c.Box) << c.Mode;
    }
    // XOR drops what both hold, such as (7, 7), and keeps what one holds, such as (12, 12).
    CombineRgn(r, a, b, RGN_XOR);
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_TRUE(PtInRegion(r, 12, 12));
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);

    HRGN e = CreateEllipticRgn(0, 0, 10, 6);
    RECT box;
    GetRgnBox(e, &box);
    EXPECT_EQ(box, (RECT{0, 0, 10, 6}));
    EXPECT_TRUE(PtInRegion(e, 5, 3));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    // The slanted side lies on x + y = 10, so (1, 1) is inside and (8, 8) is not.
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(p, 1, 1));
    EXPECT_FALSE(PtInRegion(p, 8, 8));
    for (HRGN h : {a, b, r, e, p})
        DeleteObject(h);
}

TEST(GdiEdges, ClassicEdgesUseTheSystemColours) {
    MemoryCanvas m(10, 10);
    auto pixel = [](int index) {
        const COLORREF c = GetSysColor(index);
        return PixelRGB(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    RECT r{0, 0, 10, 10};
    // The edge is two rings of one pixel. BF_ADJUST moves r in past both, and BF_MIDDLE fills what
    // is left with the button face.
    DrawEdge(m.Dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(r, (RECT{2, 2, 8, 8}));
    EXPECT_EQ(m.At(0, 0), pixel(COLOR_3DLIGHT));
    EXPECT_EQ(m.At(1, 1), pixel(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(m.At(9, 9), pixel(COLOR_3DDKSHADOW));
    EXPECT_EQ(m.At(8, 8), pixel(COLOR_BTNSHADOW));
    EXPECT_EQ(m.At(5, 5), pixel(COLOR_BTNFACE));
    // Set again because BF_ADJUST shrank it.
    r = {0, 0, 10, 10};
    DrawEdge(m.Dc, &r, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(m.At(0, 0), pixel(COLOR_BTNSHADOW));
    EXPECT_EQ(m.At(9, 9), pixel(COLOR_BTNHIGHLIGHT));

    // A checked box shows its tick in the window text colour on the window colour.
    m.Fill(0x123456);
    RECT box{0, 0, 10, 10};
    DrawFrameControl(m.Dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    // Counts in the 6 by 6 middle instead of exact pixels, so the tick may change its shape as
    // long as it and its ground both show.
    int ticks = 0, inside = 0;
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) {
            ticks += m.At(x, y) == pixel(COLOR_WINDOWTEXT);
            inside += m.At(x, y) == pixel(COLOR_WINDOW);
        }
    EXPECT_GT(ticks, 4);
    EXPECT_GT(inside, 10);
    EXPECT_EQ(m.At(0, 0), pixel(COLOR_BTNSHADOW));
}

TEST(GdiBrushes, HatchesRepeatEveryEightPixelsAndShowTheBackgroundWhenOpaque) {
    MemoryCanvas m(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SetBkMode(m.Dc, TRANSPARENT);
    const RECT all{0, 0, 16, 16};
    FillRect(m.Dc, &all, hatch);
    // The cross lines fall on the last column and row of each 8 by 8 tile, here 7 and 15.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(m.At(x, y), (x % 8 == 7 || y % 8 == 7) ? Red : White) << x << "," << y;
    // The second fill goes over the first: lines stay red, and the gaps, white until now, turn
    // black.
    SetBkMode(m.Dc, OPAQUE);
    SetBkColor(m.Dc, RGB(0, 0, 0));
    FillRect(m.Dc, &all, hatch);
    EXPECT_EQ(m.At(0, 0), Black);
    EXPECT_EQ(m.At(7, 0), Red);
    DeleteObject(hatch);
}

} // namespace
