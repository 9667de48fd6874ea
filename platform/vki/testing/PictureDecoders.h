// Reading pictures back with the real decoders (libjpeg, libtiff, giflib; BMP and DIB by their byte
// layout), for tests that check what a writer put into a file.
#pragma once

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Picture.h"

namespace vki_testing {

// Turns picture files into Picture objects with the top row first, so that tests can compare
// pixels whatever the format. JPEG, TIFF and GIF go through their libraries, while BMP is checked
// by hand and passed to the DIB row reader. Failure is mostly reported by an empty Picture, or by
// ok being false for a GIF. A path that cannot be opened gives no bytes here, which DecodeBmp then
// refuses as too short.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ---- decoders ---------------------------------------------------------------------------------------------

struct JpegDecodeError {
    // Has to stay the first member: libjpeg hands back a pointer to this part, and OnDecodeError
    // casts it to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in RunDecode,
// which cleans up and reports false.
inline void OnDecodeError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegDecodeError*>(info->err)->jump, 1);
}
// Holds all that changes during a decode outside RunDecode's own frame. Locals changed after
// setjmp would be indeterminate after the jump, and a vector created there would have its
// destructor skipped.
struct JpegDecodeJob {
    jpeg_decompress_struct info;
    JpegDecodeError error;
    std::vector<uint8_t> pixels;
    int components = 0;
    uint32_t width = 0, height = 0;
};
inline bool RunDecode(JpegDecodeJob* job, const std::vector<uint8_t>* bytes) {
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = OnDecodeError;
    // The jump target must be set before the first libjpeg call that can fail.
    if (setjmp(job->error.jump)) {
        jpeg_destroy_decompress(&job->info);
        return false;
    }
    jpeg_create_decompress(&job->info);
    // libjpeg reads from the caller's bytes without copying them, so they must outlive the decode.
    jpeg_mem_src(&job->info, bytes->data(), static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(&job->info, TRUE);
    jpeg_start_decompress(&job->info);
    job->components = job->info.output_components;
    job->width = job->info.output_width;
    job->height = job->info.output_height;
    job->pixels.resize(size_t(job->width) * job->height * size_t(job->components));
    // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and selects
    // the next destination row.
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW row =
            job->pixels.data() + size_t(job->info.output_scanline) * job->width * size_t(job->components);
        jpeg_read_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    return true;
}
// A JPEG from memory; components receives 1 (grey) or 3. An empty picture for bytes libjpeg refuses.
inline Picture DecodeJpeg(const std::vector<uint8_t>& bytes, int* components = nullptr) {
    auto job = std::make_unique<JpegDecodeJob>();
    if (!RunDecode(job.get(), &bytes)) return Picture();
    Picture p(int32_t(job->width), int32_t(job->height));
    for (size_t i = 0; i < p.Pixels.size(); ++i) {
        const uint8_t* c = &job->pixels[i * size_t(job->components)];
        // A grey sample is repeated in all three channels, so grey and colour files compare alike.
        p.Pixels[i] = job->components == 1 ? PixelRGB(c[0], c[0], c[0]) : PixelRGB(c[0], c[1], c[2]);
    }
    if (components) *components = job->components;
    return p;
}

// 24-bit DIB rows, bottom-up when the height is positive.
inline Picture FromDib(const uint8_t* bits, int32_t width, int32_t height) {
    const int32_t h = std::abs(height);
    // Rows are padded to a multiple of 4 bytes: width 2 needs 6 bytes and takes (6 + 3) / 4 * 4 =
    // 8.
    const size_t row = ((size_t(width) * 3 + 3) / 4) * 4;
    Picture p(width, h);
    for (int32_t y = 0; y < h; ++y) {
        // For a positive height of 4, picture row 0 comes from stored row 3; a negative height
        // reads the rows in stored order.
        const uint8_t* r = bits + row * size_t(height > 0 ? h - 1 - y : y);
        for (int32_t x = 0; x < width; ++x, r += 3)
            p.SetPixel(x, y, PixelRGB(r[2], r[1], r[0]));
    }
    return p;
}

// Reads a little-endian number; at() throws std::out_of_range when the four bytes are not all
// there.
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

inline Picture DecodeBmp(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the header fields read
    // below exist. The size written in the file must match its real length exactly.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size()) return Picture();
    const int32_t w = int32_t(U32(b, 18)), h = int32_t(U32(b, 22));
    // The word at 26 holds the plane count in its low half and the bit depth in its high half,
    // hence the shift. Only an uncompressed 24-bit picture with a 40-byte header passes.
    if (U32(b, 14) != 40 || (U32(b, 26) >> 16) != 24 || U32(b, 30) != 0) return Picture();
    if (b.size() < U32(b, 10) + ((size_t(w) * 3 + 3) / 4) * 4 * size_t(std::abs(h))) return Picture();
    return FromDib(b.data() + U32(b, 10), w, h);
}

inline Picture DecodeTiff(const std::string& path, uint16_t* samples = nullptr) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return Picture();
    uint32_t w = 0, h = 0;
    uint16_t spp = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    std::vector<uint32_t> raster(size_t(w) * h);
    Picture p;
    // Lets libtiff convert whatever layout the file has to packed RGBA with the top row first. The
    // final 0 asks it to carry on after a read error instead of stopping.
    if (TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        p = Picture(int32_t(w), int32_t(h));
        for (size_t i = 0; i < raster.size(); ++i)
            p.Pixels[i] = PixelRGB(uint8_t(TIFFGetR(raster[i])), uint8_t(TIFFGetG(raster[i])),
                                   uint8_t(TIFFGetB(raster[i])));
    }
    // Set from the file's tag even when the pixels could not be read; only a file that fails to
    // open leaves it untouched.
    if (samples) *samples = spp;
    TIFFClose(tiff);
    return p;
}

// frames and controls run in parallel: entry i of both belongs to image i of the file.
struct GifContent {
    bool ok = false;
    int32_t width = 0, height = 0;
    std::vector<Picture> frames;
    std::vector<GraphicsControlBlock> controls;
    int loops = -1; // -1: no loop block
};

inline GifContent DecodeGif(const std::string& path) {
    GifContent g;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return g;
    // DGifSlurp loads all images at once; if it fails, ok stays false and the lists stay empty.
    if (DGifSlurp(gif) == GIF_OK) {
        g.ok = true;
        g.width = gif->SWidth;
        g.height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // A frame's own colour map takes precedence over the one shared by the file.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            // A frame keeps its own size and is not composed onto the screen area, so it may be
            // smaller than width by height.
            Picture p(image.ImageDesc.Width, image.ImageDesc.Height);
            for (size_t k = 0; k < p.Pixels.size(); ++k) {
                const GifColorType c = map->Colors[image.RasterBits[k]];
                p.Pixels[k] = PixelRGB(c.Red, c.Green, c.Blue);
            }
            g.frames.push_back(std::move(p));
            GraphicsControlBlock gcb{};
            gcb.DelayTime = -1;
            DGifSavedExtensionToGCB(gif, i, &gcb);
            g.controls.push_back(gcb);
            // The loop count sits in the block after the application name, so blocks are examined
            // in pairs and the last one cannot start a pair.
            for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& app = image.ExtensionBlocks[e];
                const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
                // The count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
                if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                    std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 && sub.Bytes[0] == 1)
                    g.loops = sub.Bytes[1] | sub.Bytes[2] << 8;
            }
        }
    }
    // Frees the saved images and maps, so everything returned has been copied out before this.
    DGifCloseFile(gif, &error);
    return g;
}

} // namespace vki_testing
