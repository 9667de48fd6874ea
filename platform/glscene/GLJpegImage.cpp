// JPEG decoding through libjpeg. Its error exit jumps back here instead of ending the process, and its
// warnings (a file that ends early is only a warning to libjpeg) count as errors: a damaged texture is
// refused rather than shown half grey.
#include "platform/glscene/GLGraphics.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace glscene {

namespace {

struct ErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
    if (level < 0) ErrorExit(info); // a warning: corrupt or missing data
}

// The libjpeg part, free of objects with destructors between setjmp and the jumps: returns false with the
// message on failure.
bool Decode(const uint8_t* data, size_t size, TGLImageData& out, std::vector<uint8_t>& row, char* message) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.Public);
    err.Public.error_exit = ErrorExit;
    err.Public.emit_message = EmitMessage;
    err.Message[0] = 0;
    if (setjmp(err.Jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.Message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > MaxImageSide ||
        info.image_height > MaxImageSide ||
        int64_t{info.image_width} * int64_t{info.image_height} > MaxImagePixels) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", "the image is too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", "unexpected colour components");
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.Width = static_cast<int32_t>(info.output_width);
    out.Height = static_cast<int32_t>(info.output_height);
    out.Pixels.resize(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height) * 4);
    row.resize(static_cast<size_t>(out.Width) * 3);
    while (info.output_scanline < info.output_height) {
        const size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            std::snprintf(message, JMSG_LENGTH_MAX, "%s", "the image data ends early");
            jpeg_destroy_decompress(&info);
            return false;
        }
        uint8_t* dst = out.Pixels.data() + y * static_cast<size_t>(out.Width) * 4;
        for (int32_t x = 0; x < out.Width; ++x) {
            dst[x * 4 + 0] = row[static_cast<size_t>(x) * 3 + 0];
            dst[x * 4 + 1] = row[static_cast<size_t>(x) * 3 + 1];
            dst[x * 4 + 2] = row[static_cast<size_t>(x) * 3 + 2];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

TGLImageData DecodeJpeg(const uint8_t* data, size_t size, const std::string& what) {
    if (data == nullptr || size < 2) throw EGLImageError("JPEG image " + what + " is empty");
    TGLImageData out;
    std::vector<uint8_t> row;
    char message[JMSG_LENGTH_MAX] = {};
    if (!Decode(data, size, out, row, message))
        throw EGLImageError("JPEG image " + what + " cannot be read: " + message);
    return out;
}

} // namespace glscene
