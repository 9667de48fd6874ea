// Image lists: images of one size, kept as 32-bit pixels (0xAARRGGBB, rows top-down) and found by index.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // Changing the size drops every image.
    void SetSize(int32_t width, int32_t height);
    int32_t Count() const { return static_cast<int32_t>(FImages.size()); }

    // Adds one image of Width x Height pixels (raises for another size); returns its index.
    int32_t AddPixels(const std::vector<uint32_t>& pixels);
    // Cuts a strip of images side by side (width a multiple of Width) into the list; returns the first index.
    int32_t AddStrip(const std::vector<uint32_t>& pixels, int32_t stripWidth);
    const std::vector<uint32_t>& Pixels(int32_t index) const;
    void Delete(int32_t index);
    // Blends the image by its alpha over what the canvas shows at (x, y); a disabled image is drawn in
    // grey at half strength. Nothing for an index outside the list.
    void Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled = true) const;
    void Clear();
    TNotifyEvent OnChange;

private:
    void Changed();
    int32_t FWidth = 16;
    int32_t FHeight = 16;
    std::vector<std::vector<uint32_t>> FImages;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};

} // namespace vcl
