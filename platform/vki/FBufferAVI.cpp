// AVI frames from the frame buffer: uncompressed 24-bit DIB frames, or motion-JPEG frames through libjpeg.
#include "platform/vki/FBuffer.h"

#include "platform/vki/Error.h"
#include "platform/vki/FBufferEncode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace vki_fbuffer;

int32_t vgl_FBufferWriteWINAVI(vgl_FBuffer* fbuffer, PAVIFILE* file) {
    const char* function = "vgl_FBufferWriteWINAVI";
    if (!fbuffer || !file || !*file) return Fail(function, VUT_ENULLOBJECT, "null frame buffer or AVI file");
    PAVIFILE avi = *file;
    // After AVIFileRelease the caller's pointer can still be non-null, so the handle is checked
    // before any method is called through it.
    if (!AVIFileIsOpen(avi)) return Fail(function, VUT_EOPERATION, "the AVI file is not open");
    RgbImage image;
    if (const int32_t e = TakePixels(fbuffer, function, image)) return e;
    vgl_FBufferParams& p = fbuffer->params;

    // The pixels are taken before this point because the first frame's size becomes the stream's
    // size. Changing the interval or the compression parameter later has no effect on a stream
    // that already exists.
    if (!avi->HasVideoStream()) {
        // An interval of 0.04 gives 40000 microseconds. 1e-8 rounds to 0 and 5000 gives 5e9, above
        // the 32-bit limit of 4294967295; both are refused before a stream is made.
        const double micro = std::round(1.0e6 * double(p.interval));
        if (micro < 1 || micro > double(std::numeric_limits<uint32_t>::max()))
            return Fail(function, VUT_EVALUE, "the frame interval does not fit an AVI frame rate");
        AviVideoFormat format;
        format.microSecPerFrame = DWORD(micro);
        BITMAPINFOHEADER& f = format.format;
        f.biWidth = image.width;
        f.biHeight = image.height; // rows bottom-up in uncompressed frames
        f.biPlanes = 1;
        f.biBitCount = 24;
        if (p.compression == VGL_AVI_NONE) {
            format.handler = AviFourCC('D', 'I', 'B', ' ');
            f.biCompression = BI_RGB;
            f.biSizeImage = DibRowSize(image.width) * DWORD(image.height);
        } else {
            format.handler = AviFourCC('M', 'J', 'P', 'G');
            f.biCompression = AviFourCC('M', 'J', 'P', 'G');
            f.biSizeImage = DWORD(image.width) * DWORD(image.height) * 3;
        }
        if (!avi->CreateVideoStream(format)) return Fail(function, VUT_EFILE, avi->LastError());
    } else {
        const BITMAPINFOHEADER& f = avi->VideoFormat().format;
        // A negative height would only mean top-down rows, so the magnitudes are compared.
        if (f.biWidth != image.width || std::abs(f.biHeight) != image.height)
            return Fail(function, VUT_EVALUE,
                        "the frame is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            ", the AVI stream " + std::to_string(f.biWidth) + " x " +
                            std::to_string(std::abs(f.biHeight)));
    }
    // Remembered before the frame is encoded and written, so vgl_FBufferCloseWINAVI can still end
    // the stream when one of those steps fails.
    p.aviFile = avi;

    std::vector<uint8_t> frame;
    // The stream's own format decides here, not the compression parameter, so a parameter changed
    // between two frames cannot mix DIB and JPEG frames in one stream.
    if (avi->VideoFormat().format.biCompression == BI_RGB) {
        frame = DibRows(image, true);
    } else {
        std::string error;
        // Grey frames stay three-channel pictures, which every motion-JPEG decoder plays.
        if (!EncodeJpeg(image, false, p.quality, frame, error)) return Fail(function, VUT_EMEMORY, error);
    }
    if (!avi->WriteVideoFrame(frame.data(), DWORD(frame.size())))
        return Fail(function, VUT_EFILE, avi->LastError());
    return VUT_ENONE;
}

int32_t vgl_FBufferCloseWINAVI(vgl_FBuffer* fbuffer) {
    if (!fbuffer) return Fail("vgl_FBufferCloseWINAVI", VUT_ENULLOBJECT, "null frame buffer");
    // A file already released has finished its stream; nothing is left to end.
    if (AVIFileIsOpen(fbuffer->params.aviFile)) fbuffer->params.aviFile->EndVideoStream();
    // Forgotten even when the file was released first, so a second close has no file to end and
    // still succeeds.
    fbuffer->params.aviFile = nullptr;
    return VUT_ENONE;
}
