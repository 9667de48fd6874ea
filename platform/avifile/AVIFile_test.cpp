// The AVI writer read back as RIFF: the headers carry the stream's format and final counts, the frame chunks
// are where the index says, and the open modes and failures answer as a caller relies on.
#include "platform/avifile/AVIFile.h"
#include "platform/avifile/testing/RiffReader.h"
#include "platform/avifile/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using avifile::testing::RiffReader;
namespace fs = std::filesystem;

// Drives the writer through its public calls and reads the results back with RiffReader, which
// throws when a stored size does not fit the file. SetUp and TearDown keep the library initialised
// around each test, Path places files in the test's own scratch folder, and Format supplies a
// valid stream format that a test can spoil. A file has to be released before it is read, because
// the index and the final counts are written at that moment.
class AVIFileTest : public ::testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }
    std::string Path(const char* name) const { return scratch.Path(name); }

    // 40000 microseconds per frame is 25 frames per second. For a compressed stream the same code
    // serves as handler and as biCompression.
    static AviVideoFormat Format(int32_t w, int32_t h, DWORD compression) {
        AviVideoFormat f;
        f.handler = compression == BI_RGB ? AviFourCC('D', 'I', 'B', ' ') : compression;
        f.microSecPerFrame = 40000;
        f.format.biWidth = w;
        f.format.biHeight = h;
        f.format.biBitCount = 24;
        f.format.biCompression = compression;
        f.format.biSizeImage = DWORD(w * h * 3);
        return f;
    }

    avifile::testing::ScratchFolder scratch{"avifile-test"};
    // Refers into scratch, so it has to be declared after it.
    const fs::path& dir = scratch.Dir;
};

TEST_F(AVIFileTest, FramesHeadersAndIndexAgree) {
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, Path("clip.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    ASSERT_TRUE(AVIFileIsOpen(avi));
    const DWORD mjpg = AviFourCC('M', 'J', 'P', 'G');
    ASSERT_TRUE(avi->CreateVideoStream(Format(32, 16, mjpg)));
    EXPECT_FALSE(avi->CreateVideoStream(Format(32, 16, mjpg))) << "one video stream per file";
    // Odd sizes need a pad byte after the chunk; the index keeps the unpadded size.
    const std::vector<std::vector<uint8_t>> frames = {{1, 2, 3}, {4, 5, 6, 7}, {8}, {}, {9, 10, 11, 12, 13}};
    // With head and padding the chunks take 12, 12, 10, 8 and 14 bytes, so the index offsets come
    // to 4, 16, 28, 38 and 46. The empty frame still gets a chunk and an entry.
    for (const auto& f : frames)
        ASSERT_TRUE(avi->WriteVideoFrame(f.data(), DWORD(f.size())));
    EXPECT_EQ(AVIFileRelease(avi), 0u);
    EXPECT_FALSE(AVIFileIsOpen(avi));

    RiffReader riff(Path("clip.avi"));
    EXPECT_EQ(riff.Form, "AVI ");
    // The header is a row of four-byte values, so the fifth, the frame count, lies at offset 16.
    const size_t avih = RiffReader::Data(riff.Find("avih"));
    EXPECT_EQ(riff.U32(avih), 40000u);  // microseconds per frame
    EXPECT_EQ(riff.U32(avih + 16), 5u); // total frames
    EXPECT_EQ(riff.U32(avih + 24), 1u); // streams
    EXPECT_EQ(riff.U32(avih + 28), 5u); // suggested buffer: the largest frame
    EXPECT_EQ(riff.U32(avih + 32), 32u);
    EXPECT_EQ(riff.U32(avih + 36), 16u);
    const size_t strh = RiffReader::Data(riff.Find("strh"));
    EXPECT_EQ(riff.Tag(strh), "vids");
    EXPECT_EQ(riff.Tag(strh + 4), "MJPG");
    // 1000000 / 40000 = 25.
    EXPECT_EQ(double(riff.U32(strh + 24)) / riff.U32(strh + 20), 25.0); // rate / scale: frames per second
    EXPECT_EQ(riff.U32(strh + 32), 5u);                                 // length
    const size_t strf = RiffReader::Data(riff.Find("strf"));
    EXPECT_EQ(riff.U32(strf), 40u);
    EXPECT_EQ(riff.U32(strf + 4), 32u);
    EXPECT_EQ(riff.U32(strf + 8), 16u);
    EXPECT_EQ(riff.Tag(strf + 16), "MJPG");

    const auto& movi = riff.Find("movi");
    ASSERT_EQ(movi.children.size(), frames.size());
    const auto index = riff.Index();
    // Both counts are asserted, not just expected, because the loop below indexes the two lists by
    // frame number.
    ASSERT_EQ(index.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(movi.children[i].id, "00dc");
        EXPECT_EQ(index[i].id, "00dc");
        EXPECT_EQ(index[i].flags, 0x10u) << "every frame is a key frame";
        EXPECT_EQ(index[i].size, frames[i].size());
        // Offsets count from the 'movi' tag.
        const size_t at = movi.offset + 8 + index[i].offset;
        // The list's own offset is that of its LIST tag, 212 here, and its kind follows 8 bytes
        // later at 220. Adding the first entry's 4 gives 224, where the first chunk starts.
        EXPECT_EQ(at, movi.children[i].offset);
        EXPECT_EQ(riff.U32(at + 4), frames[i].size());
        for (size_t k = 0; k < frames[i].size(); ++k)
            EXPECT_EQ(riff.Bytes[at + 8 + k], frames[i][k]);
    }
}

TEST_F(AVIFileTest, UncompressedFramesAreDibChunks) {
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, Path("raw.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    ASSERT_TRUE(avi->CreateVideoStream(Format(2, 2, BI_RGB)));
    // Rows of a DIB are padded to four bytes: 2 pixels of 3 bytes make 6, stored as 8, and two
    // rows make 16.
    const uint8_t frame[16] = {};
    ASSERT_TRUE(avi->WriteVideoFrame(frame, 16));
    AVIFileRelease(avi);
    RiffReader riff(Path("raw.avi"));
    EXPECT_EQ(riff.Find("movi").children.at(0).id, "00db");
    EXPECT_EQ(riff.Index().at(0).id, "00db");
    // biCompression lies 16 bytes into the header, after the size, width, height, planes and bit
    // count.
    EXPECT_EQ(riff.U32(RiffReader::Data(riff.Find("strf")) + 16), BI_RGB);
}

TEST_F(AVIFileTest, AFileReleasedWithoutFramesIsAnEmptyAvi) {
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, Path("empty.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    // With no stream made, the release is what writes the headers for the first time.
    AVIFileRelease(avi);
    RiffReader riff(Path("empty.avi"));
    EXPECT_EQ(riff.U32(RiffReader::Data(riff.Find("avih")) + 24), 0u) << "no streams";
    EXPECT_FALSE(riff.Has("strl"));
    // Find throws when there is no such list, so this also shows that an empty 'movi' list is
    // present.
    EXPECT_TRUE(riff.Find("movi").children.empty());
    EXPECT_TRUE(riff.Index().empty());
}

TEST_F(AVIFileTest, OpeningAnswersBadCalls) {
    // Starts as a non-null junk value, so that the null check after the failed open proves the
    // call cleared it.
    PAVIFILE avi = reinterpret_cast<PAVIFILE>(1);
    EXPECT_EQ(AVIFileOpenA(&avi, (dir / "no-such-folder" / "x.avi").c_str(), OF_WRITE | OF_CREATE, nullptr),
              AVIERR_FILEOPEN);
    EXPECT_EQ(avi, nullptr);
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    // OF_READ is 0, so this mode has neither of the two required flags; the next call has just one
    // of them.
    EXPECT_EQ(AVIFileOpenA(&avi, Path("r.avi").c_str(), OF_READ, nullptr), AVIERR_UNSUPPORTED);
    EXPECT_EQ(AVIFileOpenA(&avi, Path("w.avi").c_str(), OF_WRITE, nullptr), AVIERR_UNSUPPORTED);
    EXPECT_EQ(AVIFileOpenA(&avi, nullptr, OF_WRITE | OF_CREATE, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(AVIFileOpenA(nullptr, Path("n.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_BADPARAM);
    EXPECT_EQ(avi, nullptr);
    EXPECT_EQ(AVIFileRelease(nullptr), 0u);
    EXPECT_FALSE(AVIFileIsOpen(nullptr));

    // Brings the count from SetUp down to zero. The AVIFileInit below restores it, so that
    // TearDown has a call to balance.
    AVIFileExit();
    EXPECT_EQ(AVIFileOpenA(&avi, Path("late.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_NOTINIT);
    AVIFileInit();
    EXPECT_FALSE(fs::exists(dir / "late.avi"));
}

TEST_F(AVIFileTest, FramesAreRefusedWithoutAStreamAfterItsEndAndPastTheRiffLimit) {
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, Path("limits.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    const uint8_t frame[4] = {1, 2, 3, 4};
    // Refused before anything reaches the disk, so the stream can still be made afterwards.
    EXPECT_FALSE(avi->WriteVideoFrame(frame, 4));
    EXPECT_FALSE(avi->CreateVideoStream(Format(0, 16, BI_RGB))) << "a frame needs a width";
    AviVideoFormat noRate = Format(4, 4, BI_RGB);
    noRate.microSecPerFrame = 0;
    EXPECT_FALSE(avi->CreateVideoStream(noRate));
    ASSERT_TRUE(avi->CreateVideoStream(Format(4, 4, BI_RGB)));
    // The size is checked before anything is read or written: a RIFF file cannot pass 4 GiB.
    EXPECT_FALSE(avi->WriteVideoFrame(frame, 0xFFFFFF00u));
    // The size is chosen to miss by one byte: 224 of headers, 8 of chunk head, 0xFFFFFF00 of data
    // and 24 of index add up to 0x100000000. Checking the text makes sure this limit, and no other
    // rule, refused the frame.
    EXPECT_NE(avi->LastError().find("4 GiB"), std::string::npos);
    ASSERT_TRUE(avi->WriteVideoFrame(frame, 4)) << "a refused frame leaves the file writable";
    AVIFileRelease(avi);
    // Refused frames leave no trace in the index; only the accepted one is listed.
    EXPECT_EQ(RiffReader(Path("limits.avi")).Index().size(), 1u);

    ASSERT_EQ(AVIFileOpenA(&avi, Path("ended.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    ASSERT_TRUE(avi->CreateVideoStream(Format(4, 4, BI_RGB)));
    ASSERT_TRUE(avi->WriteVideoFrame(frame, 4));
    // Only sets a flag. The frame written before it must still be indexed at release.
    avi->EndVideoStream();
    EXPECT_FALSE(avi->WriteVideoFrame(frame, 4));
    AVIFileRelease(avi);
    EXPECT_EQ(RiffReader(Path("ended.avi")).Index().size(), 1u);
}
} // namespace
