// Fuzz target for the PNG reader: whatever the bytes of the file, reading either fails with the reader's
// error or gives a picture within the sizes it accepts, with every pixel there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a file: one per process, written again for every input.
    static const std::string path = "/tmp/png-fuzz-" + std::to_string(::getpid()) + ".png";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    try {
        const Picture p = ReadPng(path);
        if (p.Width < 1 || p.Height < 1 || p.Width > MaxPngSide || p.Height > MaxPngSide ||
            p.Pixels.size() != static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height))
            std::abort();
    } catch (const PngError&) {
    }
    return 0;
}
