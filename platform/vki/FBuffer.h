// The frame-buffer writers: what a render buffer has drawn, saved as a picture file (JPEG, GIF, BMP, TIFF),
// put into a caller's Windows DIB, or added as a frame to an animated GIF or an AVI file. The pixels are read
// back from the render buffer at each call.
//
// Every writer returns VUT_ENONE on success and otherwise the error code it raised through the kit's error
// handler (Error.h); a failed writer leaves no file that looks written. File names are UTF-8 paths. A picture
// file replaces an existing one only once it has been written completely.
#pragma once

#include "platform/avifile/AVIFile.h"
#include "platform/win32/Gdi.h"

#include <cstdint>

struct vgl_FBuffer;

// Parameters (vgl_FBufferSetParami / vgl_FBufferSetParamf). They stay set on the frame buffer.
constexpr int32_t VGL_FBUFFER_INTERVAL = 1;    // float: seconds from one frame to the next, finite and > 0
constexpr int32_t VGL_FBUFFER_GIFLOOPS = 2;    // int: times an animated GIF plays, 0 for ever (0 to 65535)
constexpr int32_t VGL_FBUFFER_GIFDISPOSAL = 3; // int: what a GIF viewer does with a frame after its delay:
                                               // 0 unspecified, 1 keep, 2 clear to background, 3 restore
constexpr int32_t VGL_FBUFFER_GRAYSCALE = 4;   // int: 1 writes grey levels, 0 colours
constexpr int32_t VGL_FBUFFER_QUALITY = 5;     // int: JPEG and MJPEG quality 1 to 100
constexpr int32_t VGL_FBUFFER_COMPRESSION = 6; // int: AVI frames, VGL_AVI_... below

// AVI compression types. No encoder of the three classic video codecs exists here: those types write
// motion-JPEG frames, and the stream header names that codec.
constexpr int32_t VGL_AVI_NONE = 0;    // uncompressed 24-bit frames
constexpr int32_t VGL_AVI_INDEO = 1;   // written as MJPEG
constexpr int32_t VGL_AVI_CINEPAK = 2; // written as MJPEG
constexpr int32_t VGL_AVI_VIDEO1 = 3;  // written as MJPEG

struct vgl_FBufferParams {
    bool intervalSet = false;
    float interval = 0.1f; // the frame interval used until one is set
    bool loopsSet = false;
    int32_t loops = 0;
    int32_t disposal = 0;
    int32_t grayscale = 0;
    int32_t quality = 85;
    int32_t compression = VGL_AVI_NONE;
    PAVIFILE aviFile = nullptr; // the AVI file whose stream this buffer writes, until closed
};

// A value out of range, or a parameter of the other kind, raises VUT_EVALUE or VUT_EBADENUM and leaves the
// parameter as it was.
void vgl_FBufferSetParami(vgl_FBuffer* fbuffer, int32_t type, int32_t value);
void vgl_FBufferSetParamf(vgl_FBuffer* fbuffer, int32_t type, float value);

// Baseline JPEG at the quality; one grey channel when grayscale is set.
int32_t vgl_FBufferWriteJPEG(vgl_FBuffer* fbuffer, const char* name);
// Windows bitmap file: 24 bits per pixel, rows bottom-up, each padded to 4 bytes.
int32_t vgl_FBufferWriteBMP(vgl_FBuffer* fbuffer, const char* name);
// TIFF, LZW-compressed: 8-bit RGB, or 8-bit grey when grayscale is set.
int32_t vgl_FBufferWriteTIFF(vgl_FBuffer* fbuffer, const char* name);
// Fills the pixels of a caller's DIB: the header must give the buffer's width and height (positive height:
// rows bottom-up, negative: top-down), 1 plane, 24 bits or 16 (five bits a channel), BI_RGB, and an image
// size of 0 or at least the rows of 4-byte padded width it takes. bits receives the rows.
int32_t vgl_FBufferWriteWINDIB(vgl_FBuffer* fbuffer, const BITMAPINFOHEADER* header, void* bits);

// Creates or replaces the GIF file with the buffer as its only frame. Once the interval has been set the
// file is an animation: its frame carries the delay and the file the loop count (0, for ever, until set).
int32_t vgl_FBufferWriteGIF(vgl_FBuffer* fbuffer, const char* name);
// Adds the buffer as the next frame of a GIF file written by vgl_FBufferWriteGIF; the file is complete
// after every call. A frame of another size than the file's is refused.
int32_t vgl_FBufferAppendGIF(vgl_FBuffer* fbuffer, const char* name);

// Writes the buffer as the next frame of the AVI file. The first frame makes the file's video stream with
// the buffer's size, the interval and the compression type; later frames must have the same size.
int32_t vgl_FBufferWriteWINAVI(vgl_FBuffer* fbuffer, PAVIFILE* file);
// Ends the stream this buffer writes; the file itself is finished by AVIFileRelease.
int32_t vgl_FBufferCloseWINAVI(vgl_FBuffer* fbuffer);
