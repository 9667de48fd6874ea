// GIF pictures and animations through giflib. A frame is encoded into memory as a complete small GIF; the
// first frame becomes the file, and each later frame's blocks (control block, image) are spliced in front of
// the file's one-byte trailer, which is written again behind them. So the file is a complete GIF after every
// call, and an animation needs no closing call.
#include "platform/vki/FBuffer.h"

#include "platform/vki/Error.h"
#include "platform/vki/FBufferEncode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <unistd.h>

using namespace vki_fbuffer;

namespace {
constexpr uint8_t Trailer = 0x3B;
constexpr size_t HeaderSize = 13; // signature and logical screen, without a global colour table

// The picture as palette indices.
struct Indexed {
    std::vector<GifPixelType> pixels;
    std::vector<GifColorType> colours;
};

// Grey pictures get the 256 grey levels. A picture of at most 256 colours keeps them exactly (a flat-shaded
// view usually has few); others are reduced by giflib's median-cut quantiser.
bool MakePalette(const RgbImage& image, bool grey, Indexed& out, std::string& error) {
    const size_t n = size_t(image.width) * size_t(image.height);
    out.pixels.resize(n);
    if (grey) {
        out.colours.resize(256);
        for (int i = 0; i < 256; ++i)
            out.colours[size_t(i)] = {GifByteType(i), GifByteType(i), GifByteType(i)};
        for (size_t i = 0; i < n; ++i)
            out.pixels[i] = image.rgb[i * 3];
        return true;
    }
    std::unordered_map<uint32_t, GifPixelType> index;
    bool exact = true;
    for (size_t i = 0; i < n && exact; ++i) {
        const uint8_t* c = &image.rgb[i * 3];
        const uint32_t key = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        auto it = index.find(key);
        if (it == index.end()) {
            if (out.colours.size() == 256) {
                exact = false;
                break;
            }
            it = index.emplace(key, GifPixelType(out.colours.size())).first;
            out.colours.push_back({c[0], c[1], c[2]});
        }
        out.pixels[i] = it->second;
    }
    if (exact) return true;

    std::vector<GifByteType> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        r[i] = image.rgb[i * 3];
        g[i] = image.rgb[i * 3 + 1];
        b[i] = image.rgb[i * 3 + 2];
    }
    out.colours.assign(256, GifColorType{0, 0, 0});
    int size = 256;
    if (GifQuantizeBuffer(unsigned(image.width), unsigned(image.height), &size, r.data(), g.data(), b.data(),
                          out.pixels.data(), out.colours.data()) != GIF_OK) {
        error = "GIF colour quantisation failed";
        return false;
    }
    out.colours.resize(size_t(std::clamp(size, 1, 256)));
    return true;
}

// A giflib colour map: its size is the next power of two, padded with black.
ColorMapObject* MakeMap(const std::vector<GifColorType>& colours) {
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> padded(colours);
    padded.resize(size_t(size), GifColorType{0, 0, 0});
    return GifMakeMapObject(size, padded.data());
}

int ToMemory(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

struct FrameSettings {
    int delay = 0; // centiseconds
    int disposal = 0;
    int loops = -1; // the animation's loop count, -1 for no loop block
    bool globalMap = false;
};

// One complete GIF of one frame. Without a global map it starts with exactly HeaderSize bytes.
bool EncodeFrame(const RgbImage& image, const Indexed& indexed, const FrameSettings& s,
                 std::vector<uint8_t>& out, std::string& error) {
    int code = 0;
    GifFileType* gif = EGifOpen(&out, ToMemory, &code);
    if (!gif) {
        error = std::string("GIF encoding failed: ") + GifErrorString(code);
        return false;
    }
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = MakeMap(indexed.colours);
    bool ok =
        map && EGifPutScreenDesc(gif, image.width, image.height, 8, 0, s.globalMap ? map : nullptr) == GIF_OK;
    if (ok && s.loops >= 0) {
        const GifByteType loop[3] = {1, GifByteType(s.loops & 0xFF), GifByteType(s.loops >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    if (ok) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = s.disposal;
        gcb.UserInputFlag = false;
        gcb.DelayTime = s.delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok &&
         EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, s.globalMap ? nullptr : map) == GIF_OK;
    std::vector<GifPixelType> row(size_t(image.width));
    for (int32_t y = 0; ok && y < image.height; ++y) {
        std::memcpy(row.data(), indexed.pixels.data() + size_t(y) * size_t(image.width), row.size());
        ok = EGifPutLine(gif, row.data(), image.width) == GIF_OK;
    }
    if (!ok) code = gif->Error;
    if (EGifCloseFile(gif, &code) != GIF_OK) ok = false;
    if (map) GifFreeMapObject(map);
    if (!ok) error = std::string("GIF encoding failed: ") + GifErrorString(code);
    return ok;
}

// Reads the frame and its settings from the buffer; first tells whether the frame starts the file.
int32_t EncodeFromBuffer(vgl_FBuffer* fbuffer, const char* function, bool first, RgbImage& image,
                         std::vector<uint8_t>& gif) {
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    if (image.width > 65535 || image.height > 65535)
        return Fail(function, VUT_EVALUE, "the picture is too large for a GIF");
    const vgl_FBufferParams& p = fbuffer->params;
    FrameSettings s;
    s.disposal = p.disposal;
    s.globalMap = first;
    const bool animated = p.intervalSet || p.loopsSet;
    if (animated) {
        const double delay = std::round(100.0 * double(p.interval));
        if (delay > 65535)
            return Fail(function, VUT_EVALUE, "the frame interval is too long for a GIF delay");
        // A positive interval never becomes the "no delay" of 0 centiseconds.
        s.delay = std::max(1, int(delay));
        if (first) s.loops = p.loopsSet ? p.loops : 0;
    }
    Indexed indexed;
    std::string error;
    if (!MakePalette(image, p.grayscale != 0, indexed, error) || !EncodeFrame(image, indexed, s, gif, error))
        return Fail(function, VUT_EMEMORY, error);
    return VUT_ENONE;
}
} // namespace

int32_t vgl_FBufferWriteGIF(vgl_FBuffer* fbuffer, const char* name) {
    const char* function = "vgl_FBufferWriteGIF";
    RgbImage image;
    std::vector<uint8_t> gif;
    if (const int32_t e = EncodeFromBuffer(fbuffer, function, true, image, gif)) return e;
    if (!name) return Fail(function, VUT_ENULLOBJECT, "no file name");
    std::string error;
    if (!WriteWholeFile(name, gif, error)) return Fail(function, VUT_EFILE, error);
    return VUT_ENONE;
}

int32_t vgl_FBufferAppendGIF(vgl_FBuffer* fbuffer, const char* name) {
    const char* function = "vgl_FBufferAppendGIF";
    RgbImage image;
    std::vector<uint8_t> gif;
    if (const int32_t e = EncodeFromBuffer(fbuffer, function, false, image, gif)) return e;
    if (!name) return Fail(function, VUT_ENULLOBJECT, "no file name");
    if (gif.size() < HeaderSize + 1) return Fail(function, VUT_EMEMORY, "GIF encoding gave no frame");

    std::FILE* f = std::fopen(name, "r+b");
    if (!f) return Fail(function, VUT_EFILE, std::string("cannot open the GIF file ") + name);
    auto fail = [&](int32_t code, const std::string& message) {
        std::fclose(f);
        return Fail(function, code, message);
    };
    uint8_t header[HeaderSize];
    if (std::fread(header, 1, HeaderSize, f) != HeaderSize || std::memcmp(header, "GIF8", 4) != 0 ||
        (header[4] != '7' && header[4] != '9') || header[5] != 'a')
        return fail(VUT_EFILE, std::string(name) + " is not a GIF file");
    const int32_t width = header[6] | header[7] << 8, height = header[8] | header[9] << 8;
    if (width != image.width || height != image.height)
        return fail(VUT_EVALUE, "the frame is " + std::to_string(image.width) + " x " +
                                    std::to_string(image.height) + ", the GIF file " + std::to_string(width) +
                                    " x " + std::to_string(height));
    uint8_t last = 0;
    if (std::fseek(f, -1, SEEK_END) != 0 || std::fread(&last, 1, 1, f) != 1 || last != Trailer)
        return fail(VUT_EFILE, std::string(name) + " does not end like a complete GIF file");
    const long trailerAt = std::ftell(f) - 1;

    // The frame's blocks and a new trailer go where the old trailer was; if that fails, the file is cut back
    // and its trailer restored, so it stays the animation it was.
    bool ok =
        std::fseek(f, trailerAt, SEEK_SET) == 0 &&
        std::fwrite(gif.data() + HeaderSize, 1, gif.size() - HeaderSize, f) == gif.size() - HeaderSize &&
        std::fflush(f) == 0;
    if (ok && header[4] == '7') // control blocks need the 89a signature
        ok = std::fseek(f, 4, SEEK_SET) == 0 && std::fputc('9', f) != EOF && std::fflush(f) == 0;
    if (!ok) {
        std::fflush(f);
        if (::ftruncate(fileno(f), trailerAt) == 0 && std::fseek(f, trailerAt, SEEK_SET) == 0)
            std::fputc(Trailer, f);
        return fail(VUT_EFILE, std::string("cannot write the GIF file ") + name);
    }
    if (std::fclose(f) != 0)
        return Fail(function, VUT_EFILE, std::string("cannot write the GIF file ") + name);
    return VUT_ENONE;
}
