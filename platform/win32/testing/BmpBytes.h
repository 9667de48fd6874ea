// Test helper: BMP files of a picture in any of the forms the bitmap reader takes, and the places of the
// header fields that tests damage.
#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Picture.h"

namespace win32::testing {

// Byte offsets in a file with an info header.
constexpr size_t kBmpOffBits = 10;
// The info header starts right after the 14-byte file header, so this is also the offset of its
// own size field.
constexpr size_t kBmpHeaderSize = 14;
constexpr size_t kBmpWidth = 18;
constexpr size_t kBmpHeight = 22;
constexpr size_t kBmpPlanes = 26;
constexpr size_t kBmpBitCount = 28;
constexpr size_t kBmpCompression = 30;
constexpr size_t kBmpColorsUsed = 46;

// The defaults describe a plain bottom-up 24-bit file. Of the compression values only BI_BITFIELDS
// changes the layout; another value is just written to the header, and the pixels stay
// uncompressed.
struct BmpFormat {
    int Bits = 24;
    bool TopDown = false;
    uint32_t Compression = BI_RGB;
    uint32_t HeaderSize = 40;      // 12 writes the old core header
    std::vector<uint32_t> Masks;   // BI_BITFIELDS: red, green, blue
    std::vector<uint32_t> Palette; // 1 to 8 bits: every pixel of the picture must be in it
};

// Writes the low byte first, so 0x1234 in 2 bytes becomes 34 12. The vector is not grown: at +
// bytes must lie within it, and bytes is at most 4.
inline void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Scales a channel from 0..255 to the width of the mask and moves it into place. The mask needs at
// least one set bit, or the search for its lowest bit has no end. Adding 127 rounds to the nearest
// step: 128 with mask 0x03E0 gives (128 * 31 + 127) / 255 = 16, shifted by 5 to 0x200.
inline uint32_t ScaleToMask(uint8_t channel, uint32_t mask) {
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    return ((channel * max + 127) / 255) << shift;
}

inline std::vector<uint8_t> BmpBytes(const Picture& picture, const BmpFormat& f) {
    const bool core = f.HeaderSize == 12;
    const bool bitfields = f.Compression == BI_BITFIELDS;
    std::vector<uint32_t> masks = f.Masks;
    // Without explicit masks 16-bit pixels are 5-5-5 and 32-bit pixels 8-8-8, the layouts BI_RGB
    // implies.
    if (masks.empty() && f.Bits == 16) masks = {0x7C00, 0x03E0, 0x001F};
    if (masks.empty() && f.Bits == 32) masks = {0xFF0000, 0xFF00, 0xFF};
    const size_t entry = core ? 3 : 4;
    // Only a 40-byte header is followed by separate masks; longer headers hold them within their
    // own size.
    const size_t maskBytes = bitfields && f.HeaderSize == 40 ? 12 : 0;
    const size_t tableAt = 14 + f.HeaderSize + maskBytes;
    // The core header has no colour count: its table always has an entry for every pixel value.
    const size_t entries = core && f.Bits <= 8 ? size_t{1} << f.Bits : f.Palette.size();
    const size_t offBits = tableAt + entries * entry;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, which gives 3
    // words or 12 bytes.
    const size_t rowBytes = (static_cast<size_t>(picture.Width) * f.Bits + 31) / 32 * 4;
    // The zero fill matters, because palette indices are ORed in later and padding is never
    // written.
    std::vector<uint8_t> b(offBits + rowBytes * picture.Height, 0);
    b[0] = 'B', b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, kBmpOffBits, static_cast<uint32_t>(offBits), 4);
    PutLE(b, 14, f.HeaderSize, 4);
    if (core) {
        PutLE(b, 18, static_cast<uint32_t>(picture.Width), 2);
        PutLE(b, 20, static_cast<uint32_t>(picture.Height), 2);
        PutLE(b, 22, 1, 2);
        PutLE(b, 24, static_cast<uint32_t>(f.Bits), 2);
    } else {
        PutLE(b, kBmpWidth, static_cast<uint32_t>(picture.Width), 4);
        // A negative height marks a top-down file.
        PutLE(b, kBmpHeight, static_cast<uint32_t>(f.TopDown ? -picture.Height : picture.Height), 4);
        PutLE(b, kBmpPlanes, 1, 2);
        PutLE(b, kBmpBitCount, static_cast<uint32_t>(f.Bits), 2);
        PutLE(b, kBmpCompression, f.Compression, 4);
        PutLE(b, 34, static_cast<uint32_t>(rowBytes * picture.Height), 4);
        PutLE(b, kBmpColorsUsed, static_cast<uint32_t>(f.Palette.size()), 4);
        // Offset 54 suits both layouts: just behind a 40-byte header or inside a longer one.
        if (bitfields)
            for (size_t i = 0; i < 3; ++i)
                PutLE(b, 14 + 40 + 4 * i, masks[i], 4);
    }
    for (size_t i = 0; i < f.Palette.size(); ++i) {
        const uint32_t p = f.Palette[i];
        b[tableAt + i * entry] = PixelBlue(p), b[tableAt + i * entry + 1] = PixelGreen(p);
        b[tableAt + i * entry + 2] = PixelRed(p);
    }
    for (int y = 0; y < picture.Height; ++y) {
        // In a bottom-up file the picture's first row is stored last.
        const size_t row = offBits + rowBytes * static_cast<size_t>(f.TopDown ? y : picture.Height - 1 - y);
        for (int x = 0; x < picture.Width; ++x) {
            // The top byte is cleared, so palette entries must have it zero to match.
            const uint32_t p = picture.Pixel(x, y) & 0xFFFFFF;
            if (f.Bits <= 8) {
                size_t index = 0;
                while (index < f.Palette.size() && f.Palette[index] != p)
                    ++index;
                if (index == f.Palette.size()) throw std::invalid_argument("pixel not in the palette");
                const size_t bit = static_cast<size_t>(x) * f.Bits;
                // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 shifts its
                // index by 4 and x = 1 by 0.
                b[row + bit / 8] |= static_cast<uint8_t>(index << (8 - f.Bits - bit % 8));
            } else if (f.Bits == 24) {
                b[row + x * 3] = PixelBlue(p), b[row + x * 3 + 1] = PixelGreen(p),
                            b[row + x * 3 + 2] = PixelRed(p);
            } else {
                const uint32_t v = ScaleToMask(PixelRed(p), masks[0]) | ScaleToMask(PixelGreen(p), masks[1]) |
                                   ScaleToMask(PixelBlue(p), masks[2]);
                PutLE(b, row + static_cast<size_t>(x) * (f.Bits / 8), v, f.Bits / 8);
            }
        }
    }
    return b;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check reports it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace win32::testing
