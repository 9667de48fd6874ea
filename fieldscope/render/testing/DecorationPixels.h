// Pixel helpers of the orientation decorations' tests: a front view with 0.1 units a pixel on the device
// fixture's window, boxes of ink of one colour, quads in eye coordinates, font cells and the ink of a free
// text to compare labels with. Kit coordinates throughout: x from the left, y up from the bottom row.
#pragma once

#include "fieldscope/render/Draw3DDevice.h"
#include "fieldscope/render/testing/DeviceFixture.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Picture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace decoration_pixels {

constexpr float kUnit = 0.1f; // world units a pixel
constexpr float kEye = 10.0f; // the eye's distance from the model origin
constexpr int kViewWidth = 160, kViewHeight = 120;

// Pictures to look at go to TEST_OUTPUT_DIR when it is set.
inline void Keep(const std::string& name, const Picture& p) {
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) WritePng(std::string(dir) + "/" + name, p);
}

// Orthographic with the model origin at pixel (originX, originY) of a window of the given size; the model
// turned by turnZ, then turnY, then turnX degrees and scaled.
inline void FrontView(vgl_DrawFun* df, float originX, float originY, float nearZ = 5, float farZ = 15,
                      float turnZ = 0, float scale = 1, float turnY = 0, int width = kViewWidth,
                      int height = kViewHeight, float turnX = 0) {
    const float l = -originX * kUnit, b = -originY * kUnit;
    df->ProjOrtho(l, l + float(width) * kUnit, b, b + float(height) * kUnit, nearZ, farZ);
    vgl_Xfm* xfm = vgl_XfmBegin();
    vgl_Xfm* step = vgl_XfmBegin();
    vgl_XfmTranslate(xfm, 0, 0, -kEye);
    vgl_XfmRotate(step, turnX, 'x');
    vgl_XfmMult(xfm, step);
    vgl_XfmRotate(step, turnY, 'y');
    vgl_XfmMult(xfm, step);
    vgl_XfmRotate(step, turnZ, 'z');
    vgl_XfmMult(xfm, step);
    vgl_XfmScale(step, scale, scale, scale);
    vgl_XfmMult(xfm, step);
    float m[16];
    vgl_XfmGetMatrix(xfm, m);
    df->XfmLoad(m);
    vgl_XfmEnd(step);
    vgl_XfmEnd(xfm);
}

struct Ink {
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, count = 0;
    void Add(int x, int y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        ++count;
    }
};

inline bool Near(uint32_t c, uint32_t rgb, int tolerance = 8) {
    return std::abs(PixelRed(c) - PixelRed(rgb)) < tolerance &&
           std::abs(PixelGreen(c) - PixelGreen(rgb)) < tolerance &&
           std::abs(PixelBlue(c) - PixelBlue(rgb)) < tolerance;
}

// The pixels of one colour inside x0..x1, y0..y1 (inclusive).
inline Ink FindInk(const Picture& p, uint32_t rgb, int x0 = 0, int y0 = 0, int x1 = 1 << 20,
                   int y1 = 1 << 20) {
    Ink ink;
    for (int y = std::max(0, y0); y <= std::min(p.Height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(p.Width - 1, x1); ++x)
            if (Near(p.Pixel(x, p.Height - 1 - y), rgb)) ink.Add(x, y);
    return ink;
}

// Every pixel that is not the background, outside the rectangle x0..x1, y0..y1 (inclusive) or inside it.
inline Ink FindNotBackground(const Picture& p, uint32_t background, int x0, int y0, int x1, int y1,
                             bool inside) {
    Ink ink;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if (in == inside && (p.Pixel(x, p.Height - 1 - y) & 0xFFFFFF) != background) ink.Add(x, y);
        }
    return ink;
}

struct FontCell {
    int w = 0, h = 0, spacing = 0;
};

inline FontCell Font(IDraw3DDevice& device, int font) {
    vgl_DrawFun* df = device.GetDrawFun();
    df->RasFontSelect(font);
    int32_t cell[2] = {0, 0}, spacing = 0;
    df->GetInteger(VGL_CHARSIZE, cell);
    df->GetInteger(VGL_CHARSPACE, &spacing);
    return {cell[0], cell[1], spacing};
}

// A quad in eye coordinates over pixels x0..x1, y0..y1 at the given depth in front of the eye, in the
// device's current projection.
inline void EyeQuad(vgl_DrawFun* df, float x0, float y0, float x1, float y1, float depth, float r, float g,
                    float b) {
    float lim[6];
    df->GetFloat(VGL_PROJLIMITS, lim);
    int32_t win[2];
    df->GetInteger(VGL_WINDOWSIZE, win);
    const float u = (lim[1] - lim[0]) / float(win[0]);
    const float ex0 = lim[0] + x0 * u, ex1 = lim[0] + x1 * u, ey0 = lim[2] + y0 * u, ey1 = lim[2] + y1 * u;
    const float quad[4][3] = {{ex0, ey0, -depth}, {ex1, ey0, -depth}, {ex1, ey1, -depth}, {ex0, ey1, -depth}};
    float identity[16];
    vgl_MatIdentity(identity);
    df->XfmPush();
    df->XfmLoad(identity);
    df->Color(r, g, b);
    df->Polygon(VGL_POLYGON, 4, quad);
    df->XfmPop();
}

// The fixture of the decoration tests: each case drawn on the render buffer and then on the window.
class DecorationTest : public testing_devices::DeviceTest {
protected:
    void OnBothDevices(const std::function<void(IDraw3DDevice&)>& draw,
                       const std::function<void(const Picture&, const char*)>& check, float background = 0) {
        Clear(RendBuf(), background, background, background);
        draw(RendBuf());
        check(RendBufPixels(), "render buffer");
        Clear(Screen(), background, background, background);
        draw(Screen());
        check(ScreenPixels(), "window");
    }
    // How many pixels a free text in the font inks; a label drawn whole inks as many. Uses the render
    // buffer.
    int LetterInk(int font, const char* text) {
        IDraw3DDevice& d = RendBuf();
        vgl_DrawFun* df = d.GetDrawFun();
        Clear(d, 0, 0, 0);
        df->ProjPush();
        df->XfmPush();
        FrontView(df, 0, 0, -20, 20);
        df->RasFontSelect(font);
        df->Color(1, 1, 1);
        const float at[3] = {4, 4, 0};
        df->Text(at, text);
        df->XfmPop();
        df->ProjPop();
        return FindInk(RendBufPixels(), PixelRGB(255, 255, 255)).count;
    }
};

} // namespace decoration_pixels
