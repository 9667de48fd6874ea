// The process's resource table and the bitmap loader over its packed bitmaps, with bad bytes refused.
#include "platform/win32/Resource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds hand-built device-independent bitmaps into the resource table and reads the loaded pixels
// back. Packed lays a header and its tail (colour table and rows) end to end, as a packed bitmap
// lies in memory; the result is registered under a name, loaded with LoadBitmap and sampled
// through PixelAt. The second test uses the same path with bytes that contradict their header and
// expects a null handle.
std::vector<uint8_t> Packed(BITMAPINFOHEADER h, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> bytes(sizeof h + tail.size());
    std::memcpy(bytes.data(), &h, sizeof h);
    for (size_t i = 0; i < tail.size(); ++i)
        bytes[sizeof h + i] = tail[i];
    return bytes;
}

uint32_t PixelAt(HBITMAP b, int x, int y) {
    // Indexes the bits as top-down rows of 32-bit pixels without padding, so it suits only bitmaps
    // loaded in that form. The mask drops the unused top byte.
    DIBSECTION ds{};
    GetObject(b, sizeof ds, &ds);
    return static_cast<const uint32_t*>(ds.dsBm.bmBits)[y * ds.dsBm.bmWidth + x] & 0xFFFFFF;
}

TEST(ResourceTest, BitmapsLoadByNameInEveryFormatTheyAreStoredIn) {
    win32::RegisterBitmapResource("TESTPIC", 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    HBITMAP b = LoadBitmap(nullptr, "testpic"); // names ignore case
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelAt(b, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(b, 1, 0), 0x00FF00u);
    EXPECT_EQ(PixelAt(b, 0, 1), 0x0000FFu);
    DeleteObject(b);
    HRSRC r = FindResource(nullptr, "TESTPIC", RT_BITMAP);
    ASSERT_NE(r, nullptr);
    // A 40-byte header followed by two rows of 8 bytes each.
    EXPECT_EQ(SizeofResource(nullptr, r), 40u + 2 * 8);
    EXPECT_EQ(FindResource(nullptr, "TESTPIC", RT_RCDATA), nullptr);

    // One bit per pixel with a two-colour table, top-down.
    BITMAPINFOHEADER mono;
    mono.biWidth = 3;
    mono.biHeight = -1;
    mono.biBitCount = 1;
    // The first eight bytes are the colour table, black then white. 0xA0 is 1010 0000 in binary,
    // so the three pixels read 1, 0, 1 from the high bit down; three more bytes pad the row to
    // four.
    win32::RegisterResource(RT_BITMAP, "MONO", Packed(mono, {0, 0, 0, 0, 255, 255, 255, 0, 0xA0, 0, 0, 0}));
    b = LoadBitmap(nullptr, "MONO");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelAt(b, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(b, 1, 0), 0x000000u);
    EXPECT_EQ(PixelAt(b, 2, 0), 0xFFFFFFu);
    DeleteObject(b);
}

TEST(ResourceTest, BadBitmapBytesLoadNothing) {
    BITMAPINFOHEADER h;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biBitCount = 24;
    // SHORT has 10 bytes where four rows of 12 are needed; HEADERONLY stops after 20 of the
    // header's 40 bytes.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"SHORT", Packed(h, std::vector<uint8_t>(10))},
        {"HEADERONLY", std::vector<uint8_t>(20)},
        {"WIDE",
         [] {
             BITMAPINFOHEADER w;
             // At three bytes a pixel this row needs 3 * 2^30 bytes, more than a signed 32-bit
             // size can hold.
             w.biWidth = 1 << 30;
             w.biHeight = 1;
             w.biBitCount = 24;
             return Packed(w, {});
         }()},
        {"ODDBITS",
         [] {
             BITMAPINFOHEADER w;
             w.biWidth = 1;
             w.biHeight = 1;
             // 64 bytes are plenty for one pixel, so only the depth can be the reason for refusal.
             w.biBitCount = 7;
             return Packed(w, std::vector<uint8_t>(64));
         }()},
    };
    for (const auto& c : cases) {
        win32::RegisterResource(RT_BITMAP, c.Name, c.Bytes);
        EXPECT_EQ(LoadBitmap(nullptr, c.Name), nullptr) << c.Name;
    }
    EXPECT_EQ(LoadBitmap(nullptr, "NOSUCHNAME"), nullptr);
}

} // namespace
