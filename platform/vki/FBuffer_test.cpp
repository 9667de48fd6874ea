// The frame-buffer writers checked by reading their files back with the real decoders (libjpeg, libtiff,
// giflib; BMP, DIB and the AVI container by their byte layout): a drawn picture comes back with its
// colours, animations carry their frames, delays and loop counts, and failures leave no file behind.
#include "platform/avifile/testing/RiffReader.h"
#include "platform/avifile/testing/ScratchFolder.h"
#include "platform/vki/Error.h"
#include "platform/vki/FBuffer.h"
#include "platform/vki/RendBuf.h"
#include "platform/vki/testing/PictureDecoders.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {
namespace fs = std::filesystem;
using namespace vki_testing;
using avifile::testing::RiffReader;

constexpr uint32_t Red = PixelRGB(255, 0, 0);
constexpr uint32_t Green = PixelRGB(0, 255, 0);
constexpr uint32_t Blue = PixelRGB(0, 0, 255);
constexpr uint32_t Yellow = PixelRGB(255, 255, 0);
constexpr uint32_t FrameColours[5] = {Red, Green, Blue, Yellow, PixelRGB(200, 40, 160)};

// Repeats the arithmetic of Luminance in FBufferEncode.h, so a change of weights or rounding there
// has to be made here too. Pure red gives (299 * 255 + 500) / 1000 = 76, pure green 150.
uint8_t Grey(uint32_t c) {
    return uint8_t((299u * PixelRed(c) + 587u * PixelGreen(c) + 114u * PixelBlue(c) + 500u) / 1000u);
}
uint32_t GreyPixel(uint32_t c) {
    const uint8_t g = Grey(c);
    return PixelRGB(g, g, g);
}
// The largest difference in a single channel, not a sum over the three, so a tolerance of 8 lets
// each channel be off by 8.
int Distance(uint32_t a, uint32_t b) {
    return std::max({std::abs(PixelRed(a) - PixelRed(b)), std::abs(PixelGreen(a) - PixelGreen(b)),
                     std::abs(PixelBlue(a) - PixelBlue(b))});
}

// ---- fixture
// ------------------------------------------------------------------------------------------------

int32_t GErrorsSeen = 0;
// Stands in for the kit's error handler during a test, so that a test can check how often an error
// was raised as well as which code came back.
void CountError(const char*, int32_t, const char*) {
    ++GErrorsSeen;
}

// A render buffer whose projection maps world units to pixels, and a folder for the files of one test.
class FBufferTest : public ::testing::Test {
protected:
    // The counting handler goes in before the buffer and its window are made, so errors raised
    // while setting up are counted as well. A failed ASSERT here skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        previousHandler = vut_ErrorSetHandler(CountError);
        GErrorsSeen = 0;
        vut_ErrorClear();
        rb = vgl_RendBufBegin();
        df = vgl_DrawFunBegin();
        vgl_RendBufDrawFun(rb, df);
        df->PositionWindow(0, 0, 64, 48);
        df->OpenWindow("Software Buffer");
        Resize(64, 48);
        ASSERT_EQ(vgl_DrawFunError(df), 0);
        fb = vgl_RendBufGetFBuffer(rb);
        ASSERT_NE(fb, nullptr);
        // The rectangles are all drawn at z = 0. With depth testing off the drawing order decides,
        // and the tests rely on a later rectangle covering an earlier one.
        df->SetMode(VGL_ZBUFFER, 0);
        Quadrants();
    }
    // The draw function goes before the render buffer it is attached to. The previous handler
    // comes back last, so errors raised while cleaning up do not reach it.
    void TearDown() override {
        vgl_DrawFunEnd(df);
        vgl_RendBufEnd(rb);
        vut_ErrorSetHandler(previousHandler);
    }
    // Sets the window and a projection in which one world unit is one pixel and y grows upwards
    // from the bottom row. It draws nothing: a test that resizes has to draw its picture again.
    void Resize(int32_t w, int32_t h) {
        W = w;
        H = h;
        df->PositionWindow(0, 0, w, h);
        df->ProjOrtho(0, float(w), 0, float(h), -10, 10);
    }
    // Takes world coordinates with the lower left corner first. A rectangle from (3, 0) to (4, 1)
    // covers exactly one pixel, the fourth of the bottom row.
    void Rect(float x0, float y0, float x1, float y1, uint32_t c) {
        df->Color(PixelRed(c) / 255.0f, PixelGreen(c) / 255.0f, PixelBlue(c) / 255.0f);
        const float pts[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        df->Polygon(VGL_POLYGON, 4, pts);
    }
    // Red top left, green top right, blue bottom left, yellow bottom right.
    void Quadrants() {
        // At 64 x 48 the colours meet at x = 32 and y = 24. Red takes the upper half of y, which
        // is the upper half of the picture because y grows upwards.
        const float w = float(W), h = float(H);
        Rect(0, h / 2, w / 2, h, Red);
        Rect(w / 2, h / 2, w, h, Green);
        Rect(0, 0, w / 2, h / 2, Blue);
        Rect(w / 2, 0, w, h / 2, Yellow);
    }
    void Fill(uint32_t c) { Rect(0, 0, float(W), float(H), c); }
    // The reference picture, read straight from the buffer without passing through a file writer.
    // It shows the drawing at the time of the call, so it is taken after the last drawing step.
    Picture Drawn() { return vgl_FBufferPixels(fb); }
    // The four quadrants' centres in picture coordinates (top row 0) and their colours.
    std::vector<std::pair<std::array<int32_t, 2>, uint32_t>> QuadrantCentres() const {
        // At 64 x 48 these are (16, 12), (48, 12), (16, 36) and (48, 36), well away from the
        // borders where JPEG lets neighbouring colours run into each other.
        return {{{W / 4, H / 4}, Red},
                {{3 * W / 4, H / 4}, Green},
                {{W / 4, 3 * H / 4}, Blue},
                {{3 * W / 4, 3 * H / 4}, Yellow}};
    }
    std::string Path(const std::string& name) const { return scratch.Path(name); }
    size_t FileCount() const { return scratch.Count(); }

    avifile::testing::ScratchFolder scratch{"fbuffer-test"};
    // Refers into scratch and so has to stay declared after it, because members are initialised in
    // the order of their declaration.
    const fs::path& dir = scratch.Dir;
    vut_ErrorHandler previousHandler = nullptr;
    int32_t W = 0, H = 0;
    vgl_RendBuf* rb = nullptr;
    vgl_DrawFun* df = nullptr;
    vgl_FBuffer* fb = nullptr;
};

// ---- still pictures ---------------------------------------------------------------------------------------

struct StillFormat {
    const char* name;
    // A plain function pointer is enough because the four still writers share one signature; the
    // readers need std::function to hold lambdas as well as functions.
    int32_t (*write)(vgl_FBuffer*, const char*);
    std::function<Picture(const std::string&)> read;
    int tolerance; // per channel; 0 for lossless formats
};

// Built at the first call and shared afterwards. The file names have to stay distinct, since a
// test compares the number of files in the folder with the length of this list.
const std::vector<StillFormat>& StillFormats() {
    static const std::vector<StillFormat> formats = {
        {"picture.jpg", vgl_FBufferWriteJPEG, [](const std::string& p) { return DecodeJpeg(ReadBytes(p)); },
         12},
        {"picture.bmp", vgl_FBufferWriteBMP, DecodeBmp, 0},
        {"picture.tif", vgl_FBufferWriteTIFF, [](const std::string& p) { return DecodeTiff(p); }, 0},
        {"picture.gif", vgl_FBufferWriteGIF,
         [](const std::string& p) {
             GifContent g = DecodeGif(p);
             // A file without a frame becomes an empty picture, which then fails the caller's size
             // check instead of indexing an empty vector.
             return g.frames.empty() ? Picture() : g.frames[0];
         },
         0},
    };
    return formats;
}

TEST_F(FBufferTest, StillPicturesDecodeToWhatWasDrawn) {
    // Taken once, in colour, before the grey setting is touched; the grey expectation is worked
    // out from it with GreyPixel.
    const Picture drawn = Drawn();
    // Guards the comparisons below: if nothing had been drawn, a blank file would match a blank
    // buffer and the lossless formats would pass.
    ASSERT_EQ(drawn.Pixel(W / 4, H / 4), Red) << "the test picture itself";
    for (bool grey : {false, true}) {
        vgl_FBufferSetParami(fb, VGL_FBUFFER_GRAYSCALE, grey ? 1 : 0);
        // The grey pass writes over the four files of the colour pass, so eight writes still leave
        // four files for the count at the end.
        for (const StillFormat& f : StillFormats()) {
            SCOPED_TRACE(std::string(f.name) + (grey ? " grey" : " colour"));
            ASSERT_EQ(f.write(fb, Path(f.name).c_str()), VUT_ENONE);
            const Picture read = f.read(Path(f.name));
            ASSERT_EQ(read.Width, W);
            ASSERT_EQ(read.Height, H);
            if (f.tolerance == 0) {
                // An exact match is fair for GIF too: four colours, or their four grey levels, fit
                // a palette without quantisation.
                Picture expected = drawn;
                if (grey)
                    for (uint32_t& px : expected.Pixels)
                        px = GreyPixel(px);
                EXPECT_EQ(read, expected);
            } else {
                // JPEG is lossy, so only the flat middle of each quadrant is compared, within the
                // tolerance.
                for (const auto& [at, colour] : QuadrantCentres())
                    EXPECT_LE(Distance(read.Pixel(at[0], at[1]), grey ? GreyPixel(colour) : colour),
                              f.tolerance)
                        << "at " << at[0] << ", " << at[1];
            }
        }
    }
    EXPECT_EQ(GErrorsSeen, 0);
    EXPECT_EQ(FileCount(), StillFormats().size()) << "no temporary file is left";
}

TEST_F(FBufferTest, JpegFollowsQualityAndGreyHasOneChannel) {
    std::vector<size_t> sizes;
    // The same stripes are drawn again for each quality, so only the setting can change the size.
    // The channel values stay in a byte: the last even x is 62, giving 248 for red and 69 for
    // blue.
    for (int32_t quality : {5, 50, 100}) {
        // Fine detail, so that the quality shows in the size.
        for (int32_t x = 0; x < W; x += 2)
            Rect(float(x), 0, float(x + 1), float(H), PixelRGB(uint8_t(x * 4), 90, uint8_t(255 - x * 3)));
        vgl_FBufferSetParami(fb, VGL_FBUFFER_QUALITY, quality);
        ASSERT_EQ(vgl_FBufferWriteJPEG(fb, Path("q.jpg").c_str()), VUT_ENONE);
        sizes.push_back(fs::file_size(Path("q.jpg")));
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);

    int components = 0;
    // The setting stays on the buffer, so it also covers the TIFF written further down.
    vgl_FBufferSetParami(fb, VGL_FBUFFER_GRAYSCALE, 1);
    ASSERT_EQ(vgl_FBufferWriteJPEG(fb, Path("grey.jpg").c_str()), VUT_ENONE);
    EXPECT_FALSE(DecodeJpeg(ReadBytes(Path("grey.jpg")), &components).Empty());
    EXPECT_EQ(components, 1);
    uint16_t samples = 0;
    ASSERT_EQ(vgl_FBufferWriteTIFF(fb, Path("grey.tif").c_str()), VUT_ENONE);
    EXPECT_FALSE(DecodeTiff(Path("grey.tif"), &samples).Empty());
    EXPECT_EQ(samples, 1);
}

TEST_F(FBufferTest, GifOfManyColoursIsQuantisedCloseToThePicture) {
    // One column per colour. Columns with the same green are at least 64 apart, and there red
    // differs by about 51, so no two of the 320 columns share a colour.
    Resize(320, 8);
    // 320 different colours: more than a palette holds.
    for (int32_t x = 0; x < W; ++x)
        Rect(float(x), 0, float(x + 1), float(H), PixelRGB(uint8_t(x * 255 / 319), uint8_t(x % 64 * 4), 100));
    const Picture drawn = Drawn();
    ASSERT_EQ(vgl_FBufferWriteGIF(fb, Path("many.gif").c_str()), VUT_ENONE);
    const GifContent gif = DecodeGif(Path("many.gif"));
    // Fatal on purpose: the loop below indexes frame 0 and would read past an empty vector.
    ASSERT_EQ(gif.frames.size(), 1u);
    int worst = 0;
    for (size_t i = 0; i < drawn.Pixels.size(); ++i)
        worst = std::max(worst, Distance(drawn.Pixels[i], gif.frames[0].Pixels[i]));
    // A palette of at most 256 entries cannot hold all 320 colours, so some pixels must change.
    // The limit applies to the worst channel of the worst pixel, not to an average.
    EXPECT_LE(worst, 24);
    // Neither the interval nor the loop count has been set on this buffer, so the encoder writes
    // no loop extension, which the decoder reports as -1.
    EXPECT_EQ(gif.loops, -1) << "a still picture has no loop block";
}

TEST_F(FBufferTest, DibRowsArePaddedAndInTheHeadersOrder) {
    // The odd width is what makes padding necessary. It also puts the colour border at x = 50.5,
    // inside a pixel column; comparing with the drawn picture makes it irrelevant which colour
    // that column gets.
    Resize(101, 20);
    Quadrants();
    const Picture drawn = Drawn();
    const uint32_t row = 304; // 101 * 3 = 303, padded to 4
    for (int32_t sign : {1, -1}) {
        SCOPED_TRACE(sign > 0 ? "bottom-up" : "top-down");
        BITMAPINFOHEADER header;
        header.biWidth = 101;
        // The sign alone selects the row order: 20 means bottom-up, -20 top-down. The pixels and
        // the image size are the same in both cases.
        header.biHeight = sign * 20;
        header.biBitCount = 24;
        header.biSizeImage = row * 20;
        // Filled with a value other than 0, so that a padding byte the writer skipped would show
        // up as 0xEE in the check below.
        std::vector<uint8_t> bits(row * 20, 0xEE);
        ASSERT_EQ(vgl_FBufferWriteWINDIB(fb, &header, bits.data()), VUT_ENONE);
        EXPECT_EQ(FromDib(bits.data(), 101, sign * 20), drawn);
        // The first row in memory is the bottom row of a bottom-up DIB.
        const uint32_t first = PixelRGB(bits[2], bits[1], bits[0]);
        // Memory starts with the lower left pixel, blue, in a bottom-up DIB and with the upper
        // left one, red, in a top-down DIB. Reading bytes 2, 1, 0 turns B, G, R into R, G, B.
        EXPECT_EQ(first, sign > 0 ? Blue : Red);
        EXPECT_EQ(bits[row - 1], 0) << "padding is cleared";
    }
}

TEST_F(FBufferTest, SixteenBitDibRowsHoldFiveBitsAChannel) {
    Resize(5, 2);
    // Red fills both rows first; the narrower rectangles then cover columns 1 to 4, leaving red
    // visible in column 0 and in the top row of column 3.
    Rect(0, 0, 5, 2, PixelRGB(255, 0, 0));
    Rect(1, 0, 2, 2, PixelRGB(0, 255, 0));
    Rect(2, 0, 3, 2, PixelRGB(0, 0, 255));
    Rect(3, 0, 4, 1, PixelRGB(255, 255, 255)); // the bottom row only
    Rect(4, 0, 5, 2, PixelRGB(0x84, 0x42, 0x21));
    const uint32_t row = 12; // 5 * 2 = 10, padded to 4
    BITMAPINFOHEADER header;
    header.biWidth = 5;
    header.biHeight = 2;
    header.biBitCount = 16;
    std::vector<uint8_t> bits(row * 2, 0xEE);
    ASSERT_EQ(vgl_FBufferWriteWINDIB(fb, &header, bits.data()), VUT_ENONE);
    // Puts a pixel together from two bytes, low byte first. The shift binds tighter than the or,
    // so only the second byte is moved up.
    auto at = [&](int x, int memoryRow) {
        return uint32_t(bits[memoryRow * row + x * 2] | bits[memoryRow * row + x * 2 + 1] << 8);
    };
    // Memory row 0 is the bottom row.
    const uint32_t bottom[5] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4104};
    // Each channel loses its low three bits and red lands highest. For column 4, 0x84, 0x42 and
    // 0x21 become 16, 8 and 4, and 16 * 1024 + 8 * 32 + 4 is 0x4104.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(at(x, 0), bottom[x]) << x;
    EXPECT_EQ(at(3, 1), 0x7C00u) << "the top row stays red there";
    // The five pixels fill bytes 0 to 9, so bytes 10 and 11 are the padding of the first row.
    EXPECT_EQ(bits[10], 0);
    EXPECT_EQ(bits[11], 0) << "padding is cleared";
}

TEST_F(FBufferTest, DibHeadersThatDoNotFitAreRefusedUntouched) {
    // No padding is added because 64 * 3 = 192 is already a multiple of 4; a fixture width that is
    // not a multiple of 4 would need it.
    const uint32_t row = uint32_t(W * 3);
    struct Case {
        const char* what;
        // Changes one field of a header that otherwise fits, so a refusal can only come from that
        // field.
        std::function<void(BITMAPINFOHEADER&)> spoil;
    };
    const Case cases[] = {
        {"width", [](BITMAPINFOHEADER& h) { h.biWidth += 1; }},
        {"height", [](BITMAPINFOHEADER& h) { h.biHeight -= 1; }},
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
        {"planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"small image size", [row](BITMAPINFOHEADER& h) { h.biSizeImage = row * 10; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BITMAPINFOHEADER header;
        header.biWidth = W;
        header.biHeight = H;
        header.biBitCount = 24;
        header.biSizeImage = row * uint32_t(H);
        c.spoil(header);
        // Sized for the buffer's real picture, whatever the spoiled header says.
        std::vector<uint8_t> bits(row * uint32_t(H), 0xEE);
        EXPECT_EQ(vgl_FBufferWriteWINDIB(fb, &header, bits.data()), VUT_EVALUE);
        // Not one byte may have changed, which means the header has to be checked in full before
        // the first row is written.
        EXPECT_EQ(std::count(bits.begin(), bits.end(), 0xEE), long(bits.size()));
    }
    // The picture size is not filled in here, so the expected code also requires the missing pixel
    // pointer to be noticed before the header is compared with the buffer.
    BITMAPINFOHEADER header;
    EXPECT_EQ(vgl_FBufferWriteWINDIB(fb, &header, nullptr), VUT_ENULLOBJECT);
}

TEST_F(FBufferTest, FailedWritesReportAndLeaveNoFile) {
    const std::string missing = (dir / "no-such-folder" / "x").string();
    for (const StillFormat& f : StillFormats()) {
        SCOPED_TRACE(f.name);
        // Reset for each format because the null calls at the end of the loop raise errors of
        // their own.
        GErrorsSeen = 0;
        EXPECT_EQ(f.write(fb, missing.c_str()), VUT_EFILE);
        EXPECT_EQ(vut_ErrorLast(), VUT_EFILE);
        // One failure must reach the handler once: a writer that passes on an error already raised
        // must not raise it again.
        EXPECT_EQ(GErrorsSeen, 1);
        EXPECT_EQ(f.write(fb, nullptr), VUT_ENULLOBJECT);
        EXPECT_EQ(f.write(nullptr, Path("x").c_str()), VUT_ENULLOBJECT);
    }
    // Appending opens an existing file and never creates one, so a missing file is an error, not
    // the start of a new animation.
    EXPECT_EQ(vgl_FBufferAppendGIF(fb, missing.c_str()), VUT_EFILE);
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
    EXPECT_EQ(FileCount(), 0u);

    // A buffer whose window has closed has no pixels to write.
    df->CloseWindow();
    // The paths are good ones this time, so the closed window is the only cause left for the
    // failure.
    for (const StillFormat& f : StillFormats())
        EXPECT_EQ(f.write(fb, Path(f.name).c_str()), VUT_EOPERATION) << f.name;
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(FBufferTest, AWriteReplacesTheFileAndKeepsItsPermissions) {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk and
    // the file closed before the writer replaces it.
    std::ofstream(Path("old.bmp")) << "an older file";
    // Set explicitly because the mode of a new file depends on the process's umask. The writer
    // renames a fresh file over this one, so the mode survives only if it is carried over.
    fs::permissions(Path("old.bmp"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(vgl_FBufferWriteBMP(fb, Path("old.bmp").c_str()), VUT_ENONE);
    EXPECT_EQ(DecodeBmp(Path("old.bmp")), Drawn());
    EXPECT_EQ(fs::status(Path("old.bmp")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileCount(), 1u);
    // A folder of that name is not replaced.
    fs::create_directory(dir / "folder.bmp");
    EXPECT_EQ(vgl_FBufferWriteBMP(fb, Path("folder.bmp").c_str()), VUT_EFILE);
    EXPECT_TRUE(fs::is_directory(dir / "folder.bmp"));
}

// ---- parameters -------------------------------------------------------------------------------------------

TEST_F(FBufferTest, ParametersOutOfRangeAreRefusedAndKeepTheirValue) {
    struct Case {
        int32_t type, value, error;
    };
    // Values just outside each range, then two wrong types: the interval, which only the float
    // setter takes, and 7, which names no parameter.
    const Case ints[] = {
        {VGL_FBUFFER_GIFLOOPS, -1, VUT_EVALUE},   {VGL_FBUFFER_GIFLOOPS, 65536, VUT_EVALUE},
        {VGL_FBUFFER_GIFDISPOSAL, 4, VUT_EVALUE}, {VGL_FBUFFER_GRAYSCALE, 2, VUT_EVALUE},
        {VGL_FBUFFER_QUALITY, 0, VUT_EVALUE},     {VGL_FBUFFER_QUALITY, 101, VUT_EVALUE},
        {VGL_FBUFFER_COMPRESSION, 4, VUT_EVALUE}, {VGL_FBUFFER_COMPRESSION, -1, VUT_EVALUE},
        {VGL_FBUFFER_INTERVAL, 1, VUT_EBADENUM},  {7, 0, VUT_EBADENUM},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(std::to_string(c.type) + " = " + std::to_string(c.value));
        // Cleared each time, so the code read afterwards cannot be left over from the case before.
        vut_ErrorClear();
        vgl_FBufferSetParami(fb, c.type, c.value);
        EXPECT_EQ(vut_ErrorLast(), c.error);
    }
    EXPECT_EQ(fb->params.quality, 85) << "the quality when none is set";
    // A refused loop count must not leave this flag set, because the flag alone turns the next GIF
    // into an animation.
    EXPECT_FALSE(fb->params.loopsSet);
    EXPECT_EQ(fb->params.compression, VGL_AVI_NONE);

    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 0.25f);
    // NaN compares false with everything, so a range check that only asks whether the value is at
    // most 0 would let it through.
    for (float bad :
         {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        vut_ErrorClear();
        vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, bad);
        EXPECT_EQ(vut_ErrorLast(), VUT_EVALUE) << bad;
    }
    // Exact comparison works because 0.25 has an exact float representation.
    EXPECT_EQ(fb->params.interval, 0.25f);
    vut_ErrorClear();
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_QUALITY, 50);
    EXPECT_EQ(vut_ErrorLast(), VUT_EBADENUM);
    vgl_FBufferSetParami(nullptr, VGL_FBUFFER_QUALITY, 50);
    EXPECT_EQ(vut_ErrorLast(), VUT_ENULLOBJECT);
}

// ---- animated GIF -----------------------------------------------------------------------------------------

TEST_F(FBufferTest, AnimatedGifHasEveryFrameAfterEveryAppend) {
    struct Case {
        float interval;
        int32_t loops; // 0: not set
        int delay, fileLoops;
    };
    // Delays are whole centiseconds: 0.25 s gives 25, 1/15 s gives 6.67 and rounds to 7, and 0.001
    // s rounds to 0 and is raised to 1. A count that was never set is written as 0.
    for (const Case& c : {Case{0.25f, 3, 25, 3}, Case{1.0f / 15, 0, 7, 0}, Case{0.001f, 0, 1, 0}}) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        vgl_FBuffer& f = *fb;
        // Parameters stay set on the buffer. Without this reset the loop count 3 of the first case
        // would also end up in the files of the next two.
        f.params = vgl_FBufferParams();
        const std::string name = Path("anim.gif");
        for (int32_t k = 0; k < 5; ++k) {
            Fill(FrameColours[k]);
            vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, c.interval);
            vgl_FBufferSetParami(fb, VGL_FBUFFER_GIFDISPOSAL, 1);
            if (c.loops > 0) vgl_FBufferSetParami(fb, VGL_FBUFFER_GIFLOOPS, c.loops);
            // Frame 0 replaces the file left by the case before; the other four are added to it.
            ASSERT_EQ(k == 0 ? vgl_FBufferWriteGIF(fb, name.c_str()) : vgl_FBufferAppendGIF(fb, name.c_str()),
                      VUT_ENONE);
            const GifContent gif = DecodeGif(name);
            ASSERT_TRUE(gif.ok) << "after frame " << k;
            ASSERT_EQ(gif.frames.size(), size_t(k + 1));
        }
        const GifContent gif = DecodeGif(name);
        // The loop count is written with the first frame only, so the later appends must have left
        // it alone.
        EXPECT_EQ(gif.loops, c.fileLoops);
        for (int32_t k = 0; k < 5; ++k) {
            // One flat colour fits a palette exactly, so the frames are compared without a
            // tolerance.
            EXPECT_EQ(gif.frames[size_t(k)], Picture(W, H, FrameColours[k])) << "frame " << k;
            EXPECT_EQ(gif.controls[size_t(k)].DelayTime, c.delay);
            EXPECT_EQ(gif.controls[size_t(k)].DisposalMode, DISPOSE_DO_NOT);
        }
    }
}

TEST_F(FBufferTest, GifAppendRefusesWhatWouldSpoilTheFile) {
    const std::string name = Path("anim.gif");
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 0.1f);
    ASSERT_EQ(vgl_FBufferWriteGIF(fb, name.c_str()), VUT_ENONE);
    ASSERT_EQ(vgl_FBufferAppendGIF(fb, name.c_str()), VUT_ENONE);
    // The bytes of a good two-frame animation, against which each refusal below is checked.
    const std::vector<uint8_t> before = ReadBytes(name);

    // A frame of another size.
    Resize(32, 48);
    Fill(Red);
    EXPECT_EQ(vgl_FBufferAppendGIF(fb, name.c_str()), VUT_EVALUE);
    EXPECT_EQ(ReadBytes(name), before);
    Resize(64, 48);

    // An interval longer than a GIF delay holds (655.35 s).
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 700);
    // 700 s would be 70000 centiseconds, above the 65535 a delay can hold. This is found while
    // encoding, before the file is opened.
    EXPECT_EQ(vgl_FBufferAppendGIF(fb, name.c_str()), VUT_EVALUE);
    EXPECT_EQ(vgl_FBufferWriteGIF(fb, Path("long.gif").c_str()), VUT_EVALUE);
    EXPECT_FALSE(fs::exists(Path("long.gif")));
    EXPECT_EQ(ReadBytes(name), before);
    // Back to a valid interval, so that the refusals below come from the files themselves.
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 0.1f);

    // Files that are not complete GIFs.
    std::ofstream(Path("text.gif")) << "not a picture at all";
    EXPECT_EQ(vgl_FBufferAppendGIF(fb, Path("text.gif").c_str()), VUT_EFILE);
    // Drops the trailer byte. The header still looks right, so only the check of the last byte can
    // refuse this file.
    std::vector<uint8_t> cut(before.begin(), before.end() - 1);
    std::ofstream(Path("cut.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), long(cut.size()));
    EXPECT_EQ(vgl_FBufferAppendGIF(fb, Path("cut.gif").c_str()), VUT_EFILE);
    EXPECT_EQ(ReadBytes(Path("cut.gif")), cut);

    EXPECT_EQ(DecodeGif(name).frames.size(), 2u);
}

// ---- AVI
// ----------------------------------------------------------------------------------------------------

struct AviCase {
    int32_t compression;
    const char* handler;
    // The chunk id is the stream number 00 followed by db for an uncompressed DIB frame or dc for
    // a compressed one.
    const char* chunk;
};

TEST_F(FBufferTest, AviFramesComeBackWithTheirColours) {
    AVIFileInit();
    for (const AviCase& c :
         {AviCase{VGL_AVI_NONE, "DIB ", "00db"}, AviCase{VGL_AVI_INDEO, "MJPG", "00dc"},
          AviCase{VGL_AVI_CINEPAK, "MJPG", "00dc"}, AviCase{VGL_AVI_VIDEO1, "MJPG", "00dc"}}) {
        SCOPED_TRACE(c.compression);
        const std::string name = Path("clip" + std::to_string(c.compression) + ".avi");
        PAVIFILE avi = nullptr;
        ASSERT_EQ(AVIFileOpenA(&avi, name.c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
        for (int32_t k = 0; k < 5; ++k) {
            Fill(FrameColours[k]);
            // The interval and the compression type count only for the frame that creates the
            // stream; setting them again for later frames must do no harm.
            vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 0.04f);
            vgl_FBufferSetParami(fb, VGL_FBUFFER_GRAYSCALE, 0);
            vgl_FBufferSetParami(fb, VGL_FBUFFER_QUALITY, 85);
            vgl_FBufferSetParami(fb, VGL_FBUFFER_COMPRESSION, c.compression);
            ASSERT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_ENONE);
        }
        // The order matters: the stream is ended first, then the release finishes the file, and
        // only after that is it read back.
        EXPECT_EQ(vgl_FBufferCloseWINAVI(fb), VUT_ENONE);
        AVIFileRelease(avi);

        RiffReader riff(name);
        const size_t avih = RiffReader::Data(riff.Find("avih"));
        // Offsets in the main AVI header: 0 holds the microseconds per frame, 16 the number of
        // frames, 32 and 36 the width and height.
        EXPECT_EQ(riff.U32(avih), 40000u) << "1e6 x the interval";
        EXPECT_EQ(riff.U32(avih + 16), 5u);
        EXPECT_EQ(riff.U32(avih + 32), uint32_t(W));
        EXPECT_EQ(riff.U32(avih + 36), uint32_t(H));
        const size_t strh = RiffReader::Data(riff.Find("strh"));
        // In the stream header, offset 4 holds the codec's four-character code and offset 32 the
        // stream's length, here in frames.
        EXPECT_EQ(riff.Tag(strh + 4), c.handler);
        EXPECT_EQ(riff.U32(strh + 32), 5u);
        const auto& movi = riff.Find("movi");
        const auto index = riff.Index();
        ASSERT_EQ(movi.children.size(), 5u);
        ASSERT_EQ(index.size(), 5u);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(movi.children[k].id, c.chunk);
            // Index offsets count from the list's type word movi, which stands 8 bytes into the
            // list chunk, after its id and size.
            EXPECT_EQ(index[k].offset + movi.offset + 8, movi.children[k].offset);
            const std::vector<uint8_t> data = riff.DataOf(movi.children[k]);
            // The size is checked before the bytes are read as a DIB: 64 * 3 padded to 4 is 192,
            // times 48 rows is 9216. A wrong size gives an empty picture, which fails the next
            // check.
            const Picture frame =
                c.compression == VGL_AVI_NONE
                    ? (data.size() == size_t((W * 3 + 3) / 4 * 4 * H) ? FromDib(data.data(), W, H)
                                                                      : Picture())
                    : DecodeJpeg(data);
            ASSERT_EQ(frame.Width, W) << "frame " << k;
            ASSERT_EQ(frame.Height, H);
            const int tolerance = c.compression == VGL_AVI_NONE ? 0 : 8;
            EXPECT_LE(Distance(frame.Pixel(W / 2, H / 2), FrameColours[k]), tolerance) << "frame " << k;
            EXPECT_LE(Distance(frame.Pixel(0, 0), FrameColours[k]), tolerance) << "frame " << k;
        }
    }
    AVIFileExit();
    EXPECT_EQ(GErrorsSeen, 0);
}

TEST_F(FBufferTest, AviGreyFramesAndBadFrames) {
    AVIFileInit();
    const std::string name = Path("grey.avi");
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, name.c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    vgl_FBufferSetParami(fb, VGL_FBUFFER_GRAYSCALE, 1);
    vgl_FBufferSetParami(fb, VGL_FBUFFER_COMPRESSION, VGL_AVI_VIDEO1);
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 0.5f);
    Fill(Red);
    ASSERT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_ENONE);

    Resize(32, 48); // a frame of another size
    Fill(Green);
    // The stream has taken 64 x 48 from its first frame. The refusal must not end it, as the next
    // frame of the right size has to be accepted.
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_EVALUE);
    Resize(64, 48);
    Fill(Green);
    ASSERT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_ENONE);
    EXPECT_EQ(vgl_FBufferCloseWINAVI(fb), VUT_ENONE);
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_EFILE) << "the stream has ended";
    AVIFileRelease(avi);
    // The pointer still holds its old value after the release, so the writer has to recognise a
    // closed file without reading through it.
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_EOPERATION) << "a released file";
    PAVIFILE none = nullptr;
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &none), VUT_ENULLOBJECT);
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, nullptr), VUT_ENULLOBJECT);
    EXPECT_EQ(vgl_FBufferCloseWINAVI(fb), VUT_ENONE) << "nothing left to close";

    RiffReader riff(name);
    EXPECT_EQ(riff.U32(RiffReader::Data(riff.Find("avih"))), 500000u);
    const auto& movi = riff.Find("movi");
    // Four write calls on this file were refused, and none of them may have left a chunk.
    ASSERT_EQ(movi.children.size(), 2u);
    const uint32_t colours[2] = {Red, Green};
    for (size_t k = 0; k < 2; ++k) {
        const Picture frame = DecodeJpeg(riff.DataOf(movi.children[k]));
        ASSERT_FALSE(frame.Empty());
        // The frames are three-channel JPEGs with equal channels: about 76 for red and 150 for
        // green.
        EXPECT_LE(Distance(frame.Pixel(W / 2, H / 2), GreyPixel(colours[k])), 8) << "frame " << k;
    }
    AVIFileExit();
}

TEST_F(FBufferTest, AviIntervalTooLongForTheHeaderIsRefused) {
    AVIFileInit();
    PAVIFILE avi = nullptr;
    ASSERT_EQ(AVIFileOpenA(&avi, Path("slow.avi").c_str(), OF_WRITE | OF_CREATE, nullptr), S_OK);
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 5000); // 5e9 microseconds do not fit 32 bits
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_EVALUE);
    vgl_FBufferSetParamf(fb, VGL_FBUFFER_INTERVAL, 1e-8f); // rounds to no time at all
    EXPECT_EQ(vgl_FBufferWriteWINAVI(fb, &avi), VUT_EVALUE);
    // Both refusals came before the stream was created, so the file could still start one with a
    // valid interval.
    EXPECT_FALSE(avi->HasVideoStream());
    AVIFileRelease(avi);
    AVIFileExit();
}
} // namespace
