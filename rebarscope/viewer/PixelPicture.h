// Small square pictures drawn pixel by pixel in code, for image lists: no image file is read.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rebarscope {

// An opaque colour, 0xAARRGGBB.
constexpr uint32_t PictureRgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | r << 16 | g << 8 | b;
}
// The outline colour of boxes.
constexpr uint32_t PictureInk = PictureRgb(40, 40, 40);

// Size x Size pixels (0xAARRGGBB, rows top-down) on a transparent ground; drawing outside is clipped.
class TPixelPicture {
public:
    explicit TPixelPicture(int32_t ASize = 16) : Size(ASize), Pixels(static_cast<size_t>(ASize * ASize), 0) {}

    int32_t Size;
    std::vector<uint32_t> Pixels;

    void Dot(int32_t x, int32_t y, uint32_t c) {
        if (x >= 0 && x < Size && y >= 0 && y < Size) Pixels[static_cast<size_t>(y * Size + x)] = c;
    }
    // Filled, corners inclusive.
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                Dot(x, y, c);
    }
    void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
        Line(x0, y0, x1, y0, c);
        Line(x0, y1, x1, y1, c);
        Line(x0, y0, x0, y1, c);
        Line(x1, y0, x1, y1, c);
    }
    // A filled box with an ink outline.
    void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
        Fill(x0, y0, x1, y1, c);
        Frame(x0, y0, x1, y1, PictureInk);
    }
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c) {
        const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int32_t err = dx + dy;
        for (;;) {
            Dot(x0, y0, c);
            if (x0 == x1 && y0 == y1) return;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // The ring of radius r about (cx, cy), one pixel wide.
    void Circle(int32_t cx, int32_t cy, int32_t r, uint32_t c) {
        for (int32_t y = -r; y <= r; ++y)
            for (int32_t x = -r; x <= r; ++x) {
                const int32_t d = x * x + y * y;
                if (d <= r * r && d > (r - 1) * (r - 1)) Dot(cx + x, cy + y, c);
            }
    }
    // The disc of radius r about (cx, cy).
    void Disc(int32_t cx, int32_t cy, int32_t r, uint32_t c) {
        for (int32_t y = -r; y <= r; ++y)
            for (int32_t x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) Dot(cx + x, cy + y, c);
    }
};

} // namespace rebarscope
