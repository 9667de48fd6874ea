// Texture images from JPEG, PNG and BMP files drawn on a quad, transparency order and the depth range of a
// distant orthogonal camera, all checked at computed pixels of an offscreen picture.
#include "platform/glscene/GLGraphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/glscene/testing/ImageFiles.h"
#include "platform/win32/Picture.h"

namespace glscene {
namespace {

namespace fs = std::filesystem;

// The 4 x 4 test image, top row first: every texel a different colour.
uint32_t Texel(int x, int y) {
    // Red tells the column and green the row, so a swapped or mirrored axis shows up; blue marks
    // the diagonal. Texel (1, 2), for example, is (90, 160, 20), and the largest values, 210 and
    // 220, still fit a byte.
    return PixelRGB(static_cast<uint8_t>(30 + 60 * x), static_cast<uint8_t>(40 + 60 * y),
                    static_cast<uint8_t>(x == y ? 220 : 20));
}

// The process id in the name keeps test runs going on at the same time from overwriting each
// other's files.
fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("glscene_" + std::to_string(::getpid()) + "_" + name);
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read back at once.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Best quality and no chroma subsampling, so every texel keeps nearly its colour.
void WriteJpeg(const fs::path& path) {
    std::vector<uint32_t> pixels;
    // Texels are pushed row by row from the top, and the mask keeps only the 24 colour bits of
    // each.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(Texel(x, y) & 0xFFFFFF);
    WriteAll(path, testing::WriteJPEG(4, 4, pixels));
}

void WritePngFile(const fs::path& path) {
    Picture p(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.Row(y)[x] = Texel(x, y);
    WritePng(path.string(), p);
}

// Stores v lowest byte first, the order BMP headers use. It overwrites bytes in place, so at + 3
// must lie inside the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up BMP of the test image: 24 bits, or 8 bits with a colour table of the sixteen texels.
std::vector<uint8_t> MakeBmp(int bits) {
    const size_t table = bits == 8 ? 16 * 4 : 0;
    // BMP rows are padded to a multiple of four bytes. Four pixels take 4 bytes at 8 bits and 12
    // at 24 bits, so neither needs padding. The pixels start at 54 or, after the table, at 118,
    // which makes files of 102 and 134 bytes.
    const size_t rowBytes = bits == 8 ? 4 : 12;
    const size_t offBits = 14 + 40 + table;
    std::vector<uint8_t> b(offBits + rowBytes * 4, 0);
    b[0] = 'B', b[1] = 'M';
    // The fields set from here on are the file size at 2, the pixel offset at 10, the info
    // header's size at 14, width at 18, height at 22, planes at 26, bits at 28 and the colour
    // count at 46. A positive height means bottom-up rows, and the zero left at 30 means no
    // compression. The damaged cases further down poke these same offsets.
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(offBits));
    Put32(b, 14, 40);
    Put32(b, 18, 4);
    Put32(b, 22, 4);
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    if (bits == 8) Put32(b, 46, 16);
    // Table entry i holds texel (i % 4, i / 4), so the pixel loop can write y * 4 + x as the
    // index. Entries are stored blue, green, red, with the fourth byte left zero.
    for (int i = 0; i < 16 && bits == 8; ++i) {
        const uint32_t t = Texel(i % 4, i / 4);
        b[54 + i * 4] = static_cast<uint8_t>(PixelBlue(t));
        b[54 + i * 4 + 1] = static_cast<uint8_t>(PixelGreen(t));
        b[54 + i * 4 + 2] = static_cast<uint8_t>(PixelRed(t));
    }
    for (int y = 0; y < 4; ++y) {
        uint8_t* row = b.data() + offBits + rowBytes * static_cast<size_t>(3 - y); // bottom row first
        for (int x = 0; x < 4; ++x) {
            if (bits == 8) {
                row[x] = static_cast<uint8_t>(y * 4 + x);
            } else {
                const uint32_t t = Texel(x, y);
                row[x * 3] = static_cast<uint8_t>(PixelBlue(t));
                row[x * 3 + 1] = static_cast<uint8_t>(PixelGreen(t));
                row[x * 3 + 2] = static_cast<uint8_t>(PixelRed(t));
            }
        }
    }
    return b;
}

// A top view, 50 pixels per metre: world (x, y) at pixel (100 + 50 x, 100 - 50 y). A 2 m quad at the
// origin covers pixels 50..149; texel (i, j) of a 4 x 4 image is the 25-pixel square from
// (50 + 25 i, 50 + 25 j). Lighting is off, so an object shows its emission colour.
struct PictureFixture : ::testing::Test {
    // Scene must be declared before Camera, whose initialiser adds a child to it; members are
    // initialised in the order of declaration.
    TGLScene Scene;
    TGLCamera* Camera = Scene.Cameras()->AddNewChild<TGLCamera>();
    TGLSceneViewer Viewer{200, 200};
    std::vector<fs::path> Files;

    PictureFixture() {
        Camera->CameraStyle = csOrthogonal;
        Camera->Position = {0, 0, 10};
        Camera->Direction = {0, 0, -1};
        Camera->DepthOfView = 100;
        Viewer.SetCamera(Camera);
        // This colour has blue in the high byte and red in the low one: 0x30, 0x20, 0x10 are blue
        // 48, green 32 and red 16, the same colour as Background below.
        Viewer.SetBackgroundColor(0x00302010);
        Viewer.Buffer().Lighting = false;
    }
    // A name may be listed many times, as bad.img is; removing a file that is already gone does
    // nothing.
    ~PictureFixture() override {
        for (const fs::path& f : Files)
            fs::remove(f);
    }
    // The path is recorded before anything is written to it, so the file is removed even when the
    // test stops at a failed assertion.
    fs::path File(const std::string& name) {
        Files.push_back(TempFile(name));
        return Files.back();
    }
    // The emission is set on both faces, so the quad shows the same colour whichever side is seen.
    TGLPlane* Quad(const TColorVector& emission, double z = 0) {
        auto* q = Scene.Objects()->AddNewChild<TGLPlane>();
        q->SetWidth(2);
        q->SetHeight(2);
        q->Position.Z = z;
        q->EditMaterial()->FrontProperties.Emission = emission;
        q->EditMaterial()->BackProperties.Emission = emission;
        return q;
    }
    Picture Draw() {
        Viewer.Render();
        return Viewer.Capture();
    }
    // Pixel 62 is the middle of the 25 pixels 50..74, so the sample stays twelve pixels away from
    // the neighbouring texels. The last texel, i = 3, is sampled at 137.
    static uint32_t Centre(const Picture& p, int i, int j) { return p.Pixel(62 + 25 * i, 62 + 25 * j); }
    const uint32_t Background = PixelRGB(16, 32, 48);
};

// Checks two steps apart from each other: that the decoder returns the texels written, and that
// the quad draws the decoded texels in the right places.
TEST_F(PictureFixture, JpegPngAndBmpTexturesShowTheirTexelsWhereTheQuadPutsThem) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Write;
        bool Exact;
    };
    const Case cases[] = {
        {"texture.jpg", WriteJpeg, false},
        {"texture.png", WritePngFile, true},
        {"texture24.bmp", [](const fs::path& p) { WriteAll(p, MakeBmp(24)); }, true},
        {"texture8.bmp", [](const fs::path& p) { WriteAll(p, MakeBmp(8)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The quad of the previous case goes first, as it would lie at the same depth as the new
        // one.
        Scene.Objects()->DeleteChildren();
        const fs::path path = File(c.Name);
        c.Write(path);
        TGLPlane* quad = Quad({1, 1, 1, 1}); // white: modulation leaves the texel as it is
        {
            auto m = quad->EditMaterial();
            m->Texture.Enabled = true;
            // With nearest filtering a pixel takes one texel unmixed, which lets the drawn colour
            // be compared exactly.
            m->Texture.MagFilter = maNearest;
            m->Texture.Image.LoadFromFile(path.string());
        }
        const TGLTexture& t = quad->Material().Texture;
        // Width is asserted first because At does not check its arguments and the loops below
        // count on four columns.
        ASSERT_EQ(t.Image.Width(), 4);
        const TGLImageData& data = *t.Image.Data();
        const Picture p = Draw();
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const uint8_t* d = data.At(i, j);
                // The drawn pixel is compared with the decoded bytes, not with Texel, so JPEG's
                // loss cannot disturb the check of the drawing. This comparison is therefore exact
                // for each format.
                EXPECT_EQ(Centre(p, i, j), PixelRGB(d[0], d[1], d[2])) << i << "," << j;
                // The decoded texel is the written one (JPEG: within its rounding).
                const int tolerance = c.Exact ? 0 : 6;
                EXPECT_NEAR(d[0], PixelRed(Texel(i, j)), tolerance);
                EXPECT_NEAR(d[1], PixelGreen(Texel(i, j)), tolerance);
                EXPECT_NEAR(d[2], PixelBlue(Texel(i, j)), tolerance);
            }
        // Pixel column 45 lies just left of the quad, which begins at 50, so a quad drawn too wide
        // or shifted left would cover it.
        EXPECT_EQ(p.Pixel(45, 100), Background);
        // This picture is written to the working directory and is not listed in Files, so it stays
        // after the test for viewing.
        if (std::string(c.Name) == "texture.png") WritePng("glscene_texture_quad.png", p);
    }
}

// Takes one quad through a series of material changes and draws after each, so every step relies
// on the settings left by those before it.
TEST_F(PictureFixture, TextureModesFiltersAndAnEnabledTextureWithoutImage) {
    const fs::path path = File("modes.png");
    WritePngFile(path);
    TGLPlane* quad = Quad({0.5f, 0.5f, 0.5f, 1});
    quad->EditMaterial()->Texture.Enabled = true;
    EXPECT_EQ(Centre(Draw(), 0, 0), PixelRGB(128, 128, 128)) << "no image: no texture";
    quad->EditMaterial()->Texture.Image.LoadFromFile(path.string());
    quad->EditMaterial()->Texture.MagFilter = maNearest;
    // Modulate: texel x the half-grey colour; replace: the texel alone.
    const uint32_t texel = Texel(1, 2);
    // Texel (1, 2) is (90, 160, 20), so about (45, 80) is expected for red and green; the
    // tolerance of 1 covers rounding.
    const uint32_t modulated = Centre(Draw(), 1, 2);
    EXPECT_NEAR(PixelRed(modulated), PixelRed(texel) / 2.0, 1.0);
    EXPECT_NEAR(PixelGreen(modulated), PixelGreen(texel) / 2.0, 1.0);
    quad->EditMaterial()->Texture.TextureMode = tmReplace;
    EXPECT_EQ(Centre(Draw(), 1, 2), texel);
    // Decal weighs the texel against the quad's own colour by the texel's alpha. For an opaque
    // texel nothing of the quad's colour is left, so the result equals that of replace.
    quad->EditMaterial()->Texture.TextureMode = tmDecal;
    EXPECT_EQ(Centre(Draw(), 1, 2), texel);
    // Magnified linearly, the boundary between two texels mixes them; nearest keeps one or the other.
    const int border = 75;
    // Column 75 is the first pixel of the second texel. Its centre is 1.02 texels from the quad's
    // left edge, so linear filtering mixes the two about evenly: red comes to about 61, between 30
    // and 90. Row 62 is the middle of the top texel row, so no other row is mixed in.
    const uint32_t left = Texel(0, 0), right = Texel(1, 0);
    EXPECT_TRUE(Draw().Pixel(border, 62) == left || Draw().Pixel(border, 62) == right);
    quad->EditMaterial()->Texture.MagFilter = maLinear;
    const uint32_t mixed = Draw().Pixel(border, 62);
    EXPECT_GT(PixelRed(mixed), PixelRed(left));
    EXPECT_LT(PixelRed(mixed), PixelRed(right));
    // The image is still loaded here; switching the texture off alone must bring back the quad's
    // own grey.
    quad->EditMaterial()->Texture.Enabled = false;
    EXPECT_EQ(Centre(Draw(), 1, 2), PixelRGB(128, 128, 128));
}

// Damaged files of each kind: every one raises EGLImageError, keeps the picture the texture had and draws
// nothing of itself.
TEST_F(PictureFixture, TruncatedAndCorruptImagesRaiseAClearErrorAndDrawNothing) {
    // The damaged files are made from good ones, so each case differs from a readable file in one
    // respect.
    const fs::path jpg = File("good.jpg"), png = File("good.png");
    WriteJpeg(jpg);
    WritePngFile(png);
    const std::vector<uint8_t> jpeg = ReadAll(jpg), pngBytes = ReadAll(png), bmp = MakeBmp(24),
                               bmp8 = MakeBmp(8);
    // This helper and the two after it take the vector by value, so the good bytes stay whole for
    // the next case.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    auto poke = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    auto poke32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        Put32(b, at, v);
        return b;
    };
    // The offsets follow the file layouts. In the PNG, 8 bytes of signature, 8 of chunk length and
    // type and 13 of header data put the header's checksum at 29. In the 24-bit BMP, 54 bytes are
    // exactly the headers without a pixel, and 0xFFFFFFFC is a width of -4. Cutting the 8-bit BMP
    // at 70 leaves four of its sixteen table entries, and 300 colours are more than 8 bits can
    // index.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not an image", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"jpeg header only", cut(jpeg, 20)},
        {"jpeg cut in its data", cut(jpeg, jpeg.size() - 30)},
        {"jpeg without its end", cut(jpeg, jpeg.size() - 2)},
        {"jpeg with a bad marker", poke(jpeg, 3, 0x01)},
        {"png signature only", cut(pngBytes, 8)},
        {"png cut", cut(pngBytes, pngBytes.size() - 20)},
        {"png with a bad header crc", poke(pngBytes, 29, static_cast<uint8_t>(pngBytes[29] ^ 0xFF))},
        {"bmp headers only", cut(bmp, 54)},
        {"bmp cut in its pixels", cut(bmp, bmp.size() - 1)},
        {"bmp pixels beyond the file", poke32(bmp, 10, 1u << 30)},
        {"bmp of a huge width", poke32(bmp, 18, 1u << 30)},
        {"bmp of a negative width", poke32(bmp, 18, 0xFFFFFFFCu)},
        {"bmp header larger than the file", poke32(bmp, 14, 1u << 20)},
        {"bmp compressed", poke32(bmp, 30, 1)},
        {"bmp of 7 bits", poke(bmp, 28, 7)},
        {"bmp colour table cut", cut(bmp8, 70)},
        {"bmp with too many colours", poke32(bmp8, 46, 300)},
    };
    // The quad is green and its texture enabled but without a picture, so anything taken from a
    // damaged file would change its colour.
    TGLPlane* quad = Quad({0, 1, 0, 1});
    quad->EditMaterial()->Texture.Enabled = true;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The same file is used for each case; opening it for writing truncates it, so no bytes of
        // a longer earlier case remain.
        const fs::path bad = File("bad.img");
        WriteAll(bad, bytes);
        EXPECT_THROW(quad->EditMaterial()->Texture.Image.LoadFromFile(bad.string()), EGLImageError);
        EXPECT_TRUE(quad->Material().Texture.Image.Empty());
        // The same bytes are also decoded straight from memory, which shows that the error comes
        // from the decoder and not from reading the file.
        EXPECT_THROW(DecodeImage(bytes.data(), bytes.size()), EGLImageError);
    }
    EXPECT_EQ(Centre(Draw(), 1, 1), PixelRGB(0, 255, 0)) << "the quad shows its colour alone";
    // TempFile is used here instead of File because nothing is created that would have to be
    // removed.
    EXPECT_THROW(quad->EditMaterial()->Texture.Image.LoadFromFile(TempFile("missing.jpg").string()),
                 EGLImageError);
    // A good picture stays when a later load fails.
    quad->EditMaterial()->Texture.Image.LoadFromFile(png.string());
    const fs::path bad = File("cut.png");
    // Forty bytes keep the signature and the whole header chunk, which ends at 33, so this file
    // fails only after a valid start.
    WriteAll(bad, cut(pngBytes, 40));
    EXPECT_THROW(quad->EditMaterial()->Texture.Image.LoadFromFile(bad.string()), EGLImageError);
    EXPECT_EQ(quad->Material().Texture.Image.Width(), 4);
}

TEST_F(PictureFixture, OverlappingTransparentQuadsBlendTheSameInEitherOrder) {
    // Half-transparent red above half-transparent blue: blue is blended over the background first.
    auto expected = [&](int c, int blue, int red) { return (red + (blue + c) / 2) / 2; };
    // Worked through, red is (255 + 16 / 2) / 2 = 131, green (32 / 2) / 2 = 8 and blue ((255 + 48)
    // / 2) / 2 = 75. Blending in the wrong order would give red 67 and blue 139, far outside the
    // tolerance of 1.
    const uint32_t want =
        PixelRGB(static_cast<uint8_t>(expected(16, 0, 255)), static_cast<uint8_t>(expected(32, 0, 0)),
                 static_cast<uint8_t>(expected(48, 255, 0)));
    for (bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red added first" : "blue added first");
        Scene.Objects()->DeleteChildren();
        auto add = [&](const TColorVector& c, double z) {
            TGLPlane* q = Quad(c, z);
            q->EditMaterial()->BlendingMode = bmTransparency;
            // The quad's colour comes from its emission and its opacity from the alpha of its
            // diffuse colour, here one half on both faces.
            q->EditMaterial()->FrontProperties.Diffuse = {0, 0, 0, 0.5f};
            q->EditMaterial()->BackProperties.Diffuse = {0, 0, 0, 0.5f};
        };
        // Only the order of adding changes between the two rounds; red stays at height 1 and blue
        // at 0, so the picture must not change.
        if (redFirst) add({1, 0, 0, 1}, 1);
        add({0, 0, 1, 1}, 0);
        if (!redFirst) add({1, 0, 0, 1}, 1);
        const uint32_t got = Draw().Pixel(100, 100);
        EXPECT_NEAR(PixelRed(got), PixelRed(want), 1);
        EXPECT_NEAR(PixelGreen(got), PixelGreen(want), 1);
        EXPECT_NEAR(PixelBlue(got), PixelBlue(want), 1);
    }
}

TEST_F(PictureFixture, ADistantOrthogonalCameraStillTellsSlabsACentimetreApart) {
    // A 24-bit depth buffer spread evenly over a million metres has steps of about 0.06 m, coarser
    // than the 0.01 m between the slabs. They can be told apart only if the depth range used is
    // much tighter than DepthOfView.
    Camera->DepthOfView = 1e6;
    Camera->Position = {0, 0, 1e6}; // as far above as the viewer's top view puts it
    auto slab = [&](double z, const TColorVector& c) {
        auto* s = Scene.Objects()->AddNewChild<TGLCube>();
        // Each slab is 2 mm thick, so the lower one ends at 0.001 and the upper one begins at
        // 0.009; the two do not touch.
        s->SetSize({2, 2, 0.002});
        s->Position.Z = z;
        s->EditMaterial()->FrontProperties.Emission = c;
        s->EditMaterial()->BackProperties.Emission = c;
    };
    slab(0, {0, 0, 1, 1}); // drawn first: it would win a tie
    slab(0.01, {1, 1, 0, 1});
    const Picture p = Draw();
    int upper = 0;
    // The loops run from 51 to 148 and leave out the outermost pixel on each side of the slab,
    // where coverage depends on how edges are rounded.
    for (int y = 51; y < 149; ++y)
        for (int x = 51; x < 149; ++x)
            upper += p.Pixel(x, y) == PixelRGB(255, 255, 0);
    EXPECT_EQ(upper, 98 * 98) << "the upper slab wins every pixel";
    // Children(1) is the slab added second, the upper one, so picking has to tell the two depths
    // apart as well as drawing does.
    EXPECT_EQ(Viewer.GetPickedObject(100, 100), Scene.Objects()->Children(1));
}

} // namespace
} // namespace glscene
