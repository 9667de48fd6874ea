// Texture images: decoded pictures in memory and the readers of the image files a texture is loaded from
// (JPEG through libjpeg, PNG through libpng, BMP through the window system's bitmap reader). The format is told
// by the file's first bytes, not by its name. Every reader checks the file against its own sizes and
// answers a truncated or corrupt file with EGLImageError; nothing is decoded past the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace glscene {

class EGLImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest image a reader accepts, so that a hostile header cannot ask for gigabytes.
constexpr int32_t MaxImageSide = 32768;
constexpr int64_t MaxImagePixels = int64_t{1} << 26;

// Pixels as R, G, B, A bytes, top row first.
struct TGLImageData {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
    // Bytes of pixel (x, y), y counted from the top.
    const uint8_t* At(int32_t x, int32_t y) const {
        return Pixels.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4;
    }
};

// Throw EGLImageError; `what` names the file (or "data") in the message.
TGLImageData DecodeJpeg(const uint8_t* data, size_t size, const std::string& what = "data");
TGLImageData DecodeBmp(const uint8_t* data, size_t size, const std::string& what = "data");
TGLImageData DecodePng(const uint8_t* data, size_t size, const std::string& what = "data");
// By the data's signature.
TGLImageData DecodeImage(const uint8_t* data, size_t size, const std::string& what = "data");
TGLImageData ReadImageFile(const std::string& fileName);

// A texture's picture. Copies share the pixels; a loaded picture is never changed in place, so an image
// that was uploaded once stays valid for as long as a copy holds it.
class TGLPicture {
public:
    bool Empty() const { return !FData || FData->Width == 0 || FData->Height == 0; }
    int32_t Width() const { return FData ? FData->Width : 0; }
    int32_t Height() const { return FData ? FData->Height : 0; }
    const std::shared_ptr<const TGLImageData>& Data() const { return FData; }

    // Loads the file; on failure throws EGLImageError and keeps the picture it had.
    void LoadFromFile(const std::string& fileName);
    void Assign(TGLImageData data);
    void Clear() { FData.reset(); }

    bool operator==(const TGLPicture& other) const { return FData == other.FData; }

private:
    std::shared_ptr<const TGLImageData> FData;
};

} // namespace glscene
