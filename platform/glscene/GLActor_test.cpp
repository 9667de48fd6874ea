// Animated actors from MD2 and MD3 files written by the tests: loading, frames on the virtual clock, the
// shape between frames, the skin in a picture, animation lists, and damaged files of every kind.
#include "platform/glscene/GLActor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/glscene/GLCadencer.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/glscene/testing/ActorFiles.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace glscene {
namespace {

namespace fs = std::filesystem;
using testing::TActorModel;

// A square of two triangles, 2.55 units on a side in the XY plane, whose far edge rises by 2.55 from frame
// to frame (coordinates on the MD2 byte grid and on the MD3 1/64 grid).
TActorModel Square(int frames = 2) {
    // Vertices 0 and 1 are the near edge and stay at height 0; 2 and 3 are the far edge, at 0, 2.5
    // and 5 in three frames. The texture coordinates follow the same vertex order, with T = 1 on
    // the near edge.
    TActorModel m;
    for (int f = 0; f < frames; ++f)
        m.Frames.push_back({{0, 0, 0}, {2.5, 0, 0}, {2.5, 2.5, 2.5 * f}, {0, 2.5, 2.5 * f}});
    m.Triangles = {{0, 1, 2}, {0, 2, 3}};
    m.TexCoords = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    return m;
}

// The process id keeps test runs going on at the same time from sharing files.
fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("glactor_" + std::to_string(::getpid()) + "_" + name);
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are on file before a
    // test reads them back.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// File notes a path for removal but does not create it. Removing a path that was not written is no
// error. Paths taken straight from TempFile are not noted, so a test that writes one removes it
// itself.
struct FileFixture : win32::testing::HeadlessTest {
    std::vector<fs::path> Files;
    fs::path File(const std::string& name) {
        Files.push_back(TempFile(name));
        return Files.back();
    }
    void TearDown() override {
        for (const fs::path& f : Files)
            fs::remove(f);
        HeadlessTest::TearDown();
    }
};

// The vertices the actor emits now, in its own frame.
std::vector<TVector3> Emitted(TGLActor& actor) {
    // Each triangle gives three entries in the order BuildList emits them, so index 2 is vertex 2,
    // the corner at (2.5, 2.5) that rises from frame to frame.
    std::vector<TVector3> out;
    for (const auto& t : actor.CaptureGeometry().Triangles)
        for (const auto& v : t)
            out.push_back(v.Position);
    return out;
}

TEST_F(FileFixture, MD3AndMD2FilesLoadAndHalfwayBetweenFramesAVertexLiesHalfway) {
    for (const char* name : {"walker.md3", "walker.md2"}) {
        SCOPED_TRACE(name);
        const fs::path path = File(name);
        WriteAll(path, std::string(name).ends_with("3") ? testing::WriteMD3(Square())
                                                        : testing::WriteMD2(Square()));
        TGLActor actor;
        actor.LoadFromFile(path.string());
        ASSERT_EQ(actor.FrameCount(), 2);
        EXPECT_EQ(actor.Mesh().VertexCount, 4);
        EXPECT_EQ(actor.Mesh().Skins, std::vector<std::string>{"skin.jpg"});
        std::vector<TVector3> v = Emitted(actor);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[2].Z, 0, 1e-5); // corner (2.5, 2.5) of the first triangle, frame 0
        actor.Interval = 40;
        // Times are in seconds: 20 ms of a 40 ms interval gives a delta of 0.5, and the corner on
        // its way from 0 to 2.5 stands at 1.25.
        actor.DoProgress({0.020, 0.020}); // half an interval
        EXPECT_EQ(actor.CurrentFrame(), 0);
        EXPECT_NEAR(actor.CurrentFrameDelta(), 0.5, 1e-9);
        v = Emitted(actor);
        EXPECT_NEAR(v[2].X, 2.5, 1e-5);
        EXPECT_NEAR(v[2].Z, 1.25, 1e-5) << "halfway up";
        actor.FrameInterpolation = afpNone;
        // This brings the elapsed time to 30 ms, still short of a frame step, so the current frame
        // stays 0.
        actor.DoProgress({0.010, 0.030});
        EXPECT_NEAR(Emitted(actor)[2].Z, 0, 1e-5) << "no interpolation: the current frame";
        actor.SetScale({2, 2, 2});
        // Frame 1 has the corner at 2.5, which the scale of 2 doubles to 5.
        actor.SetCurrentFrame(1);
        EXPECT_NEAR(Emitted(actor)[2].Z, 5, 1e-5);
    }
}

TEST_F(FileFixture, FramesAdvanceEveryIntervalOnTheVirtualClockAndWrapOrStop) {
    TGLScene scene;
    auto* actor = scene.Objects()->AddNewChild<TGLActor>();
    // The mesh goes through a real file, which is removed as soon as it is read.
    actor->SetMesh([] {
        const fs::path p = TempFile("three.md3");
        WriteAll(p, testing::WriteMD3(Square(3)));
        TGLActorMesh m = [&] {
            const auto bytes = ReadActorFile(p.string());
            return ReadMD3(bytes.data(), bytes.size());
        }();
        fs::remove(p);
        return m;
    }());
    actor->Interval = 40;
    actor->AnimationMode = aamLoop;
    auto cadencer = vcl::CreateOwned<TGLCadencer>(nullptr);
    cadencer->SetScene(&scene);
    cadencer->SetSleepLength(10);
    cadencer->SetEnabled(true);
    std::vector<int32_t> frames;
    for (int i = 0; i < 8; ++i) {
        // Half an interval at a time, so the frame changes on every second advance: to 1 at 40 ms,
        // 2 at 80, back to 0 at 120 and 1 again at 160.
        win32::Advance(20);
        frames.push_back(actor->CurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 0, 0, 1}));

    actor->AnimationMode = aamPlayOnce;
    // This also clears the elapsed time, so the five intervals that follow start from a whole
    // frame: one step to frame 2, then rest.
    actor->SetCurrentFrame(1);
    win32::Advance(200);
    EXPECT_EQ(actor->CurrentFrame(), 2) << "played once, it stays on the last frame";
    EXPECT_EQ(actor->CurrentFrameDelta(), 0);

    // An animation of frames 1..2, switched to at once or smoothly from where the actor stands.
    actor->AnimationMode = aamLoop;
    // Added in lower case and asked for in capitals: the actor reports the list's spelling, not
    // the caller's.
    actor->Animations.Add("wave", 1, 2);
    actor->SetCurrentFrame(0);
    actor->SwitchToAnimation("WAVE");
    EXPECT_EQ(actor->CurrentFrame(), 1);
    EXPECT_EQ(actor->CurrentAnimation(), "wave");
    // Two intervals are a full round of a two-frame animation.
    win32::Advance(80);
    EXPECT_EQ(actor->CurrentFrame(), 1) << "2, then round to 1";
    // Setting the frame keeps the animation's range, and frame 0 lies outside 1..2, so the smooth
    // switch has somewhere to move from.
    actor->SetCurrentFrame(0);
    actor->SwitchToAnimation("wave", true);
    EXPECT_EQ(actor->CurrentFrame(), 0);
    EXPECT_EQ(actor->NextFrameIndex(), 1);
    // One interval completes the move to the first frame and clears the pending switch.
    win32::Advance(40);
    EXPECT_EQ(actor->CurrentFrame(), 1);
    // An unknown name returns before anything is changed.
    actor->SwitchToAnimation("nothing");
    EXPECT_EQ(actor->CurrentAnimation(), "wave");
}

TEST_F(FileFixture, TheSkinShowsWhereTheActorStands) {
    const fs::path skin = File("skin.png"), mesh = File("walker.md3");
    // A skin of one colour gives the same pixel wherever on the square it is sampled.
    WritePng(skin.string(), Picture(8, 8, PixelRGB(200, 120, 40)));
    WriteAll(mesh, testing::WriteMD3(Square()));
    TGLScene scene;
    auto* camera = scene.Cameras()->AddNewChild<TGLCamera>();
    camera->CameraStyle = csOrthogonal;
    camera->Position = {0, 0, 10};
    camera->Direction = {0, 0, -1};
    auto* actor = scene.Objects()->AddNewChild<TGLActor>();
    actor->LoadFromFile(mesh.string());
    actor->SetScale({0.4, 0.4, 0.4}); // a 1 m square from the origin to (1, 1)
    // Both faces are set alike, so the result does not depend on which way the triangles turn.
    actor->EditMaterial()->FrontProperties.Emission = {1, 1, 1, 1};
    actor->EditMaterial()->BackProperties.Emission = {1, 1, 1, 1};
    actor->EditMaterial()->Texture.Enabled = true;
    actor->EditMaterial()->Texture.Image.LoadFromFile(skin.string());
    TGLSceneViewer viewer(200, 200);
    viewer.SetCamera(camera);
    viewer.Buffer().Lighting = false;
    viewer.Render();
    const Picture p = viewer.Capture();
    // 50 pixels per metre round the centre: the square covers pixels 100..149 across and 50..99 down.
    EXPECT_EQ(p.Pixel(125, 75), PixelRGB(200, 120, 40));
    // Pixel rows count downwards while Y points up, so row 75 is half a metre above the centre.
    // These two points lie left of the square and below it.
    EXPECT_EQ(p.Pixel(75, 75), PixelRGB(0, 0, 0));
    EXPECT_EQ(p.Pixel(125, 125), PixelRGB(0, 0, 0));
    EXPECT_EQ(viewer.GetPickedObject(125, 75), actor);
}

TEST_F(FileFixture, AnimationListsOfOurOwnAndMD3ConfigurationsAreNamedAsTheySay) {
    const fs::path list = File("Animations.aaf"), cfg = File("animation.cfg");
    // This mixes CRLF endings, both comment signs, an empty line and blanks round the line and its
    // fields; just two lines make animations.
    WriteText(list, "# walker\r\nwalk, 0, 7\r\n\r\n  stand,8,8  \r\n// done\r\n");
    TGLActorAnimations a;
    a.LoadFromFile(list.string());
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Items(0).Name, "walk");
    EXPECT_EQ(a.Items(1).StartFrame, 8);
    EXPECT_EQ(a.Items(1).EndFrame, 8);
    // Comparing addresses shows that the list's own entry is answered, not a copy.
    EXPECT_EQ(a.FindName("STAND"), &a.Items(1));

    // The first three lines do not start with a number and are skipped. The others try tabs with a
    // comment of two words, no comment, and a comment sign with nothing after it.
    WriteText(cfg, "// animation config\nsex m\nheadoffset 0 0 0\n"
                   "0\t30\t0\t25\t\t// BOTH_DEATH1 falls\n"
                   "29 1 0 25\n"
                   "90 0 0 20 //\n");
    a.LoadFromMD3Config(cfg.string(), "Trovak_");
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Items(0).Name, "Trovak_BOTH_DEATH1");
    // Frames 0 to 0 + 30 - 1.
    EXPECT_EQ(a.Items(0).EndFrame, 29);
    EXPECT_EQ(a.Items(1).Name, "Trovak_2") << "no comment: the prefix and its number";
    EXPECT_EQ(a.Items(1).StartFrame, 29);
    EXPECT_EQ(a.Items(1).EndFrame, 29);
    EXPECT_EQ(a.Items(2).Name, "Trovak_3");
    EXPECT_EQ(a.Items(2).EndFrame, 90) << "no frames counts as one";

    // Bad lines raise and keep what was loaded.
    for (const char* bad : {"walk,0", "walk,a,3", ",0,3", "walk,5,2", "walk,-1,2", "walk,0,99999999"}) {
        // In turn: a missing field, a start that is no number, an empty name, an end before the
        // start, a negative start, and an end that fits 32 bits but exceeds MaxFrameNumber.
        SCOPED_TRACE(bad);
        EXPECT_THROW(a.LoadFromText(bad), EGLActorError);
        EXPECT_EQ(a.Count(), 3);
    }
    // In turn: too few fields, a count that is no number, a negative first frame and a negative
    // count.
    for (const char* bad : {"0 30 0", "0 x 0 25", "-5 3 0 25", "0 -3 0 25"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(a.LoadFromMD3ConfigText(bad, "p"), EGLActorError);
    }
    EXPECT_THROW(a.LoadFromFile(TempFile("missing.aaf").string()), EGLActorError);
}

// Writes the low byte first, as the readers expect. The caller must leave room for four bytes at
// the offset.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(FileFixture, DamagedMeshFilesRaiseAnErrorNamingTheFault) {
    const std::vector<uint8_t> md2 = testing::WriteMD2(Square()), md3 = testing::WriteMD3(Square());
    // Every truncation of a valid file.
    for (size_t n = 0; n < md2.size(); ++n)
        EXPECT_THROW(ReadMD2(md2.data(), n), EGLActorError) << "MD2 cut at " << n;
    // The last byte counts as well: a file short by one is refused like an empty one.
    for (size_t n = 0; n < md3.size(); ++n)
        EXPECT_THROW(ReadMD3(md3.data(), n), EGLActorError) << "MD3 cut at " << n;
    // The whole files must load, or the refusals above would prove nothing.
    EXPECT_NO_THROW(ReadMD2(md2.data(), md2.size()));
    EXPECT_NO_THROW(ReadMD3(md3.data(), md3.size()));

    struct Poke {
        const char* What;
        size_t At;
        uint32_t Value;
    };
    // Every header count past the end, offsets outside the file, indices out of range.
    const size_t md2Tris = 68 + 64 + 16, md2Frames = md2Tris + 24;
    // The triangles follow the 68-byte header, one 64-byte skin name and four texture coordinates
    // of 4 bytes, at 148. Two triangles of 12 bytes put the frames at 172. Each frame opens with
    // 40 bytes, and a vertex's fourth byte is its normal index, hence 40 + 3.
    const Poke md2Pokes[] = {
        {"magic", 0, 0x32504449 + 1},
        {"version", 4, 7},
        {"frame size", 16, 8},
        {"skins", 20, 1u << 28},
        {"vertices", 24, 1u << 20},
        {"texture coordinates", 28, 1u << 28},
        {"triangles", 32, 1u << 28},
        {"frames", 40, 1u << 28},
        {"skin offset", 44, 1u << 30},
        {"st offset", 48, 0xFFFFFFF0},
        {"triangle offset", 52, 1u << 30},
        {"frame offset", 56, 1u << 30},
        {"skin width", 8, 0},
        {"vertex index", md2Tris, 9},
        {"st index", md2Tris + 6, 9},
        {"normal index", md2Frames + 40 + 3, 200},
    };
    for (const Poke& p : md2Pokes) {
        std::vector<uint8_t> b = md2;
        // Vertex and texture indices take two bytes in MD2 and the normal index one. Writing four
        // would damage the neighbouring fields too, and the error might then come from those.
        if (std::string(p.What).ends_with(" index") && std::string(p.What) != "normal index")
            b[p.At] = static_cast<uint8_t>(p.Value), b[p.At + 1] = 0;
        else if (std::string(p.What) == "normal index")
            b[p.At] = static_cast<uint8_t>(p.Value);
        else
            Put32(b, p.At, p.Value);
        // Written out instead of EXPECT_THROW so that the message can be checked: it must name the
        // format.
        try {
            ReadMD2(b.data(), b.size());
            ADD_FAILURE() << "MD2 " << p.What << " accepted";
        } catch (const EGLActorError& e) {
            EXPECT_NE(std::string(e.what()).find("MD2"), std::string::npos) << e.what();
        }
    }
    // The surface follows the 108-byte header and two frame records of 56 bytes, at 220. Within
    // it, a header of 108 bytes and one shader of 68 come before the triangles.
    const size_t surface = 108 + 56 * 2;
    const Poke md3Pokes[] = {
        {"magic", 0, 0},
        {"version", 4, 16},
        {"frames", 76, 1u << 28},
        {"tags", 80, 1u << 20},
        {"surfaces", 84, 2},
        {"frame offset", 92, 1u << 30},
        {"tag offset", 96, 0xFFFFFFFF},
        {"surface offset", 100, 1u << 30},
        {"surface magic", surface, 0},
        {"surface frames", surface + 72, 3},
        {"surface shaders", surface + 76, 1u << 20},
        {"surface vertices", surface + 80, 1u << 20},
        {"surface triangles", surface + 84, 1u << 20},
        {"triangle offset", surface + 88, 1u << 30},
        {"shader offset", surface + 92, 0xFFFFFF00},
        {"st offset", surface + 96, 1u << 30},
        {"vertex offset", surface + 100, 1u << 30},
        {"surface end", surface + 104, 1u << 30},
        {"surface end too small", surface + 104, 4},
        {"vertex index", surface + 108 + 68, 4},
        {"negative vertex index", surface + 108 + 68 + 4, 0xFFFFFFFF},
    };
    for (const Poke& p : md3Pokes) {
        // A fresh copy for each entry, so that one fault is tried at a time. The MD3 fields poked
        // are all 32 bits wide, so Put32 serves for each. Of four vertices, index 4 is the first
        // that does not exist, and 0xFFFFFFFF reads as -1.
        std::vector<uint8_t> b = md3;
        Put32(b, p.At, p.Value);
        try {
            ReadMD3(b.data(), b.size());
            ADD_FAILURE() << "MD3 " << p.What << " accepted";
        } catch (const EGLActorError& e) {
            EXPECT_NE(std::string(e.what()).find("MD3"), std::string::npos) << e.what();
        }
    }

    // Through the actor: the extension chooses the reader, and a failed load keeps the mesh it had.
    TGLActor actor;
    const fs::path good = File("good.md2"), bad = File("bad.md3"), other = File("walker.obj");
    WriteAll(good, md2);
    // The cut at 150 falls inside the first frame record, which runs from 108 to 164.
    WriteAll(bad, std::vector<uint8_t>(md3.begin(), md3.begin() + 150));
    // The content is a valid MD3 file, so it is the extension alone that gets it refused.
    WriteAll(other, md3);
    actor.LoadFromFile(good.string());
    EXPECT_THROW(actor.LoadFromFile(bad.string()), EGLActorError);
    EXPECT_THROW(actor.LoadFromFile(other.string()), EGLActorError);
    EXPECT_THROW(actor.LoadFromFile(TempFile("missing.md2").string()), EGLActorError);
    // Two frames still there after three failed loads: the mesh of good.md2.
    EXPECT_EQ(actor.FrameCount(), 2);
    // Files over 64 MiB are refused before they are read.
    EXPECT_THROW(ReadMD3(md3.data(), MaxActorFileBytes + 1), EGLActorError);
}

} // namespace
} // namespace glscene
