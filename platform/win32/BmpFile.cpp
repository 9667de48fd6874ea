// The BMP reader and LoadImage. The reader never trusts a number of the file: each one is checked against
// the bytes that are there before anything is read through it, in 64-bit arithmetic.
#include "platform/win32/BmpFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/win32/Resource.h"
#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"

namespace win32 {

namespace {

// Decodes BMP files and packed DIBs into a Picture with the top row first, and builds bitmap
// handles from it. Whole files and packed DIBs share one decoder: the file route passes the pixel
// offset from its header, the packed route passes -1 so that the rows are found by walking past
// the header, masks and table. Problems in the data are thrown as BmpError. LoadImage picks the
// source, turns those exceptions into last-error codes, stretches if asked and creates the bitmap.
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Widens each byte before shifting, since a byte of 128 or more shifted by 24 would not fit a
// signed int. Reading by bytes also works at unaligned offsets.
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool KnownInfoHeader(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask must be one run of set bits that fits in the pixel.
bool MaskUsable(uint32_t mask, int bits) {
    // Channel looks for the lowest set bit and would find none in a zero mask.
    if (mask == 0) return false;
    // The test for fewer than 32 bits comes first because shifting a 32-bit value by 32 is
    // undefined.
    if (bits < 32 && (mask >> bits) != 0) return false;
    const uint32_t lowest = mask & (~mask + 1);
    // Adding the lowest set bit carries through a single run and clears it: 0x7C00 + 0x0400 =
    // 0x8000 shares no bit with the mask. With a gap, 0x5000 + 0x1000 = 0x6000 still shares 0x4000
    // and is refused.
    return ((mask + lowest) & mask) == 0;
}

// Extracts one colour from a pixel and scales it to 0..255. The mask must not be zero, or the
// search for its lowest bit would run past the word.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 1;

    explicit Channel(uint32_t mask) : Mask(mask) {
        while (!((mask >> Shift) & 1))
            ++Shift;
        Max = mask >> Shift;
    }
    // For mask 0x7C00 Max is 31, so a field of 31 gives 255 and one of 16 gives 16 * 255 / 31 =
    // 131.
    uint8_t Of(uint32_t value) const { return static_cast<uint8_t>(((value & Mask) >> Shift) * 255 / Max); }
};

// Decodes the DIB that starts at dibStart. pixelOffset is the file header's offset of the rows; without a
// file header (negative) the rows follow the colour table.
BmpImage Decode(const uint8_t* data, size_t size, size_t dibStart, int64_t pixelOffset,
                const std::string& what) {
    // Only builds the exception; the callers throw it.
    auto fail = [&](const std::string& why) { return BmpError("Bitmap " + what + " " + why); };
    // The size is compared with dibStart before subtracting, as the unsigned difference would
    // otherwise wrap to a huge number.
    if (!data || size < dibStart || size - dibStart < 4) throw fail("ends inside its bitmap header");
    const uint8_t* h = data + dibStart;
    const size_t available = size - dibStart;
    const uint32_t headerSize = U32(h);
    const bool core = headerSize == kCoreHeaderBytes;
    if (!core && !KnownInfoHeader(headerSize))
        throw fail("has a bitmap header of an unknown kind (" + std::to_string(headerSize) + " bytes)");
    if (available < headerSize) throw fail("ends inside its bitmap header");

    // 64 bits wide, so that the most negative 32-bit height can still be negated below.
    int64_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    if (core) {
        // The core header has unsigned 16-bit sides, so such a bitmap is always bottom-up;
        // compression and colorsUsed keep their defaults.
        width = U16(h + 4), height = U16(h + 6), planes = U16(h + 8), bits = U16(h + 10);
    } else {
        // The casts restore the sign: a negative height marks rows stored from the top, while a
        // negative width is refused below.
        width = static_cast<int32_t>(U32(h + 4)), height = static_cast<int32_t>(U32(h + 8));
        planes = U16(h + 12), bits = U16(h + 14);
        compression = U32(h + 16), colorsUsed = U32(h + 32);
    }
    if (planes != 1) throw fail("has " + std::to_string(planes) + " colour planes, not 1");
    if (width <= 0 || height == 0)
        throw fail("has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    const int64_t rows = std::llabs(height);
    if (width > MaxBmpSide || rows > MaxBmpSide)
        throw fail("is larger than " + std::to_string(MaxBmpSide) + " pixels a side (" +
                   std::to_string(width) + " x " + std::to_string(rows) + ")");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw fail("has an unsupported pixel depth of " + std::to_string(bits) + " bits");
    // Colour masks are accepted only where a pixel is a whole 16- or 32-bit value. Run-length and
    // embedded formats end here.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        throw fail("is compressed (type " + std::to_string(compression) + "), which is not supported");

    // From here pos moves past the masks and the colour table, and for a packed DIB it ends at the
    // first row.
    size_t pos = dibStart + headerSize;
    uint32_t masks[3] = {0, 0, 0};
    if (compression == BI_BITFIELDS) {
        // A 40-byte header is followed by the three masks; the larger headers hold them at the same place.
        const size_t at = dibStart + kInfoHeaderBytes;
        // The subtraction cannot wrap: core headers never reach this branch, and the smallest info
        // header, already known to be present, ends exactly at this place.
        if (size - at < 12) throw fail("ends inside its colour masks");
        for (int i = 0; i < 3; ++i)
            masks[i] = U32(data + at + 4 * i);
        // Larger headers contain the masks, so headerSize has already counted them.
        if (headerSize == kInfoHeaderBytes) pos += 12;
        for (int i = 0; i < 3; ++i)
            if (!MaskUsable(masks[i], bits)) throw fail("has an unusable colour mask");
        if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
            throw fail("has overlapping colour masks");
    } else if (bits == 16) {
        // Without masks a 16-bit pixel has five bits per colour, red highest, and its top bit is
        // ignored.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bits == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }

    std::vector<uint32_t> table;
    const size_t entryBytes = core ? 3 : 4;
    if (bits <= 8) {
        const uint64_t most = uint64_t{1} << bits;
        // A count of zero means a full table, such as 16 entries for 4-bit pixels. Core headers
        // have no count and always take this route.
        const uint64_t entries = colorsUsed != 0 ? colorsUsed : most;
        if (entries > most)
            throw fail("lists " + std::to_string(entries) + " colours, more than " + std::to_string(bits) +
                       "-bit pixels can use");
        // Dividing the bytes left avoids multiplying a count taken from the file.
        if (pos > size || (size - pos) / entryBytes < entries) throw fail("ends inside its colour table");
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t* q = data + pos + i * entryBytes;
            // Entries are stored blue, green, red; the fourth byte of the longer form is skipped.
            table.push_back(PixelRGB(q[2], q[1], q[0]));
        }
        pos += entries * entryBytes;
    } else if (pixelOffset < 0 && colorsUsed != 0) {
        // A packed DIB of more than 8 bits may still carry a table, which its rows follow.
        if (pos > size || (size - pos) / 4 < colorsUsed) throw fail("ends inside its colour table");
        // With a file header the offset says where the rows start, so only a packed DIB needs this
        // step.
        pos += size_t{colorsUsed} * 4;
    }

    size_t start = pos;
    // The offset replaces the position found by walking, which allows a gap between the table and
    // the rows. It must lie beyond the bitmap header and not past the end of the data.
    if (pixelOffset >= 0) {
        if (static_cast<uint64_t>(pixelOffset) < dibStart + headerSize)
            throw fail("puts its pixels inside its headers");
        if (static_cast<uint64_t>(pixelOffset) > size) throw fail("puts its pixels past its end");
        start = static_cast<size_t>(pixelOffset);
    }
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    if (start > size || (size - start) / rowBytes < static_cast<uint64_t>(rows))
        throw fail("ends inside its pixels (" + std::to_string(rowBytes * rows) + " bytes of rows, " +
                   std::to_string(start > size ? 0 : size - start) + " there)");

    BmpImage out;
    out.TopDown = height < 0;
    out.BitCount = bits;
    out.Pixels = Picture(static_cast<int32_t>(width), static_cast<int32_t>(rows));
    // Depths without masks get a dummy mask of 1, because Channel cannot be built from zero; their
    // cases below do not use the channels.
    const Channel red(masks[0] ? masks[0] : 1), green(masks[1] ? masks[1] : 1), blue(masks[2] ? masks[2] : 1);
    for (int64_t k = 0; k < rows; ++k) {
        const uint8_t* row = data + start + static_cast<size_t>(k) * rowBytes;
        // The first stored row of a bottom-up bitmap of 4 rows goes to picture row 3, that of a
        // top-down one to row 0.
        uint32_t* dest = out.Pixels.Row(static_cast<int32_t>(out.TopDown ? k : rows - 1 - k));
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                // The leftmost pixel is in the highest bits. With 4-bit pixels, x = 0 shifts by 4
                // and takes the high half of byte 0, x = 1 shifts by 0 and takes the low half.
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the table is black, as the display shows it.
                pixel = index < table.size() ? table[index] : 0;
                break;
            }
            case 16: {
                const uint32_t v = U16(row + x * 2);
                pixel = PixelRGB(red.Of(v), green.Of(v), blue.Of(v));
                break;
            }
            case 24:
                pixel = PixelRGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default: {
                // Bits outside the three masks are dropped, so with the default masks the top byte
                // has no effect.
                const uint32_t v = U32(row + x * 4);
                pixel = PixelRGB(red.Of(v), green.Of(v), blue.Of(v));
                break;
            }
            }
            dest[x] = pixel;
        }
    }
    return out;
}

// No file that this reader takes is larger: the largest headers, masks and table and 32-bit rows.
constexpr uint64_t kMaxFileBytes =
    kFileHeaderBytes + 124 + 12 + 256 * 4 + uint64_t{MaxBmpSide} * uint64_t{MaxBmpSide} * 4;

// Picks one source pixel for each target pixel, rounding down: from 4 columns to 2 it takes
// columns 0 and 2, from 2 to 4 it takes 0, 0, 1, 1. The index stays below the source size because
// x and y stay below the target size.
Picture Stretched(const Picture& from, int width, int height) {
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.Row(y)[x] = from.Row(static_cast<int32_t>(
                int64_t{y} * from.Height / height))[static_cast<int32_t>(int64_t{x} * from.Width / width)];
    return out;
}

HBITMAP BitmapOf(const BmpImage& image, bool dibSection) {
    const Picture& p = image.Pixels;
    if (!dibSection) return CreateBitmap(p.Width, p.Height, 1, 32, p.Pixels.data());
    BITMAPINFO info;
    info.bmiHeader.biWidth = p.Width;
    // The sign of the height gives the section the file's row order, and the copy below must place
    // the rows to match.
    info.bmiHeader.biHeight = image.TopDown ? -p.Height : p.Height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return nullptr;
    auto* memory = static_cast<uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so they lie exactly Width values apart. For a
    // bottom-up section the top picture row is written last in memory.
    for (int32_t y = 0; y < p.Height; ++y)
        std::memcpy(memory + static_cast<size_t>(image.TopDown ? y : p.Height - 1 - y) * p.Width, p.Row(y),
                    static_cast<size_t>(p.Width) * 4);
    return bitmap;
}

} // namespace

BmpImage DecodeBmp(const uint8_t* data, size_t size, const std::string& what) {
    // The length test has to come first, because the signature and the offset at byte 10 are read
    // straight from the header.
    if (!data || size < kFileHeaderBytes || data[0] != 'B' || data[1] != 'M')
        throw BmpError("Bitmap " + what + " is not a BMP file");
    return Decode(data, size, kFileHeaderBytes, U32(data + 10), what);
}

BmpImage DecodePackedDib(const uint8_t* data, size_t size, const std::string& what) {
    return Decode(data, size, 0, -1, what);
}

BmpImage ReadBmpFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file(path);
    // The error-code form returns false instead of throwing a filesystem exception, so callers see
    // just a BmpError. A directory is reported as not existing too.
    if (!std::filesystem::is_regular_file(file, ec))
        throw BmpError("Bitmap file " + path + " does not exist");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw BmpError("Bitmap file " + path + " cannot be read");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) throw BmpError("Bitmap file " + path + " is too large to be a bitmap");
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Fails as well if fewer bytes arrive than file_size reported.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw BmpError("Bitmap file " + path + " cannot be read");
    return DecodeBmp(bytes.data(), bytes.size(), "file " + path);
}

} // namespace win32

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    // Zero sides are allowed and mean the image's own size; the upper limit also bounds the
    // stretched copy.
    if (type != IMAGE_BITMAP || !name || cx < 0 || cy < 0 || cx > win32::MaxBmpSide ||
        cy > win32::MaxBmpSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    win32::BmpImage image;
    try {
        if (flags & LR_LOADFROMFILE) {
            image = win32::ReadBmpFile(name);
        } else {
            HRSRC resource = FindResource(instance, name, RT_BITMAP);
            if (!resource) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return nullptr;
            }
            const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, resource)));
            // The resource's own size bounds the decoder, and a null pointer from LockResource is
            // refused there as a BmpError.
            image = win32::DecodePackedDib(bytes, SizeofResource(instance, resource), "resource");
        }
    } catch (const win32::BmpError&) {
        std::error_code ec;
        // ReadBmpFile throws the same type for a missing and a malformed file, so the path is
        // looked up again to choose the error code.
        const bool missing = (flags & LR_LOADFROMFILE) && !std::filesystem::exists(name, ec);
        SetLastError(missing ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
        return nullptr;
    }
    // Each side falls back on its own: a 100 x 50 image asked for with cx 200 and cy 0 becomes 200
    // x 50, without keeping its proportions.
    const int width = cx ? cx : image.Pixels.Width, height = cy ? cy : image.Pixels.Height;
    if (width != image.Pixels.Width || height != image.Pixels.Height)
        image.Pixels = win32::Stretched(image.Pixels, width, height);
    // Stretching replaced only the pixels, so TopDown still carries the file's row order to the
    // section.
    return win32::BitmapOf(image, (flags & LR_CREATEDIBSECTION) != 0);
}
