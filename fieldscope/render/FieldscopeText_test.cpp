// The text decoration drawn through DrawText2D on a render-buffer device and on a view window: the box,
// the text ink, the shadow strips and the underline at pixels computed from the font's metrics; no box
// and no shadow without the background; a text cut at the left edge.
#include "fieldscope/render/FieldscopeText.h"
#include "fieldscope/render/testing/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using testing_devices::DeviceTest;

constexpr int kFont = 2, kX = 20, kY = 30;

struct Metrics {
    int cw = 0, ch = 0, g = 0;
};

Metrics FontMetrics(IDraw3DDevice& device) {
    vgl_DrawFun* df = device.GetDrawFun();
    df->RasFontSelect(kFont);
    int32_t cell[2] = {0, 0}, g = 0;
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &g);
    return {cell[0], cell[1], g};
}

// Pictures to look at go to TEST_OUTPUT_DIR when it is set.
void Keep(const char* name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

uint32_t KitPixel(const Picture& p, int x, int y) {
    return p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF;
}

bool IsBlueInk(uint32_t p) {
    return PixelBlue(p) > 200 && PixelRed(p) < 60 && PixelGreen(p) < 60;
}

// "HELLO" left-aligned at (kX, kY) on a picture of height h, the background as given.
void ExpectText(const Picture& p, const Metrics& m, bool background) {
    const int n = 5, W = n * m.cw + (n - 1) * m.g;
    const int X0 = kX, Y0 = p.Height - kY;
    const float left = float(X0 - m.cw), right = float(X0 + W + m.cw);
    const float top = float(Y0 + m.ch) + 0.5f * float(m.cw), bottom = float(Y0) - 1.5f * float(m.cw);
    const float s = 0.4f * float(m.cw);
    const auto at = [&](float x, float y) { return KitPixel(p, int(std::floor(x)), int(std::floor(y))); };
    const uint32_t black = PixelRGB(0, 0, 0);

    // Box margin left of the text, and the strip between the underline and the box's bottom.
    const uint32_t margin = at(left + 1, float(Y0) + 0.5f * float(m.ch));
    const uint32_t belowLine = at(float(X0 + W / 2), bottom + 0.5f);
    if (background) {
        EXPECT_NEAR(PixelRed(margin), 230, 1);
        EXPECT_NEAR(PixelBlue(belowLine), 230, 1);
    } else {
        EXPECT_EQ(margin, black);
        EXPECT_EQ(belowLine, black);
    }
    // Shadow strips: below the box, and right of it.
    const uint32_t under = at((left + right) / 2, bottom - s / 2),
                   beside = at(right + s / 2, (top + bottom) / 2);
    if (background) {
        EXPECT_NEAR(PixelRed(under), 128, 1);
        EXPECT_NEAR(PixelRed(beside), 128, 1);
    } else {
        EXPECT_EQ(under, black);
        EXPECT_EQ(beside, black);
    }
    EXPECT_EQ(at(right + s + 1, (top + bottom) / 2), black); // past the shadow
    // The underline: a black row at Y0 - 0.8 cw across the text.
    const float underY = float(Y0) - 0.8f * float(m.cw);
    if (background) {
        bool line = false;
        for (int dy = -1; dy <= 1; ++dy)
            line = line || at(float(X0 + W / 2), underY + float(dy)) == black;
        EXPECT_TRUE(line);
    }
    // Blue ink inside the text's cells, none outside the box.
    int inside = 0, outside = 0;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            if (!IsBlueInk(KitPixel(p, x, y))) continue;
            const bool inCells = x >= X0 && x < X0 + W && y >= int(underY) && y <= Y0 + m.ch;
            (inCells ? inside : outside)++;
        }
    EXPECT_GT(inside, 5 * 4);
    EXPECT_EQ(outside, 0);
}

using TextTest = DeviceTest;

TEST_F(TextTest, DrawText2DOnARenderBufferAndOnAWindow) {
    for (bool background : {true, false}) {
        CRendBuf3DDevice& rend = RendBuf();
        Clear(rend, 0, 0, 0);
        float a = 0, b = 0;
        EXPECT_TRUE(rend.DrawText2D(a, b, AString(L"HELLO"), kFont, kX, kY, IDraw3DDevice::kLeft, true,
                                    background, true));
        const Metrics m = FontMetrics(rend);
        ASSERT_GT(m.cw, 0);
        const Picture p = RendBufPixels();
        if (background) Keep("text-rendbuf.png", p);
        ExpectText(p, m, background);
        const int W = 5 * m.cw + 4 * m.g;
        EXPECT_FLOAT_EQ(b, float(W + 2 * m.cw) + 0.4f * float(m.cw)); // box width plus the shadow

        CScreen3DDevice& screen = Screen();
        Clear(screen, 0, 0, 0);
        screen.BeginRefresh();
        EXPECT_TRUE(screen.DrawText2D(a, b, AString(L"HELLO"), kFont, kX, kY, IDraw3DDevice::kLeft, true,
                                      background, true));
        screen.EndRefresh();
        const Picture shot = ScreenPixels();
        if (background) Keep("text-window.png", shot);
        ExpectText(shot, FontMetrics(screen), background);
    }
}

TEST_F(TextTest, DefaultsDrawBoxUnderlineAndShadow) {
    CRendBuf3DDevice& rend = RendBuf();
    Clear(rend, 0, 0, 0);
    EXPECT_TRUE(rend.DrawText2D(AString(L"HELLO"), kFont, kX, kY, IDraw3DDevice::kLeft));
    ExpectText(RendBufPixels(), FontMetrics(rend), true);
}

TEST_F(TextTest, LayoutPlacesAndCutsACopy) {
    CRendBuf3DDevice& rend = RendBuf();
    const Metrics m = FontMetrics(rend);
    rend.Set2DMode(true);
    CFieldscopeText left(AString(L"HELLO"), kFont, 10, 20, IDraw3DDevice::kLeft);
    float h = -1, w = -1;
    left.GetTextSize(h, w);
    EXPECT_EQ(w, 0.0f); // before any layout
    left.RefreshTo(&rend);
    EXPECT_EQ(left.GetTextPosition()[0], 10.0f);
    EXPECT_EQ(left.GetTextPosition()[1], float(kHeight - 20));

    // Right-aligned at x 5: it would start left of the window, so a copy is cut to fit.
    CFieldscopeText cut(AString(L"TEMPERATURE"), kFont, 5, 20, IDraw3DDevice::kRight);
    for (int pass = 0; pass < 2; ++pass) {
        cut.RefreshTo(&rend);
        EXPECT_EQ(cut.GetText(), L"TEMPERATURE");
        EXPECT_EQ(cut.GetDrawnText(), L"T...") << pass; // 5 / (cw + g) - 3 is below 1
        EXPECT_EQ(cut.GetTextPosition()[0], 1.0f);
    }
    const int W = 11 * m.cw + 10 * m.g;
    cut.GetTextSize(h, w);
    EXPECT_FLOAT_EQ(w, float(W + 2 * m.cw) + 0.4f * float(m.cw)); // the box of the whole text

    CFieldscopeText centred(AString(L"AB"), kFont, 80, 20, IDraw3DDevice::kCenter);
    centred.RefreshTo(&rend);
    EXPECT_FLOAT_EQ(centred.GetTextPosition()[0], 80.0f - 0.5f * float(2 * m.cw + m.g));

    CFieldscopeText empty(AString(L""), kFont, 10, 20, IDraw3DDevice::kLeft);
    Clear(rend, 0, 0, 0);
    empty.RefreshTo(&rend);
    rend.Set2DMode(false);
    const Picture p = RendBufPixels();
    for (uint32_t px : p.Pixels)
        ASSERT_EQ(px & 0xFFFFFF, 0u);
}

} // namespace
