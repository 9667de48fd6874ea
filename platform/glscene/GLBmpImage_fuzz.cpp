// Any bytes given to the BMP reader either decode to a picture of the size its header gives or raise
// EGLImageError; the window system's DIB code underneath never reads past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/glscene/GLGraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const glscene::TGLImageData image = glscene::DecodeBmp(data, size);
        if (image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4)
            std::abort();
    } catch (const glscene::EGLImageError&) {
    }
    return 0;
}
