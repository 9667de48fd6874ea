// What the frame-buffer writers share: the buffer's pixels as 8-bit RGB rows, grey levels, DIB rows, JPEG
// encoding into memory, and files that replace their target only once complete.
#pragma once

#include "platform/vki/RendBuf.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vki_fbuffer {

// Pixels top row first, three bytes R, G, B each.
struct RgbImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Raises the error through the kit's handler and returns its code.
int32_t Fail(const char* function, int32_t error, const std::string& message);

// Reads the buffer's pixels; with grayscale set every pixel becomes its grey level in all three channels.
// Fails for a null buffer or one without pixels (its window is closed).
int32_t TakePixels(vgl_FBuffer* fbuffer, const char* function, RgbImage& image);

// The grey level of a colour (Rec. 601 weights), rounded.
constexpr uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
    return uint8_t((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

// Bytes per 24-bit DIB row of a width: 3 per pixel, padded to 4.
constexpr uint32_t DibRowSize(int32_t width) {
    return ((24u * uint32_t(width) + 31u) / 32u) * 4u;
}
// The image as 24-bit DIB rows (B, G, R), bottom row first when bottomUp.
std::vector<uint8_t> DibRows(const RgbImage& image, bool bottomUp);

// Encodes a baseline JPEG; with grey, one channel taken from the red one (the image holds grey levels).
bool EncodeJpeg(const RgbImage& image, bool grey, int32_t quality, std::vector<uint8_t>& out,
                std::string& error);

// A file written under a temporary name beside its target and renamed over it by Commit, so that a failed
// write leaves an existing file untouched and no partial file behind. An unfinished file is removed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False (with the reason) when the target cannot be written or the temporary file cannot be made.
    bool Open(const std::string& target, std::string& error);
    // The open descriptor of the temporary file; Release hands it over (the new owner closes it).
    int Descriptor() const { return FFd; }
    int ReleaseDescriptor();
    // Writes bytes at the end.
    bool Write(const std::vector<uint8_t>& bytes, std::string& error);
    // Closes the file (if still held) and renames it over the target.
    bool Commit(std::string& error);

private:
    std::string FTarget, FTemp;
    int FFd = -1;
    unsigned FMode = 0666;
};

// Writes bytes as the whole new content of a file, through a ReplacingFile.
bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace vki_fbuffer
