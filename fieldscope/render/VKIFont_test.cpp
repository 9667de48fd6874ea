// Raster-font text through the cache: the indices handed out, heights scaled and held to the kit's
// range, the ink of texts drawn at a point and in a box on a render-buffer device and on a view window
// inside the rectangles that measuring gives, alignment in a box, the font defined once per drawing
// function, the built-in fallback, and the calls that draw nothing.
#include "fieldscope/render/VKIFont.h"
#include "fieldscope/render/VKIRasFontCache.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/win32/Gdi.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testing_devices::DeviceTest;

LOGFONTA Describe(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTA f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfItalic = italic;
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

void Keep(const char* name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

// The smallest rectangle (kit pixels, y up, right and top inclusive) holding every non-black pixel;
// left > right when there is none.
struct Ink {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    bool Any() const { return right >= left; }
};
Ink InkOf(const Picture& p) {
    Ink ink;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            if ((p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF) == 0) continue;
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
        }
    return ink;
}

// Ink within the rectangle, whose right and top edges are one past its last pixel, give or take a pixel.
void ExpectInkInside(const Ink& ink, const CRect& r, const char* what) {
    ASSERT_TRUE(ink.Any()) << what;
    EXPECT_GE(ink.left, r.left - 1) << what;
    EXPECT_LE(ink.right, r.right) << what;
    EXPECT_GE(ink.bottom, r.bottom - 1) << what;
    EXPECT_LE(ink.top, r.top) << what;
}

// A device that claims another resolution than the screen's.
class RatioDevice : public CRendBuf3DDevice {
public:
    RatioDevice(CWnd* window, double ratio) : CRendBuf3DDevice(window), m_ratio(ratio) {}
    double CompareResolutionToScreen() const override { return m_ratio; }

private:
    double m_ratio;
};

class FontTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        VKIRasFontCache::Instance().Empty();
    }
    void TearDown() override {
        VKIRasFontCache::Instance().Empty();
        DeviceTest::TearDown();
    }
    // One device pixel per unit, origin at the bottom left, white ink on black.
    static void PixelView(IDraw3DDevice& device) {
        vgl_DrawFun* df = device.GetDrawFun();
        const float black[4] = {0, 0, 0, 1};
        df->Background(black);
        df->Clear();
        df->Viewport(0, kWidth, 0, kHeight);
        df->ProjOrtho(0, float(kWidth), 0, float(kHeight), -1, 1);
        float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        df->XfmLoad(identity);
        df->Color(1, 1, 1);
    }
    // Draws with the device's drawing function and answers the picture; the screen inside a refresh.
    template <class F> Picture DrawOn(IDraw3DDevice& device, F draw) {
        PixelView(device);
        if (auto* screen = dynamic_cast<CScreen3DDevice*>(&device)) {
            screen->BeginRefresh();
            draw(device.GetDrawFun());
            screen->EndRefresh();
            return ScreenPixels();
        }
        draw(device.GetDrawFun());
        return RendBufPixels();
    }
    std::vector<IDraw3DDevice*> BothDevices() { return {&RendBuf(), &Screen()}; }
};

TEST_F(FontTest, IndicesGoTwoToAVariantFromTwenty) {
    const LOGFONTA a = Describe("Test Fixed", -12), b = Describe("Test Fixed", -14);
    VKIFont direction(a, nullptr, true);
    VKIFont pixelSize(a, nullptr, false);
    VKIFont again(a, nullptr, true);
    VKIFont second(b, nullptr, false);
    VKIFont secondDirection(b, nullptr, true);
    EXPECT_EQ(direction.GetFontIndex(), 20);
    EXPECT_EQ(pixelSize.GetFontIndex(), 21);
    EXPECT_EQ(again.GetFontIndex(), 20);
    EXPECT_EQ(second.GetFontIndex(), 23);
    EXPECT_EQ(secondDirection.GetFontIndex(), 22);
    // Another weight, italics or face is another variant.
    EXPECT_EQ(VKIFont(Describe("Test Fixed", -12, FW_BOLD), nullptr, true).GetFontIndex(), 24);
    EXPECT_EQ(VKIFont(Describe("Test Fixed", -12, FW_NORMAL, 1), nullptr, true).GetFontIndex(), 26);
    EXPECT_EQ(VKIFont(Describe("DejaVu Sans", -12), nullptr, true).GetFontIndex(), 28);
    // A positive height is a character height as well.
    EXPECT_EQ(VKIFont(Describe("Test Fixed", 12), nullptr, false).GetFontIndex(), 21);
    EXPECT_EQ(direction.GetCharHeight(), 12);
    EXPECT_EQ(direction.GetCharWidthA(), pixelSize.GetCharWidthA());
    EXPECT_EQ(direction.GetLength(AString(L"ABCD")), 4 * 6);

    // Emptying deletes the window-system fonts the cache made, and indices start again.
    const std::vector<HFONT> made = VKIRasFontCache::Instance().LoadedFonts();
    ASSERT_EQ(made.size(), 5u);
    for (HFONT f : made)
        EXPECT_EQ(GetObjectType(f), OBJ_FONT);
    VKIRasFontCache::Instance().Empty();
    for (HFONT f : made)
        EXPECT_EQ(GetObjectType(f), 0u);
    EXPECT_TRUE(VKIRasFontCache::Instance().LoadedFonts().empty());
    EXPECT_EQ(VKIFont(b, nullptr, true).GetFontIndex(), 20);
}

TEST_F(FontTest, HeightsAreScaledOffTheScreenAndHeldToTheKitRange) {
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double ratio; // 0: no device
        LONG height, looked;
        bool reported;
    } rows[] = {
        {"no device", 0, 12, -12, false},
        {"ratio 3", 3, 12, -36, false},
        {"ratio 3, negative height", 3, -12, -36, false},
        {"too tall", 0, -300, -128, true},
        {"too tall when scaled", 20, 12, -128, true},
        {"unbounded ratio", DBL_MAX, 12, -12, false},
        {"huge ratio", 1e300, 12, -128, true},
        {"infinite ratio", inf, 12, -12, false},
        {"ratio not a number", nan, 12, -12, false},
    };
    for (const Row& row : rows) {
        CAssertCapture capture;
        RatioDevice device(Window(), row.ratio);
        VKIFont font(Describe("Test Fixed", row.height), row.ratio == 0 ? nullptr : &device, false);
        EXPECT_EQ(font.GetFontDescription().lfHeight, row.looked) << row.name;
        EXPECT_EQ(capture.Has("Font height req is more than VKI limit. Adjusting!!!"), row.reported)
            << row.name;
        EXPECT_EQ(font.GetCharHeight(), -row.looked) << row.name;
    }
    // The screen draws at the screen's resolution whatever it answers.
    VKIFont onScreen(Describe("Test Fixed", 12), &Screen(), false);
    EXPECT_EQ(onScreen.GetFontDescription().lfHeight, -12);
}

TEST_F(FontTest, InkLiesInsideTheMeasuredRectangle) {
    const AString text(L"Grid 42");
    for (bool directionMode : {true, false})
        for (IDraw3DDevice* device : BothDevices()) {
            const bool screen = device == static_cast<IDraw3DDevice*>(&Screen());
            VKIFont font(Describe("DejaVu Sans", -16), device, directionMode);
            const std::string what = std::string(directionMode ? "direction" : "pixel size") +
                                     (screen ? " on the window" : " in the render buffer");
            // Horizontal at a point.
            CRect drawn;
            int height = 0;
            const Picture h = DrawOn(*device, [&](vgl_DrawFun* df) {
                height = font.Draw(text, 20, 30, 0, df, 1, VKIFont::kHorizontal, &drawn);
            });
            EXPECT_EQ(height, font.GetCharHeight()) << what;
            const CRect measured = font.Measure(text, 20, 30, 1, VKIFont::kHorizontal);
            EXPECT_TRUE(drawn == measured) << what;
            EXPECT_EQ(measured.right - measured.left, font.GetLength(text)) << what;
            EXPECT_EQ(measured.top - measured.bottom, font.GetCharHeight()) << what;
            ExpectInkInside(InkOf(h), measured, (what + " horizontal").c_str());
            if (directionMode && !screen) Keep("font-horizontal.png", h);

            // Vertical, reading upward from the point.
            const Picture v = DrawOn(*device, [&](vgl_DrawFun* df) {
                font.Draw(text, 60, 10, 0, df, 1, VKIFont::kVertical, nullptr);
            });
            const CRect up = font.Measure(text, 60, 10, 1, VKIFont::kVertical);
            const Ink ink = InkOf(v);
            ExpectInkInside(ink, up, (what + " vertical").c_str());
            EXPECT_GT(ink.top - ink.bottom, 2 * (ink.right - ink.left)) << what;
            if (directionMode && !screen) Keep("font-vertical.png", v);

            // In a box, right and bottom aligned.
            const CRect box(10, 100, 150, 20);
            CRect inBox;
            int down = 0;
            const Picture b = DrawOn(*device, [&](vgl_DrawFun* df) {
                down = font.Draw(text, box, 0, VKIFont::kBottom, VKIFont::kRight, df, 1, &inBox);
            });
            EXPECT_TRUE(inBox == font.Measure(text, box, VKIFont::kBottom, VKIFont::kRight, 1)) << what;
            EXPECT_EQ(inBox.right, 150) << what;
            EXPECT_EQ(inBox.bottom, 20) << what;
            EXPECT_EQ(down, 80) << what;
            ExpectInkInside(InkOf(b), inBox, (what + " in a box").c_str());
            EXPECT_EQ(vgl_DrawFunError(device->GetDrawFun()), 0) << what;
        }
}

TEST_F(FontTest, BoxAlignmentPlacesTheText) {
    // "Test Fixed" at height 10: 5 pixels a character, so eight of them are 40 x 10.
    VKIFont font(Describe("Test Fixed", -10), nullptr, false);
    const AString text(L"ABCDEFGH");
    ASSERT_EQ(font.GetLength(text), 40);
    ASSERT_EQ(font.GetCharHeight(), 10);
    const CRect box(0, 100, 200, 0);
    struct Row {
        VKIFont::EVertAlign v;
        VKIFont::EHorizAlign h;
        int x, y;
    } rows[] = {
        {VKIFont::kVCenter, VKIFont::kHCenter, 80, 46}, {VKIFont::kTop, VKIFont::kLeft, 0, 91},
        {VKIFont::kBottom, VKIFont::kRight, 160, 0},    {VKIFont::kTop, VKIFont::kHCenter, 80, 91},
        {VKIFont::kVCenter, VKIFont::kRight, 160, 46},
    };
    for (const Row& row : rows) {
        const CRect r = font.Measure(text, box, row.v, row.h, 1);
        EXPECT_EQ(r.left, row.x) << row.v << " " << row.h;
        EXPECT_EQ(r.bottom, row.y) << row.v << " " << row.h;
        EXPECT_EQ(r.right, row.x + 40);
        EXPECT_EQ(r.top, row.y + 10);
    }
    // Drawn centred: the text's ink lies at (80, 46), and the answer is the box top minus its y.
    CRect drawn;
    int value = 0;
    const Picture p = DrawOn(RendBuf(), [&](vgl_DrawFun* df) {
        value = font.Draw(text, box, 0, VKIFont::kVCenter, VKIFont::kHCenter, df, 1, &drawn);
    });
    EXPECT_EQ(value, 54);
    const Ink ink = InkOf(p);
    ExpectInkInside(ink, drawn, "centred");
    // The face's box glyphs stand on the baseline, its descent (a quarter of the height) above the bottom.
    EXPECT_NEAR(ink.left, 80, 1);
    EXPECT_NEAR(ink.bottom, 46 + 10 / 4, 1);
}

TEST_F(FontTest, AScaleAsksForAnotherSize) {
    VKIFont font(Describe("Test Fixed", -12), nullptr, true);
    const CRect one = font.Measure(AString(L"AB"), 0, 0, 1, VKIFont::kHorizontal);
    const CRect two = font.Measure(AString(L"AB"), 0, 0, 2, VKIFont::kHorizontal);
    EXPECT_EQ(one.top, 12);
    EXPECT_EQ(two.top, 24);
    EXPECT_EQ(two.right, 2 * 12); // 12 pixels a character at height 24
    EXPECT_EQ(VKIRasFontCache::Instance().LoadedFonts().size(), 2u);
    // Drawn at scale 2 the font of height 24 is defined under its own index.
    int height = 0;
    const Picture p = DrawOn(RendBuf(), [&](vgl_DrawFun* df) {
        height = font.Draw(AString(L"AB"), 10, 10, 0, df, 2, VKIFont::kHorizontal, nullptr);
    });
    EXPECT_EQ(height, 24);
    EXPECT_NEAR(InkOf(p).top - InkOf(p).bottom + 1, 24 - 24 / 4, 1); // the box glyphs' ascent
    int32_t selected = 0;
    RendBuf().GetDrawFun()->GetInteger(VGL_RASFONTSELECT, &selected);
    EXPECT_EQ(selected, 22);
    // A scale of zero is reported and uses the font's own size.
    CAssertCapture capture;
    EXPECT_EQ(font.Measure(AString(L"AB"), 0, 0, 0, VKIFont::kHorizontal).top, 12);
    EXPECT_TRUE(capture.Has("!core::IsZero(scaleFactor)"));
}

TEST_F(FontTest, AFontIsDefinedOncePerDrawingFunction) {
    VKIFont font(Describe("Test Fixed", -12), nullptr, false);
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    int32_t before = 0;
    df->GetInteger(VGL_NUMRASFONTS, &before);
    for (int i = 0; i < 3; ++i)
        DrawOn(RendBuf(), [&](vgl_DrawFun* d) {
            font.Draw(AString(L"A"), 5, 5, 0, d, 1, VKIFont::kHorizontal, nullptr);
        });
    int32_t after = 0;
    df->GetInteger(VGL_NUMRASFONTS, &after);
    EXPECT_EQ(after, before + 1);
    std::vector<int32_t> indices(size_t(after), 0);
    df->GetInteger(VGL_RASFONTINDICES, indices.data());
    EXPECT_NE(std::find(indices.begin(), indices.end(), 21), indices.end());
    // The mode the text drew in is put back.
    EXPECT_EQ(df->GetMode(VGL_TEXTPIXELSIZE), 0);
}

TEST_F(FontTest, WithoutAFaceTheBuiltInFontDrawsUnderIndexOne) {
    CAssertCapture capture;
    VKIFont font(Describe("", -12), nullptr, true);
    EXPECT_TRUE(capture.Has("fontIndex >= 10"));
    EXPECT_EQ(font.GetFontIndex(), 1);
    EXPECT_GT(font.GetCharHeight(), 0);
    EXPECT_TRUE(VKIRasFontCache::Instance().LoadedFonts().empty());
    const Picture p = DrawOn(RendBuf(), [&](vgl_DrawFun* df) {
        EXPECT_GT(font.Draw(AString(L"AB"), 10, 10, 0, df, 1, VKIFont::kHorizontal, nullptr), 0);
    });
    EXPECT_TRUE(capture.Has("FontIndices 0-3 are reserved for VKI"));
    EXPECT_TRUE(InkOf(p).Any()); // the device's own font 1
    int32_t selected = 0;
    RendBuf().GetDrawFun()->GetInteger(VGL_RASFONTSELECT, &selected);
    EXPECT_EQ(selected, 1);
}

TEST_F(FontTest, WhatCannotBeDrawnAnswersZeroAndKeepsTheTransparency) {
    VKIFont font(Describe("Test Fixed", -12), nullptr, true);
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    PixelView(RendBuf());
    df->Trans(0.25f);
    struct Row {
        const char* name;
        AString text;
        vgl_DrawFun* df;
        float scale;
        int direction;
        bool boxFails = true; // a box takes no direction
    } rows[] = {
        {"empty text", AString(L""), df, 1, 0},
        {"no drawing function", AString(L"A"), nullptr, 1, 0},
        {"unknown direction", AString(L"A"), df, 1, 7, false},
        {"scale not a number", AString(L"A"), df, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& row : rows) {
        CAssertCapture capture;
        CRect r(1, 2, 3, 4);
        EXPECT_EQ(font.Draw(row.text, 5, 5, 0, row.df, row.scale, VKIFont::EDrawDir(row.direction), &r), 0)
            << row.name;
        EXPECT_TRUE(capture.Has("0")) << row.name;
        const CRect m = font.Measure(row.text, 5, 5, row.scale, VKIFont::EDrawDir(row.direction));
        if (row.df) {
            EXPECT_TRUE(m.IsRectNull()) << row.name;
        }
        if (row.boxFails) {
            EXPECT_EQ(font.Draw(row.text, CRect(0, 50, 100, 0), 0, VKIFont::kTop, VKIFont::kLeft, row.df,
                                row.scale, nullptr),
                      0)
                << row.name;
        }
        float t = 0;
        df->GetFloat(VGL_TRANSPARENCY, &t);
        EXPECT_FLOAT_EQ(t, 0.25f) << row.name;
    }
    EXPECT_EQ(font.GetLength(AString(L"")), 0);
    CAssertCapture capture;
    EXPECT_TRUE(
        font.Measure(AString(L""), CRect(0, 50, 100, 0), VKIFont::kTop, VKIFont::kLeft, 1).IsRectNull());
    EXPECT_TRUE(InkOf(RendBufPixels()).Any() == false);
}

} // namespace
