// Colour table storage with range checks.
#include "platform/vki/ColorMap.h"

#include "platform/vki/Error.h"

#include <cstddef>

// Holds RGB colours in one flat float array, three floats per colour, and copies runs of them in
// and out. Define sizes the array and has to come first, since a new map has no entries; SetRGB
// and GetRGB then pass CheckRange before they touch it. The caller owns the map from
// vis_ColorMapBegin until vis_ColorMapEnd.
vis_ColorMap* vis_ColorMapBegin() {
    return new vis_ColorMap;
}
void vis_ColorMapEnd(vis_ColorMap* map) {
    delete map;
}

void vis_ColorMap::Define(int32_t type, int32_t count) {
    if (type != VIS_COLORMAP_RGB) {
        vut_ErrorRaise("vis_ColorMapDef", VUT_EBADENUM, "colour map type must be 1");
        return;
    }
    if (count < 0 || count > 1000000) {
        vut_ErrorRaise("vis_ColorMapDef", VUT_EVALUE, "colour count out of range");
        return;
    }
    FType = type;
    // Earlier colours are lost even when the count stays the same.
    FColors.assign(size_t(count) * 3, 0.0f);
}

void vis_ColorMap::Inq(int32_t* type, int32_t* count) const {
    if (type) *type = FType;
    if (count) *count = Count();
}

bool vis_ColorMap::CheckRange(int32_t count, int32_t index, const char* function) const {
    // The sum is taken in 64 bits so that a large index plus count cannot wrap. With 5 colours,
    // index 3 and count 2 pass (5 > 5 is false), while count 3 gives 6 and fails.
    if (count < 0 || index < 0 || int64_t(index) + count > Count()) {
        vut_ErrorRaise(function, VUT_EVALUE, "colour index out of range");
        return false;
    }
    return true;
}

void vis_ColorMap::SetRGB(int32_t count, int32_t index, const float (*rgb)[3]) {
    if (!rgb) {
        vut_ErrorRaise("vis_ColorMapSetRGB", VUT_ENULLOBJECT, "null colours");
        return;
    }
    if (!CheckRange(count, index, "vis_ColorMapSetRGB")) return;
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            FColors[size_t(index + i) * 3 + c] = rgb[i][c];
}

void vis_ColorMap::GetRGB(int32_t count, int32_t index, float (*rgb)[3]) const {
    if (!rgb) {
        vut_ErrorRaise("vis_ColorMapGetRGB", VUT_ENULLOBJECT, "null colours");
        return;
    }
    if (!CheckRange(count, index, "vis_ColorMapGetRGB")) return;
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i][c] = FColors[size_t(index + i) * 3 + c];
}
