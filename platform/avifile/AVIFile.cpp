// The RIFF writer behind the AVI files: headers are written when the stream is made and written again,
// with the final counts, when the file is finished; frames are appended in between.
#include "platform/avifile/AVIFile.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include <sys/stat.h>

namespace {
// Builds an AVI file front to back and patches its start at the end. AVIFileOpenA creates the
// AVIFILE and records it in GOpenFiles, CreateVideoStream puts down provisional headers,
// WriteVideoFrame appends a chunk and remembers its index entry, and AVIFileRelease has Finish add
// the index and rewrite the headers. FEnd is the position of the next chunk and moves only once a
// whole chunk has been written. Refuse leaves the file usable, while Fail sets FFailed for good,
// which stops further frames and makes the release delete the file.
int GInitCount = 0;
// Pointers are looked up here by value, so one that was already released can be recognised without
// being dereferenced.
std::set<AVIFILE*> GOpenFiles;

constexpr DWORD AVIF_HASINDEX = 0x10;
constexpr DWORD AVIIF_KEYFRAME = 0x10;
constexpr uint64_t RiffLimit = std::numeric_limits<uint32_t>::max();
constexpr int32_t MaxSide = 32767; // the stream header keeps the frame rectangle in 16-bit fields

// Little-endian bytes of a RIFF file under construction.
struct Bytes {
    std::vector<uint8_t> data;
    void U16(uint32_t v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tag(const char* t) { U32(AviFourCC(t[0], t[1], t[2], t[3])); }
    // Starts a chunk or list and returns where its size goes.
    size_t Open(const char* tag) {
        Tag(tag);
        U32(0);
        return data.size() - 4;
    }
    // The stored size leaves out the tag and the size field itself: the 14 four-byte values of
    // 'avih' give 56. Call it right after the chunk's last byte, inner chunks before the list
    // around them, because everything appended so far is counted.
    void Close(size_t sizeAt) {
        const uint32_t size = uint32_t(data.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            data[sizeAt + size_t(i)] = uint8_t(size >> (8 * i));
    }
};
} // namespace

AVIFILE::AVIFILE(std::FILE* file, std::string name) : FFile(file), FName(std::move(name)) {}

AVIFILE::~AVIFILE() {
    if (FFile) std::fclose(FFile);
}

bool AVIFILE::Refuse(std::string reason) {
    FError = std::move(reason);
    return false;
}

bool AVIFILE::Fail(std::string reason) {
    FFailed = true;
    return Refuse(std::move(reason));
}

// Leaves the file position just after the written bytes, which WriteVideoFrame relies on to
// continue with the frame data.
bool AVIFILE::WriteAt(long position, const void* data, size_t size) {
    if (!FFile) return Fail("the AVI file is closed");
    if (std::fseek(FFile, position, SEEK_SET) != 0 || std::fwrite(data, 1, size, FFile) != size)
        return Fail("cannot write the AVI file " + FName);
    return true;
}

// Everything before the first frame. Its length depends only on whether there is a stream, so the final
// headers overwrite the first ones exactly.
std::vector<uint8_t> AVIFILE::Headers() const {
    const DWORD frames = FrameCount();
    const uint64_t indexSize = 8 + 16 * uint64_t(frames);
    Bytes b;
    b.Tag("RIFF");
    // A RIFF size omits the first 8 bytes of the file. With one 4-byte frame FEnd is 236 and the
    // index takes 24, so 252 is stored for a file of 260 bytes. In the provisional headers FEnd is
    // still 0 and the result is 0.
    b.U32(uint32_t(FEnd + indexSize > 8 ? FEnd + indexSize - 8 : 0));
    b.Tag("AVI ");
    const size_t hdrl = b.Open("LIST");
    b.Tag("hdrl");
    const size_t avih = b.Open("avih");
    const DWORD micro = FFormat.microSecPerFrame;
    // Without a stream the interval is 0, so the division is skipped. The product is taken in 64
    // bits before it is capped: a largest chunk of 5 bytes every 40000 microseconds gives 125
    // bytes per second.
    const uint64_t bytesPerSec = micro ? uint64_t(FLargestChunk) * 1000000u / micro : 0;
    b.U32(micro);
    b.U32(uint32_t(std::min<uint64_t>(bytesPerSec, RiffLimit)));
    b.U32(0); // padding granularity
    b.U32(AVIF_HASINDEX);
    b.U32(frames);
    b.U32(0); // initial frames
    b.U32(FHasStream ? 1 : 0);
    b.U32(FLargestChunk);
    b.U32(uint32_t(FFormat.format.biWidth));
    // A negative height marks a top-down bitmap. The sign is dropped here and in the frame
    // rectangle, but 'strf' keeps it.
    b.U32(uint32_t(std::abs(FFormat.format.biHeight)));
    for (int i = 0; i < 4; ++i)
        b.U32(0);
    b.Close(avih);
    if (FHasStream) {
        const size_t strl = b.Open("LIST");
        b.Tag("strl");
        const size_t strh = b.Open("strh");
        b.Tag("vids");
        b.U32(FFormat.handler);
        b.U32(0);       // flags
        b.U16(0);       // priority
        b.U16(0);       // language
        b.U32(0);       // initial frames
        b.U32(micro);   // scale: a frame takes scale / rate seconds
        b.U32(1000000); // rate
        b.U32(0);       // start
        b.U32(frames);  // length in frames
        b.U32(FLargestChunk);
        b.U32(0xFFFFFFFF); // quality: the codec's default
        b.U32(0);          // sample size: frames vary in size
        b.U16(0);
        b.U16(0);
        b.U16(uint32_t(FFormat.format.biWidth));
        b.U16(uint32_t(std::abs(FFormat.format.biHeight)));
        b.Close(strh);
        const size_t strf = b.Open("strf");
        const BITMAPINFOHEADER& f = FFormat.format;
        b.U32(40);
        b.U32(uint32_t(f.biWidth));
        b.U32(uint32_t(f.biHeight));
        b.U16(f.biPlanes);
        b.U16(f.biBitCount);
        b.U32(f.biCompression);
        b.U32(f.biSizeImage);
        b.U32(uint32_t(f.biXPelsPerMeter));
        b.U32(uint32_t(f.biYPelsPerMeter));
        b.U32(f.biClrUsed);
        b.U32(f.biClrImportant);
        b.Close(strf);
        b.Close(strl);
    }
    b.Close(hdrl);
    b.Tag("LIST");
    // At this point the buffer ends after the LIST tag, and the 4 subtracted is the size field
    // about to follow. With one 4-byte frame that is 236 - 216 - 4 = 16: the 'movi' tag and a
    // 12-byte chunk. Before any position is known, the list holds just its tag, so 4.
    const uint64_t moviSize = FEnd > b.data.size() + 4 ? FEnd - b.data.size() - 4 : 4;
    b.U32(uint32_t(moviSize));
    b.Tag("movi");
    return b.data;
}

bool AVIFILE::CreateVideoStream(const AviVideoFormat& format) {
    if (FHasStream) return Refuse("the AVI file has its video stream already");
    const BITMAPINFOHEADER& f = format.format;
    if (format.microSecPerFrame < 1 || f.biWidth < 1 || f.biWidth > MaxSide || f.biHeight == 0 ||
        std::abs(f.biHeight) > MaxSide || f.biBitCount == 0)
        return Refuse("video format out of range");
    FFormat = format;
    // Must be set before Headers() runs, as it decides whether the stream list is included. A
    // refused format never gets here, so the caller may try again with another one.
    FHasStream = true;
    const std::vector<uint8_t> headers = Headers();
    FEnd = headers.size();
    // The headers end with the 'movi' tag. With a stream they are 224 bytes long, which puts the
    // tag at 220.
    FMoviTag = FEnd - 4;
    return WriteAt(0, headers.data(), headers.size());
}

bool AVIFILE::WriteVideoFrame(const void* data, DWORD size) {
    if (FFailed) return Refuse("an earlier write of the AVI file failed");
    if (!FHasStream) return Refuse("the AVI file has no video stream");
    if (FEnded) return Refuse("the video stream has ended");
    if (!data && size) return Refuse("no frame data");
    const uint64_t padded = size + (size & 1u);
    // Room for this chunk, and for the index entries of every frame including this one.
    if (FEnd + 8 + padded + 8 + 16 * (uint64_t(FrameCount()) + 1) > RiffLimit)
        return Refuse("the AVI file would grow past the 4 GiB a RIFF file can hold");
    const bool compressed = FFormat.format.biCompression != BI_RGB;
    const DWORD chunkId = compressed ? AviFourCC('0', '0', 'd', 'c') : AviFourCC('0', '0', 'd', 'b');
    Bytes head;
    head.U32(chunkId);
    head.U32(size);
    // Only the chunk head needs a seek; the data and the pad byte follow on from it. If any of
    // these writes fails, neither the index nor FEnd has changed.
    if (!WriteAt(long(FEnd), head.data.data(), head.data.size())) return false;
    if (size && std::fwrite(data, 1, size, FFile) != size) return Fail("cannot write the AVI file " + FName);
    if ((size & 1u) && std::fputc(0, FFile) == EOF) return Fail("cannot write the AVI file " + FName);
    // The entry has to be stored before FEnd moves on, while FEnd is still the start of this
    // chunk. The first frame gets offset 224 - 220 = 4; if it holds 3 bytes, the next one gets 4 +
    // 8 + 4 = 16.
    FIndex.push_back({chunkId, DWORD(FEnd - FMoviTag), size});
    FEnd += 8 + padded;
    FLargestChunk = std::max(FLargestChunk, size);
    return true;
}

bool AVIFILE::Finish() {
    // A second call finds the file closed and repeats the earlier outcome.
    if (!FFile) return !FFailed;
    if (!FFailed) {
        // Nothing has been written yet in this case, so the positions come from the length of the
        // stream-less headers, 100 bytes.
        if (!FHasStream) {
            FEnd = Headers().size();
            FMoviTag = FEnd - 4;
        }
        Bytes index;
        index.Tag("idx1");
        index.U32(16 * FrameCount());
        for (const IndexEntry& e : FIndex) {
            index.U32(e.chunkId);
            index.U32(AVIIF_KEYFRAME);
            index.U32(e.offset);
            index.U32(e.size);
        }
        // Built only now, when the frame count, largest chunk and FEnd are final. FEnd stays at
        // the start of the index, whose length Headers() adds by itself.
        const std::vector<uint8_t> headers = Headers();
        if (WriteAt(long(FEnd), index.data.data(), index.data.size()))
            WriteAt(0, headers.data(), headers.size());
    }
    // Closing flushes buffered data, so a write error such as a full disk may show up only here.
    // Clearing FFile keeps the destructor from closing it again.
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (!closed && !FFailed) Fail("cannot write the AVI file " + FName);
    return !FFailed;
}

void AVIFileInit() {
    ++GInitCount;
}

void AVIFileExit() {
    if (GInitCount > 0) --GInitCount;
}

HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, const CLSID*) {
    if (!file) return AVIERR_BADPARAM;
    *file = nullptr;
    if (!name || !*name) return AVIERR_BADPARAM;
    // Tested before fopen, so a call outside init and exit neither creates nor truncates a file.
    if (GInitCount == 0) return AVIERR_NOTINIT;
    if (!(mode & OF_WRITE) || !(mode & OF_CREATE)) return AVIERR_UNSUPPORTED;
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return AVIERR_FILEOPEN;
    *file = new AVIFILE(f, name);
    GOpenFiles.insert(*file);
    return S_OK;
}

ULONG AVIFileRelease(PAVIFILE file) {
    if (!file || !GOpenFiles.count(file)) return 0;
    GOpenFiles.erase(file);
    // A file whose writing failed is incomplete: it goes, rather than stay behind looking like a video.
    if (!file->Finish()) {
        struct stat st {};
        // The name may lead to something other than a regular file, such as a device, and that
        // must not be removed.
        if (::stat(file->FileName().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            std::remove(file->FileName().c_str());
    }
    delete file;
    return 0;
}

bool AVIFileIsOpen(PAVIFILE file) {
    return file && GOpenFiles.count(file) != 0;
}
