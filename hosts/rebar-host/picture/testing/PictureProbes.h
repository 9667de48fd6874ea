// What the picture tests look for in a picture of a building: the colours of the sample's colour table
// under the picture's lights, and probes that check the pixel where a world point lands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "hosts/rebar-host/picture/BuildingPicture.h"

namespace rebarhost::probes {

inline bool IsWall(uint32_t c) { // blue
    return PixelBlue(c) > 120 && PixelRed(c) < 60 && PixelGreen(c) < 60;
}
inline bool IsDoor(uint32_t c) { // yellow
    return PixelRed(c) > 120 && PixelGreen(c) > 120 && PixelBlue(c) < 60;
}
inline bool IsWindow(uint32_t c) { // cyan
    return PixelGreen(c) > 120 && PixelBlue(c) > 120 && PixelRed(c) < 60;
}
inline bool IsAxis(uint32_t c) { // lines are not lit: the table's pure red
    return PixelRed(c) > 200 && PixelGreen(c) < 40 && PixelBlue(c) < 40;
}
inline bool IsBackground(uint32_t c) {
    return c == TBuildingPicture::BackgroundPixel;
}
inline bool IsNotWall(uint32_t c) {
    return !IsWall(c);
}

// The box grown by By metres on every side.
inline TWorldBox Grown(TWorldBox B, double By) {
    B.Min = B.Min - glscene::TVector3{By, By, By};
    B.Max = B.Max + glscene::TVector3{By, By, By};
    return B;
}

struct Probe {
    const char* What;
    glscene::TVector3 At;
    bool (*Expect)(uint32_t);
};

// Each probe's point, where the last picture of P put it, shows what the probe expects.
inline void ExpectProbes(TBuildingPicture& P, const Picture& Pic, std::initializer_list<Probe> Probes) {
    for (const Probe& p : Probes) {
        const auto [x, y] = P.PixelOf(p.At);
        ASSERT_TRUE(Pic.Contains(x, y)) << p.What;
        EXPECT_TRUE(p.Expect(Pic.Pixel(x, y))) << p.What << ": " << std::hex << Pic.Pixel(x, y);
    }
}

} // namespace rebarhost::probes
