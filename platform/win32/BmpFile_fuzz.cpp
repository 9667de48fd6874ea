// Any bytes given to the bitmap reader, as a file or as a packed DIB, either decode to a picture of the size
// its header gives, within the side limit, or raise BmpError; nothing is read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win32/BmpFile.h"

namespace {

void Check(const win32::BmpImage& image) {
    const Picture& p = image.Pixels;
    if (p.Width <= 0 || p.Height <= 0 || p.Width > win32::MaxBmpSide || p.Height > win32::MaxBmpSide ||
        p.Pixels.size() != static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height))
        std::abort();
    for (uint32_t pixel : p.Pixels)
        if (pixel > 0xFFFFFF) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Check(win32::DecodeBmp(data, size));
    } catch (const win32::BmpError&) {
    }
    try {
        Check(win32::DecodePackedDib(data, size));
    } catch (const win32::BmpError&) {
    }
    return 0;
}
