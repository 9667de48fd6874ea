// The 3D probe against what OpenGL draws: the loaded triangles rendered into an off-screen buffer with one
// colour per entity, read back with their depths; inside every entity's picture the probe's nearest hit is
// that entity, at the depth buffer's depth.
#include "gfxprobe/source/GfxProbe3D.h"

#include "fieldscope/render/testing/FakeGeometry.h"
#include "gfxprobe/source/testing/ProbeFixtures.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using P = CPos3D_T<double>;
constexpr int W = 160, H = 120;
constexpr int kParts = 3, kQuads = 40; // 3 x 40 x 40 x 2 = 9600 triangles: the tree splits

struct Triangle {
    long part, id;
    P v[3];
};

// Three wavy patches of unit quads side by side; the camera sees the first one close by, so that its
// triangles cover several pixels. Entity ids are unique over all parts so that a colour names one.
std::vector<Triangle> Patches() {
    std::vector<Triangle> out;
    long id = 1;
    for (long part = 1; part <= kParts; ++part) {
        auto at = [part](int i, int j) {
            const double x = (part - 1) * 45.0 + i, y = j;
            return P(x, y, part * 0.7 + std::sin(x * 0.3) * std::cos(y * 0.25));
        };
        for (int i = 0; i < kQuads; ++i)
            for (int j = 0; j < kQuads; ++j) {
                out.push_back({part, id++, {at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
                out.push_back({part, id++, {at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
            }
    }
    return out;
}

uint32_t EntityColour(long id) {
    return PixelRGB(uint8_t(id & 0xFF), uint8_t((id >> 8) & 0xFF), 200);
}

class ProbePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        HitEntity3D::m_snapPixel = 2;
        triangles = Patches();
        for (long part = 1; part <= kParts; ++part) {
            std::vector<long> ids;
            std::vector<double> coords;
            for (const Triangle& t : triangles)
                if (t.part == part) {
                    ids.push_back(t.id);
                    for (const P& v : t.v)
                        coords.insert(coords.end(), {v.x(), v.y(), v.z()});
                }
            probe.Triangles(part, ids, coords);
        }
    }

    // Draws every triangle in its entity's colour, part 3 moved by shift, and reads colours and depths back.
    void Render(const double* shift) {
        vgl_DrawFun* df = device.GetDrawFun();
        probe_testing::StartPicture(df, cam);
        for (long part = 1; part <= kParts; ++part) {
            const bool moved = shift && part == 3;
            if (moved) {
                df->XfmPush();
                const float t[16] = {
                    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(shift[0]), float(shift[1]), float(shift[2]), 1};
                df->XfmMult(t);
            }
            for (const Triangle& t : triangles) {
                if (t.part != part) continue;
                const uint32_t c = EntityColour(t.id);
                df->Color(float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                          float(c & 0xFF) / 255.0f);
                float pts[3][3];
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a)
                        pts[k][a] = float(t.v[k][a]);
                df->Polygon(VGL_POLYGON, 3, pts);
            }
            if (moved) df->XfmPop();
        }
        picture = vgl_FBufferPixels(vgl_RendBufGetFBuffer(device.Buffer()));
        WritePng(::testing::TempDir() + "probe_picture.png", picture);
        device.Buffer()->Context()->MakeCurrent();
        depths.assign(size_t(W * H), 0.0f);
        glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    }
    // Pixel (x, y), y up.
    uint32_t Colour(int x, int y) const { return picture.Pixel(x, H - 1 - y); }
    double Depth(int x, int y) const { return depths[size_t(y * W + x)]; }

    // At every sampled pixel corner (x, y) whose four pixels show one entity: the probe's nearest hit is
    // that entity at the mean depth of the four pixels. Answers the number of corners checked.
    template <class Search> int CheckCorners(Search search) {
        std::map<uint32_t, long> idOf;
        for (const Triangle& t : triangles)
            idOf[EntityColour(t.id)] = t.id;
        int checked = 0;
        for (int y = 1; y < H; y += 3)
            for (int x = 1; x < W; x += 3) {
                const uint32_t c = Colour(x, y);
                if (c != Colour(x - 1, y) || c != Colour(x, y - 1) || c != Colour(x - 1, y - 1)) continue;
                const auto it = idOf.find(c);
                if (it == idOf.end()) continue;
                std::list<ProbeInfo> out;
                EXPECT_TRUE(search(x, H - y, out)) << x << "," << y;
                if (out.empty()) continue;
                EXPECT_EQ(out.front().ids.back(), it->second) << x << "," << y;
                EXPECT_EQ(out.front().kind, 0);
                const double depth =
                    (Depth(x, y) + Depth(x - 1, y) + Depth(x, y - 1) + Depth(x - 1, y - 1)) / 4;
                EXPECT_NEAR(out.front().depth, depth, 1e-3) << x << "," << y;
                ++checked;
            }
        return checked;
    }

    probe_testing::SnapGuard snapGuard;
    probe_testing::RendBufDevice device{W, H};
    const double eye[3] = {20, -8, 10}, target[3] = {20, 12, 0};
    probe_testing::PerspectiveCamera cam{eye, target, 45, W, H, 1, 100};
    std::vector<Triangle> triangles;
    GfxProbe3D probe;
    Picture picture;
    std::vector<float> depths;
};

TEST_F(ProbePictureTest, NearestHitIsWhatTheDeviceShows) {
    Render(nullptr);
    const int checked = CheckCorners(
        [&](int x, int y, std::list<ProbeInfo>& out) { return probe.Probing(&device, x, y, out, nullptr); });
    EXPECT_GT(checked, 500);
    EXPECT_FALSE(probe.Root().GetChildren().empty());
}

TEST_F(ProbePictureTest, NearestHitIsWhatTheCurrentContextShows) {
    Render(nullptr);
    // The current context holds the camera the kit drew with.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(cam.proj);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(cam.modelView);
    glViewport(0, 0, W, H);
    CAssertCapture capture;
    capture.m_silenceSites = true;
    const int checked = CheckCorners(
        [&](int x, int y, std::list<ProbeInfo>& out) { return probe.Probing(nullptr, x, y, out, nullptr); });
    EXPECT_GT(checked, 500);
    EXPECT_TRUE(capture.Has("0")); // no device: not the expected way
}

TEST_F(ProbePictureTest, NearestHitFollowsThePartsAContextPlaces) {
    // Part 3 comes into view above part 1 (its lowest point 2.1 over part 1's highest, 1.7).
    const double shift[3] = {-80, 10, 1};
    Render(shift);
    testing_geometry::FakeTransformationContext context;
    context.Translate(3, shift[0], shift[1], shift[2]);
    const int checked = CheckCorners(
        [&](int x, int y, std::list<ProbeInfo>& out) { return probe.Probing(&device, x, y, out, &context); });
    EXPECT_GT(checked, 500);
}
} // namespace
