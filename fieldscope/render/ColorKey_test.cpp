// The colour key drawn through DrawColorkey on a render-buffer device and on a view window: band colours
// from the bottom up, the box, frame, title and labels at pixels computed from the fonts' metrics, the
// rectangle in window coordinates; the label rows of keys with more levels than labels; the layout's
// height from the defaults and the title cut to the box.
#include "fieldscope/render/ColorKey.h"
#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/testing/DeviceFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing_devices::DeviceTest;

// Tall enough for a key of 15 levels in the built-in fonts.
constexpr int kKeyWidth = 300, kKeyHeight = 460;
constexpr int kX = 5, kY = 5;
const float kBoxColor[3] = {0.25f, 0.25f, 0.25f};
const float kTextColor[3] = {1, 1, 1};

void Keep(const char* name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

uint32_t KitPixel(const Picture& p, int x, int y) {
    return p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF;
}
uint32_t KitPixel(const Picture& p, float x, float y) {
    return KitPixel(p, int(std::floor(x)), int(std::floor(y)));
}

uint32_t Rgb(const float c[3]) {
    return PixelRGB(uint8_t(std::lround(c[0] * 255)), uint8_t(std::lround(c[1] * 255)),
                    uint8_t(std::lround(c[2] * 255)));
}

bool IsInk(uint32_t p) {
    return PixelRed(p) > 200 && PixelGreen(p) > 200 && PixelBlue(p) > 200;
}

struct Metrics {
    int bw = 0, bh = 0, bsp = 0, ah = 0;
};

Metrics KeyMetrics(vgl_DrawFun* df) {
    int32_t cell[2] = {0, 0}, g = 0;
    Metrics m;
    df->RasFontSelect(1);
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &g);
    m.bw = cell[0], m.bh = cell[1], m.bsp = g;
    df->RasFontSelect(2);
    df->GetInteger(VGL_CHARSIZE, cell);
    m.ah = cell[1];
    return m;
}

// The runs of rows (lowest, highest) holding ink between columns x0 and x1, over rows y0 to y1.
std::vector<std::pair<int, int>> InkRows(const Picture& p, int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> runs;
    bool open = false;
    for (int y = y0; y <= y1; ++y) {
        bool ink = false;
        for (int x = x0; x <= x1 && !ink; ++x)
            ink = IsInk(KitPixel(p, x, y));
        if (ink && !open) runs.push_back({y, y});
        if (ink) runs.back().second = y;
        open = ink;
    }
    return runs;
}

struct Levels {
    vis_Levels* levels = vis_LevelsBegin();
    vis_ColorMap* map = vis_ColorMapBegin();
    ~Levels() {
        vis_LevelsEnd(levels);
        vis_ColorMapEnd(map);
    }
    void SetValues(const std::vector<float>& values, float lo, float hi) {
        levels->Define(VIS_LEVELS_LINEAR, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            levels->SetValue(int32_t(i + 1), values[i]);
        levels->SetMinMax(lo, hi);
    }
    void SetColors(const std::vector<std::array<float, 3>>& colors) {
        map->Define(VIS_COLORMAP_RGB, int32_t(colors.size()));
        for (size_t i = 0; i < colors.size(); ++i) {
            const float rgb[1][3] = {{colors[i][0], colors[i][1], colors[i][2]}};
            map->SetRGB(1, int32_t(i), rgb);
        }
    }
};

class ColorKeyTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetWindowPos(Hwnd(), nullptr, 0, 0, kKeyWidth, kKeyHeight, SWP_NOMOVE | SWP_NOZORDER);
        CFieldscopeDefaults::ResetDefaultsForTests();
        CFieldscopeDefaults::GetDefaults().SetColorKeyColorSettings(kBoxColor, kTextColor);
    }
    void TearDown() override {
        CFieldscopeDefaults::ResetDefaultsForTests();
        DeviceTest::TearDown();
    }

    // The key DrawColorkey draws, laid out the same way.
    static CColorKey KeyOf(IDraw3DDevice& device, Levels& l, const wchar_t* title = L"Stress") {
        return CColorKey(AString(title), 2, 1, device.GetDrawFun(), l.levels, l.map, kX, kY);
    }

    // Draws the key on the device (the render buffer, or the window's screen device) over black and
    // answers the picture.
    Picture Draw(bool window, Levels& l, const wchar_t* title = L"Stress") {
        if (!window) {
            Clear(RendBuf(), 0, 0, 0);
            EXPECT_TRUE(RendBuf().DrawColorkey(AString(title), l.levels, l.map, false));
            return RendBufPixels();
        }
        Clear(Screen(), 0, 0, 0);
        Screen().BeginRefresh();
        EXPECT_TRUE(Screen().DrawColorkey(AString(title), l.levels, l.map, false));
        Screen().EndRefresh();
        return ScreenPixels();
    }
    IDraw3DDevice& Device(bool window) {
        return window ? static_cast<IDraw3DDevice&>(Screen()) : static_cast<IDraw3DDevice&>(RendBuf());
    }
};

TEST_F(ColorKeyTest, ThreeLevelsOnARenderBufferAndOnAWindow) {
    const uint32_t red = PixelRGB(255, 0, 0), green = PixelRGB(0, 255, 0), blue = PixelRGB(0, 0, 255),
                   yellow = PixelRGB(255, 255, 0), box = Rgb(kBoxColor), black = PixelRGB(0, 0, 0);
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "render buffer");
        Levels l;
        l.SetValues({10, 20, 30}, 0, 40);
        l.SetColors({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}});
        const Picture p = Draw(window, l);
        Keep(window ? "colorkey-window.png" : "colorkey-rendbuf.png", p);
        const CColorKey key = KeyOf(Device(window), l);
        const Metrics m = KeyMetrics(Device(window).GetDrawFun());
        ASSERT_GT(m.bw, 0);
        const CRect rect = key.GetRect();
        ASSERT_LT(rect.bottom, p.Height);

        // The rectangle is the drawn box, in window rows counted from the top.
        int left = p.Width, right = -1, top = p.Height, bottom = -1;
        for (int row = 0; row < p.Height; ++row)
            for (int x = 0; x < p.Width; ++x)
                if ((p.Pixel(x, row) & 0xFFFFFF) != black) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, row), bottom = std::max(bottom, row);
                }
        EXPECT_EQ(left, rect.left);
        EXPECT_EQ(top, rect.top);
        EXPECT_EQ(right, rect.right - 1);
        EXPECT_EQ(bottom, rect.bottom - 1);
        const int D = CFieldscopeDefaults::GetDefaults().GetDefaultNumLevels();
        EXPECT_EQ(rect.Width(), int(0.4 * m.bw) + 21 * m.bw + 11 * m.bsp);
        EXPECT_EQ(rect.Height(), m.bh + 2 * m.bw + 2 * m.ah + int(1.6 * m.bh * D) + int(0.6 * m.bw));

        // The bands from the bottom up.
        const float x0 = key.GetColumnTopLeft()[0], x1 = key.GetColumnBottomRight()[0];
        const float y0 = key.GetColumnBottomRight()[1], C = key.GetColumnTopLeft()[1] - y0;
        const uint32_t bands[4] = {red, green, blue, yellow};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(KitPixel(p, (x0 + x1) / 2, y0 + (float(i) + 0.5f) * C / 4), bands[i]) << i;

        // Inside the box's corner, outside the frame: the box colour; the frame a line one bw inside.
        const float Yt = float(p.Height - kY), Yb = Yt - float(rect.Height());
        const float bw = float(m.bw);
        EXPECT_EQ(KitPixel(p, kX + bw / 2, Yt - bw / 2), box);
        EXPECT_EQ(KitPixel(p, float(rect.right) - bw / 2, Yb + bw / 2), box);
        const auto frameAt = [&](float x, float y) {
            return KitPixel(p, x, y) == Rgb(kTextColor) || KitPixel(p, x - 1, y) == Rgb(kTextColor);
        };
        EXPECT_TRUE(frameAt(kX + bw, (Yt + Yb) / 2));
        EXPECT_TRUE(frameAt(float(rect.right) - bw, (Yt + Yb) / 2));
        const auto frameRowAt = [&](float x, float y) {
            return KitPixel(p, x, y) == Rgb(kTextColor) || KitPixel(p, x, y - 1) == Rgb(kTextColor);
        };
        EXPECT_TRUE(frameRowAt(float(kX) + 10 * bw, Yt - bw));
        EXPECT_TRUE(frameRowAt(float(kX) + 10 * bw, Yb + bw));

        // Labels right of the column, one at each of the five boundaries, none elsewhere.
        const float titleY = key.GetTitlePosition()[1];
        const auto labels = InkRows(p, int(x1) + 1, rect.right - m.bw - 2, int(Yb + bw) + 1, int(titleY) - 1);
        ASSERT_EQ(labels.size(), 5u);
        for (int j = 0; j <= 4; ++j) {
            const float at = y0 + float(j) * C / 4 - 0.3f * float(m.bh);
            EXPECT_GE(labels[size_t(j)].first, int(std::floor(at)) - 1) << j;
            EXPECT_LE(labels[size_t(j)].second, int(std::ceil(at)) + m.bh) << j;
        }
        // The title ink under the top, left-aligned two bw in; nothing between the box top and the frame.
        const auto title = InkRows(p, kX + 2 * m.bw, rect.right - m.bw - 2, int(titleY), int(Yt - bw) - 2);
        ASSERT_EQ(title.size(), 1u);
        EXPECT_LE(title[0].second, int(titleY) + m.ah);
        EXPECT_TRUE(InkRows(p, kX, rect.right - 1, int(Yt - bw) + 2, int(Yt) - 1).empty());
    }
}

TEST_F(ColorKeyTest, ManyLevelsAreLabelledEvenly) {
    CRendBuf3DDevice& rend = RendBuf();
    const Metrics m = KeyMetrics(rend.GetDrawFun());
    // Values 1, 2, ... with min 0 and max n + 1: the generated labels of n levels are the same values.
    const auto levelsOf = [](Levels& l, int n, int colours) {
        std::vector<float> values;
        for (int i = 1; i <= n; ++i)
            values.push_back(float(i) * 16.0f / float(n + 1));
        l.SetValues(values, 0, 16);
        std::vector<std::array<float, 3>> map;
        for (int i = 0; i < colours; ++i)
            map.push_back(i % 2 ? std::array<float, 3>{0, 0, 1} : std::array<float, 3>{1, 0, 0});
        l.SetColors(map);
    };
    struct Row {
        int levels;
        int bands;
    };
    Picture evenly;
    for (const Row row : {Row{15, 16}, Row{40, 41}}) {
        SCOPED_TRACE(row.levels);
        Levels l;
        levelsOf(l, row.levels, row.bands);
        const Picture p = Draw(false, l);
        if (row.levels == 40) Keep("colorkey-40.png", p);
        const CColorKey key = KeyOf(rend, l);
        const float x0 = key.GetColumnTopLeft()[0], x1 = key.GetColumnBottomRight()[0];
        const float y0 = key.GetColumnBottomRight()[1], top = key.GetColumnTopLeft()[1];

        // Bands: runs of one colour up the column's middle.
        std::vector<int> runs;
        uint32_t last = 0;
        for (int y = int(y0); y < int(top); ++y) {
            const uint32_t c = KitPixel(p, int((x0 + x1) / 2), y);
            if (runs.empty() || c != last) runs.push_back(0);
            runs.back()++;
            last = c;
        }
        EXPECT_EQ(int(runs.size()), row.bands);

        // 17 labels at boundaries evenly spaced from the bottom to the top.
        const auto labels = InkRows(p, int(x1) + 1, key.GetRect().right - m.bw - 2, int(y0) - m.bh,
                                    int(key.GetTitlePosition()[1]) - 1);
        ASSERT_EQ(labels.size(), 17u);
        for (int j = 0; j <= 16; ++j) {
            const float at = y0 + float(j) * (top - y0) / 16 - 0.3f * float(m.bh);
            EXPECT_GE(labels[size_t(j)].first, int(std::floor(at)) - 1) << j;
            EXPECT_LE(labels[size_t(j)].second, int(std::ceil(at)) + m.bh) << j;
        }
        // With 40 levels the labels are min, 15 evenly generated values and max: the same texts as the key
        // of 15 evenly spaced levels shows.
        Picture labelArea;
        labelArea.Width = p.Width - int(x1) - 1;
        labelArea.Height = p.Height;
        for (int y = 0; y < p.Height; ++y)
            for (int x = int(x1) + 1; x < p.Width; ++x)
                labelArea.Pixels.push_back(p.Pixel(x, y));
        if (row.levels == 15)
            evenly = labelArea;
        else
            EXPECT_TRUE(labelArea.Pixels == evenly.Pixels);
    }
}

TEST_F(ColorKeyTest, ShortColourMapRepeatsItsLastColour) {
    Levels l;
    l.SetValues({1, 2, 3}, 0, 4);
    l.SetColors({{1, 0, 0}, {0, 1, 0}});
    const Picture p = Draw(false, l);
    const CColorKey key = KeyOf(RendBuf(), l);
    const float x = (key.GetColumnTopLeft()[0] + key.GetColumnBottomRight()[0]) / 2;
    const float y0 = key.GetColumnBottomRight()[1], C = key.GetColumnTopLeft()[1] - y0;
    const uint32_t expected[4] = {PixelRGB(255, 0, 0), PixelRGB(0, 255, 0), PixelRGB(0, 255, 0),
                                  PixelRGB(0, 255, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(KitPixel(p, x, y0 + (float(i) + 0.5f) * C / 4), expected[i]) << i;

    // Without levels or colours the box, frame and title still draw.
    Clear(RendBuf(), 0, 0, 0);
    EXPECT_TRUE(RendBuf().DrawColorkey(AString(L"Empty"), nullptr, nullptr, false));
    const Picture empty = RendBufPixels();
    EXPECT_EQ(KitPixel(empty, kX + 1, empty.Height - kY - 1), Rgb(kBoxColor));
}

TEST_F(ColorKeyTest, HeightFollowsTheDefaultsAtConstruction) {
    Levels l;
    l.SetValues({1}, 0, 2);
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    const Metrics m = KeyMetrics(df);
    const CColorKey before(AString(L"T"), 2, 1, df, l.levels, l.map, kX, kY);
    struct Row {
        int stored;
        int counted;
    };
    // Fewer than one level counts as one.
    for (const Row row : {Row{15, 15}, Row{5, 5}, Row{1, 1}, Row{0, 1}, Row{-4, 1}}) {
        CFieldscopeDefaults::GetDefaults().SetDefaultNumLevels(row.stored);
        const CColorKey key(AString(L"T"), 2, 1, df, l.levels, l.map, 40, 30);
        EXPECT_EQ(key.GetNumLevelsToLabel(), row.counted) << row.stored;
        EXPECT_EQ(key.GetRect(),
                  CRect(40, 30, 40 + int(0.4 * m.bw) + 21 * m.bw + 11 * m.bsp,
                        30 + m.bh + 2 * m.bw + 2 * m.ah + int(1.6 * m.bh * row.counted) + int(0.6 * m.bw)))
            << row.stored;
    }
    EXPECT_EQ(before.GetNumLevelsToLabel(), 15); // built before the change
    EXPECT_EQ(before.GetRect().Height(), m.bh + 2 * m.bw + 2 * m.ah + int(1.6 * m.bh * 15) + int(0.6 * m.bw));
}

TEST_F(ColorKeyTest, TitleIsCutToTheBox) {
    struct Row {
        int width, bw, bsp, limit;
    };
    // A font without width cuts nothing; a box too narrow for six characters keeps none.
    for (const Row row : {Row{200, 8, 1, 16}, Row{182, 8, 1, 14}, Row{45, 8, 1, 0}, Row{20, 8, 1, 0},
                          Row{200, 0, 0, -1}, Row{200, 2, -2, -1}})
        EXPECT_EQ(CColorKey::TitleLimit(row.width, row.bw, row.bsp), row.limit)
            << row.width << " " << row.bw << " " << row.bsp;

    Levels l;
    l.SetValues({1}, 0, 2);
    vgl_DrawFun* df = RendBuf().GetDrawFun();
    const Metrics m = KeyMetrics(df);
    const std::wstring longTitle(100, L'W');
    const CColorKey key(AString(longTitle.c_str()), 2, 1, df, l.levels, l.map, kX, kY);
    const size_t limit = size_t(key.GetRect().Width() / (m.bw + m.bsp) - 6);
    EXPECT_EQ(key.GetTitle(), AString(longTitle.substr(0, limit).c_str()));
    const CColorKey shortKey(AString(L"Temperature"), 2, 1, df, l.levels, l.map, kX, kY);
    EXPECT_EQ(shortKey.GetTitle(), L"Temperature");
}

} // namespace
