// The sample desktop program run as a user runs it, its pictures read back and checked at the places its
// camera puts the mesh's points.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "hosts/field-desktop/SampleMeshes.h"
#include "hosts/field-desktop/app/DesktopObjects.h"
#include "platform/vki/testing/PictureDecoders.h"
#include "platform/win32/Picture.h"
#include "platform/zorvik/Block.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

ProgramRun RunDesktop(const std::string& arguments) {
    const fs::path dir = fs::temp_directory_path();
    // Tests run side by side: each run has an error file of its own.
    static int runs = 0;
    const std::string errFile =
        (dir / ("field-desktop-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".err"))
            .string();
    const std::string command = std::string(FIELD_DESKTOP_PROGRAM) + " " + arguments + " 2>" + errFile;
    ProgramRun run;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            run.out.append(buffer, n);
        const int status = pclose(p);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::FILE* e = std::fopen(errFile.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, e)) > 0;)
            run.err.append(buffer, n);
        std::fclose(e);
    }
    fs::remove(errFile);
    return run;
}

std::string Sample(const char* name) {
    return (fs::path(PROJECT_SOURCE) / "samples" / name).string();
}
std::string Temp(const std::string& name) {
    return (fs::temp_directory_path() / name).string();
}

// The camera line of --camera: where a point of the world lands in the picture.
struct Camera {
    std::array<double, 16> mv{}, proj{};
    bool Read(const std::string& out) {
        const size_t at = out.find("camera ");
        if (at == std::string::npos) return false;
        std::istringstream in(out.substr(at + 7));
        for (double& v : mv)
            in >> v;
        for (double& v : proj)
            in >> v;
        return static_cast<bool>(in);
    }
    void Project(const float p[3], int width, int height, double& x, double& y) const {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = proj[r] * eye[0] + proj[4 + r] * eye[1] + proj[8 + r] * eye[2] + proj[12 + r] * eye[3];
        x = (clip[0] / clip[3] + 1) / 2 * width;
        y = (1 - clip[1] / clip[3]) / 2 * height;
    }
};

uint32_t Band(int band) {
    float rgb[3];
    desktop::FieldKey::BandColour(band, rgb);
    return PixelRGB(uint8_t(std::lround(rgb[0] * 255)), uint8_t(std::lround(rgb[1] * 255)),
                    uint8_t(std::lround(rgb[2] * 255)));
}

bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    return std::abs(PixelRed(a) - PixelRed(b)) <= tolerance &&
           std::abs(PixelGreen(a) - PixelGreen(b)) <= tolerance &&
           std::abs(PixelBlue(a) - PixelBlue(b)) <= tolerance;
}

constexpr int kWidth = 640, kHeight = 480;

TEST(FieldDesktopProgram, ThePlateShowsItsStressBandsAndTheKey) {
    const std::string png = Temp("field-plate-test.png");
    const ProgramRun run = RunDesktop(Sample("plate.ply") + " --camera --out " + png);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(png + "\n"));
    Camera camera;
    ASSERT_TRUE(camera.Read(run.out)) << run.out;
    const Picture picture = ReadPng(png);
    ASSERT_EQ(picture.Width, kWidth);
    ASSERT_EQ(picture.Height, kHeight);

    // The background in the corners, in none of the key's colours.
    const uint32_t background = picture.Pixel(kWidth - 2, kHeight - 2);
    EXPECT_EQ(picture.Pixel(kWidth - 2, 1), background);
    for (int band = 0; band <= desktop::kKeyLevels; ++band)
        EXPECT_FALSE(Near(background, Band(band), 20)) << band;

    // The vertex of the largest stress (the top of the hole) in the top colour, of the smallest in the
    // bottom one.
    const PlyMesh plate = samples::MakePlateWithHole();
    const int field = plate.FieldIndex("stress_xx");
    float lo, hi;
    plate.FieldRange(field, lo, hi);
    int checked = 0;
    for (size_t v = 0; v < plate.VertexCount(); ++v) {
        const float value = plate.fields[field][v];
        if (value != lo && value != hi) continue;
        double x, y;
        camera.Project(&plate.positions[v * 3], kWidth, kHeight, x, y);
        ASSERT_TRUE(picture.Contains(int(x), int(y))) << x << "," << y;
        // The vertex may sit on the hole's rim: its colour is found within two pixels of it.
        const uint32_t want = Band(value == hi ? desktop::kKeyLevels : 0);
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = picture.Contains(int(x) + dx, int(y) + dy) &&
                        picture.Pixel(int(x) + dx, int(y) + dy) == want;
        EXPECT_TRUE(found) << "vertex " << v << " at " << x << "," << y << " of value " << value;
        ++checked;
    }
    EXPECT_GE(checked, 2);

    // The key: its bands stacked in the map's order from the bottom up, of one height each.
    std::vector<double> centres;
    int left = -1;
    for (int band = 0; band <= desktop::kKeyLevels; ++band) {
        long sum = 0, count = 0, firstX = kWidth;
        for (int y = 0; y < kHeight; ++y)
            // The key's box stands at the top left, left of the plate.
            for (int x = 0; x < 100; ++x)
                if (picture.Pixel(x, y) == Band(band)) {
                    sum += y;
                    ++count;
                    firstX = std::min<long>(firstX, x);
                }
        ASSERT_GT(count, 20) << "band " << band << " of the key";
        centres.push_back(double(sum) / double(count));
        if (left < 0) left = int(firstX);
        EXPECT_NEAR(firstX, left, 1) << "band " << band << " starts where the others do";
    }
    const double step = (centres.front() - centres.back()) / desktop::kKeyLevels;
    EXPECT_GT(step, 3);
    for (int band = 0; band <= desktop::kKeyLevels; ++band)
        EXPECT_NEAR(centres[size_t(band)], centres.front() - band * step, 1.0) << band;
}

TEST(FieldDesktopProgram, AfterTheScriptsTopViewThePlateCoversItsPlan) {
    const std::string png = Temp("field-top-test.png");
    const ProgramRun run = RunDesktop(Sample("plate.ply") + " --camera --script " +
                                      Sample("field-top.script") + " --out " + png);
    ASSERT_EQ(run.code, 0) << run.err;
    Camera camera;
    ASSERT_TRUE(camera.Read(run.out));
    const Picture picture = ReadPng(png);
    const uint32_t background = picture.Pixel(kWidth - 2, kHeight - 2);
    // Looking straight down: the plate's corners project to an axis-aligned rectangle twice as long as wide.
    const float corners[4][3] = {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}};
    double cx[4], cy[4];
    for (int i = 0; i < 4; ++i)
        camera.Project(corners[i], kWidth, kHeight, cx[i], cy[i]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        EXPECT_LT(std::min(std::fabs(cx[j] - cx[i]), std::fabs(cy[j] - cy[i])), 0.5) << "edge " << i;
    }
    EXPECT_NEAR(std::hypot(cx[1] - cx[0], cy[1] - cy[0]), 2 * std::hypot(cx[2] - cx[1], cy[2] - cy[1]), 1.0);
    // Points over the plan, inside its outline and off the hole, are drawn; the hole and outside are not.
    int inside = 0;
    for (float fx = -1.95f; fx <= 1.95f; fx += 0.15f)
        for (float fy = -0.95f; fy <= 0.95f; fy += 0.15f) {
            const float r = std::hypot(fx, fy);
            if (std::fabs(r - samples::kHoleRadius) < 0.05f) continue;
            const float p[3] = {fx, fy, 0};
            double x, y;
            camera.Project(p, kWidth, kHeight, x, y);
            const uint32_t at = picture.Pixel(int(x), int(y));
            if (r < samples::kHoleRadius) {
                EXPECT_EQ(at, background) << "the hole at " << fx << "," << fy;
            } else {
                EXPECT_NE(at, background) << "the plate at " << fx << "," << fy;
                ++inside;
            }
        }
    EXPECT_GT(inside, 200);
    const float outside[3] = {2.1f, 1.1f, 0};
    double x, y;
    camera.Project(outside, kWidth, kHeight, x, y);
    if (picture.Contains(int(x), int(y))) {
        EXPECT_EQ(picture.Pixel(int(x), int(y)), background);
    }
}

TEST(FieldDesktopProgram, ASecondProcessReopeningTheProjectDrawsTheSamePicture) {
    const std::string project = Temp("field-desktop-test.project");
    fs::remove(project);
    const std::string first = Temp("field-first.png"), second = Temp("field-second.png");
    const ProgramRun a = RunDesktop(Sample("plate.ply") + " --script " + Sample("field-top.script") +
                                    " --project " + project + " --out " + first);
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_TRUE(fs::exists(project));
    {
        // The factory's environment, the document's preferences and the instance's layout of one window.
        std::ifstream in(project, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const io::CBlock root = io::CBlock::FromBytes(bytes);
        io::CBlock environment{AString(L"Field Desktop")}, preferences{AString(L"Editor3D Doc Preferences")};
        root >> environment;
        EXPECT_TRUE(root.GetStatus());
        root >> preferences;
        EXPECT_TRUE(root.GetStatus());
        io::CBlock_func instance{AString(L"Instance")}, layout{AString(L"Editor3d")};
        root >> instance;
        ASSERT_TRUE(root.GetStatus());
        instance >> layout;
        ASSERT_TRUE(instance.GetStatus());
        EXPECT_EQ(layout.Items().size(), 1u);
    }
    const ProgramRun b = RunDesktop(Sample("plate.ply") + " --project " + project + " --out " + second);
    ASSERT_EQ(b.code, 0) << b.err;
    const Picture one = ReadPng(first), two = ReadPng(second);
    EXPECT_TRUE(one == two) << "the reopened project shows another picture";
    // And not merely the picture a fresh start gives.
    const std::string fresh = Temp("field-fresh.png");
    ASSERT_EQ(RunDesktop(Sample("plate.ply") + " --out " + fresh).code, 0);
    EXPECT_FALSE(ReadPng(fresh) == one);
}

TEST(FieldDesktopProgram, AChoiceInTheContextMenuReachesTheView) {
    // In pan mode the context menu's rotate item makes the next drag turn the mesh, as the command does.
    const std::string byCommand = Temp("field-menu-command.png"), panned = Temp("field-menu-panned.png"),
                      byMenu = Temp("field-menu-chosen.png");
    const std::string rotate = Temp("field-menu-rotate.script"), pan = Temp("field-menu-pan.script"),
                      menu = Temp("field-menu-menu.script");
    for (const auto& [path, text] :
         {std::pair{rotate, "command 41001\ndrag 320 240 380 270\n"},
          std::pair{pan, "command 41002\ndrag 320 240 380 270\n"},
          std::pair{menu, "command 41002\nmenu 320 240 41001\ndrag 320 240 380 270\n"}}) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
    }
    ASSERT_EQ(RunDesktop(Sample("plate.ply") + " --script " + rotate + " --out " + byCommand).code, 0);
    ASSERT_EQ(RunDesktop(Sample("plate.ply") + " --script " + pan + " --out " + panned).code, 0);
    // The script fails when the view never opens the menu the answer is for.
    const ProgramRun run = RunDesktop(Sample("plate.ply") + " --script " + menu + " --out " + byMenu);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(ReadPng(panned) == ReadPng(byCommand));
    EXPECT_TRUE(ReadPng(byMenu) == ReadPng(byCommand)) << "rotate chosen from the context menu";
}

struct BadRun {
    std::string arguments;
    int code;
    const char* message;
};

TEST(FieldDesktopProgram, BadInputIsRefusedWithItsMessage) {
    const std::string bad = Temp("field-desktop-bad.ply");
    {
        std::FILE* f = std::fopen(bad.c_str(), "w");
        std::fputs(
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
            "property float t\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
            "0 0 0 1\n1 0 0 2\n0 1 0 3\n3 0 1 9\n",
            f);
        std::fclose(f);
    }
    const std::string script = Temp("field-desktop-bad.script");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("# fine\nwait 10\nspin 3\n", f);
        std::fclose(f);
    }
    const std::string badProject = Temp("field-desktop-bad.project");
    {
        std::FILE* f = std::fopen(badProject.c_str(), "w");
        std::fputs("ZBLK but not really", f);
        std::fclose(f);
    }
    const BadRun cases[] = {
        {Sample("plate.ply") + " --project " + badProject, 1, "field-desktop-bad.project: "},
        {"", 2, "usage: field-desktop"},
        {Sample("plate.ply") + " --size 10x10", 2, "--size wants WIDTHxHEIGHT"},
        {Sample("plate.ply") + " --frobnicate", 2, "unknown option --frobnicate"},
        {Sample("plate.ply") + " --view sideways", 2, "there is no view sideways"},
        {"/nonexistent.ply", 1, "/nonexistent.ply: the file cannot be opened"},
        {bad, 1, ": line 14: face 0: property vertex_indices: index 9 is out of range (3 vertices)"},
        {Sample("plate.ply") + " --field pressure", 1,
         "there is no field pressure (the mesh has: stress_xx von_mises)"},
        {Sample("plate.ply") + " --script " + script, 1, ": line 3: 'spin' is not a step"},
    };
    for (const BadRun& c : cases) {
        const ProgramRun run = RunDesktop(c.arguments + " --out " + Temp("field-desktop-bad.png"));
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.arguments;
    }
}

} // namespace

TEST(FieldDesktopProgram, TheAnimationPlaysTheFieldGrowingAndIsExportedAsAGifOfItsEightFrames) {
    // A name of this process's own: other builds run the same test side by side.
    const std::string gif = Temp("field-animation-" + std::to_string(::getpid()) + ".gif");
    fs::remove(gif);
    const ProgramRun run = RunDesktop(Sample("plate.ply") + " --animation " + gif);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(gif + "\n"));
    const vki_testing::GifContent content = vki_testing::DecodeGif(gif);
    ASSERT_TRUE(content.ok);
    ASSERT_EQ(content.frames.size(), 8u);
    EXPECT_EQ(content.width, kWidth);
    EXPECT_EQ(content.height, kHeight);
    EXPECT_EQ(content.loops, 0); // for ever
    // How many pixels of the mesh (right of the key) show the key's top band: none while the field is
    // small, some once it is whole.
    auto topBand = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.Height; ++y)
            for (int x = p.Width / 4; x < p.Width; ++x)
                if (Near(p.Pixel(x, y) & 0xFFFFFF, Band(desktop::kKeyLevels), 24)) ++n;
        return n;
    };
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(content.controls[k].DelayTime, 13) << k; // 1/8 s
    EXPECT_EQ(topBand(content.frames.front()), 0);
    EXPECT_GT(topBand(content.frames.back()), 0);
    EXPECT_NE(content.frames[3].Pixels, content.frames[6].Pixels);

    // A file that cannot be written ends the program with 1 and a message naming it.
    const ProgramRun bad = RunDesktop(Sample("plate.ply") + " --animation /proc/no/such.gif");
    EXPECT_EQ(bad.code, 1);
    EXPECT_THAT(bad.err, HasSubstr("/proc/no/such.gif"));
}
