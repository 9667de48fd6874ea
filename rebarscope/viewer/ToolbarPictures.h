// The viewer window's button pictures, 20 x 20, drawn in code. By index: 0-9 the standard views (top,
// bottom, left, right, front, back, south-west, south-east, north-east, north-west), 10-14 unused (blank),
// 15 select, 16 zoom in a step, 17 free zoom, 18 zoom out a step, 19 pan, 20 zoom all, 21 zoom window,
// 22 turn about the vertical axis, 23 about the horizontal axis, 24 free rotation, 25 turn, 26 the current
// floor, 27 the whole building, 28 element materials, 29 element hints, 30 lights, 31 choose floors,
// 32 close, 33 camera path, 34 play, 35 pause, 36 print.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/ImgList.h"

namespace rebarscope {

constexpr int32_t ToolbarPictureSize = 20;
constexpr int32_t ToolbarPictureCount = 37;

// The picture of an index (0xAARRGGBB, rows top-down); blank outside 0 .. ToolbarPictureCount - 1.
std::vector<uint32_t> ToolbarPicture(int32_t Index);
// Adds every picture, in index order, to a list of 20 x 20 pictures.
void AddToolbarPictures(vcl::TCustomImageList* List);

} // namespace rebarscope
