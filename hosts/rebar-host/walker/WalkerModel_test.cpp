// The sample walker kept in samples/support/3DModel is the one this folder makes, and it reads back as a
// walking figure through the scene library's readers.
#include "hosts/rebar-host/walker/WalkerModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/glscene/GLActorFiles.h"
#include "platform/glscene/GLGraphics.h"

namespace rebarhost {
namespace {

// Checks the walker files kept in the samples folder in two ways: against the bytes WalkerFiles()
// gives now, and by loading them through the glscene readers. SampleFolder finds the folder,
// ReadAll brings in a file's bytes and Channel splits the expected colours for the skin check. A
// file that cannot be opened comes back from ReadAll as an empty vector, which the first test
// reports as missing.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// PROJECT_SOURCE_DIR must be set in the environment, since getenv gives null otherwise and a path
// cannot be built from null.
std::filesystem::path SampleFolder() {
    return std::filesystem::path(std::getenv("PROJECT_SOURCE_DIR")) / "samples" / "support" / "3DModel";
}

// Shift 16 gives the high byte and shift 0 the low one: Channel(0x123456, 8) is 0x34.
int Channel(uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

TEST(SampleWalker, TheKeptFilesAreTheOnesMadeHere) {
    for (const TWalkerFile& f : WalkerFiles()) {
        const std::vector<uint8_t> kept = ReadAll(SampleFolder() / f.Name);
        ASSERT_FALSE(kept.empty()) << f.Name << " is missing from the samples";
        if (f.Name != "walker.jpg") {
            EXPECT_EQ(kept, f.Bytes) << f.Name << ": run rebar-walker samples/support/3DModel";
            continue;
        }
        // The encoder's bytes may differ between library versions; its pixels may not.
        const glscene::TGLImageData keptImage = glscene::DecodeJpeg(kept.data(), kept.size());
        const glscene::TGLImageData made = glscene::DecodeJpeg(f.Bytes.data(), f.Bytes.size());
        ASSERT_EQ(keptImage.Width, made.Width);
        ASSERT_EQ(keptImage.Height, made.Height);
        EXPECT_EQ(keptImage.Pixels, made.Pixels);
    }
}

TEST(SampleWalker, ReadsBackAsAFigureOfFourFramesWithItsSkinBands) {
    const std::vector<uint8_t> md3 = ReadAll(SampleFolder() / "walker.md3");
    const glscene::TGLActorMesh mesh = glscene::ReadMD3(md3.data(), md3.size());
    ASSERT_EQ(mesh.FrameCount(), WalkerFrames);
    EXPECT_EQ(mesh.Triangles.size(), 48u);
    // 80 units tall with its feet on the ground, in every frame; the legs move between frames.
    for (const auto& frame : mesh.Positions) {
        double low = 1e9, high = -1e9;
        for (const glscene::TVector3& p : frame)
            low = std::min(low, p.Z), high = std::max(high, p.Z);
        EXPECT_NEAR(low, 0, 1e-6);
        EXPECT_NEAR(high, 80, 1e-6);
    }
    // The height check alone would pass for one pose repeated, so two frames must also differ.
    EXPECT_NE(mesh.Positions[1], mesh.Positions[3]);

    const std::vector<uint8_t> jpg = ReadAll(SampleFolder() / "walker.jpg");
    const glscene::TGLImageData skin = glscene::DecodeJpeg(jpg.data(), jpg.size());
    ASSERT_EQ(skin.Width, WalkerSkinSize);
    const struct {
        float T;
        uint32_t Color;
    } bands[] = {{0.125f, WalkerHeadColor}, {0.5f, WalkerCoatColor}, {0.875f, WalkerLegColor}};
    for (const auto& b : bands) {
        const uint8_t* p = skin.At(WalkerSkinSize / 2, static_cast<int32_t>(b.T * WalkerSkinSize));
        // The shifts run 16, 8, 0, so the pixel's bytes are compared from the colour's high byte
        // down. JPEG is lossy, hence the tolerance of 3.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], Channel(b.Color, 16 - 8 * c), 3) << b.T;
    }
    // The first triangle must take its skin from the height sampled above for the head colour.
    for (const auto& corner : mesh.Triangles[0])
        EXPECT_FLOAT_EQ(corner.T, 0.125f);

    glscene::TGLActorAnimations animations;
    animations.LoadFromMD3Config((SampleFolder() / "animation.cfg").string(), "walker_");
    const glscene::TGLActorAnimation* walk = animations.FindName("walker_walk");
    ASSERT_NE(walk, nullptr);
    // Frames 0 to 3 are the whole four-frame cycle, so EndFrame is the last frame's index and not
    // a count.
    EXPECT_EQ(walk->StartFrame, 0);
    EXPECT_EQ(walk->EndFrame, 3);
}

} // namespace
} // namespace rebarhost
