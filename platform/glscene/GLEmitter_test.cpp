// The compact geometry an object keeps: the same triangles, segments and points as the full capture, in the
// same order, with corners shared only where position and normal are the very same.
#include "platform/glscene/GLEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace glscene {
namespace {

// Emits into both emitters alike.
struct TBoth {
    TGLCaptureEmitter Full;
    TGLGeometryEmitter Compact;
    void Begin(GLenum mode) { Full.Begin(mode), Compact.Begin(mode); }
    void Normal(double x, double y, double z) { Full.Normal(x, y, z), Compact.Normal(x, y, z); }
    void Vertex(double x, double y, double z) { Full.Vertex(x, y, z), Compact.Vertex(x, y, z); }
    void End() { Full.End(), Compact.End(); }
};

struct TCase {
    std::string Name;
    std::function<void(TBoth&)> Emit;
    size_t Triangles, Vertices, Normals; // expected in the compact form
};

// A square of two separate triangles: its diagonal's two ends are shared, so four vertices stand for six.
void SplitSquare(TBoth& e) {
    e.Begin(GL_TRIANGLES);
    e.Normal(0, 0, 1);
    for (const auto& p : {TVector3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}})
        e.Vertex(p.X, p.Y, p.Z);
    e.End();
}

TEST(GeometryEmitter, KeepsWhatTheCaptureKeepsInFewerVertices) {
    const std::vector<TCase> cases = {
        {"split square", SplitSquare, 2, 4, 1},
        {"quad strip of two quads",
         [](TBoth& e) {
             e.Begin(GL_QUAD_STRIP);
             e.Normal(0, -1, 0);
             for (int i = 0; i < 3; ++i)
                 e.Vertex(i, 0, 0), e.Vertex(i, 0, 1);
             e.End();
         },
         4, 6, 1},
        {"fan, strip, quads and polygon",
         [](TBoth& e) {
             for (GLenum mode : {GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_QUADS, GL_POLYGON}) {
                 e.Begin(mode);
                 for (int i = 0; i < 5; ++i)
                     e.Vertex(std::cos(i), std::sin(i), mode);
                 e.End();
             }
         },
         3 + 3 + 2 + 3, 5 + 5 + 4 + 5, 1},
        // The same corner under another normal (a hard edge) is a vertex of its own.
        {"same place, other normal",
         [](TBoth& e) {
             e.Begin(GL_TRIANGLES);
             e.Normal(0, 0, 1), e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
             e.Normal(1, 0, 0), e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
             e.End();
         },
         2, 6, 2},
        // Corners are shared within one Begin/End only, and a corner that ends no triangle is not kept.
        {"two runs and a spare vertex",
         [](TBoth& e) {
             SplitSquare(e);
             SplitSquare(e);
             e.Begin(GL_TRIANGLES);
             e.Vertex(5, 5, 5), e.Vertex(6, 5, 5), e.Vertex(5, 6, 5), e.Vertex(9, 9, 9);
             e.End();
         },
         5, 11, 1},
        // Zero and minus zero are told apart, so that the drawing gets the very numbers it was given.
        {"signed zero",
         [](TBoth& e) {
             e.Begin(GL_TRIANGLES);
             e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
             e.Vertex(-0.0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
             e.End();
         },
         2, 4, 1},
        // A normal seen before, not just now, is found again (past the table's first size); the second
        // round's lower corners are the first round's upper ones.
        {"many normals, each twice",
         [](TBoth& e) {
             e.Begin(GL_TRIANGLES);
             for (int round = 0; round < 2; ++round)
                 for (int i = 0; i < 40; ++i) {
                     e.Normal(std::cos(i), std::sin(i), 0);
                     e.Vertex(i, round, 0), e.Vertex(i + 1, round, 0), e.Vertex(i, round + 1, 0);
                 }
             e.End();
         },
         80, 200, 40},
        {"lines and points",
         [](TBoth& e) {
             e.Begin(GL_LINE_LOOP);
             e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(1, 1, 0);
             e.End();
             e.Begin(GL_POINTS);
             e.Vertex(3, 3, 3);
             e.End();
         },
         0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBoth e;
        c.Emit(e);
        const TGLGeometry g = e.Compact.Take();
        ASSERT_EQ(g.Triangles.size(), e.Full.Triangles.size());
        EXPECT_EQ(g.Triangles.size(), c.Triangles);
        EXPECT_EQ(g.Vertices.size(), c.Vertices);
        ASSERT_EQ(g.NormalOf.size(), g.Vertices.size());
        EXPECT_EQ(g.Normals.size(), c.Normals);
        std::set<uint32_t> used;
        for (size_t t = 0; t < g.Triangles.size(); ++t)
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t i = g.Triangles[t][k];
                ASSERT_LT(i, g.Vertices.size());
                used.insert(i);
                const TGLCapturedVertex& full = e.Full.Triangles[t][k];
                EXPECT_EQ(std::signbit(g.Vertices[i].X), std::signbit(full.Position.X));
                EXPECT_EQ(g.Vertices[i].X, full.Position.X);
                EXPECT_EQ(g.Vertices[i].Y, full.Position.Y);
                EXPECT_EQ(g.Vertices[i].Z, full.Position.Z);
                EXPECT_EQ(g.Normals[g.NormalOf[i]][0], static_cast<float>(full.Normal.X));
                EXPECT_EQ(g.Normals[g.NormalOf[i]][1], static_cast<float>(full.Normal.Y));
                EXPECT_EQ(g.Normals[g.NormalOf[i]][2], static_cast<float>(full.Normal.Z));
            }
        EXPECT_EQ(used.size(), g.Vertices.size()) << "every vertex is some triangle's corner";
        ASSERT_EQ(g.Segments.size(), e.Full.Segments.size());
        for (size_t s = 0; s < g.Segments.size(); ++s)
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(Length(g.Segments[s][k] - e.Full.Segments[s][k]), 0);
        EXPECT_EQ(g.Points.size(), e.Full.Points.size());
        // The box is the one round everything the full capture holds.
        std::vector<TVector3> all(e.Full.Points.begin(), e.Full.Points.end());
        for (const auto& t : e.Full.Triangles)
            for (const TGLCapturedVertex& v : t)
                all.push_back(v.Position);
        for (const auto& seg : e.Full.Segments)
            all.insert(all.end(), seg.begin(), seg.end());
        ASSERT_EQ(g.HasBox, !all.empty());
        for (const auto& [pick, want] : {std::pair{&TVector3::X, 0}, {&TVector3::Y, 1}, {&TVector3::Z, 2}}) {
            double lo = 1e300, hi = -1e300;
            for (const TVector3& p : all)
                lo = std::min(lo, p.*pick), hi = std::max(hi, p.*pick);
            if (all.empty()) continue;
            EXPECT_EQ(g.BoxMin.*pick, lo) << want;
            EXPECT_EQ(g.BoxMax.*pick, hi) << want;
        }
    }
}

// One emitter makes one object's shape after another: each starts from nothing, under the default normal.
TEST(GeometryEmitter, EachTakeStartsAfresh) {
    TGLGeometryEmitter e;
    e.Begin(GL_TRIANGLES);
    e.Normal(1, 0, 0);
    e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
    e.End();
    EXPECT_EQ(e.Take().Triangles.size(), 1u);
    e.Begin(GL_TRIANGLES);
    e.Vertex(0, 0, 0), e.Vertex(1, 0, 0);
    e.Clear(); // a drawing that failed half-way
    e.Begin(GL_TRIANGLES);
    e.Vertex(0, 0, 0), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
    e.End();
    const TGLGeometry g = e.Take();
    ASSERT_EQ(g.Triangles.size(), 1u);
    EXPECT_EQ(g.Vertices.size(), 3u);
    ASSERT_EQ(g.Normals.size(), 1u);
    EXPECT_EQ(g.Normals[0], (std::array<float, 3>{0, 0, 1}));
}

TEST(GeometryEmitter, RefusesCallsOutOfOrder) {
    const std::vector<std::pair<std::string, std::function<void(TGLGeometryEmitter&)>>> cases = {
        {"vertex outside", [](TGLGeometryEmitter& e) { e.Vertex(0, 0, 0); }},
        {"end without begin", [](TGLGeometryEmitter& e) { e.End(); }},
        {"begin inside begin", [](TGLGeometryEmitter& e) { e.Begin(GL_TRIANGLES), e.Begin(GL_TRIANGLES); }},
        {"take inside begin", [](TGLGeometryEmitter& e) { e.Begin(GL_TRIANGLES), e.Take(); }},
    };
    for (const auto& [name, call] : cases) {
        TGLGeometryEmitter e;
        EXPECT_THROW(call(e), std::logic_error) << name;
    }
    TGLGeometryEmitter e;
    e.Begin(0x7777);
    EXPECT_THROW(e.End(), std::invalid_argument);
}

// A shape taken to be shared is the one already alive only when every number is the same, bit for bit.
TEST(GeometryEmitter, SharesAShapeOnlyWhenEveryNumberIsTheSame) {
    const auto triangle = [](TGLEmitter& e, double z, double nx, bool segment) {
        e.Begin(GL_TRIANGLES);
        e.Normal(nx, 0, 1);
        e.Vertex(0, 0, z), e.Vertex(1, 0, 0), e.Vertex(0, 1, 0);
        e.End();
        if (segment) {
            e.Begin(GL_LINES);
            e.Vertex(0, 0, 0), e.Vertex(1, 1, 1);
            e.End();
        }
    };
    TGLGeometryEmitter e;
    triangle(e, 0.0, 0, false);
    const std::shared_ptr<const TGLGeometry> first = e.TakeShared();
    struct TOther {
        std::string Name;
        double Z, NormalX;
        bool Segment, Shared;
    };
    const TOther others[] = {
        {"the same numbers", 0.0, 0, false, true},
        {"a zero of the other sign", -0.0, 0, false, false},
        {"another normal", 0.0, 0.5, false, false},
        {"a segment more", 0.0, 0, true, false},
    };
    for (const TOther& o : others) {
        SCOPED_TRACE(o.Name);
        triangle(e, o.Z, o.NormalX, o.Segment);
        const std::shared_ptr<const TGLGeometry> other = e.TakeShared();
        EXPECT_EQ(other == first, o.Shared);
        ASSERT_EQ(other->Triangles.size(), 1u);
        EXPECT_EQ(std::signbit(other->Vertices[other->Triangles[0][0]].Z), std::signbit(o.Z));
        EXPECT_EQ(other->Segments.size(), o.Segment ? 1u : 0u);
        EXPECT_EQ(other->Normals[0][0], static_cast<float>(o.NormalX));
    }
    // The emitter starts afresh after a shape it found alive.
    e.Begin(GL_POINTS);
    e.Vertex(2, 2, 2);
    e.End();
    const std::shared_ptr<const TGLGeometry> points = e.TakeShared();
    EXPECT_TRUE(points->Triangles.empty());
    EXPECT_EQ(points->Points.size(), 1u);
}

// Threads take, share and let go of a few shapes at once; each shape they hold keeps its numbers.
TEST(GeometryEmitter, SharedShapesStayWholeWhileThreadsTakeAndLetGoOfThem) {
    const auto emit = [](TGLEmitter& e, int32_t kind) {
        e.Begin(GL_TRIANGLE_FAN);
        e.Normal(0, 0, 1);
        e.Vertex(0, 0, kind);
        for (int32_t i = 0; i <= 2 + kind; ++i)
            e.Vertex(std::cos(i * 0.5), std::sin(i * 0.5), kind);
        e.End();
    };
    std::vector<std::thread> threads;
    std::atomic<int32_t> wrong{0};
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            TGLGeometryEmitter e;
            std::vector<std::shared_ptr<const TGLGeometry>> held(5);
            for (int32_t i = 0; i < 3000; ++i) {
                const int32_t kind = (i + t) % 3;
                emit(e, kind);
                // Often the last holder of a kind lets go, while another thread takes it.
                held[static_cast<size_t>(i % 5)] = e.TakeShared();
                const TGLGeometry& g = *held[static_cast<size_t>(i % 5)];
                if (g.Triangles.size() != static_cast<size_t>(2 + kind) || g.Vertices[0].Z != kind) ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace glscene
