// Pixel tests of the drawing function on an off-screen render buffer: what is drawn lands where the
// projection says, and the state operations act on the picture.
#include "platform/vki/DList.h"
#include "platform/vki/Error.h"
#include "platform/vki/RendBuf.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Draws through a vgl_DrawFun into a 120 x 90 off-screen buffer, reads the pixels back and
// compares colours, positions and counts. The fixture builds a new buffer, drawing function and
// black picture for each of its tests, so no state passes from one test to the next. Within a test
// the state persists, which is why many steps clear the picture or reset a mode first. The display
// list tests record calls through a second drawing function and replay them into the first. Two
// tests do without the fixture, for the built-in glyphs and for drawing with no open window.
constexpr uint32_t Black = PixelRGB(0, 0, 0);
constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Green = PixelRGB(0, 255, 0);
constexpr uint32_t Blue = PixelRGB(0, 0, 255);
constexpr uint32_t White = PixelRGB(255, 255, 255);

// A 120 x 90 render buffer whose projection maps world units to pixels: (x, y) is the centre of pixel
// (x, y) counted from the bottom left when given as x + 0.5.
class RendBufTest : public ::testing::Test {
protected:
    void SetUp() override {
        rb = vgl_RendBufBegin();
        df = vgl_DrawFunBegin();
        // The order matters: the window calls reach rb only once it is the backend, the context
        // takes the size set before opening, and the frame buffer is null until the window is
        // open.
        vgl_RendBufDrawFun(rb, df);
        df->PositionWindow(0, 0, W, H);
        df->OpenWindow("Software Buffer");
        ASSERT_EQ(vgl_DrawFunError(df), 0);
        fb = vgl_RendBufGetFBuffer(rb);
        ASSERT_NE(fb, nullptr);
        // Depths from -10 to 10 are visible, which leaves room for the squares at z = 5 and -5 and
        // for the tilted one that runs from -8 to 8.
        df->ProjOrtho(0, W, 0, H, -10, 10);
        df->SetMode(VGL_ZBUFFER, 0); // flat pictures: the later drawing wins unless a test wants depth
        const float black[4] = {0, 0, 0, 1};
        df->Background(black);
        df->Clear();
    }
    void TearDown() override {
        // df draws into rb, so it ends first; fb is part of rb and is not freed on its own.
        vgl_DrawFunEnd(df);
        vgl_RendBufEnd(rb);
    }
    // Pixel (x, y) with y counted up from the bottom row.
    uint32_t Px(int32_t x, int32_t y) {
        // Each call reads the whole buffer back, so the result includes everything drawn so far.
        // Row y = 0 is row 89 of the picture.
        const Picture& p = vgl_FBufferPixels(fb);
        return p.Pixel(x, p.Height - 1 - y);
    }
    // Counts exact matches only; a pixel that is blended or off by one level is not counted.
    int32_t CountColour(uint32_t colour) {
        const Picture& p = vgl_FBufferPixels(fb);
        int32_t n = 0;
        for (uint32_t px : p.Pixels)
            n += px == colour;
        return n;
    }
    // Whole-number corners lie on pixel edges, so a fill from 10 to 30 covers columns 10 to 29.
    // For an outline the callers pass half units, which puts the edges on pixel centres.
    void Square(float x0, float y0, float x1, float y1, float z = 0) {
        const float pts[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        df->Polygon(VGL_POLYGON, 4, pts);
    }

    static constexpr int32_t W = 120, H = 90;
    vgl_RendBuf* rb = nullptr;
    vgl_DrawFun* df = nullptr;
    vgl_FBuffer* fb = nullptr;
};

TEST_F(RendBufTest, FrameBufferHasTheWindowSizeAndTheBackground) {
    int32_t w = 0, h = 0;
    vgl_FBufferInq(fb, &w, &h);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    df->Background(grey);
    df->Clear();
    // Half of 255 is 127.5, which is expected to round up to 128. The two opposite corners show
    // that the clear reaches the whole window.
    EXPECT_EQ(Px(0, 0), PixelRGB(128, 128, 128));
    EXPECT_EQ(Px(W - 1, H - 1), PixelRGB(128, 128, 128));
    int32_t size[2];
    df->GetInteger(VGL_WINDOWSIZE, size);
    EXPECT_EQ(size[0], W);
    EXPECT_EQ(size[1], H);
}

TEST_F(RendBufTest, PolygonFillsExactlyItsPixels) {
    df->Color(1, 0, 0);
    Square(10, 20, 30, 50);
    EXPECT_EQ(Px(10, 20), Red);
    EXPECT_EQ(Px(29, 49), Red);
    EXPECT_EQ(Px(9, 20), Black);
    EXPECT_EQ(Px(30, 20), Black);
    EXPECT_EQ(Px(10, 19), Black);
    EXPECT_EQ(Px(10, 50), Black);
    // The count catches stray pixels that the single probes miss: 20 columns by 30 rows are 600
    // pixels.
    EXPECT_EQ(CountColour(Red), 20 * 30);
}

TEST_F(RendBufTest, PolylineKinds) {
    // Three points of a right angle: (10.5, 10.5) -> (60.5, 10.5) -> (60.5, 60.5).
    const float pts[4][3] = {{10.5f, 10.5f, 0}, {60.5f, 10.5f, 0}, {60.5f, 60.5f, 0}, {10.5f, 60.5f, 0}};
    // Each flag says whether the middle of that side of the square must be lit.
    struct Case {
        int32_t kind;
        int32_t n;
        bool bottom, right, top, left;
    };
    const Case cases[] = {
        {VGL_LINELOOP, 3, true, true, false, false}, // closing diagonal, no top or left edge
        {VGL_LINESTRIP, 4, true, true, true, false}, // open: the left edge is missing
        {VGL_LINELOOP, 4, true, true, true, true},   // closed square
        {VGL_LINESEGS, 4, true, false, true, false}, // 0-1 and 2-3 only
    };
    for (const Case& c : cases) {
        df->Clear();
        df->Color(0, 1, 0);
        df->PolyLine(c.kind, c.n, pts);
        // Names the failing case in one number, the kind times ten plus the point count.
        SCOPED_TRACE(c.kind * 10 + c.n);
        // The probes sit halfway along each side, away from the corners that two edges share. The
        // three-point loop closes from (60.5, 60.5) to (10.5, 10.5) and so passes through (35.5,
        // 35.5), the centre of pixel (35, 35).
        EXPECT_EQ(Px(35, 10) == Green, c.bottom);
        EXPECT_EQ(Px(60, 35) == Green, c.right);
        EXPECT_EQ(Px(35, 60) == Green, c.top);
        EXPECT_EQ(Px(10, 35) == Green, c.left);
        // The loop of three points closes along the diagonal.
        if (c.kind == VGL_LINELOOP && c.n == 3)
            EXPECT_EQ(Px(35, 35), Green);
        else
            EXPECT_EQ(Px(35, 35), Black);
    }
}

TEST_F(RendBufTest, PointsLandAtTheirPixelAndGrowWithPointSize) {
    const float pts[2][3] = {{5.5f, 5.5f, 0}, {100.5f, 70.5f, 0}};
    df->Color(1, 1, 1);
    df->PolyPoint(2, pts);
    EXPECT_EQ(Px(5, 5), White);
    EXPECT_EQ(Px(100, 70), White);
    // Two lit pixels for two points show that the initial point size is one pixel.
    EXPECT_EQ(CountColour(White), 2);
    df->Clear();
    df->PointSize(3);
    df->PolyPoint(1, pts);
    // Size 3 gives a 3 x 3 block around pixel (5, 5), reaching from 4 to 6 both ways.
    EXPECT_EQ(CountColour(White), 9);
    EXPECT_EQ(Px(4, 4), White);
    EXPECT_EQ(Px(6, 6), White);
}

TEST_F(RendBufTest, LineStyleDashedLeavesGaps) {
    // The line runs from edge to edge along the centre of row 40, so a solid line lights all 120
    // columns.
    const float pts[2][3] = {{0, 40.5f, 0}, {120, 40.5f, 0}};
    df->Color(1, 1, 1);
    df->PolyLine(VGL_LINESTRIP, 2, pts);
    const int32_t solid = CountColour(White);
    df->Clear();
    df->LineStyle(VGL_LINESTYLE_DASH);
    df->PolyLine(VGL_LINESTRIP, 2, pts);
    const int32_t dashed = CountColour(White);
    EXPECT_EQ(solid, 120);
    // The pattern repeats every 16 pixels: 120 = 7 * 16 + 8, so seven full periods light 56 pixels
    // and the last 8 start a new lit run, 64 in all.
    EXPECT_EQ(dashed, 7 * 8 + 8); // runs of 8 lit and 8 unlit pixels
    df->Clear();
    // The style must be solid again, or the gaps would spoil the width count of 3 rows by 120
    // columns.
    df->LineStyle(VGL_LINESTYLE_SOLID);
    df->LineWidth(3);
    df->PolyLine(VGL_LINESTRIP, 2, pts);
    EXPECT_EQ(CountColour(White), 360);
}

TEST_F(RendBufTest, DepthTestHidesTheFarPolygon) {
    // Orthographic near -10, far 10 looking down -z: z = 5 is nearer than z = -5.
    df->SetMode(VGL_ZBUFFER, 1);
    df->Color(1, 0, 0);
    // The near square comes first, so drawing order alone would leave blue in the overlap from 30
    // to 50; red there can only come from the depth test. Pixel (60, 60) lies outside the near
    // square and shows that the far one was drawn.
    Square(10, 10, 50, 50, 5); // near, drawn first
    df->Color(0, 0, 1);
    Square(30, 30, 70, 70, -5); // far, overlaps
    EXPECT_EQ(Px(40, 40), Red);
    EXPECT_EQ(Px(60, 60), Blue);
    // Without the depth test the later polygon wins.
    df->Clear();
    df->SetMode(VGL_ZBUFFER, 0);
    df->Color(1, 0, 0);
    Square(10, 10, 50, 50, 5);
    df->Color(0, 0, 1);
    Square(30, 30, 70, 70, -5);
    EXPECT_EQ(Px(40, 40), Blue);
}

TEST_F(RendBufTest, DepthWritesOffLetsLaterPolygonsThrough) {
    df->SetMode(VGL_ZBUFFER, 1);
    // The test itself stays on, but the near square leaves no depth behind, so the far one is
    // compared with the cleared depth and passes.
    df->SetMode(VGL_ZBUFFERWRITE, 0);
    df->Color(1, 0, 0);
    Square(10, 10, 50, 50, 5);
    df->Color(0, 0, 1);
    Square(30, 30, 70, 70, -5);
    EXPECT_EQ(Px(40, 40), Blue);
}

TEST_F(RendBufTest, TransparencyBlendsOnlyWithAlphaBlending) {
    df->Color(0, 0, 1);
    Square(0, 0, 60, 60);
    df->Color(1, 0, 0);
    df->Trans(0.25f);
    Square(20, 20, 80, 80);
    EXPECT_EQ(Px(40, 40), Red); // blending off: transparency has no effect
    df->SetMode(VGL_ALPHABLEND, 1);
    df->Clear();
    df->Color(0, 0, 1);
    // The transparency of 0.25 is still set from the first half. Without this reset the blue
    // square would itself blend with black and reach only about 191.
    df->Trans(0);
    Square(0, 0, 60, 60);
    df->Color(1, 0, 0);
    df->Trans(0.25f);
    Square(20, 20, 80, 80);
    // A transparency of 0.25 keeps three quarters of the new colour: red is 0.75 * 255 = 191 and
    // the blue below keeps 0.25 * 255 = 64. The tolerance of 1 allows for rounding.
    const uint32_t over = Px(40, 40);
    EXPECT_NEAR(PixelRed(over), 191, 1);
    EXPECT_NEAR(PixelBlue(over), 64, 1);
    // The blue square ends at 60, so here red mixes with black and no blue may appear.
    EXPECT_NEAR(PixelRed(Px(70, 70)), 191, 1); // over the black background
    EXPECT_EQ(PixelBlue(Px(70, 70)), 0);
}

TEST_F(RendBufTest, PolygonModes) {
    df->Color(1, 1, 1);
    df->PolygonMode(VGL_POLYGON_LINE);
    // The bottom edge at y = 10.5 lights row 10, while (30, 30) is well inside and stays black
    // unless the polygon is filled.
    Square(10.5f, 10.5f, 50.5f, 50.5f);
    EXPECT_EQ(Px(30, 30), Black);
    EXPECT_EQ(Px(30, 10), White);
    df->Clear();
    df->PolygonMode(VGL_POLYGON_NONE);
    Square(10.5f, 10.5f, 50.5f, 50.5f);
    EXPECT_EQ(CountColour(White), 0);
    int32_t mode = -1;
    df->GetInteger(VGL_POLYGONMODE, &mode);
    EXPECT_EQ(mode, VGL_POLYGON_NONE);
}

TEST_F(RendBufTest, ModelViewAndViewportMoveThePicture) {
    vgl_Xfm* xfm = vgl_XfmBegin();
    vgl_XfmTranslate(xfm, 40, 10, 0);
    // The translation moves the square from 0..10 to columns 40 to 49 and rows 10 to 19, with (45,
    // 15) near its middle. Pixel (5, 5) would be red if the matrix had not been applied.
    df->XfmPush();
    df->XfmMult(xfm->m);
    df->Color(1, 0, 0);
    Square(0, 0, 10, 10);
    df->XfmPop();
    EXPECT_EQ(Px(45, 15), Red);
    EXPECT_EQ(Px(5, 5), Black);
    vgl_XfmEnd(xfm);

    // Half the window as viewport: the same projection is squeezed into its left half.
    df->Clear();
    // The 120 world units now span 60 pixels, so x = 60 to 120 lands on columns 30 to 59. Pixel
    // (75, 45) is where the square would show with the full viewport.
    df->Viewport(0, W / 2, 0, H);
    df->Color(0, 1, 0);
    Square(60, 0, 120, 90); // the right half of the projection = the right half of the viewport
    EXPECT_EQ(Px(45, 45), Green);
    EXPECT_EQ(Px(75, 45), Black);
}

TEST_F(RendBufTest, ClearOnlyClearsTheViewport) {
    df->Color(1, 0, 0);
    Square(0, 0, W, H);
    df->Viewport(0, 60, 0, 90);
    // OpenGL's own clear ignores the viewport and follows the scissor box, so the kit has to limit
    // it. Columns 0 to 59 turn black and 60 to 119 keep their red.
    df->Clear();
    EXPECT_EQ(Px(30, 45), Black);
    EXPECT_EQ(Px(90, 45), Red);
}

TEST_F(RendBufTest, PerspectiveProjectionShrinksDistantSquares) {
    // The frustum is 2 wide at distance 1 and so 4 wide at distance 2, where a side of 1 covers 30
    // of the 120 pixels, columns 45 to 74. The probes at 74 and 76 leave a pixel of leeway at the
    // edge.
    df->ProjFrustum(-1, 1, -0.75f, 0.75f, 1, 100);
    df->Color(1, 1, 1);
    // At distance 2 a square of side 1 spans a quarter of the width (30 pixels).
    Square(-0.5f, -0.5f, 0.5f, 0.5f, -2);
    EXPECT_EQ(Px(60, 45), White);
    EXPECT_EQ(Px(60 + 14, 45), White);
    EXPECT_EQ(Px(60 + 16, 45), Black);
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_PERSPEC);
}

// Round glyphs keep both sides in every built-in size: the smallest faces' zero reaches into the column
// that separates cells, and a cut there would leave it looking like a "C".
TEST(BuiltinFonts, RoundGlyphsKeepBothSides) {
    for (int32_t kind : {VGL_RASFONT_SMALL, VGL_RASFONT_MEDIUM, VGL_RASFONT_LARGE})
        for (char c : {'0', 'O', 'o', 'H'}) {
            const auto face = vgl_RasFontBuiltinFace(kind);
            ASSERT_TRUE(face);
            // The table is indexed by byte value; the cast keeps a signed char from giving a
            // negative index.
            const auto& glyph = face->glyphs[uint8_t(c)];
            // Ink of each column; the outermost inked columns are the glyph's two sides.
            std::vector<int> ink(size_t(face->width), 0);
            // Glyph bytes are 1 or 0, so the sum of a column is its number of set pixels.
            for (int32_t y = 0; y < face->height; ++y)
                for (int32_t x = 0; x < face->width; ++x)
                    ink[size_t(x)] += glyph[size_t(y * face->width + x)];
            int first = 0, last = face->width - 1;
            // The bound first < last stops both searches on a glyph without ink, which then fails
            // the check for two pixels.
            while (first < last && ink[size_t(first)] == 0)
                ++first;
            while (last > first && ink[size_t(last)] == 0)
                --last;
            // A side needs at least two pixels to count as a stroke. These four characters have
            // matching sides, so the two counts may differ by one at most; a cut right side with 2
            // pixels against 5 on the left would fail.
            EXPECT_GE(ink[size_t(first)], 2) << kind << " " << c;
            EXPECT_LE(std::abs(ink[size_t(first)] - ink[size_t(last)]), 1) << kind << " " << c;
        }
}

TEST_F(RendBufTest, TextLandsAtItsPointInTheSelectedFont) {
    vgl_RasFont* font = vgl_RasFontBegin();
    vgl_RasFontLoad(font, VGL_RASFONT_MEDIUM);
    df->RasFontDefine(2, font);
    // The font ends before anything is drawn with it, so the definition in df must stand without
    // the caller's object.
    vgl_RasFontEnd(font);
    df->RasFontSelect(2);
    int32_t size[2], spacing = 0;
    df->GetInteger(VGL_CHARSIZE, size);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    // Guards the box checks below: with a font that failed to load, the cell size would say
    // nothing about the text.
    ASSERT_GT(size[0], 3);
    ASSERT_GT(size[1], 8);

    df->Color(1, 1, 1);
    const float at[3] = {20, 30, 0};
    df->Text(at, "HH");
    // Two cells and the one gap between them; a width of 8 and a spacing of 1 would give 17.
    const int32_t textWidth = 2 * size[0] + spacing;
    // Every lit pixel lies in the box that starts at the point (bottom left anchor).
    const Picture& p = vgl_FBufferPixels(fb);
    int32_t lit = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (p.Pixel(x, H - 1 - y) == White) {
                ++lit;
                EXPECT_GE(x, 20);
                EXPECT_LT(x, 20 + textWidth);
                EXPECT_GE(y, 30);
                EXPECT_LT(y, 30 + size[1]);
            }
    EXPECT_GT(lit, 10);

    // The pixel offset moves the same picture.
    df->Clear();
    // The offset counts in pixels: the left edge moves from 20 to 5 and the bottom from 30 to 37.
    const float offset[3] = {-15, 7, 0};
    df->TextDC(at, offset, "HH");
    // p and q refer to the same picture inside the frame buffer, and this read-back overwrites it.
    // The first count therefore had to be finished before this point.
    const Picture& q = vgl_FBufferPixels(fb);
    int32_t moved = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (q.Pixel(x, H - 1 - y) == White) {
                ++moved;
                EXPECT_GE(x, 5);
                EXPECT_LT(x, 5 + textWidth);
                EXPECT_GE(y, 37);
            }
    // The same number of lit pixels shows that the move neither cut nor added anything.
    EXPECT_EQ(moved, lit);
}

TEST_F(RendBufTest, TextInAWindowsFontLandsInsideItsMeasuredExtent) {
    // A negative height asks GDI for a character height of 15 rather than a cell height, so the
    // cell is measured below instead of assumed.
    HFONT hfont = CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_NE(hfont, nullptr);
    vgl_RasFont* font = vgl_RasFontBegin();
    vgl_RasFontLoadWIN(font, hfont);
    const char* const text = "Wide ill";

    // The kit measures the text as the window system does.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, hfont);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &extent));
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    // The old font goes back in before the context is deleted, so hfont is no longer selected
    // anywhere when DeleteObject frees it at the end.
    SelectObject(dc, old);
    DeleteDC(dc);
    const int32_t length = vgl_RasFontLength(font, text);
    EXPECT_EQ(length, extent.cx);
    // With every character at the maximum width the eight bytes would be as long as the right
    // side; a shorter length shows that each has its own advance.
    EXPECT_LT(length, int32_t(std::strlen(text)) * tm.tmMaxCharWidth) << "a proportional font";

    df->RasFontDefine(4, font);
    vgl_RasFontEnd(font);
    df->RasFontSelect(4);
    int32_t size[2];
    df->GetInteger(VGL_CHARSIZE, size);
    EXPECT_EQ(size[1], tm.tmHeight);
    df->Color(1, 1, 1);
    const float at[3] = {10, 20, 0};
    df->Text(at, text);
    const Picture& p = vgl_FBufferPixels(fb);
    // left and right start at the opposite ends, so the first lit pixel sets both.
    int32_t inside = 0, outside = 0, left = W, right = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (p.Pixel(x, H - 1 - y) == White) {
                const bool in = x >= 10 && x < 10 + length && y >= 20 && y < 20 + tm.tmHeight;
                ++(in ? inside : outside);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
    // The slack of a few columns at either end allows for the blank margin that a glyph may have
    // inside its advance.
    EXPECT_LT(left, 14) << "the text starts at its point";
    EXPECT_GT(right, 10 + length - 8) << "and runs to its measured end";
    DeleteObject(hfont);

    // A handle that is not a font is an error and leaves the font alone.
    vgl_RasFont* other = vgl_RasFontBegin();
    for (HFONT bad : {reinterpret_cast<HFONT>(uintptr_t{0x99}), HFONT{}}) {
        // Cleared for each handle, so the second one cannot pass on the error left by the first.
        vut_ErrorClear();
        vgl_RasFontLoadWIN(other, bad);
        EXPECT_EQ(vut_ErrorLast(), VUT_EVALUE);
        EXPECT_EQ(other->face, nullptr);
    }
    vgl_RasFontEnd(other);
}

TEST_F(RendBufTest, TextDirectionTopTurnsTheTextUpward) {
    df->RasFontSelect(0); // the built-in default
    int32_t size[2];
    df->GetInteger(VGL_CHARSIZE, size);
    df->SetMode(VGL_TEXTDIRECTION, VGL_TEXTDIRECTION_TOP);
    df->Color(1, 1, 1);
    const float at[3] = {60, 20, 0};
    df->Text(at, "HHHH");
    const Picture& p = vgl_FBufferPixels(fb);
    // The limits start reversed. If nothing were lit, maxY - minY would be -91 and the length
    // check would fail.
    int32_t minY = H, maxY = -1, minX = W, maxX = -1;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (p.Pixel(x, H - 1 - y) == White) {
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
    // Reading upward: the text runs up from the point and stands left of it.
    EXPECT_GE(minY, 20);
    // The fourth letter starts after three full advances, so the upward run must be longer than
    // three cell widths. Across it the text takes one cell height, from 60 - size[1] to 59.
    EXPECT_GT(maxY - minY, 3 * size[0]);
    EXPECT_LT(maxX, 60);
    EXPECT_GE(minX, 60 - size[1]);
}

TEST_F(RendBufTest, AttributePushPopRestoresEveryGroup) {
    // Each value set here differs from the one set after the push, so an attribute that is not
    // restored shows up in the queries.
    const float c0[3] = {0.25f, 0.5f, 0.75f};
    df->Color(c0);
    df->Trans(0.2f);
    df->LineWidth(2);
    df->LineStyle(VGL_LINESTYLE_DASH);
    df->PointSize(4);
    df->PolygonMode(VGL_POLYGON_LINE);
    df->Viewport(1, 101, 2, 82);
    df->DepthRange(0.1f, 0.9f);
    df->RasFontSelect(2);
    df->SetMode(VGL_LIGHTING, 1);

    df->AttPush(VGL_ATT_MODES | VGL_ATT_COLOR | VGL_ATT_TEXT | VGL_ATT_LINE | VGL_ATT_VIEWPORT);
    df->Color(1, 0, 0);
    df->Trans(0.9f);
    df->LineWidth(5);
    df->LineStyle(VGL_LINESTYLE_SOLID);
    df->PointSize(1);
    df->PolygonMode(VGL_POLYGON_FACE);
    df->Viewport(0, 10, 0, 10);
    df->DepthRange(0, 1);
    df->RasFontSelect(3);
    df->SetMode(VGL_LIGHTING, 0);
    df->AttPop();

    float f[4];
    int32_t i[4];
    df->GetFloat(VGL_COLOR, f);
    EXPECT_FLOAT_EQ(f[0], 0.25f);
    EXPECT_FLOAT_EQ(f[2], 0.75f);
    df->GetFloat(VGL_TRANSPARENCY, f);
    EXPECT_FLOAT_EQ(f[0], 0.2f);
    df->GetFloat(VGL_LINEWIDTH, f);
    EXPECT_EQ(f[0], 2);
    df->GetFloat(VGL_POINTSIZE, f);
    EXPECT_EQ(f[0], 4);
    df->GetInteger(VGL_POLYGONMODE, i);
    EXPECT_EQ(i[0], VGL_POLYGON_LINE);
    df->GetInteger(VGL_VIEWPORT, i);
    EXPECT_EQ(i[0], 1);
    EXPECT_EQ(i[1], 101);
    EXPECT_EQ(i[2], 2);
    EXPECT_EQ(i[3], 82);
    df->GetFloat(VGL_DEPTHRANGE, f);
    EXPECT_FLOAT_EQ(f[0], 0.1f);
    EXPECT_FLOAT_EQ(f[1], 0.9f);
    df->GetInteger(VGL_RASFONTSELECT, i);
    EXPECT_EQ(i[0], 2);
    EXPECT_EQ(df->GetMode(VGL_LIGHTING), 1);

    // Only the pushed groups come back: with the viewport group alone the colour stays changed.
    df->AttPush(VGL_ATT_VIEWPORT);
    df->Color(1, 0, 0);
    df->Viewport(0, 10, 0, 10);
    df->AttPop();
    df->GetFloat(VGL_COLOR, f);
    EXPECT_EQ(f[0], 1);
    df->GetInteger(VGL_VIEWPORT, i);
    EXPECT_EQ(i[1], 101);

    // And the restored state is the one GL draws with: a line-mode polygon in the restored viewport.
    df->SetMode(VGL_LIGHTING, 0);
    // The full viewport makes world units match pixels again, and lighting is off so that the
    // plain colour can be compared.
    df->Viewport(0, W, 0, H);
    df->Trans(0);
    df->Color(1, 1, 1);
    df->AttPush(VGL_ATT_LINE);
    // Filling is switched on inside the push, so the outline below appears only if the pop also
    // hands line mode back to GL.
    df->PolygonMode(VGL_POLYGON_FACE);
    df->AttPop();
    df->Clear();
    // Dashes and a width of 2 are still in force from the start of the test; a dash gap could fall
    // on the probed pixel (30, 10).
    df->LineStyle(VGL_LINESTYLE_SOLID);
    df->LineWidth(1);
    Square(10.5f, 10.5f, 50.5f, 50.5f);
    EXPECT_EQ(Px(30, 30), Black);
    EXPECT_EQ(Px(30, 10), White);
}

TEST_F(RendBufTest, MatrixPushPopRestoreAndUnderflowIsAnError) {
    float before[16], after[16], projBefore[6], projAfter[6];
    df->GetFloat(VGL_MODELVIEWMATRIX, before);
    df->GetFloat(VGL_PROJLIMITS, projBefore);
    df->XfmPush();
    vgl_Xfm* xfm = vgl_XfmBegin();
    vgl_XfmScale(xfm, 2, 3, 4);
    // Load replaces the matrix instead of multiplying it, so only the saved copy can bring the old
    // one back.
    df->XfmLoad(xfm->m);
    vgl_XfmEnd(xfm);
    df->ProjPush();
    df->ProjFrustum(-1, 1, -1, 1, 1, 10);
    df->ProjPop();
    df->XfmPop();
    df->GetFloat(VGL_MODELVIEWMATRIX, after);
    df->GetFloat(VGL_PROJLIMITS, projAfter);
    // The comparison is by bytes: the pop has to return the saved values exactly, not recompute
    // them.
    EXPECT_EQ(0, std::memcmp(before, after, sizeof before));
    EXPECT_EQ(0, std::memcmp(projBefore, projAfter, sizeof projBefore));
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_ORTHO);

    df->ClearError();
    // Every push above has been popped, so this pop finds nothing to restore. The error is cleared
    // before each try so that the two underflows are seen separately.
    df->XfmPop();
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EOPERATION);
    df->ClearError();
    df->AttPop();
    EXPECT_NE(vgl_DrawFunError(df), 0);
}

TEST_F(RendBufTest, LightingShadesByTheAngleToTheLight) {
    df->SetMode(VGL_LIGHTING, 1);
    const float white[3] = {1, 1, 1}, dir[3] = {0, 0, 1};
    df->Light(1, VGL_LIGHT_DISTANT, white, dir);
    df->Color(1, 1, 1);
    Square(0, 0, 40, 40);                                                            // faces the light
    // The square rises 16 in z over 16 in x, which gives the 45 degrees. Full white times 0.707 is
    // about 180, and column 68 is the middle of the slope.
    const float tilted[4][3] = {{60, 0, -8}, {76, 0, 8}, {76, 40, 8}, {60, 40, -8}}; // 45 degrees
    df->Polygon(VGL_POLYGON, 4, tilted);
    EXPECT_EQ(Px(20, 20), White);
    EXPECT_NEAR(PixelRed(Px(68, 20)), 180, 2); // cos 45 = 0.707
    df->LightSwitch(1, 0);
    df->Clear();
    Square(0, 0, 40, 40);
    EXPECT_EQ(Px(20, 20), Black); // no light, no ambient
}

TEST_F(RendBufTest, TextureModulatesThePolygon) {
    vgl_Texture* tex = vgl_TextureBegin();
    vgl_TextureSetWrap(tex, VGL_TEXTURE_REPEAT, VGL_TEXTURE_REPEAT);
    // Two texels wide, one high, with three components each, which makes the six floats below.
    vgl_TextureDefine(tex, 2, 1, 3);
    const float texels[6] = {1, 0, 0, 0, 1, 0}; // red, green
    vgl_TextureSetColors(tex, texels);
    df->TextureDefine(1, tex);
    vgl_TextureEnd(tex);
    df->TextureSelect(1);
    df->Color(1, 1, 1);
    const float pts[4][3] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    // The two texels stretch over 40 columns, 20 each: column 10 samples u = 0.26 in the red one
    // and column 30 samples u = 0.76 in the green one. The white polygon colour leaves the texels
    // unchanged when multiplied.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    df->Polygon(VGL_POLYGON, 4, pts, nullptr, uv);
    EXPECT_EQ(Px(10, 20), Red);
    EXPECT_EQ(Px(30, 20), Green);
    // Selecting 0 turns texturing off, so the next square shows its plain colour.
    df->TextureSelect(0);
    Square(60, 0, 100, 40);
    EXPECT_EQ(Px(80, 20), White);
}

TEST_F(RendBufTest, XorModeDrawsTwiceToNothing) {
    // White combined with black by exclusive or gives white, and white with white gives black, so
    // the second square erases the first.
    df->SetMode(VGL_XORMODE, 1);
    df->Color(1, 1, 1);
    Square(10, 10, 30, 30);
    EXPECT_EQ(Px(20, 20), White);
    Square(10, 10, 30, 30);
    EXPECT_EQ(Px(20, 20), Black);
}

// ---- display lists -----------------------------------------------------------------------------------

void DrawScene(vgl_DrawFun* d) {
    // These are nine calls in all, which is the item count expected of the recorded list. The
    // scene sets its own colours and puts the point size back to 1, so the direct run and the
    // replay start alike.
    d->Color(1, 0, 0);
    const float a[4][3] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}};
    d->Polygon(VGL_POLYGON, 4, a);
    d->Color(0, 1, 0);
    const float l[3][3] = {{50.5f, 10.5f, 0}, {100.5f, 10.5f, 0}, {100.5f, 60.5f, 0}};
    d->PolyLine(VGL_LINESTRIP, 3, l);
    d->Color(1, 1, 1);
    const float t[3] = {10, 60, 0};
    d->Text(t, "Kit");
    d->PointSize(2);
    const float p[2][3] = {{70, 70, 0}, {80, 80, 0}};
    d->PolyPoint(2, p);
    d->PointSize(1);
}

TEST_F(RendBufTest, DisplayListReplaysTheSamePicture) {
    DrawScene(df);
    // A copy, not a reference: the later read-backs overwrite the frame buffer's own picture.
    const Picture direct = vgl_FBufferPixels(fb);

    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    DrawScene(rec);
    // The recorder can end before the replay, because the recorded items belong to the list.
    vgl_DrawFunEnd(rec);
    EXPECT_EQ(vgl_DListCount(list), 9);
    df->Clear();
    // Shows that the clear worked, so the match after the replay cannot come from pixels left over
    // from the direct drawing.
    EXPECT_NE(vgl_FBufferPixels(fb), direct);
    // The list draws into the object set here, which is not the drawing function that recorded it.
    vgl_DListSetObject(list, VGL_DRAWFUN, df);
    vgl_DListCall(list);
    EXPECT_EQ(vgl_FBufferPixels(fb), direct);

    // Invisible lists draw nothing; the fast option leaves the text out.
    df->Clear();
    vgl_DListSetVisibility(list, 0);
    vgl_DListCall(list);
    EXPECT_EQ(CountColour(Black), W * H);
    vgl_DListSetVisibility(list, 1);
    vgl_DListRendOptions(list, 0, 0, 1);
    vgl_DListCall(list);
    EXPECT_EQ(Px(20, 20), Red);
    EXPECT_LT(CountColour(White), 9); // only the two points' pixels (2 x 2 each) remain white
    vgl_DListEnd(list);
}

// Counts the callbacks and names the one that aborts. The count is at least 1 when compared, so an
// abortAt of 0 never aborts.
struct AbortProbe {
    int32_t calls = 0;
    int32_t abortAt = 0;
};

void AbortCallback(vgl_DList* list, void* data) {
    auto* probe = static_cast<AbortProbe*>(data);
    if (++probe->calls == probe->abortAt) vgl_DListAbort(list);
}

TEST_F(RendBufTest, DisplayListCallbackRunsEveryNItemsAndCanAbort) {
    vgl_DList* list = vgl_DListBegin();
    vgl_DrawFun* rec = vgl_DrawFunBegin();
    vgl_DListDrawFun(list, rec);
    rec->Color(1, 1, 1);
    for (int32_t i = 0; i < 10; ++i) {
        // The points light columns 5, 15 and so on to 95 in row 5. With the colour call in front
        // the list has 11 items.
        const float pt[1][3] = {{i * 10 + 5.5f, 5.5f, 0}};
        rec->PolyPoint(1, pt);
    }
    vgl_DrawFunEnd(rec);
    ASSERT_EQ(vgl_DListCount(list), 11);
    vgl_DListSetObject(list, VGL_DRAWFUN, df);

    AbortProbe probe;
    vgl_DListSetCallback(list, 3, AbortCallback, &probe);
    vgl_DListCall(list);
    EXPECT_EQ(probe.calls, 3); // after items 3, 6 and 9; not after the last one
    EXPECT_FALSE(vgl_DListAborted(list));
    EXPECT_EQ(CountColour(White), 10);

    df->Clear();
    // The list still holds the address of probe, so assigning to it resets the counter in place.
    // The second callback comes after item 6, which is the colour and five points: column 45 is
    // lit and the sixth point at 55 is missing.
    probe = AbortProbe{0, 2};
    vgl_DListCall(list);
    EXPECT_TRUE(vgl_DListAborted(list));
    EXPECT_EQ(probe.calls, 2);
    EXPECT_EQ(CountColour(White), 5); // the colour and the first five points
    EXPECT_EQ(Px(45, 5), White);
    EXPECT_EQ(Px(55, 5), Black);

    // Interval 0 installs nothing and the whole list draws.
    df->Clear();
    // An abortAt of 1 would stop the list at the first callback, so ten points and a count of zero
    // both show that none ran.
    probe = AbortProbe{0, 1};
    vgl_DListSetCallback(list, 0, nullptr, nullptr);
    vgl_DListCall(list);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(CountColour(White), 10);
    vgl_DListEnd(list);
}

TEST(RendBufClosed, DrawingWithoutAWindowIsAnError) {
    vgl_RendBuf* rb = vgl_RendBufBegin();
    vgl_DrawFun* df = vgl_DrawFunBegin();
    EXPECT_EQ(vgl_RendBufGetFBuffer(rb), nullptr);
    df->Clear();
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EOPERATION); // no backend yet
    // Both failures give the same code, so the first must be cleared for the second check to mean
    // anything.
    df->ClearError();
    vgl_RendBufDrawFun(rb, df);
    df->Clear();
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EOPERATION); // window not open
    vgl_DrawFunEnd(df);
    vgl_RendBufEnd(rb);
}
} // namespace
