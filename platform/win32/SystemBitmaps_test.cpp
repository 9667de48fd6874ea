// The system's check-box bitmap: twelve faces of one size, the ticked ones with ink the plain ones lack.
#include <gtest/gtest.h>

#include "platform/win32/Resource.h"

namespace {

TEST(SystemBitmaps, CheckBoxesAreFourByThreeFacesAndTheTickedOnesHoldTheirMark) {
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    ASSERT_NE(b, nullptr);
    DIBSECTION ds{};
    ASSERT_GT(GetObject(b, sizeof ds, &ds), 0);
    ASSERT_EQ(ds.dsBm.bmWidth % 4, 0);
    ASSERT_EQ(ds.dsBm.bmHeight % 3, 0);
    const int w = ds.dsBm.bmWidth / 4, h = ds.dsBm.bmHeight / 3;
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 13);
    const auto* px = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    // Dark pixels in the middle of a cell, away from its frame.
    auto ink = [&](int col, int row) {
        int n = 0;
        for (int y = row * h + 3; y < row * h + h - 3; ++y)
            for (int x = col * w + 3; x < col * w + w - 3; ++x) {
                const uint32_t p = px[y * ds.dsBm.bmWidth + x] & 0xFFFFFF;
                if ((p >> 16 & 0xFF) < 100 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100) ++n;
            }
        return n;
    };
    EXPECT_EQ(ink(0, 0), 0);
    EXPECT_GT(ink(1, 0), 4);
    DeleteObject(b);
    // Only a null module handle reaches the system's bitmaps.
    EXPECT_EQ(LoadBitmap(reinterpret_cast<HINSTANCE>(0x400000), MAKEINTRESOURCE(OBM_CHECKBOXES)), nullptr);
}

} // namespace
