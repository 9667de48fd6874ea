// Text tests: the deterministic test face for layout numbers, the mapping of the Windows face names onto
// installed fonts, and Chinese text drawn from real glyphs inside its measured extent. Narrow texts are GBK
// (code page 936): this folder's literals are UTF-8, so tests convert them with Utf8ToAnsi.
#include "platform/win32/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/CodePage.h"
#include "platform/win32/Font.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/testing/MemoryCanvas.h"

using win32::Utf8ToAnsi;
using win32::testing::MemoryCanvas;

namespace {

HFONT MakeFont(int height, const char* faceUtf8, BYTE charset = DEFAULT_CHARSET, int weight = FW_NORMAL) {
    const std::string face = Utf8ToAnsi(faceUtf8);
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charset, 0, 0, 0, 0, face.c_str());
}

// A canvas with a font selected, black text on white, transparent background.
struct TextCanvas : MemoryCanvas {
    TextCanvas(int w, int h, HFONT f) : MemoryCanvas(w, h), Font(f) {
        OldFont = SelectObject(Dc, Font);
        SetBkMode(Dc, TRANSPARENT);
    }
    ~TextCanvas() {
        SelectObject(Dc, OldFont);
        DeleteObject(Font);
    }
    SIZE Extent(const std::string& gbk) {
        SIZE s{};
        GetTextExtentPoint32A(Dc, gbk.data(), static_cast<int>(gbk.size()), &s);
        return s;
    }
    HFONT Font;
    HGDIOBJ OldFont;
};

// The ink of a canvas cut to its bounds, as text rows.
std::string InkShape(const MemoryCanvas& c) {
    const RECT b = c.InkBounds();
    std::string s;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x)
            s += c.At(x, y) == 0xFFFFFF ? '.' : '#';
        s += '\n';
    }
    return s;
}

TEST(TestFixedFont, MetricsAndExtentsAreFixed) {
    TextCanvas c(100, 40, MakeFont(-16, "Test Fixed"));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.Dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 12);
    EXPECT_EQ(tm.tmDescent, 4);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmMaxCharWidth, 16);
    EXPECT_EQ(c.Extent("ab").cx, 16);
    EXPECT_EQ(c.Extent(Utf8ToAnsi("a中b")).cx, 32) << "a double-byte character is twice as wide";
    EXPECT_EQ(c.Extent("").cx, 0);
    EXPECT_EQ(c.Extent("x").cy, 16);
    SetTextCharacterExtra(c.Dc, 2);
    EXPECT_EQ(c.Extent("ab").cx, 20);
    INT widths[3];
    ASSERT_TRUE(GetCharWidth32A(c.Dc, 'a', 'c', widths));
    EXPECT_EQ(widths[2], 8);
}

TEST(TestFixedFont, TextOutPlacesBoxGlyphsByAlignment) {
    TextCanvas c(60, 40, MakeFont(-10, "Test Fixed")); // cell 10 high, ascent 8, advance 5
    TextOutA(c.Dc, 10, 5, "ab", 2);
    // Each glyph is the frame of its cell less one pixel: columns x+1 .. x+3, rows top+1 .. baseline-1.
    EXPECT_EQ(c.InkBounds(), (RECT{11, 6, 19, 13})) << c.Art();
    c.Fill(0xFFFFFF);
    SetTextAlign(c.Dc, TA_RIGHT | TA_BASELINE);
    TextOutA(c.Dc, 30, 20, "ab", 2);
    EXPECT_EQ(c.InkBounds(), (RECT{21, 13, 29, 20})) << c.Art();
    // Opaque mode paints the whole cell with the background colour first.
    c.Fill(0xFFFFFF);
    SetTextAlign(c.Dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    SetBkMode(c.Dc, OPAQUE);
    SetBkColor(c.Dc, RGB(255, 0, 0));
    MoveToEx(c.Dc, 2, 2, nullptr);
    TextOutA(c.Dc, 0, 0, "ab", 2);
    EXPECT_EQ(c.InkBounds(), (RECT{2, 2, 12, 12}));
    EXPECT_EQ(c.At(2, 2), 0xFF0000u);
    POINT pos;
    GetCurrentPositionEx(c.Dc, &pos);
    EXPECT_EQ(pos, (POINT{12, 2})) << "TA_UPDATECP moves the current position past the text";
}

TEST(TestFixedFont, DrawTextLaysOutLines) {
    TextCanvas c(100, 100, MakeFont(-10, "Test Fixed")); // advance 5 (single) or 10 (double), line 10
    struct Case {
        std::string Text; // UTF-8
        UINT Format;
        int Width;
        RECT Want; // the calculated rectangle, starting at (0, 0)
    };
    const std::vector<Case> cases = {
        {"aaa bbb ccc", DT_WORDBREAK, 40, {0, 0, 35, 20}},  // "aaa bbb" / "ccc"
        {"aaa bbb ccc", DT_WORDBREAK, 20, {0, 0, 15, 30}},  // one word a line
        {"abcdefghij", DT_WORDBREAK, 20, {0, 0, 50, 10}},   // a long word stays whole
        {"第一层第二层", DT_WORDBREAK, 25, {0, 0, 20, 30}}, // Chinese breaks between characters
        {"ab\ncd\r\nef", 0, 100, {0, 0, 10, 30}},
        {"ab\ncd", DT_SINGLELINE, 100, {0, 0, 20, 10}},
        {"&Open && close", 0, 100, {0, 0, 60, 10}},
        {"&Open", DT_NOPREFIX, 100, {0, 0, 25, 10}},
        {"abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, 32, {0, 0, 30, 10}},
    };
    for (const Case& k : cases) {
        const std::string gbk = Utf8ToAnsi(k.Text);
        RECT r{0, 0, k.Width, 0};
        const int h = DrawTextA(c.Dc, gbk.c_str(), -1, &r, k.Format | DT_CALCRECT);
        EXPECT_EQ(r, k.Want) << k.Text;
        EXPECT_EQ(h, k.Want.bottom) << k.Text;
    }
    EXPECT_EQ(c.InkBounds(), RECT{}) << "measuring draws nothing";
}

TEST(TestFixedFont, DrawTextAlignsAndClips) {
    TextCanvas c(60, 30, MakeFont(-10, "Test Fixed"));
    RECT r{10, 5, 50, 25};
    DrawTextA(c.Dc, "ab", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Width 10 centred in 40 from 10: x 25; line 10 centred in 20 from 5: top 10.
    EXPECT_EQ(c.InkBounds(), (RECT{26, 11, 34, 18})) << c.Art();
    c.Fill(0xFFFFFF);
    DrawTextA(c.Dc, "ab", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(c.InkBounds(), (RECT{41, 16, 49, 23})) << c.Art();
    // Text is clipped to the rectangle unless DT_NOCLIP.
    c.Fill(0xFFFFFF);
    RECT small{0, 0, 7, 10};
    DrawTextA(c.Dc, "abc", -1, &small, DT_SINGLELINE);
    EXPECT_EQ(c.InkBounds(), (RECT{1, 1, 7, 8}));
    c.Fill(0xFFFFFF);
    DrawTextA(c.Dc, "abc", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(c.InkBounds(), (RECT{1, 1, 14, 8}));
    // The prefix mark underlines its character on the row below the baseline.
    c.Fill(0xFFFFFF);
    RECT wide{0, 0, 60, 12};
    DrawTextA(c.Dc, "a&b", -1, &wide, DT_SINGLELINE);
    EXPECT_EQ(c.InkInRow(9), (std::vector<int>{5, 6, 7, 8, 9})) << c.Art();
}

TEST(Fonts, WindowsFaceNamesFindInstalledFonts) {
    struct Case {
        const char* Face;
        BYTE Charset;
        const char* Family;
    };
    const std::vector<Case> cases = {
        {"宋体", GB2312_CHARSET, "WenQuanYi Zen Hei"}, {"宋体", DEFAULT_CHARSET, "WenQuanYi Zen Hei"},
        {"", GB2312_CHARSET, "WenQuanYi Zen Hei"},     {"MS Sans Serif", ANSI_CHARSET, "DejaVu Sans"},
        {"Symbol", SYMBOL_CHARSET, "DejaVu Sans"},     {"Courier New", ANSI_CHARSET, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        LOGFONTA f;
        f.lfHeight = -12;
        f.lfCharSet = c.Charset;
        std::strcpy(f.lfFaceName, Utf8ToAnsi(c.Face).c_str());
        const auto face = win32::OpenFontFace(f);
        EXPECT_EQ(face->Metrics().Family, c.Family) << c.Face;
    }
    // The symbol set's letters are Greek: "f" and "q" are phi and theta, which the face has.
    LOGFONTA sym;
    sym.lfHeight = 15;
    sym.lfCharSet = SYMBOL_CHARSET;
    std::strcpy(sym.lfFaceName, "Symbol");
    const auto face = win32::OpenFontFace(sym);
    EXPECT_EQ(face->Decode("f,q"), U"φ,θ");
    EXPECT_TRUE(face->Covers(U'φ'));
    EXPECT_EQ(face->Height(), 15) << "a positive height is the cell height";
}

TEST(Fonts, HeightsFollowTheCharacterOrCellConvention) {
    TextCanvas c(10, 10, MakeFont(-12, "宋体", GB2312_CHARSET));
    TEXTMETRIC tm;
    GetTextMetrics(c.Dc, &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
    TextCanvas cell(10, 10, MakeFont(20, "MS Sans Serif"));
    GetTextMetrics(cell.Dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    EXPECT_GT(tm.tmInternalLeading, 0);
    TextCanvas bold(10, 10, MakeFont(-12, "MS Sans Serif", ANSI_CHARSET, FW_BOLD));
    GetTextMetrics(bold.Dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(Fonts, ChineseTextDrawsRealGlyphsInsideItsExtent) {
    TextCanvas c(120, 40, MakeFont(-12, "宋体", GB2312_CHARSET));
    const std::string text = Utf8ToAnsi("第 1 层");
    ASSERT_EQ(text.size(), 7u);
    const SIZE size = c.Extent(text);
    const int x = 10, y = 8;
    TextOutA(c.Dc, x, y, text.data(), static_cast<int>(text.size()));
    const RECT ink = c.InkBounds();
    EXPECT_GE(ink.left, x);
    EXPECT_GE(ink.top, y);
    EXPECT_LE(ink.right, x + size.cx);
    EXPECT_LE(ink.bottom, y + size.cy);
    EXPECT_GT(ink.right - ink.left, size.cx / 2) << c.Art();

    // The glyph of "层" alone, against the face's missing-glyph box at the same place.
    const std::string ceng = Utf8ToAnsi("层");
    TextCanvas glyph(30, 30, MakeFont(-12, "宋体", GB2312_CHARSET));
    TextOutA(glyph.Dc, 5, 5, ceng.data(), 2);
    TextCanvas missing(30, 30, MakeFont(-12, "宋体", GB2312_CHARSET));
    const wchar_t notdef[1] = {0};
    ExtTextOutW(missing.Dc, 5, 5, ETO_GLYPH_INDEX, nullptr, notdef, 1, nullptr);
    const std::string shape = InkShape(glyph);
    EXPECT_GT(std::count(shape.begin(), shape.end(), '#'), 20) << glyph.Art();
    EXPECT_NE(glyph.Pixels(), missing.Pixels()) << glyph.Art() << "\n" << missing.Art();
    LOGFONTA f;
    GetObject(glyph.Font, sizeof f, &f);
    EXPECT_TRUE(win32::OpenFontFace(f)->Covers(U'层'));

    // A Latin face takes Chinese characters from the Chinese face instead of showing boxes.
    TextCanvas latin(30, 30, MakeFont(-12, "MS Sans Serif"));
    TextOutA(latin.Dc, 5, 5, ceng.data(), 2);
    // (its baseline is the Latin face's, so the same glyph may sit higher or lower)
    EXPECT_EQ(InkShape(latin), InkShape(glyph)) << latin.Art();
}

// Rows of a glyph's ink that hold a stroke of at least Length pixels in one run.
int StrokeRows(const std::string& Shape, size_t Length) {
    int rows = 0;
    size_t start = 0;
    while (start < Shape.size()) {
        const size_t end = std::min(Shape.find('\n', start), Shape.size());
        const std::string row = Shape.substr(start, end - start);
        rows += row.find(std::string(Length, '#')) != std::string::npos ? 1 : 0;
        start = end + 1;
    }
    return rows;
}

TEST(Fonts, SmallChineseTextKeepsItsThinStrokes) {
    // "示" is two strokes across its top ("二") over the rest; "元" the same over its legs. At 12 pixels a
    // one-bit rendering of the outlines lost the short top stroke; in Chinese and Latin faces, plain and
    // bold, both strokes stay.
    const struct {
        const char* Face;
        BYTE Charset;
        int Weight;
    } faces[] = {{"宋体", GB2312_CHARSET, FW_NORMAL},
                 {"MS Sans Serif", DEFAULT_CHARSET, FW_NORMAL},
                 {"宋体", GB2312_CHARSET, FW_BOLD}};
    for (const auto& f : faces)
        for (const char* ch : {"示", "元"}) {
            TextCanvas c(30, 30, MakeFont(-12, f.Face, f.Charset, f.Weight));
            const std::string gbk = Utf8ToAnsi(ch);
            TextOutA(c.Dc, 5, 5, gbk.data(), 2);
            const std::string shape = InkShape(c);
            const size_t firstRow = shape.find('\n');
            // The top stroke is the ink's first row; the second one follows below a gap.
            EXPECT_GE(StrokeRows(shape.substr(0, shape.size() / 2), 5), 2)
                << f.Face << " " << f.Weight << " " << ch << "\n"
                << shape;
            EXPECT_NE(shape.substr(0, firstRow).find("#####"), std::string::npos)
                << f.Face << " " << f.Weight << " " << ch << "\n"
                << shape;
        }
}

TEST(Fonts, MeasuredWidthMatchesWhereTheNextTextStarts) {
    TextCanvas c(200, 30, MakeFont(-13, "MS Sans Serif"));
    const std::string a = "Width", b = "Test";
    const SIZE sa = c.Extent(a);
    TextOutA(c.Dc, 2, 2, (a + b).c_str(), static_cast<int>(a.size() + b.size()));
    const std::vector<uint32_t> joined = c.Pixels();
    c.Fill(0xFFFFFF);
    TextOutA(c.Dc, 2, 2, a.c_str(), static_cast<int>(a.size()));
    TextOutA(c.Dc, 2 + sa.cx, 2, b.c_str(), static_cast<int>(b.size()));
    EXPECT_EQ(c.Pixels(), joined);
    // Underline spans the measured width.
    TextCanvas u(200, 30,
                 CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif"));
    TextOutA(u.Dc, 2, 2, a.c_str(), static_cast<int>(a.size()));
    const RECT ink = u.InkBounds();
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.right, 2 + sa.cx);
}

} // namespace
