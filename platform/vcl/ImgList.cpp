// Image lists.
#include "platform/vcl/ImgList.h"

namespace vcl {

void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomImageList::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) throw EInvalidOperation("Invalid image size");
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    FImages.clear();
    Changed();
}

int32_t TCustomImageList::AddPixels(const std::vector<uint32_t>& pixels) {
    if (pixels.size() != static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight))
        throw EInvalidOperation("Invalid image size");
    FImages.push_back(pixels);
    Changed();
    return Count() - 1;
}

int32_t TCustomImageList::AddStrip(const std::vector<uint32_t>& pixels, int32_t stripWidth) {
    if (stripWidth <= 0 || stripWidth % FWidth != 0 ||
        pixels.size() != static_cast<size_t>(stripWidth) * static_cast<size_t>(FHeight))
        throw EInvalidOperation("Invalid image size");
    const int32_t first = Count();
    for (int32_t x0 = 0; x0 < stripWidth; x0 += FWidth) {
        std::vector<uint32_t> image(static_cast<size_t>(FWidth) * FHeight);
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x)
                image[static_cast<size_t>(y) * FWidth + x] =
                    pixels[static_cast<size_t>(y) * stripWidth + x0 + x];
        FImages.push_back(std::move(image));
    }
    Changed();
    return first;
}

const std::vector<uint32_t>& TCustomImageList::Pixels(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EListError("Image index out of bounds (" + IntToStr(index) + ")");
    return FImages[index];
}

void TCustomImageList::Delete(int32_t index) {
    if (index < 0 || index >= Count())
        throw EListError("Image index out of bounds (" + IntToStr(index) + ")");
    FImages.erase(FImages.begin() + index);
    Changed();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Changed();
}

} // namespace vcl
