// The symbol drawers drawn for real on a memory canvas with the fixed-width test face (6 pixels a single-
// byte character at 9 points, 12 a double-byte one, box glyphs whose ink spans rows 1 to 8 of the line),
// and the steel-grade bitmaps at their computed rectangles.
#include "rebarscope/controls/DrawSymbol.h"

#include <gtest/gtest.h>

#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/MemoryCanvas.h"

namespace rebarscope {
namespace {

using win32::testing::MemoryCanvas;

// Draws texts through the manager or the meter drawer onto a canvas in memory and compares pixels,
// ink bounds and measured widths with values worked out from the test font. A drawing test first
// calls Attach, which ties a new canvas to the memory bitmap, then draws, then reads the pixels
// back. The text tests need no canvas. All tests share the process-wide manager, so none may leave
// it changed.
constexpr uint32_t White = 0xFFFFFF;

class DrawSymbolTest : public win32::testing::HeadlessTest {
protected:
    // Replaces the canvas each time, so one test can draw on several bitmaps in turn; drawing goes
    // to the one attached last.
    void Attach(MemoryCanvas& c, const char* face = "Test Fixed") {
        Canvas = std::make_unique<TCanvas>();
        Canvas->SetHandle(c.Dc);
        Canvas->Font()->SetName(face);
        Canvas->Font()->SetSize(9);
        Canvas->Font()->SetColor(vcl::clBlack);
    }
    bool Draw(const std::string& text, TRect r, uint8_t align = 0, int scale = 100) {
        bool handled = false;
        DrawSymbolManager()->Draw(Canvas.get(), scale, handled, r, align, text);
        return handled;
    }
    // Bounds of the ink inside a column range.
    static RECT InkIn(const MemoryCanvas& c, int x0, int x1, uint32_t background = White) {
        // Starts inside out, so a range without ink returns a right edge of -1. Edges are the
        // inked pixels themselves, while x1 is excluded from the search.
        RECT r{c.Width, c.Height, -1, -1};
        for (int y = 0; y < c.Height; ++y)
            for (int x = x0; x < x1; ++x)
                if (c.At(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    }

    std::unique_ptr<TCanvas> Canvas;
};

// The count after the slash shows how the bytes were grouped: "M3以上" ends in /3, one unit and two
// double-byte characters.
std::string Kinds(const TSymbolText& t) {
    std::string s;
    for (const TSymbolChar& c : t)
        s += c.Kind == TSymbolChar::scSquareMeter  ? "[m2]"
             : c.Kind == TSymbolChar::scCubicMeter ? "[m3]"
                                                   : c.Bytes;
    s += "/" + std::to_string(t.size());
    return s;
}

TEST(DrawSymbolText, UnitsAreFoundCharacterByCharacter) {
    struct Case {
        std::string Text;
        std::string Kinds;
        bool Unit;
    } cases[] = {
        {"10m2", "10[m2]/3", true},
        {"M3以上", "[m3]以上/3", true},
        {"mm2m3M2", "m[m2][m3][m2]/4", true},
        {"m 2", "m 2/3", false},
        // The trail byte of a double-byte character is no "m", and a real character 8F 70 is no token.
        {"\xB0m2", "\xB0m2/2", false},
        {"\x8F\x70\x8F\x71", "\x8F\x70\x8F\x71/2", false},
        {"ΦA", "ΦA/2", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kinds(TMeterDrawSymbol::TokenizeUnits(c.Text)), c.Kinds) << c.Text;
        EXPECT_EQ(HasAreaVolumeUnit(c.Text), c.Unit) << c.Text;
    }
    EXPECT_TRUE(HasHashSign("3#"));
    EXPECT_FALSE(HasHashSign("3"));
}

// The meter drawer is 0 and the steel-grade drawer 1. "ΦA1" and "Φa" match no table entry and hold
// neither a unit nor "#", so no drawer takes them.
TEST(DrawSymbolText, DrawersAreChosenInRegistrationOrder) {
    TDrawSymbolManager* m = DrawSymbolManager();
    EXPECT_EQ(m->Count(), 2);
    EXPECT_EQ(m->FindDrawer("ΦA"), 1);
    EXPECT_EQ(m->FindDrawer("ΦN"), 1);
    EXPECT_EQ(m->FindDrawer("ΦA1"), -1);
    EXPECT_EQ(m->FindDrawer("Φa"), -1);
    EXPECT_EQ(m->FindDrawer("ΦA m2"), 0);
    EXPECT_EQ(m->FindDrawer("12#"), 0);
    EXPECT_EQ(m->FindDrawer("plain"), -1);
    // Registering a listed class again leaves the shared manager as it was for the other tests.
    m->Register(DrawSymbolClassOf<TMeterDrawSymbol>());
    EXPECT_EQ(m->Count(), 2) << "a listed class is not added twice";
    EXPECT_EQ(DiameterSymbolIndex("ΦL"), 4);
    EXPECT_EQ(DiameterSymbolIndex("ΦL "), -1);
}

// "10m2" needs 6 + 6 + 10 = 22 pixels; at 21 the unit moves to the next line as a whole and 12 are
// used. A CR without LF is an ordinary character, so "ab\rc" uses 24.
TEST_F(DrawSymbolTest, FitCharsBreaksByTheWidthsOfTheFont) {
    MemoryCanvas c(10, 10);
    Attach(c);
    TMeterDrawSymbol meter;
    EXPECT_EQ(meter.MeterWidth(Canvas.get()), 6 + 4); // "m" and a "3" at 5 points
    struct Case {
        std::string Text;
        int Width;
        int Chars;
        int Used;
    } cases[] = {
        {"abc", 18, 3, 18},  {"abc", 17, 2, 12},  {"abc", 5, 0, 0},      {"", 10, 0, 0},
        {"10m2", 22, 3, 22}, {"10m2", 21, 2, 12}, {"中文", 23, 1, 12},   {"a\r\nbc", 100, 3, 6},
        {"\r\n", 100, 2, 0}, {"a#", 12, 2, 12},   {"ab\rc", 100, 4, 24},
    };
    for (const Case& k : cases) {
        // FitChars overwrites the width it is given, so each case works on a copy.
        int width = k.Width;
        EXPECT_EQ(meter.FitChars(Canvas.get(), TMeterDrawSymbol::TokenizeUnits(k.Text), width), k.Chars)
            << k.Text << " in " << k.Width;
        EXPECT_EQ(width, k.Used) << k.Text << " in " << k.Width;
    }
}

TEST_F(DrawSymbolTest, UnitDigitIsHalfSizeAndRaised) {
    MemoryCanvas c(60, 20);
    Attach(c);
    EXPECT_TRUE(Draw("10m2", {0, 0, 60, 20}));
    // "1" and "0" take 0..11, "m" 12..17, the "2" at 5 points 18..21.
    const RECT m = InkIn(c, 12, 18), two = InkIn(c, 18, 22);
    // The box glyph leaves its first column blank: the cell of the "m" starts at 12 and its ink at
    // 13.
    EXPECT_EQ(m.left, 13);
    EXPECT_EQ(m.bottom, 8) << "baseline ink of the m";
    EXPECT_EQ(two.left, 19);
    EXPECT_EQ(two.right, 20) << "a glyph of half the width";
    EXPECT_EQ(two.top, m.top) << "same top";
    EXPECT_LT(two.bottom, m.bottom) << c.Art();
    EXPECT_EQ(InkIn(c, 22, 60).right, -1) << "nothing after the unit";
}

TEST_F(DrawSymbolTest, CapitalUnitIsDrawnWithASmallM) {
    MemoryCanvas upper(40, 20), lower(40, 20);
    Attach(upper, "MS Sans Serif");
    Draw("M3", {0, 0, 40, 20});
    Attach(lower, "MS Sans Serif");
    Draw("m3", {0, 0, 40, 20});
    EXPECT_EQ(upper.Pixels(), lower.Pixels());
    // Two blank canvases would be equal too, so this makes sure something was drawn.
    EXPECT_NE(upper.InkBounds().right, 0);
}

TEST_F(DrawSymbolTest, HashIsDrawnAtSeventyPercent) {
    MemoryCanvas c(40, 20);
    Attach(c);
    Draw("a#b", {0, 0, 40, 20});
    // At 7 points the box is 5 pixels wide and its ink rows 1..6; the "b" still follows after the full 6.
    const RECT hash = InkIn(c, 6, 12);
    // The "a" takes columns 0 to 5, so the cell of the "#" starts at 6 and its ink at 7.
    EXPECT_EQ(hash.left, 7);
    EXPECT_EQ(hash.right, 9);
    EXPECT_EQ(hash.bottom, 6);
    EXPECT_EQ(InkIn(c, 12, 18).left, 13);
}

TEST_F(DrawSymbolTest, LinesBreakAtCrLfAndAlignByTheirOwnWidth) {
    MemoryCanvas c(60, 40);
    Attach(c);
    TMeterDrawSymbol meter;
    // "ab" is 12 wide and starts at 48, "cdef" is 24 wide and starts at 36; ink begins one column
    // later, at 49 and 37.
    meter.Draw(Canvas.get(), 100, {0, 0, 60, 40}, 1, "ab\r\ncdef");
    // Right-aligned: "ab" ends at 60, "cdef" at 60 too, the second line one line height (12) lower.
    EXPECT_EQ(InkIn(c, 0, 60).left, 37) << c.Art();
    const RECT first = InkIn(c, 48, 60);
    EXPECT_EQ(first.top, 1);
    EXPECT_EQ(c.At(49, 1), 0u);
    EXPECT_EQ(c.At(37, 13), 0u);
    // Column 37 is empty in the first row, which shows that each line is aligned by its own width.
    EXPECT_EQ(c.At(37, 1), White);

    // The same canvas is used again, so the ink of the first drawing has to go.
    c.Fill(White);
    // A single character starts at (60 - 6) / 2 = 27 and its ink at 28. Lines start at 0, 12 and
    // 24, which puts the ink of "b" at row 25.
    meter.Draw(Canvas.get(), 100, {0, 0, 60, 40}, 2, "a\r\n\r\nb");
    // Centred; the blank line keeps its line, so "b" is two lines down.
    EXPECT_EQ(c.At(28, 1), 0u) << c.Art();
    EXPECT_EQ(c.At(28, 25), 0u) << c.Art();
    EXPECT_EQ(c.At(28, 13), White) << "the blank line";
}

TEST_F(DrawSymbolTest, NarrowRectangleDrawsNothingAndPlainTextIsDrawnAsPlainText) {
    MemoryCanvas c(40, 20);
    Attach(c);
    // The unit needs 10 pixels and gets 9, so no line is made; the manager still reports the text
    // as handled, because that depends on the text alone.
    EXPECT_TRUE(Draw("m2", {0, 0, 9, 20}));
    EXPECT_EQ(c.InkBounds().right, 0);

    // A Chinese character with the trail byte "m", then "2", draws as plain text output draws it.
    MemoryCanvas plain(40, 20);
    TMeterDrawSymbol meter;
    // Still goes to the first canvas, as the second is attached only afterwards. The "#" starts at
    // column 18, just outside the compared columns.
    meter.Draw(Canvas.get(), 100, {0, 0, 40, 20}, 0, "\xB0m2#");
    Attach(plain);
    Canvas->Brush()->SetStyle(vcl::bsClear);
    Canvas->TextOut(0, 0, "\xB0m2");
    EXPECT_EQ(InkIn(c, 0, 18).right, InkIn(plain, 0, 18).right);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(c.At(x, y), plain.At(x, y)) << x << "," << y << "\n" << c.Art() << plain.Art();
}

TEST_F(DrawSymbolTest, ManagerDrawsWithoutBackgroundAndRestoresTheBrush) {
    // On a grey ground a background painted in the green brush or in white would show at once.
    MemoryCanvas c(40, 20, 0x808080);
    Attach(c);
    Canvas->Brush()->SetColor(0x00FF00);
    EXPECT_TRUE(Draw("5m3", {0, 0, 40, 20}));
    EXPECT_EQ(c.At(0, 0), 0x808080u) << "no brush behind the text";
    EXPECT_EQ(Canvas->Brush()->Color(), 0x00FF00);
    EXPECT_EQ(Canvas->Brush()->Style(), vcl::bsSolid);
    // The "m" here is followed by "b", so it is no unit and no drawer takes the text.
    EXPECT_FALSE(Draw("no symbol", {0, 0, 40, 20}));
}

// The steel-grade bitmap as loaded, for comparing drawn pixels.
std::vector<uint32_t> SymbolPixels(const std::string& name) {
    TBitmap b;
    b.LoadFromResourceName(vcl::HInstance, name);
    std::vector<uint32_t> p;
    // Collected row by row, so pixel (x, y) is found at y * width + x; the mask drops the byte
    // above the colour.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            p.push_back(b.ScanLine(y)[x] & 0xFFFFFF);
    return p;
}

// The cell is 33 wide: a side of 13 starts at 10 centred and 20 right-aligned, a side of 26 at 3
// and 7. The canvas is wider than the cell, so stray pixels beside it are caught as well.
TEST_F(DrawSymbolTest, SteelGradeSymbolIsPlacedAndScaledAndLeavesWhiteOut) {
    const std::vector<uint32_t> a = SymbolPixels("SDIAA");
    ASSERT_EQ(a.size(), 13u * 13u);
    // Differs from white, so a white pixel of the bitmap that was drawn by mistake would be seen.
    constexpr uint32_t Tint = 0xC0FFC0;
    struct Case {
        int Scale;
        uint8_t Align;
        int Left;
        int Side;
    } cases[] = {{100, 2, 10, 13}, {100, 0, 0, 13}, {100, 1, 20, 13}, {200, 2, 3, 26}, {200, 1, 7, 26}};
    for (const Case& k : cases) {
        MemoryCanvas c(40, 30, Tint);
        Attach(c);
        EXPECT_TRUE(Draw("ΦA", {0, 0, 33, 30}, k.Align, k.Scale));
        const int f = k.Side / 13;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Maps a canvas pixel back to the bitmap pixel it shows; at 200 percent each one
                // covers 2 by 2. Left of the symbol bx can be negative, so the index is used only
                // when inside holds.
                const int bx = (x - k.Left) / f, by = y / f;
                const bool inside = x >= k.Left && x < k.Left + k.Side && y < k.Side;
                const uint32_t want = inside && a[static_cast<size_t>(by * 13 + bx)] != White ? 0u : Tint;
                ASSERT_EQ(c.At(x, y), want)
                    << "scale " << k.Scale << " align " << int(k.Align) << " at " << x << "," << y << "\n"
                    << c.Art(Tint);
            }
    }
}

TEST_F(DrawSymbolTest, SymbolsAreDistinctAndDrawPartlyOffTheCanvas) {
    const char* names[] = {"SDIAA", "SDIAB", "SDIAC", "SDIAD", "SDIAL", "SDIAN"};
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j)
            EXPECT_NE(SymbolPixels(names[i]), SymbolPixels(names[j])) << names[i] << " " << names[j];

    // A cell scrolled partly off: the visible part lands where it belongs.
    const std::vector<uint32_t> a = SymbolPixels("SDIAA");
    MemoryCanvas c(20, 20);
    Attach(c);
    // The corner lies at (-5, -3), so canvas pixel (0, 0) shows bitmap pixel (5, 3), and 8 columns
    // and 10 rows of the 13 by 13 symbol remain visible.
    Draw("ΦA", {-5, -3, 8, 10});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(c.At(x, y), a[static_cast<size_t>((y + 3) * 13 + x + 5)]) << x << "," << y << "\n"
                                                                                << c.Art();
}

// Writes a picture of typical cells to the temporary directory for viewing; the test itself only
// checks that there is ink.
TEST_F(DrawSymbolTest, PictureOfTheSamples) {
    MemoryCanvas c(200, 76);
    Attach(c, "宋体");
    Draw("10m2", {4, 4, 100, 24});
    Draw("M3以上", {100, 4, 196, 24});
    Draw("12#", {4, 26, 100, 46}, 1);
    Draw("ΦA", {100, 26, 133, 46}, 2);
    Draw("ΦC", {133, 26, 166, 46}, 2, 200);
    Draw("第一行\r\n第二行m2", {4, 46, 100, 70});
    WritePng(::testing::TempDir() + "draw_symbol_samples.png", c.ToPicture());
    EXPECT_NE(c.InkBounds().right, 0);
}

} // namespace
} // namespace rebarscope
