// BMP decoding: the file's headers are checked here against the file's size, and the pixels are decoded by
// the window system's DIB code (SetDIBits) into a 32-bit top-down DIB section.
#include "platform/glscene/GLGraphics.h"

#include <cstdlib>
#include <cstring>

#include "platform/win32/Gdi.h"

namespace glscene {

namespace {

uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

constexpr size_t FileHeaderBytes = 14;
constexpr size_t InfoHeaderBytes = 40;

// Frees the bitmap with the scope.
struct BitmapScope {
    HBITMAP Bitmap = nullptr;
    ~BitmapScope() {
        if (Bitmap) DeleteObject(Bitmap);
    }
};

} // namespace

TGLImageData DecodeBmp(const uint8_t* data, size_t size, const std::string& what) {
    auto fail = [&](const std::string& why) { return EGLImageError("BMP image " + what + " " + why); };
    if (data == nullptr || size < FileHeaderBytes + InfoHeaderBytes || data[0] != 'B' || data[1] != 'M')
        throw fail("is not a bitmap file");
    const uint32_t offBits = Get32(data + 10);
    const uint32_t headerSize = Get32(data + FileHeaderBytes);
    if (headerSize < InfoHeaderBytes || headerSize > size - FileHeaderBytes)
        throw fail("has a bitmap header of an unknown kind");
    const uint8_t* h = data + FileHeaderBytes;
    const auto width = static_cast<int32_t>(Get32(h + 4));
    const auto height = static_cast<int32_t>(Get32(h + 8));
    const uint16_t bits = Get16(h + 14);
    const uint32_t compression = Get32(h + 16);
    const uint32_t clrUsed = Get32(h + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN || width > MaxImageSide ||
        std::abs(height) > MaxImageSide || int64_t{width} * std::abs(int64_t{height}) > MaxImagePixels)
        throw fail("has a bad size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw fail("has an unsupported pixel depth");
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        throw fail("is compressed in a way that is not supported");

    // The header, then the masks or the colour table, as SetDIBits reads them.
    std::vector<uint8_t> info(InfoHeaderBytes + 256 * 4, 0);
    std::memcpy(info.data(), h, InfoHeaderBytes);
    uint32_t infoSize = InfoHeaderBytes;
    std::memcpy(info.data(), &infoSize, 4);
    size_t table = FileHeaderBytes + headerSize;
    if (compression == BI_BITFIELDS) {
        // The masks follow a plain header and sit at the same place inside the larger ones.
        const size_t masks = FileHeaderBytes + InfoHeaderBytes;
        if (size - masks < 12) throw fail("ends inside its colour masks");
        std::memcpy(info.data() + InfoHeaderBytes, data + masks, 12);
        if (headerSize == InfoHeaderBytes) table += 12;
    } else if (bits <= 8) {
        const uint32_t entries = clrUsed != 0 ? clrUsed : (1u << bits);
        if (entries > (1u << bits)) throw fail("has too many colours for its depth");
        if (table > size || (size - table) / 4 < entries) throw fail("ends inside its colour table");
        std::memcpy(info.data() + InfoHeaderBytes, data + table, size_t{entries} * 4);
    }
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t rows = static_cast<size_t>(std::abs(int64_t{height}));
    if (offBits < FileHeaderBytes + InfoHeaderBytes || offBits > size || (size - offBits) / rowBytes < rows)
        throw fail("ends inside its pixels");

    BITMAPINFO target;
    target.bmiHeader.biWidth = width;
    target.bmiHeader.biHeight = -static_cast<LONG>(rows); // top row first
    target.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    BitmapScope dib;
    dib.Bitmap = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!dib.Bitmap || !pixels) throw fail("cannot be held in memory");
    if (SetDIBits(nullptr, dib.Bitmap, 0, static_cast<UINT>(rows), data + offBits,
                  reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS) != static_cast<int>(rows))
        throw fail("cannot be decoded");

    TGLImageData out;
    out.Width = width;
    out.Height = static_cast<int32_t>(rows);
    out.Pixels.resize(static_cast<size_t>(width) * rows * 4);
    const auto* src = static_cast<const uint32_t*>(pixels);
    for (size_t i = 0; i < static_cast<size_t>(width) * rows; ++i) {
        const uint32_t p = src[i]; // 0x00RRGGBB
        out.Pixels[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        out.Pixels[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        out.Pixels[i * 4 + 2] = static_cast<uint8_t>(p);
        out.Pixels[i * 4 + 3] = 255;
    }
    return out;
}

} // namespace glscene
