// A colour map: a numbered table of RGB colours (0 to 1) that glyphs, triads and colour keys index.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t VIS_COLORMAP_RGB = 1;

struct vis_ColorMap {
    // Sets the type (VIS_COLORMAP_RGB) and the number of colours (all black).
    void Define(int32_t type, int32_t count);
    void Inq(int32_t* type, int32_t* count) const;
    int32_t Count() const { return int32_t(FColors.size() / 3); }
    // count colours from index on; indices outside 0 ... Count() - 1 raise an error and change nothing.
    void SetRGB(int32_t count, int32_t index, const float (*rgb)[3]);
    void GetRGB(int32_t count, int32_t index, float (*rgb)[3]) const;

private:
    bool CheckRange(int32_t count, int32_t index, const char* function) const;
    int32_t FType = VIS_COLORMAP_RGB;
    std::vector<float> FColors;
};

vis_ColorMap* vis_ColorMapBegin();
void vis_ColorMapEnd(vis_ColorMap* map);
