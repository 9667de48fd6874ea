// BMP textures through the window system's bitmap reader, which checks the file against its size.
#include "platform/glscene/GLGraphics.h"

#include "platform/win32/BmpFile.h"

namespace glscene {

// Turns BMP bytes into an RGBA texture image: the window system's reader decodes them to packed
// pixels, which are unpacked in the same order, and its errors leave as EGLImageError.
TGLImageData DecodeBmp(const uint8_t* data, size_t size, const std::string& what) {
    win32::BmpImage image;
    try {
        image = win32::DecodeBmp(data, size, what);
    } catch (const win32::BmpError& e) {
        throw EGLImageError(e.what());
    }
    const Picture& p = image.Pixels;
    // Widened before multiplying: 65536 x 65536 does not fit in 32 bits.
    if (int64_t{p.Width} * int64_t{p.Height} > MaxImagePixels)
        throw EGLImageError("BMP image " + what + " has a bad size");
    TGLImageData out;
    out.Width = p.Width;
    out.Height = p.Height;
    out.Pixels.resize(p.Pixels.size() * 4);
    for (size_t i = 0; i < p.Pixels.size(); ++i) {
        const uint32_t pixel = p.Pixels[i];
        // Four bytes per pixel, so pixel 2 fills bytes 8 to 11.
        out.Pixels[i * 4 + 0] = PixelRed(pixel);
        out.Pixels[i * 4 + 1] = PixelGreen(pixel);
        out.Pixels[i * 4 + 2] = PixelBlue(pixel);
        // Alpha is set opaque, not taken from the source pixel.
        out.Pixels[i * 4 + 3] = 255;
    }
    return out;
}

} // namespace glscene
