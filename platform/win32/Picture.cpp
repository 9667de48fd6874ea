// The picture value and its PNG form through libpng's simplified interface, which reports every decoding
// fault as a message instead of a long jump through our frames.
#include "platform/win32/Picture.h"

#include <png.h>

#include <cstring>
#include <memory>

// Implements a picture as one block of pixels, with checked access, and carries it to and from PNG
// files. The constructor sizes the block, and the pixel methods index it row by row. WritePng and
// ReadPng pass through a packed three-byte RGB buffer, and turn libpng's failures into PngError
// with the path and reason.
Picture::Picture(int32_t width, int32_t height, uint32_t fill) : Width(width), Height(height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("Picture: negative size " + std::to_string(width) + "x" +
                                    std::to_string(height));
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

uint32_t Picture::Pixel(int32_t x, int32_t y) const {
    if (!Contains(x, y))
        throw std::out_of_range("Picture: point " + std::to_string(x) + "," + std::to_string(y) +
                                " outside " + std::to_string(Width) + "x" + std::to_string(Height));
    // Rows follow each other without padding: in a picture 3 wide, point 2,1 is at 1 * 3 + 2 = 5.
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

void Picture::SetPixel(int32_t x, int32_t y, uint32_t pixel) {
    if (!Contains(x, y))
        throw std::out_of_range("Picture: point " + std::to_string(x) + "," + std::to_string(y) +
                                " outside " + std::to_string(Width) + "x" + std::to_string(Height));
    Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] = pixel;
}

// Only the row is checked, so the caller must keep its column below Width. The pointer goes stale
// once Pixels is resized.
uint32_t* Picture::Row(int32_t y) {
    if (y < 0 || y >= Height)
        throw std::out_of_range("Picture: row " + std::to_string(y) + " outside height " +
                                std::to_string(Height));
    return Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width);
}

const uint32_t* Picture::Row(int32_t y) const {
    // Shares the range check of the other form; nothing is written through the cast.
    return const_cast<Picture*>(this)->Row(y);
}

namespace {

// Frees libpng's state on every way out, including a PngError thrown between the two reading
// steps.
struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

std::string Reason(const png_image& image) {
    const std::string message = image.message;
    // libpng says only "Read Error" when the file ends early or cannot be read.
    if (message == "Read Error") return "the file is truncated or cannot be read";
    return message.empty() ? std::string("unknown error") : message;
}

} // namespace

void WritePng(const std::string& path, const Picture& picture) {
    if (picture.Empty()) throw PngError("WritePng: " + path + ": the picture is empty");
    // The fields are public and may disagree. libpng will read Height rows of Width * 3 bytes, so
    // the buffer has to be that long.
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height))
        throw PngError("WritePng: " + path + ": the pixel count does not match the size");

    std::vector<uint8_t> rgb(picture.Pixels.size() * 3);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        const uint32_t p = picture.Pixels[i];
        rgb[i * 3] = PixelRed(p);
        rgb[i * 3 + 1] = PixelGreen(p);
        rgb[i * 3 + 2] = PixelBlue(p);
    }

    png_image image;
    // libpng expects a zeroed structure with its version set. The guard comes after this, so that
    // it never frees through an uninitialised pointer.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.Width);
    image.height = static_cast<png_uint_32>(picture.Height);
    image.format = PNG_FORMAT_RGB;
    ImageGuard guard{&image};
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), picture.Width * 3, nullptr))
        throw PngError("WritePng: " + path + ": " + Reason(image));
}

Picture ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw PngError("ReadPng: " + path + ": " + Reason(image));

    // Only the header has been read, so an oversized picture is refused before its buffer is
    // allocated. 32768 x 2048 is exactly 1 << 26 pixels and passes; 32768 x 2049 does not.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(MaxPngSide) ||
        image.height > static_cast<png_uint_32>(MaxPngSide) ||
        int64_t{image.width} * int64_t{image.height} > MaxPngPixels)
        throw PngError("ReadPng: " + path + ": unsupported size " + std::to_string(image.width) + "x" +
                       std::to_string(image.height));

    // The first step filled in the file's own format; replacing it makes libpng convert grey,
    // palette or alpha images to RGB.
    image.format = PNG_FORMAT_RGB;
    // The side limit keeps this at 98304 or less, well within the signed stride taken below.
    const size_t stride = size_t{image.width} * 3;
    std::vector<uint8_t> rgb(stride * image.height);
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), static_cast<png_int_32>(stride), nullptr))
        throw PngError("ReadPng: " + path + ": " + Reason(image));

    Picture picture(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    for (size_t i = 0; i < picture.Pixels.size(); ++i)
        picture.Pixels[i] = PixelRGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    return picture;
}
