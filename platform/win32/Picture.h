// A picture value: the pixels of a window, a rendered frame or an image file, held the way a Windows 32-bit
// top-down DIB holds them, and its PNG form. Everything that reads pictures back for tests goes through it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// One pixel is 0x00RRGGBB: in memory the bytes are B, G, R and an unused fourth byte, as in a 32-bit DIB.
constexpr uint32_t PixelRGB(uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}
constexpr uint8_t PixelRed(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 16);
}
constexpr uint8_t PixelGreen(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 8);
}
constexpr uint8_t PixelBlue(uint32_t pixel) {
    return static_cast<uint8_t>(pixel);
}

struct Picture {
    int32_t Width = 0;
    int32_t Height = 0;
    // Width * Height pixels, top row first, each row left to right.
    std::vector<uint32_t> Pixels;

    Picture() = default;
    // Throws std::invalid_argument for a negative size.
    Picture(int32_t width, int32_t height, uint32_t fill = 0);

    bool Empty() const { return Width == 0 || Height == 0; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    // Both throw std::out_of_range for a point outside the picture.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t pixel);
    uint32_t* Row(int32_t y);
    const uint32_t* Row(int32_t y) const;

    bool operator==(const Picture&) const = default;
};

class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest picture ReadPng accepts, so that a hostile header cannot ask for gigabytes.
constexpr int32_t MaxPngSide = 32768;
constexpr int64_t MaxPngPixels = int64_t{1} << 26;

// Saves the picture as an 8-bit RGB PNG (the unused fourth byte is not stored). Throws PngError.
void WritePng(const std::string& path, const Picture& picture);
// Loads any PNG libpng understands; transparency is composited onto black. Throws PngError with the file name
// and the reason for a missing, bad, truncated or oversized file.
Picture ReadPng(const std::string& path);
