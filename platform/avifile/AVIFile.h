// AVI files for the animation export: a file is opened for writing, gets one video stream whose frames are
// written as they come, and is finished when it is released. The layout is a plain RIFF 'AVI ' file that
// common players read:
//
//     RIFF 'AVI '
//       LIST 'hdrl'
//         'avih'  main header (microseconds per frame, total frames, streams, size)
//         LIST 'strl'
//           'strh'  stream header ('vids', handler, scale / rate, length)
//           'strf'  the frames' BITMAPINFOHEADER
//       LIST 'movi'
//         '00db' (uncompressed) or '00dc' (compressed) chunks, one per frame
//       'idx1'  one entry per frame: chunk id, key-frame flag, offset from the 'movi' tag, size
//
// A file without a stream (released before any frame) holds the headers with no stream and empty lists.
// Releasing a file whose writing failed removes it, so a broken file is never left looking complete.
#pragma once

#include "platform/win32/Com.h"
#include "platform/win32/Gdi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Open modes (bit flags). Only writing a new file is supported: OF_WRITE together with OF_CREATE.
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_CREATE = 0x1000;

// Results of AVIFileOpenA besides S_OK.
constexpr HRESULT AVIERR_UNSUPPORTED = static_cast<HRESULT>(0x80044065); // reading, or a mode without create
constexpr HRESULT AVIERR_BADPARAM = static_cast<HRESULT>(0x80044066);    // no file pointer or no name
constexpr HRESULT AVIERR_FILEOPEN = static_cast<HRESULT>(0x80044067);    // the file cannot be created
constexpr HRESULT AVIERR_NOTINIT = static_cast<HRESULT>(0x80044068);     // AVIFileInit was not called

constexpr DWORD AviFourCC(char a, char b, char c, char d) {
    return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

// What a video stream is made with.
struct AviVideoFormat {
    DWORD handler = 0;          // the codec's four-character code in the stream header
    DWORD microSecPerFrame = 0; // frame interval, at least 1
    BITMAPINFOHEADER format;    // frame size and encoding; biCompression BI_RGB means uncompressed frames
};

// One AVI file being written. Frames go to the disk as they are written; only the index is kept in memory.
struct AVIFILE {
    AVIFILE(std::FILE* file, std::string name);
    ~AVIFILE();
    AVIFILE(const AVIFILE&) = delete;
    AVIFILE& operator=(const AVIFILE&) = delete;

    // Makes the video stream and writes the headers. False (see LastError) when the stream exists already,
    // the format is out of range or the file cannot be written.
    bool CreateVideoStream(const AviVideoFormat& format);
    bool HasVideoStream() const { return FHasStream; }
    const AviVideoFormat& VideoFormat() const { return FFormat; }
    // Appends one frame of the stream as a key frame. False when there is no open stream, the stream was
    // ended, the file would pass the 4 GiB a RIFF file can address, or writing fails.
    bool WriteVideoFrame(const void* data, DWORD size);
    // No frame is accepted after this; the counts and the index are written when the file is released.
    void EndVideoStream() { FEnded = true; }
    bool VideoStreamEnded() const { return FEnded; }
    DWORD FrameCount() const { return DWORD(FIndex.size()); }
    // Writes the final headers and the index, then closes the file. False when that fails.
    bool Finish();

    const std::string& FileName() const { return FName; }
    // The reason of the last failure; empty when none.
    const std::string& LastError() const { return FError; }
    bool Failed() const { return FFailed; }

private:
    struct IndexEntry {
        DWORD chunkId = 0, offset = 0, size = 0;
    };
    std::vector<uint8_t> Headers() const;
    // A refused call leaves the file as it was; a failed write makes it incomplete for good.
    bool Refuse(std::string reason);
    bool Fail(std::string reason);
    bool WriteAt(long position, const void* data, size_t size);

    std::FILE* FFile = nullptr;
    std::string FName;
    std::string FError;
    bool FFailed = false;
    bool FHasStream = false;
    bool FEnded = false;
    AviVideoFormat FFormat;
    std::vector<IndexEntry> FIndex;
    uint64_t FEnd = 0;     // where the next chunk goes
    uint64_t FMoviTag = 0; // position of the 'movi' tag, which the index offsets count from
    DWORD FLargestChunk = 0;
};
using PAVIFILE = AVIFILE*;

// The library is used between AVIFileInit and AVIFileExit; calls nest.
void AVIFileInit();
void AVIFileExit();
// Creates (or truncates) the file named by the UTF-8 path. *file is null on failure. The handler is ignored:
// the codec comes with the stream.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, const CLSID* handler);
// Finishes and closes the file; returns the references left (0). A null file gives 0.
ULONG AVIFileRelease(PAVIFILE file);
// True while the file is open (not yet released), so a writer can tell a stale pointer from a live one.
bool AVIFileIsOpen(PAVIFILE file);
