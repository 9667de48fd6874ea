// Image lists.
#include "platform/vcl/ImgList.h"

namespace vcl {

// Keeps a list of equally sized images and blends one of them onto a canvas. Each stored buffer
// holds FWidth * FHeight pixels, because both ways of adding check the size first and a new size
// empties the list. Draw relies on this and indexes the pixels without another size check. The
// methods that alter the list end in Changed, so an OnChange handler sees the new state.
void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomImageList::SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) throw EInvalidOperation("Invalid image size");
    // Setting the current size again must return before the clear, or it would drop the images.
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
    // With 16 x 16 images a 48-wide strip needs 768 pixels and gives three images; a width of 40
    // is refused. The check precedes any adding, so a refused strip leaves the list as it was.
    if (stripWidth <= 0 || stripWidth % FWidth != 0 ||
        pixels.size() != static_cast<size_t>(stripWidth) * static_cast<size_t>(FHeight))
        throw EInvalidOperation("Invalid image size");
    const int32_t first = Count();
    for (int32_t x0 = 0; x0 < stripWidth; x0 += FWidth) {
        std::vector<uint32_t> image(static_cast<size_t>(FWidth) * FHeight);
        // Strip rows lie stripWidth apart. In that 48-wide strip, pixel (2, 1) of the second image
        // is read from 48 + 16 + 2 = 66 and stored at 16 + 2 = 18.
        for (int32_t y = 0; y < FHeight; ++y)
            for (int32_t x = 0; x < FWidth; ++x)
                image[static_cast<size_t>(y) * FWidth + x] =
                    pixels[static_cast<size_t>(y) * stripWidth + x0 + x];
        FImages.push_back(std::move(image));
    }
    Changed();
    return first;
}

// The reference points into the list, so it must not be kept across adding, deleting or clearing.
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

void TCustomImageList::Draw(TCanvas* canvas, int32_t x, int32_t y, int32_t index, bool enabled) const {
    if (!canvas || index < 0 || index >= Count()) return;
    const std::vector<uint32_t>& image = FImages[static_cast<size_t>(index)];
    // What lies under the image is read back, mixed with the image and put down again in one copy.
    TBitmap mix;
    mix.SetSize(FWidth, FHeight);
    const HDC dest = canvas->Handle();
    BitBlt(mix.Canvas()->Handle(), 0, 0, FWidth, FHeight, dest, x, y, SRCCOPY);
    for (int32_t row = 0; row < FHeight; ++row) {
        uint32_t* line = mix.ScanLine(row);
        for (int32_t col = 0; col < FWidth; ++col) {
            const uint32_t src = image[static_cast<size_t>(row) * FWidth + col];
            uint32_t a = src >> 24;
            uint32_t r = (src >> 16) & 0xFF, g = (src >> 8) & 0xFF, b = src & 0xFF;
            if (!enabled) {
                // The weights add up to 100, so white stays 255, while pure red becomes 76.
                const uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
                r = g = b = grey;
                a /= 2;
            }
            const uint32_t under = line[col];
            // Adding 127 rounds to the nearest value. Alpha 255 gives exactly the source and alpha
            // 0 exactly the background.
            const auto blend = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
            line[col] = (blend(r, (under >> 16) & 0xFF) << 16) | (blend(g, (under >> 8) & 0xFF) << 8) |
                        blend(b, under & 0xFF);
        }
    }
    BitBlt(dest, x, y, FWidth, FHeight, mix.Canvas()->Handle(), 0, 0, SRCCOPY);
}

} // namespace vcl
