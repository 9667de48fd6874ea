// Shapes made on helper threads: the very shapes the asking thread makes, for every object handed over and
// its children; a shape that fails on a helper is left for the asker, and playing objects are left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/glscene/GLScene.h"

namespace glscene {
namespace {

// A fan of Sides triangles round the origin whose corners depend on Seed, and a segment: enough to tell one
// object's shape from another's and to share corners within the fan.
struct Fan : TGLBaseSceneObject {
    Fan(int32_t sides, double seed) : Sides(sides), Seed(seed) {}
    void BuildList(TGLRenderContextInfo& rci) override {
        ++Built;
        auto& e = rci.Emitter;
        e.Begin(GL_TRIANGLE_FAN);
        e.Normal(0, 0, 1);
        e.Vertex(0, 0, Seed);
        for (int32_t i = 0; i <= Sides; ++i)
            e.Vertex(std::cos(i * 0.1 + Seed), std::sin(i * 0.1 + Seed), Seed);
        e.End();
        e.Begin(GL_LINES);
        e.Vertex(Seed, 0, 0);
        e.Vertex(0, Seed, 0);
        e.End();
    }
    bool HasGeometry() const override { return true; }
    int32_t Sides;
    double Seed;
    std::atomic<int32_t> Built{0};
};

// Fails wherever it is made but on the thread named.
struct FailsElsewhere : Fan {
    explicit FailsElsewhere(std::thread::id only) : Fan(3, 0.5), Only(only) {}
    void BuildList(TGLRenderContextInfo& rci) override {
        if (std::this_thread::get_id() != Only) {
            ++Failed;
            throw std::runtime_error("not here");
        }
        Fan::BuildList(rci);
    }
    std::thread::id Only;
    std::atomic<int32_t> Failed{0};
};

struct Playing : Fan {
    Playing() : Fan(3, 0.25) {}
    bool DrawnAlone() const override { return true; }
};

template <class T> bool SameBytes(std::span<const T> a, std::span<const T> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

// The shape the object makes now, on this thread.
bool SameAsMadeHere(TGLBaseSceneObject& obj) {
    TGLGeometryEmitter emitter;
    TGLRenderContextInfo rci{emitter};
    obj.BuildList(rci);
    const TGLGeometry here = emitter.Take();
    const TGLGeometry& kept = obj.Geometry();
    return SameBytes(kept.Vertices, here.Vertices) && SameBytes(kept.NormalOf, here.NormalOf) &&
           SameBytes(kept.Normals, here.Normals) && SameBytes(kept.Triangles, here.Triangles) &&
           SameBytes(kept.Segments, here.Segments) && SameBytes(kept.Points, here.Points);
}

TEST(GeometryMaker, MakesEveryObjectsAndChildsShapeAsTheAskingThreadWould) {
    TGLScene scene;
    std::vector<Fan*> fans;
    std::vector<TGLBaseSceneObject*> handed;
    for (int32_t i = 0; i < 3000; ++i) {
        Fan* f = scene.Objects()->AddNewChild<Fan>(3 + i % 40, 0.001 * i);
        fans.push_back(f);
        if (i % 7 == 0) fans.push_back(f->AddNewChild<Fan>(5, -0.5 * i));
        handed.push_back(f);
    }
    {
        TGLGeometryMaker maker(3);
        // In several lots, as a building hands over its floors one after the other.
        for (size_t from = 0; from < handed.size(); from += 1000)
            maker.Add({handed.begin() + static_cast<ptrdiff_t>(from),
                       handed.begin() + static_cast<ptrdiff_t>(std::min(from + 1000, handed.size()))});
        maker.Wait();
        for (Fan* f : fans)
            ASSERT_EQ(f->Built, 1) << "each shape is made once, children too";
    }
    for (Fan* f : fans) {
        ASSERT_TRUE(SameAsMadeHere(*f));
        EXPECT_EQ(f->Built, 2) << "asking again uses the shape made";
    }
}

TEST(GeometryMaker, AShapeThatFailsOnAHelperIsMadeByItsAskerAndPlayingObjectsAreLeft) {
    TGLScene scene;
    std::vector<TGLBaseSceneObject*> handed;
    std::vector<FailsElsewhere*> failing;
    for (int32_t i = 0; i < 2000; ++i) {
        auto* f = scene.Objects()->AddNewChild<FailsElsewhere>(std::thread::id{});
        failing.push_back(f);
        handed.push_back(f);
    }
    auto* playing = scene.Objects()->AddNewChild<Playing>();
    handed.push_back(playing);
    TGLGeometryMaker maker(2);
    maker.Add(handed);
    maker.Wait();
    EXPECT_EQ(playing->Built, 0);
    for (FailsElsewhere* f : failing) {
        ASSERT_EQ(f->Failed, 1);
        EXPECT_THROW(f->Geometry(), std::runtime_error) << "the failure shows where the shape is asked for";
        f->Only = std::this_thread::get_id();
        EXPECT_EQ(f->Geometry().Triangles.size(), 3u);
    }
}

TEST(GeometryMaker, WithoutHelpersWaitMakesTheShapesItself) {
    TGLScene scene;
    auto* f = scene.Objects()->AddNewChild<Fan>(4, 1.5);
    TGLGeometryMaker maker(0);
    maker.Add({f});
    EXPECT_EQ(f->Built, 0) << "nothing is made before Wait when no helper may run";
    maker.Wait();
    EXPECT_EQ(f->Built, 1);
    EXPECT_TRUE(SameAsMadeHere(*f));
}

// A building's floors repeat their members, each placed by its own frame: their shapes are one, and
// stay right for every holder when one of them changes or goes.
TEST(GeometryMaker, ObjectsOfTheSameShapeShareItUntilOneChanges) {
    TGLScene scene;
    std::vector<Fan*> fans;
    std::vector<TGLBaseSceneObject*> handed;
    for (int32_t i = 0; i < 2400; ++i) {
        Fan* f = scene.Objects()->AddNewChild<Fan>(6 + i % 4, 0.25 * (i % 4));
        f->Position = {0, 0, 3.0 * i};
        fans.push_back(f);
        handed.push_back(f);
    }
    {
        TGLGeometryMaker maker(4);
        maker.Add(handed);
        maker.Wait();
    }
    std::set<const TGLGeometry*> shapes;
    for (Fan* f : fans)
        shapes.insert(&f->Geometry());
    EXPECT_EQ(shapes.size(), 4u) << "one shape for each kind, even when helpers met a kind at once";
    for (size_t i = 0; i < 4; ++i)
        ASSERT_TRUE(SameAsMadeHere(*fans[i]));

    // One of a kind changes: it gets a shape of its own, the others keep theirs as they were.
    fans[0]->Seed = 2.0;
    fans[0]->StructureChanged();
    EXPECT_NE(&fans[0]->Geometry(), &fans[4]->Geometry());
    EXPECT_TRUE(SameAsMadeHere(*fans[0]));
    EXPECT_TRUE(SameAsMadeHere(*fans[4]));
    // Every holder of a kind goes; a new object of that kind makes it afresh.
    for (size_t i = 1; i < fans.size(); i += 4)
        delete fans[i];
    Fan again(7, 0.25);
    EXPECT_TRUE(SameAsMadeHere(again));
    EXPECT_EQ(again.Geometry().Triangles.size(), 7u);
}

} // namespace
} // namespace glscene
