// Fuzz target for the icon reader: whatever the bytes, reading either fails with EInvalidGraphic or gives
// an icon of at least one image whose size is that of a directory entry.
#include <cstdlib>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vcl::TIcon icon;
    try {
        icon.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vcl::EInvalidGraphic&) {
        if (!icon.Empty()) std::abort();
        return 0;
    }
    if (icon.ImageCount() < 1 || icon.Width() < 1 || icon.Width() > 256 || icon.Height() < 1 ||
        icon.Height() > 256)
        std::abort();
    return 0;
}
