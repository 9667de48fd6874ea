// Test helper: a memory DC with a top-down 32-bit DIB section selected, whose pixels tests read directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Picture.h"

namespace win32::testing {

class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, uint32_t fill = 0xFFFFFF) : Width(width), Height(height) {
        Dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<uint32_t*>(bits);
        Old = SelectObject(Dc, Bitmap);
        Fill(fill);
    }
    ~MemoryCanvas() {
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    void Fill(uint32_t pixel) {
        for (int i = 0; i < Width * Height; ++i)
            Bits[i] = pixel;
    }
    // 0x00RRGGBB.
    uint32_t At(int x, int y) const { return Bits[y * Width + x] & 0xFFFFFF; }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out(Bits, Bits + Width * Height);
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        return out;
    }
    Picture ToPicture() const {
        Picture p(Width, Height);
        p.Pixels = Pixels();
        return p;
    }
    // Pixels of a row that differ from `background`, as x coordinates.
    std::vector<int> InkInRow(int y, uint32_t background = 0xFFFFFF) const {
        std::vector<int> xs;
        for (int x = 0; x < Width; ++x)
            if (At(x, y) != background) xs.push_back(x);
        return xs;
    }
    // Bounds of every pixel that differs from `background`; all zero when none does.
    RECT InkBounds(uint32_t background = 0xFFFFFF) const {
        RECT r{Width, Height, 0, 0};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (At(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right == 0 ? RECT{} : r;
    }
    // A text picture of the canvas for failure messages: '.' for background, '#' for anything else.
    std::string Art(uint32_t background = 0xFFFFFF) const {
        std::string s;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x)
                s += At(x, y) == background ? '.' : '#';
            s += '\n';
        }
        return s;
    }

    int Width, Height;
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Bits = nullptr;
};

} // namespace win32::testing
