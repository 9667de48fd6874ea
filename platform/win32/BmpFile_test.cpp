// The bitmap reader on every form it takes and on damaged files, LoadImage over it, and palettes.
#include "platform/win32/BmpFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/Resource.h"
#include "platform/win32/Text.h"
#include "platform/win32/System.h"
#include "platform/win32/WinUser.h"
#include "platform/win32/testing/BmpBytes.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/win32/testing/MemoryCanvas.h"
#include "platform/win32/testing/PrintFolder.h"

namespace {

using namespace win32::testing;

// Builds small BMP files in memory with BmpBytes, damages some of them, and checks what DecodeBmp,
// DecodePackedDib, LoadImage and the palette calls make of them. The reader tests work on byte
// vectors alone: Sample goes through BmpBytes into the decoder and has to come back equal, while
// Poke and Cut turn a good file into a bad one whose BmpError text is compared. The LoadImageTest
// cases write such bytes to a folder and read the resulting bitmap back through GetDIBits.
// Pictures hold 0xRRGGBB pixels with the top row first, whatever row order the file used.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0,
                   kYellow = 0xFFFF00;

// Three by two with a different colour at every pixel, so a mirrored or shifted row shows.
Picture Sample() {
    Picture p(3, 2);
    // Row by row from the top: red, green, blue, then white, black, yellow. Every channel is 0 or
    // 255, so 16-bit formats can carry the picture without loss.
    p.Pixels = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};
    return p;
}
// The order differs from the order of the pixels in Sample: its top row becomes indices 1, 2, 3
// and its bottom row 4, 0, 5. A reader that mixed up pixel position and palette index would
// therefore fail.
const std::vector<uint32_t> kSixColours = {kBlack, kRed, kGreen, kBlue, kWhite, kYellow};

// One file layout that must decode to Sample; the name only labels a failure.
struct GoodCase {
    const char* name;
    BmpFormat format;
};

TEST(BmpReader, DecodesEveryDepthHeaderAndRowOrderToTheSamePicture) {
    // Three pixels a row make row padding matter: at 24 bits a row is 9 bytes padded to 12, at 8
    // bits 3 padded to 4. The last case puts red in the lowest byte, so a reader that ignored the
    // masks would swap red and blue.
    const GoodCase cases[] = {
        {"4-bit palette", {4, false, BI_RGB, 40, {}, kSixColours}},
        {"4-bit palette, top-down", {4, true, BI_RGB, 40, {}, kSixColours}},
        {"8-bit palette", {8, false, BI_RGB, 40, {}, kSixColours}},
        {"8-bit palette, core header", {8, false, BI_RGB, 12, {}, kSixColours}},
        {"16-bit 5-5-5", {16, false, BI_RGB, 40, {}, {}}},
        {"16-bit 5-6-5 masks", {16, false, BI_BITFIELDS, 40, {0xF800, 0x07E0, 0x001F}, {}}},
        {"24-bit", {24, false, BI_RGB, 40, {}, {}}},
        {"24-bit, top-down", {24, true, BI_RGB, 40, {}, {}}},
        {"24-bit, core header", {24, false, BI_RGB, 12, {}, {}}},
        {"24-bit, 124-byte header", {24, false, BI_RGB, 124, {}, {}}},
        {"32-bit", {32, false, BI_RGB, 40, {}, {}}},
        {"32-bit masks in a 108-byte header", {32, true, BI_BITFIELDS, 108, {0xFF, 0xFF00, 0xFF0000}, {}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = BmpBytes(Sample(), c.format);
        const win32::BmpImage image = win32::DecodeBmp(bytes.data(), bytes.size());
        // In the 5-5-5 case this also needs a full channel of 31 to widen to 255 and not to 248.
        EXPECT_EQ(image.Pixels, Sample());
        // The row order is reported apart from the pixels, which are the same for both orders.
        EXPECT_EQ(image.TopDown, c.format.TopDown);
        EXPECT_EQ(image.BitCount, c.format.Bits);
        // The same DIB without its file header.
        const win32::BmpImage packed = win32::DecodePackedDib(bytes.data() + 14, bytes.size() - 14);
        // Without the file header there is no stored pixel offset, so the start of the pixels has
        // to follow from the header, the masks and the colour table.
        EXPECT_EQ(packed.Pixels, Sample());
    }
}

TEST(BmpReader, OneBitPixelsAndIndicesPastTheTable) {
    // Ten one-bit pixels run over into a second byte. White is index 1 and falls on x = 0, 3, 6
    // and 9, so the row's bits are 10010010 01, the bytes 0x92 and 0x40, followed by padding to
    // four bytes.
    Picture p(10, 1);
    for (int x = 0; x < 10; ++x)
        p.Pixels[x] = x % 3 == 0 ? kWhite : kBlue;
    std::vector<uint8_t> bytes = BmpBytes(p, {1, false, BI_RGB, 40, {}, {kBlue, kWhite}});
    EXPECT_EQ(win32::DecodeBmp(bytes.data(), bytes.size()).Pixels, p);

    // A table of two colours for 4-bit pixels: index 5 has no colour and reads as black.
    const std::vector<uint32_t> two = {kRed, kGreen};
    Picture q(2, 1);
    q.Pixels = {kRed, kGreen};
    bytes = BmpBytes(q, {4, false, BI_RGB, 40, {}, two});
    // The only row is four bytes long, so it starts four bytes before the end. The high half of a
    // byte is the left pixel.
    bytes[bytes.size() - 4] = 0x50; // pixel 0: index 5, pixel 1: index 0
    const Picture read = win32::DecodeBmp(bytes.data(), bytes.size()).Pixels;
    EXPECT_EQ(read.Pixel(0, 0), kBlack);
    EXPECT_EQ(read.Pixel(1, 0), kRed);
}

// A damaged file and a part of the message its refusal must carry.
struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
};

// Overwrites a little-endian field in a copy, so one good file can serve many cases. The default
// width suits 32-bit fields; the planes and the bit count are 16-bit and need width 2.
std::vector<uint8_t> Poke(std::vector<uint8_t> b, size_t at, uint32_t v, int width = 4) {
    PutLE(b, at, v, width);
    return b;
}
// Keeps the first n bytes of a copy.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

TEST(BmpReader, DamagedFilesAreRefusedWithTheReason) {
    // The three bases put different things after the 54 bytes of headers: rgb has its two 12-byte
    // rows there, 78 bytes in all, pal its colour table, and masked three 4-byte masks at offsets
    // 54, 58 and 62.
    const std::vector<uint8_t> rgb = BmpBytes(Sample(), {24, false, BI_RGB, 40, {}, {}});
    const std::vector<uint8_t> pal = BmpBytes(Sample(), {8, false, BI_RGB, 40, {}, kSixColours});
    const std::vector<uint8_t> masked =
        BmpBytes(Sample(), {16, false, BI_BITFIELDS, 40, {0xF800, 0x07E0, 0x1F}, {}});
    // Each case breaks one thing, so the message shows which check refused it. A width of
    // 0xFFFFFFFD is -3, and 0x80000000 is the one height whose sign cannot be turned in 32 bits. A
    // side of 16384 passes the size limit, so that file fails only for lack of its roughly 805
    // million pixel bytes. The mask 0xFFE0 shares its top five bits with red's 0xF800.
    const BadCase cases[] = {
        {"empty", {}, "is not a BMP file"},
        {"another format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0}, "is not a BMP file"},
        {"file header only", Cut(rgb, 14), "ends inside its bitmap header"},
        {"cut in the header", Cut(rgb, 40), "ends inside its bitmap header"},
        {"header of an unknown size", Poke(rgb, kBmpHeaderSize, 41), "unknown kind (41 bytes)"},
        {"header larger than the file", Poke(rgb, kBmpHeaderSize, 124), "ends inside its bitmap header"},
        {"two planes", Poke(rgb, kBmpPlanes, 2, 2), "2 colour planes"},
        {"no width", Poke(rgb, kBmpWidth, 0), "has no pixels"},
        {"negative width", Poke(rgb, kBmpWidth, 0xFFFFFFFD), "has no pixels"},
        {"no height", Poke(rgb, kBmpHeight, 0), "has no pixels"},
        {"the most negative height", Poke(rgb, kBmpHeight, 0x80000000u), "larger than 16384"},
        {"too wide", Poke(rgb, kBmpWidth, 16385), "larger than 16384 pixels a side"},
        {"too high, top-down", Poke(rgb, kBmpHeight, static_cast<uint32_t>(-16385)), "larger than 16384"},
        {"the largest size in a small file", Poke(Poke(rgb, kBmpWidth, 16384), kBmpHeight, 16384),
         "ends inside its pixels"},
        {"7 bits", Poke(rgb, kBmpBitCount, 7, 2), "depth of 7 bits"},
        {"0 bits", Poke(rgb, kBmpBitCount, 0, 2), "depth of 0 bits"},
        {"run-length compressed", Poke(pal, kBmpCompression, 1), "compressed (type 1)"},
        {"masks on 24 bits", Poke(rgb, kBmpCompression, BI_BITFIELDS), "compressed (type 3)"},
        {"a zero mask", Poke(masked, 54, 0), "unusable colour mask"},
        {"a mask with a gap", Poke(masked, 54, 0xF00F), "unusable colour mask"},
        {"a mask wider than the pixel", Poke(masked, 54, 0x1F0000), "unusable colour mask"},
        {"overlapping masks", Poke(masked, 58, 0xFFE0), "overlapping colour masks"},
        {"masks cut off", Cut(masked, 60), "ends inside its colour masks"},
        {"too many colours", Poke(pal, kBmpColorsUsed, 300), "lists 300 colours"},
        {"a colour count past the file", Poke(pal, kBmpColorsUsed, 256), "ends inside its colour table"},
        {"colour table cut", Cut(pal, 60), "ends inside its colour table"},
        {"pixels past the end", Poke(rgb, kBmpOffBits, 1u << 30), "puts its pixels past its end"},
        {"pixels inside the headers", Poke(rgb, kBmpOffBits, 20), "puts its pixels inside its headers"},
        {"one byte short", Cut(rgb, rgb.size() - 1), "ends inside its pixels"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The third argument is the name that the message has to quote.
            win32::DecodeBmp(c.bytes.data(), c.bytes.size(), "logo.bmp");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "decoded";
        } catch (const win32::BmpError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Bitmap logo.bmp"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// Gives each test a folder to write bitmap files into and a way to read a loaded bitmap back as a
// Picture.
class LoadImageTest : public HeadlessTest {
protected:
    // Returns the full path, ready to be passed to LoadImage.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = m_folder.File(name);
        WriteBytes(path, bytes);
        return path;
    }
    // The bitmap's pixels, top row first, through GetDIBits.
    static Picture PixelsOf(HBITMAP bitmap) {
        BITMAP bm;
        GetObject(bitmap, sizeof bm, &bm);
        BITMAPINFO info;
        info.bmiHeader.biWidth = bm.bmWidth;
        // A negative height asks GetDIBits for the top row first, the order Picture uses.
        info.bmiHeader.biHeight = -bm.bmHeight;
        // At 32 bits a pixel is exactly one uint32_t and rows need no padding, so the call can
        // fill the vector directly.
        info.bmiHeader.biBitCount = 32;
        Picture p(bm.bmWidth, bm.bmHeight);
        // GetDIBits needs a device context; nothing is drawn on this one.
        MemoryCanvas canvas(1, 1);
        GetDIBits(canvas.Dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), p.Pixels.data(), &info,
                  DIB_RGB_COLORS);
        // The fourth byte of a 32-bit pixel carries no colour and would spoil the comparison with
        // Sample.
        for (uint32_t& pixel : p.Pixels)
            pixel &= 0xFFFFFF;
        return p;
    }

    PrintFolder m_folder;
};

TEST_F(LoadImageTest, AFileBecomesADibSectionInItsRowOrder) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        const std::string path = Write("logo.bmp", BmpBytes(Sample(), {24, topDown, BI_RGB, 40, {}, {}}));
        HANDLE h =
            LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        ASSERT_NE(h, nullptr);
        auto bitmap = static_cast<HBITMAP>(h);
        DIBSECTION ds;
        // GetObject returns the number of bytes it filled in. The full DIBSECTION size shows that
        // the handle is a DIB section and not a plain bitmap.
        ASSERT_EQ(GetObject(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 3);
        // The sign of the height carries the file's row order over to the section.
        EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -2 : 2);
        EXPECT_EQ(PixelsOf(bitmap), Sample());
        // The caller owns what LoadImage returns here and has to delete it.
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(LoadImageTest, PlainBitmapsStretchingAndResources) {
    const std::string path = Write("logo.bmp", BmpBytes(Sample(), {8, false, BI_RGB, 40, {}, kSixColours}));
    auto plain = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(PixelsOf(plain), Sample());
    DeleteObject(plain);

    // Twice the size in both directions, so each source pixel must become a two by two block: (5,
    // 3) comes from (2, 1), which is yellow.
    auto big = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE));
    ASSERT_NE(big, nullptr);
    const Picture doubled = PixelsOf(big);
    // The size is asserted because the loop below reads pixels by position.
    ASSERT_EQ(doubled.Width, 6);
    ASSERT_EQ(doubled.Height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(doubled.Pixel(x, y), Sample().Pixel(x / 2, y / 2)) << x << "," << y;
    DeleteObject(big);

    win32::RegisterBitmapResource("FP_LOGO", 3, 2, Sample().Pixels);
    // Without LR_LOADFROMFILE the name is looked up among the registered resources and not on
    // disk.
    auto resource = static_cast<HBITMAP>(LoadImage(nullptr, "FP_LOGO", IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(PixelsOf(resource), Sample());
    DeleteObject(resource);
}

TEST_F(LoadImageTest, WhatCannotBeLoadedGivesNullAndSaysWhy) {
    const std::string good = Write("good.bmp", BmpBytes(Sample(), {24, false, BI_RGB, 40, {}, {}}));
    // Thirty bytes hold the file header and only 16 of the 40 bytes of the bitmap header.
    const std::string bad = Write("bad.bmp", Cut(BmpBytes(Sample(), {24, false, BI_RGB, 40, {}, {}}), 30));
    // The icon and negative width cases use the good file, so the argument alone must cause the
    // refusal.
    struct Case {
        const char* name;
        std::string file;
        UINT type;
        int cx;
        DWORD error;
    } cases[] = {
        {"a damaged file", bad, IMAGE_BITMAP, 0, ERROR_INVALID_DATA},
        {"a folder", m_folder.Path(), IMAGE_BITMAP, 0, ERROR_INVALID_DATA},
        {"a missing file", m_folder.File("none.bmp"), IMAGE_BITMAP, 0, ERROR_FILE_NOT_FOUND},
        {"an icon", good, IMAGE_ICON, 0, ERROR_INVALID_PARAMETER},
        {"a negative width", good, IMAGE_BITMAP, -1, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so an error left by the case before cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(LoadImage(nullptr, c.file.c_str(), c.type, c.cx, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION),
                  nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadImage(nullptr, "NO_SUCH_BITMAP", IMAGE_BITMAP, 0, 0, 0), nullptr);
}

TEST_F(LoadImageTest, PalettesKeepTheirEntriesAndRealisingChangesNoPixel) {
    // LOGPALETTE already contains one entry, so 255 more make room for 256.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    // Entry i is (i, 255 - i, 7), so any entry can be told from its colour.
    for (int i = 0; i < 256; ++i)
        (&lp->palPalEntry[0])[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    HPALETTE palette = CreatePalette(lp);
    ASSERT_NE(palette, nullptr);
    // With no buffer the call only reports how many entries there are.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    PALETTEENTRY e[2];
    // Five entries from 254 on would run past the end, so only 254 and 255 are copied, and e needs
    // room for just two.
    EXPECT_EQ(GetPaletteEntries(palette, 254, 5, e), 2u);
    EXPECT_EQ(e[1].peRed, 255);
    EXPECT_EQ(e[1].peGreen, 0);
    EXPECT_EQ(e[1].peBlue, 7);

    MemoryCanvas canvas(4, 1, 0x123456);
    HPALETTE former = SelectPalette(canvas.Dc, palette, FALSE);
    EXPECT_EQ(former, GetStockObject(DEFAULT_PALETTE));
    // No entry had to be mapped, and the next check shows that the pixels already drawn stay as
    // they were.
    EXPECT_EQ(RealizePalette(canvas.Dc), 0u);
    EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(4, 0x123456));
    // The selected palette colours a DIB given by palette indices.
    struct {
        BITMAPINFOHEADER h;
        WORD indices[2];
    } dib;
    // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices instead of
    // colours, so the indices must follow the header directly.
    dib.h.biWidth = 2, dib.h.biHeight = 1, dib.h.biBitCount = 8, dib.h.biClrUsed = 2;
    dib.indices[0] = 10, dib.indices[1] = 200;
    // Two 8-bit pixels, padded to the four bytes a DIB row needs.
    const uint8_t row[4] = {0, 1, 0, 0};
    StretchDIBits(canvas.Dc, 0, 0, 2, 1, 0, 0, 2, 1, row, reinterpret_cast<BITMAPINFO*>(&dib), DIB_PAL_COLORS,
                  SRCCOPY);
    // Pixel value 0 picks indices[0], which is 10, and palette entry 10 is (10, 245, 7). Pixel
    // value 1 leads to entry 200 in the same way.
    EXPECT_EQ(canvas.At(0, 0), PixelRGB(10, 245, 7));
    EXPECT_EQ(canvas.At(1, 0), PixelRGB(200, 55, 7));
    // The former palette goes back first, so the palette is no longer selected when it is deleted.
    EXPECT_EQ(SelectPalette(canvas.Dc, former, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));

    // Counts just outside the range from 1 to 256 are refused.
    lp->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    lp->palNumEntries = 257;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
}

} // namespace
