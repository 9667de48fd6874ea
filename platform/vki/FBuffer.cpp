// Frame-buffer parameters and the still-picture writers: JPEG through libjpeg, TIFF through libtiff, and the
// Windows bitmap forms (BMP file, caller's DIB) by hand.
#include "platform/vki/FBuffer.h"

#include "platform/vki/Error.h"
#include "platform/vki/FBufferEncode.h"

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// libjpeg's header needs the standard types declared before it.
#include <jpeglib.h>
#include <tiffio.h>

namespace vki_fbuffer {

// Hands the code back after raising it, so that a writer can report and leave in one statement:
// return Fail(...).
int32_t Fail(const char* function, int32_t error, const std::string& message) {
    vut_ErrorRaise(function, error, message.c_str());
    return error;
}

// Copies the picture into packed RGB rows, three bytes a pixel, in the order of the source pixels;
// the writers below take the first row as the top one. The image is left untouched when an error
// is returned.
int32_t TakePixels(vgl_FBuffer* fbuffer, const char* function, RgbImage& image) {
    if (!fbuffer) return Fail(function, VUT_ENULLOBJECT, "null frame buffer");
    const Picture& p = vgl_FBufferPixels(fbuffer);
    if (p.Empty())
        return Fail(function, VUT_EOPERATION, "the frame buffer has no pixels (its window is closed)");
    const bool grey = fbuffer->params.grayscale != 0;
    image.width = p.Width;
    image.height = p.Height;
    // The buffer is sized from width and height while the loop runs over the pixel list, so the
    // two must agree.
    image.rgb.resize(size_t(p.Width) * size_t(p.Height) * 3);
    uint8_t* out = image.rgb.data();
    for (uint32_t px : p.Pixels) {
        uint8_t r = PixelRed(px), g = PixelGreen(px), b = PixelBlue(px);
        // Grey pixels keep three equal bytes, so the image has one layout for all writers; those
        // that store one channel read every third byte.
        if (grey) r = g = b = Luminance(r, g, b);
        *out++ = r;
        *out++ = g;
        *out++ = b;
    }
    return VUT_ENONE;
}

// Turns the RGB image into the 24-bit rows of a Windows bitmap: blue first, each row filled up to
// DibRowSize bytes.
std::vector<uint8_t> DibRows(const RgbImage& image, bool bottomUp) {
    const size_t row = DibRowSize(image.width);
    // The zero fill gives the padding at the end of each row its value, since the loop below
    // writes pixel bytes only.
    std::vector<uint8_t> bits(row * size_t(image.height), 0);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* in = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
        // With bottomUp the rows are mirrored: in a picture 3 rows high, source row 0 goes to row
        // 2, row 1 stays and row 2 goes to row 0.
        uint8_t* out = bits.data() + row * size_t(bottomUp ? image.height - 1 - y : y);
        for (int32_t x = 0; x < image.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return bits;
}

namespace {
// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the encoder.
struct JpegErrorJump {
    // Must stay the first member: OnJpegError gets a pointer to this manager and casts it to the
    // whole structure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegErrorJump*>(info->err);
    (*info->err->format_message)(info, error->message);
    // The text was formatted into the structure beforehand, because RunJpeg destroys the
    // compressor right after the jump and the caller reads the message later.
    std::longjmp(error->jump, 1);
}

void OnJpegMessage(j_common_ptr) {} // warnings are not printed

// Everything the encoder touches after setjmp lives in this block (in memory, never only in registers), and
// no object with a destructor is made between setjmp and longjmp.
struct JpegJob {
    jpeg_compress_struct info;
    JpegErrorJump error;
    // Null on entry makes jpeg_mem_dest allocate the output buffer itself; the finished size is
    // stored beside it.
    unsigned char* memory = nullptr;
    unsigned long size = 0;
};

// Compresses tightly packed rows, one byte a pixel when grey and three otherwise, into
// job->memory. False means libjpeg raised a fatal error, whose text is then in job->error.message.
bool RunJpeg(JpegJob* job, const uint8_t* pixels, int32_t width, int32_t height, bool grey, int32_t quality) {
    // The error manager has to be in place before jpeg_create_compress, which can already fail.
    // jpeg_std_error fills in every callback, so the two replacements must follow it.
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = OnJpegError;
    job->error.manager.output_message = OnJpegMessage;
    job->error.message[0] = 0;
    // The direct call returns 0 and goes on; a jump from OnJpegError comes back here with 1,
    // whichever libjpeg call below failed.
    if (setjmp(job->error.jump)) {
        jpeg_destroy_compress(&job->info);
        return false;
    }
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->memory, &job->size);
    job->info.image_width = JDIMENSION(width);
    job->info.image_height = JDIMENSION(height);
    job->info.input_components = grey ? 1 : 3;
    job->info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. They also reset the
    // quantisation tables, so the quality must come after them.
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, quality, TRUE);
    jpeg_start_compress(&job->info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which serves as the loop counter and as the
    // index of the row to pass.
    while (job->info.next_scanline < job->info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels + size_t(job->info.next_scanline) * size_t(width) * (grey ? 1 : 3));
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer address and size in the job;
    // before this call they do not describe the whole picture.
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return true;
}
} // namespace

bool EncodeJpeg(const RgbImage& image, bool grey, int32_t quality, std::vector<uint8_t>& out,
                std::string& error) {
    std::vector<uint8_t> channel;
    const uint8_t* pixels = image.rgb.data();
    if (grey) {
        // The grey image holds each value three times, so the first byte of every triple is
        // enough: pixel 2 is read from byte 6.
        channel.resize(size_t(image.width) * size_t(image.height));
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = image.rgb[i * 3];
        pixels = channel.data();
    }
    auto job = std::make_unique<JpegJob>();
    const bool ok = RunJpeg(job.get(), pixels, image.width, image.height, grey, quality);
    if (ok)
        out.assign(job->memory, job->memory + job->size);
    else
        error = std::string("JPEG encoding failed: ") + job->error.message;
    // libjpeg took this buffer from malloc, so it goes back through free, after its bytes were
    // copied to the output.
    std::free(job->memory);
    return ok;
}

// ---- files that replace their target when complete -------------------------------------------------------

ReplacingFile::~ReplacingFile() {
    // Without a successful Commit the temporary file still has its name here and is deleted, so a
    // failed write leaves the old target as it was.
    if (FFd >= 0) ::close(FFd);
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

// Creates a temporary file beside the target and notes the permissions the finished file shall
// have. The target itself is not changed before Commit.
bool ReplacingFile::Open(const std::string& target, std::string& error) {
    FTarget = target;
    struct stat st {};
    if (target.empty()) {
        error = "no file name";
        return false;
    }
    if (::stat(target.c_str(), &st) == 0) {
        // Renaming needs write permission on the directory, not on the file, so without this test
        // a read-only target would be replaced. Directories and devices are refused too.
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) {
            error =
                "cannot write " + target + ": " + (S_ISREG(st.st_mode) ? std::strerror(errno) : "not a file");
            return false;
        }
        FMode = unsigned(st.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644, as an ordinary create would give.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        FMode = 0666u & ~unsigned(mask);
    }
    // Being in the same directory keeps the temporary file on the target's file system, which
    // rename requires. mkstemp replaces the six X characters in place.
    std::string pattern = target + ".XXXXXX";
    FFd = ::mkstemp(pattern.data());
    if (FFd < 0) {
        error = "cannot create " + target + ": " + std::strerror(errno);
        return false;
    }
    // Set only once the file exists, so the destructor never deletes a name that was not created
    // here.
    FTemp = pattern;
    return true;
}

// Passes the descriptor to the caller, who must close it; with FFd at -1 neither Commit nor the
// destructor closes it again.
int ReplacingFile::ReleaseDescriptor() {
    const int fd = FFd;
    FFd = -1;
    return fd;
}

bool ReplacingFile::Write(const std::vector<uint8_t>& bytes, std::string& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count done so far,
        // and a call interrupted by a signal is repeated.
        const ssize_t n = ::write(FFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + FTarget + ": " + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool ReplacingFile::Commit(std::string& error) {
    if (FFd >= 0) {
        // Released before closing, so that the destructor does not close the same number a second
        // time if close reports an error. Some write errors only show up at close, which is why
        // the result is checked.
        const int fd = ReleaseDescriptor();
        if (::close(fd) != 0) {
            error = "cannot write " + FTarget + ": " + std::strerror(errno);
            return false;
        }
    }
    // mkstemp made the file accessible to its owner only. The mode is set before the rename, so
    // the target never appears with the wrong permissions, and a failed chmod stops the rename.
    if (::chmod(FTemp.c_str(), mode_t(FMode)) != 0 || ::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
        error = "cannot replace " + FTarget + ": " + std::strerror(errno);
        return false;
    }
    // The temporary name no longer exists; clearing it keeps the destructor from trying to delete
    // it.
    FTemp.clear();
    return true;
}

bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    ReplacingFile file;
    // The first step that fails ends the chain with its message in error, and the destructor then
    // removes the temporary file.
    return file.Open(name, error) && file.Write(bytes, error) && file.Commit(error);
}

} // namespace vki_fbuffer

using namespace vki_fbuffer;

// ---- parameters -------------------------------------------------------------------------------------------

void vgl_FBufferSetParami(vgl_FBuffer* fbuffer, int32_t type, int32_t value) {
    const char* function = "vgl_FBufferSetParami";
    if (!fbuffer) {
        Fail(function, VUT_ENULLOBJECT, "null frame buffer");
        return;
    }
    vgl_FBufferParams& p = fbuffer->params;
    // Reports a value outside lo to hi and returns false, so a rejected value leaves the earlier
    // setting in place.
    auto inRange = [&](int32_t lo, int32_t hi) {
        if (value >= lo && value <= hi) return true;
        Fail(function, VUT_EVALUE,
             "frame-buffer parameter " + std::to_string(type) + " out of range: " + std::to_string(value));
        return false;
    };
    switch (type) {
    case VGL_FBUFFER_GIFLOOPS:
        // The flag records that a count was given; 0 is an accepted count and could not mark an
        // unset one.
        if (inRange(0, 65535)) p.loops = value, p.loopsSet = true;
        break;
    case VGL_FBUFFER_GIFDISPOSAL:
        if (inRange(0, 3)) p.disposal = value;
        break;
    case VGL_FBUFFER_GRAYSCALE:
        if (inRange(0, 1)) p.grayscale = value;
        break;
    case VGL_FBUFFER_QUALITY:
        if (inRange(1, 100)) p.quality = value;
        break;
    case VGL_FBUFFER_COMPRESSION:
        if (inRange(VGL_AVI_NONE, VGL_AVI_VIDEO1)) p.compression = value;
        break;
    default:
        Fail(function, VUT_EBADENUM, "no integer frame-buffer parameter " + std::to_string(type));
        break;
    }
}

void vgl_FBufferSetParamf(vgl_FBuffer* fbuffer, int32_t type, float value) {
    const char* function = "vgl_FBufferSetParamf";
    if (!fbuffer) {
        Fail(function, VUT_ENULLOBJECT, "null frame buffer");
        return;
    }
    if (type != VGL_FBUFFER_INTERVAL) {
        Fail(function, VUT_EBADENUM, "no float frame-buffer parameter " + std::to_string(type));
        return;
    }
    // A frame rate of 0 arrives as an infinite interval: it would overflow a GIF delay and give an AVI no
    // rate.
    if (!std::isfinite(value) || value <= 0) {
        Fail(function, VUT_EVALUE, "the frame interval must be a finite number of seconds above 0");
        return;
    }
    fbuffer->params.interval = value;
    // Tells an interval chosen by the caller from the initial one.
    fbuffer->params.intervalSet = true;
}

// ---- still pictures ---------------------------------------------------------------------------------------

int32_t vgl_FBufferWriteJPEG(vgl_FBuffer* fbuffer, const char* name) {
    const char* function = "vgl_FBufferWriteJPEG";
    RgbImage image;
    // VUT_ENONE is 0, so the condition holds only for an error, which TakePixels has already
    // raised.
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    if (!name) return Fail(function, VUT_ENULLOBJECT, "no file name");
    std::vector<uint8_t> jpeg;
    std::string error;
    // The picture is encoded in memory first, so an encoder failure does not touch the file
    // system.
    if (!EncodeJpeg(image, fbuffer->params.grayscale != 0, fbuffer->params.quality, jpeg, error))
        return Fail(function, VUT_EMEMORY, error);
    if (!WriteWholeFile(name, jpeg, error)) return Fail(function, VUT_EFILE, error);
    return VUT_ENONE;
}

int32_t vgl_FBufferWriteBMP(vgl_FBuffer* fbuffer, const char* name) {
    const char* function = "vgl_FBufferWriteBMP";
    RgbImage image;
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    if (!name) return Fail(function, VUT_ENULLOBJECT, "no file name");
    const std::vector<uint8_t> bits = DibRows(image, true);
    // The pixel rows follow a 14-byte file header and a 40-byte information header, at byte 54;
    // with 16 bytes of rows the file is 70 bytes long.
    const uint32_t offset = 14 + 40, fileSize = offset + uint32_t(bits.size());
    std::vector<uint8_t> file;
    file.reserve(fileSize);
    // Fields are written byte by byte, lowest first, as the format demands, so the result does not
    // depend on the machine's byte order or on structure padding.
    auto u16 = [&](uint32_t v) {
        file.push_back(uint8_t(v));
        file.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The signature goes out low byte first: 0x4D42 becomes 0x42, 0x4D, the letters BM.
    u16('B' | 'M' << 8);
    u32(fileSize);
    u32(0); // reserved
    u32(offset);
    u32(40);
    u32(uint32_t(image.width));
    u32(uint32_t(image.height)); // positive: bottom row first
    u16(1);
    u16(24);
    u32(BI_RGB);
    u32(uint32_t(bits.size()));
    u32(3780); // 96 pixels per inch, in pixels per metre
    u32(3780);
    u32(0);
    u32(0);
    file.insert(file.end(), bits.begin(), bits.end());
    std::string error;
    if (!WriteWholeFile(name, file, error)) return Fail(function, VUT_EFILE, error);
    return VUT_ENONE;
}

namespace {
// Keeps the latest libtiff message, cut to 511 characters, in the string that vgl_FBufferWriteTIFF
// passed as user data.
void OnTiffMessage(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* error = static_cast<std::string*>(user);
    *error = std::string(module ? module : "libtiff") + ": " + text;
}
int OnTiffError(TIFF* tiff, void* user, const char* module, const char* format, va_list args) {
    OnTiffMessage(tiff, user, module, format, args);
    // Nonzero marks the error as handled, so libtiff does not go on to its global handler.
    return 1;
}
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // handled: nothing is printed
}
} // namespace

int32_t vgl_FBufferWriteTIFF(vgl_FBuffer* fbuffer, const char* name) {
    const char* function = "vgl_FBufferWriteTIFF";
    RgbImage image;
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    if (!name) return Fail(function, VUT_ENULLOBJECT, "no file name");
    const bool grey = fbuffer->params.grayscale != 0;
    std::string error;
    ReplacingFile file;
    if (!file.Open(name, error)) return Fail(function, VUT_EFILE, error);

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, nullptr);
    // libtiff now owns the descriptor and closes it in TIFFClose; the name serves only its
    // messages. The error string is still used by the handler and must outlive the open TIFF.
    TIFF* tiff = TIFFFdOpenExt(file.ReleaseDescriptor(), name, "w", options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return Fail(function, VUT_EFILE, error.empty() ? "cannot open the TIFF file" : error);

    const uint16_t samples = grey ? 1 : 3;
    // The chain stops at the first field refused. The strip size comes last because its default is
    // worked out from the width, samples and bits set before it.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height)) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8)) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // One scanline in file layout: a picture 100 pixels wide needs 100 bytes in grey and 300 in
    // colour.
    std::vector<uint8_t> row(size_t(image.width) * samples);
    for (int32_t y = 0; ok && y < image.height; ++y) {
        const uint8_t* in = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
        for (int32_t x = 0; x < image.width; ++x)
            if (grey)
                row[size_t(x)] = in[size_t(x) * 3];
            else
                std::memcpy(&row[size_t(x) * 3], in + size_t(x) * 3, 3);
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    // TIFFClose returns no result, so the flush is what reveals a late write error. It stands
    // before && so that it also runs after an earlier failure.
    ok = TIFFFlush(tiff) == 1 && ok;
    TIFFClose(tiff);
    if (!ok) return Fail(function, VUT_EFILE, error.empty() ? std::string("cannot write ") + name : error);
    // The descriptor was given away, so Commit skips its close and only sets the mode and renames.
    // It must follow TIFFClose, which completes the file.
    if (!file.Commit(error)) return Fail(function, VUT_EFILE, error);
    return VUT_ENONE;
}

// Fills the caller's bitmap memory in the format its header describes. A positive height asks for
// the bottom row first, a negative one for the top row first.
int32_t vgl_FBufferWriteWINDIB(vgl_FBuffer* fbuffer, const BITMAPINFOHEADER* header, void* bits) {
    const char* function = "vgl_FBufferWriteWINDIB";
    if (!fbuffer || !header || !bits)
        return Fail(function, VUT_ENULLOBJECT, "null frame buffer, header or bits");
    RgbImage image;
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    const int64_t height = header->biHeight;
    const uint32_t depth = header->biBitCount;
    // Rows are rounded up to whole 32-bit words: 3 pixels of 16 bits are 48 bits, (48 + 31) / 32 =
    // 2 words, so 8 bytes.
    const uint64_t row = ((uint64_t(depth) * uint64_t(image.width) + 31) / 32) * 4;
    const uint64_t need = row * uint64_t(image.height);
    // The caller's block is only as large as its header says: anything else would write past it.
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth != image.width ||
        (height != image.height && height != -int64_t(image.height)) || header->biPlanes != 1 ||
        (depth != 16 && depth != 24) || header->biCompression != BI_RGB ||
        (header->biSizeImage != 0 && header->biSizeImage < need))
        return Fail(function, VUT_EVALUE,
                    "the DIB header does not describe a 16- or 24-bit " + std::to_string(image.width) +
                        " x " + std::to_string(image.height) + " picture");
    if (depth == 24) {
        const std::vector<uint8_t> rows = DibRows(image, height > 0);
        std::memcpy(bits, rows.data(), rows.size());
        return VUT_ENONE;
    }
    // 16 bits: five bits a channel, red highest, the top bit clear.
    auto* out = static_cast<uint8_t*>(bits);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* in = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
        uint8_t* dest = out + row * uint64_t(height > 0 ? image.height - 1 - y : y);
        // Clears the padding as well, which the pixel loop does not reach when the width is odd.
        std::memset(dest, 0, row);
        for (int32_t x = 0; x < image.width; ++x, in += 3) {
            // Dropping the low three bits leaves 0 to 31 a channel: red 255, green 128, blue 8
            // give 31, 16 and 1, packed as 0x7E01 and stored as 0x01, 0x7E.
            const uint32_t v = uint32_t(in[0] >> 3) << 10 | uint32_t(in[1] >> 3) << 5 | uint32_t(in[2] >> 3);
            dest[x * 2] = uint8_t(v);
            dest[x * 2 + 1] = uint8_t(v >> 8);
        }
    }
    return VUT_ENONE;
}
