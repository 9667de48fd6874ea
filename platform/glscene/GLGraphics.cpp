// Texture pictures, PNG decoding and the choice of reader by the file's signature.
#include "platform/glscene/GLGraphics.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace glscene {

namespace {

// The length is tested first, so memcmp never reads past a short buffer; an empty file matches no
// signature.
bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
}

// The largest file read whole into memory for decoding.
constexpr std::streamoff MaxImageFileBytes = std::streamoff{1} << 30;

} // namespace

TGLImageData DecodePng(const uint8_t* data, size_t size, const std::string& what) {
    // libpng expects the structure zeroed and its version set before reading begins.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The simplified reader reports every fault through its return value and the message.
    if (!png_image_begin_read_from_memory(&image, data, size))
        throw EGLImageError("PNG image " + what + " cannot be read: " + image.message);
    // The product is taken in 64 bits because a picture may pass both side limits and still be too
    // big: 32768 x 32768 is 2^30 pixels, while 8192 x 8192 is exactly 2^26 and is accepted.
    if (image.width == 0 || image.height == 0 || image.width > MaxImageSide || image.height > MaxImageSide ||
        int64_t{image.width} * int64_t{image.height} > MaxImagePixels) {
        png_image_free(&image);
        throw EGLImageError("PNG image " + what + " is too large");
    }
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer from it: four
    // bytes a pixel, so 64 for a 4 x 4 picture. The stride of 0 given below means rows packed
    // without gaps, top row first, as TGLImageData keeps them.
    image.format = PNG_FORMAT_RGBA;
    TGLImageData out;
    out.Width = static_cast<int32_t>(image.width);
    out.Height = static_cast<int32_t>(image.height);
    out.Pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EGLImageError("PNG image " + what + " is damaged: " + message);
    }
    return out;
}

TGLImageData DecodeImage(const uint8_t* data, size_t size, const std::string& what) {
    if (StartsWith(data, size, "\xFF\xD8", 2)) return DecodeJpeg(data, size, what);
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return DecodePng(data, size, what);
    if (StartsWith(data, size, "BM", 2)) return DecodeBmp(data, size, what);
    throw EGLImageError("Image " + what + " is not a JPEG, PNG or BMP file");
}

TGLImageData ReadImageFile(const std::string& fileName) {
    // Opening at the end lets tellg give the length, which is checked before the buffer is
    // allocated.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) throw EGLImageError("Image file " + fileName + " cannot be opened");
    const std::streamoff length = in.tellg();
    if (length < 0 || length > MaxImageFileBytes)
        throw EGLImageError("Image file " + fileName + " is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    // An empty file passes this read of zero bytes and is refused by DecodeImage, since it has no
    // signature.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        throw EGLImageError("Image file " + fileName + " cannot be read");
    return DecodeImage(bytes.data(), bytes.size(), fileName);
}

void TGLPicture::LoadFromFile(const std::string& fileName) {
    // FData is replaced only after reading and decoding have succeeded, so an exception leaves the
    // old pointer in place. Copies of this picture go on holding the old pixels.
    FData = std::make_shared<const TGLImageData>(ReadImageFile(fileName));
}

void TGLPicture::Assign(TGLImageData data) {
    // Both sides are known to be positive before they are cast to size_t; a negative one would
    // turn into a huge count.
    if (data.Width <= 0 || data.Height <= 0 ||
        data.Pixels.size() != static_cast<size_t>(data.Width) * static_cast<size_t>(data.Height) * 4)
        throw EGLImageError("A picture needs width x height x 4 bytes");
    FData = std::make_shared<const TGLImageData>(std::move(data));
}

} // namespace glscene
