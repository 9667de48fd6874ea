// The probe octree: how it splits and where entities go, the node tests, the order of answers, deletion,
// and its answers against a search of every entity on random scenes and cameras.
#include "gfxprobe/source/OctantNode.h"

#include "fieldscope/render/testing/FakeGeometry.h"
#include "gfxprobe/source/GfxProbe3D.h"
#include "gfxprobe/source/WindowProjection.h"
#include "gfxprobe/source/testing/ProbeFixtures.h"
#include "platform/zorvik/Assert.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {
using probe_testing::OrthoCamera;
using P = CPos3D_T<double>;

// Vertices on a regular lattice filling the box (0, 0, 0) to (99, 99, 100).
std::map<long, P> LatticePoints(int n) {
    std::map<long, P> points;
    // Fills rows of 37 along x, 37 rows to a layer (37 * 37 = 1369), then steps up in z. The
    // divisions are integer ones done before the multiplication: i = 6000 gives (16.5, 38.5, 100).
    // Index 18 falls on 49.5, so with 6001 points some lie exactly on the planes between the
    // octants.
    for (int i = 0; i < n; ++i)
        points[i] = P(i % 37 * 2.75, i / 37 % 37 * 2.75, i / 1369 * 25.0);
    return points;
}

// The searches that bypass the tree: every entity in the tree's own order (a node's own entities, then its
// children depth first), with the same insertion of answers.
struct AllEntities : OctantNode {
    AllEntities() : OctantNode(1) {}
    static void Collect(const OctantNode& n, std::vector<HitEntity3D*>& out) {
        // Must follow the order in which OctantNode's searches visit entities. Records of equal
        // depth are ordered by arrival, so another order would make correct answers differ.
        out.insert(out.end(), n.GetEntities().begin(), n.GetEntities().end());
        for (const auto& c : n.GetChildren())
            Collect(*c, out);
    }
    static std::list<ProbeInfo> Search(const OctantNode& root,
                                       const std::function<bool(HitEntity3D*, ProbeInfo&)>& test) {
        std::vector<HitEntity3D*> all;
        Collect(root, all);
        std::list<ProbeInfo> out;
        ProbeInfo info;
        // No node test is made, so an entity the tree wrongly skips shows up as a difference.
        for (HitEntity3D* e : all)
            if (test(e, info)) pvAddInformation(out, info);
        return out;
    }
    using OctantCubes::pvAddInformation;
};

TEST(OctantNode, SixThousandStayInTheRootOneMoreSplitsIt) {
    for (int n : {6000, 6001}) {
        GfxProbe3D probe;
        probe.Vertices(1, LatticePoints(n));
        probe.Close();
        const OctantNode& root = probe.Root();
        EXPECT_EQ(root.GetEntityCount(), n);
        EXPECT_EQ(root.GetChildren().size(), n == 6000 ? 0u : 8u) << n;
        if (n == 6001) {
            EXPECT_EQ(root.NumEntities(), 0); // points straddle nothing
            for (const auto& c : root.GetChildren())
                EXPECT_EQ(c->GetLevel(), 2);
        }
    }
}

TEST(OctantNode, ChildrenInOrderAndFirstChildTakesSharedFaces) {
    GfxProbe3D probe;
    std::map<long, P> points = LatticePoints(6001);
    probe.Vertices(1, points);
    // A triangle across the centre planes straddles the children; a point on the centre belongs to child 1.
    std::vector<long> ids{100};
    // The corners (40, 40, 40), (60, 45, 45) and (45, 60, 50) lie on both sides of 49.5 in x and
    // in y, so no octant contains the whole triangle and the root keeps it.
    std::vector<double> coords{40, 40, 40, 60, 45, 45, 45, 60, 50};
    probe.Triangles(2, ids, coords);
    probe.Vertices(3, {{7, P(49.5, 49.5, 50)}});
    probe.Close();
    const OctantNode& root = probe.Root();
    ASSERT_EQ(root.GetChildren().size(), 8u);
    ASSERT_EQ(root.NumEntities(), 1);
    EXPECT_EQ(root.GetEntities()[0]->GetPartID(), 2);

    // The world box is (0, 0, 0) to (99, 99, 100) with these points; the octants in their order.
    const double lo[3] = {0, 0, 0}, mid[3] = {49.5, 49.5, 50}, hi[3] = {99, 99, 100};
    const int octant[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    int i = 0;
    for (const auto& c : root.GetChildren()) {
        const SpaceVtx* v = c->GetVtx();
        const double* mins[2] = {lo, mid};
        const double* maxs[2] = {mid, hi};
        // Exact comparison is meant: 49.5 and 50 are exact in binary, so halving brings in no
        // rounding.
        EXPECT_EQ(v[0].x(), mins[octant[i][0]][0]) << i;
        EXPECT_EQ(v[0].y(), mins[octant[i][1]][1]) << i;
        EXPECT_EQ(v[0].z(), mins[octant[i][2]][2]) << i;
        EXPECT_EQ(v[6].x(), maxs[octant[i][0]][0]) << i;
        EXPECT_EQ(v[6].y(), maxs[octant[i][1]][1]) << i;
        EXPECT_EQ(v[6].z(), maxs[octant[i][2]][2]) << i;
        // Corner order: the low-z face counter-clockwise from the minimum, then the high-z face.
        EXPECT_EQ(v[1].x(), v[6].x());
        EXPECT_EQ(v[1].y(), v[0].y());
        EXPECT_EQ(v[3].x(), v[0].x());
        EXPECT_EQ(v[3].y(), v[6].y());
        EXPECT_EQ(v[4].z(), v[6].z());
        ++i;
    }
    const auto& first = root.GetChildren().front()->GetEntities();
    EXPECT_NE(std::find_if(first.begin(), first.end(), [](HitEntity3D* e) { return e->GetPartID() == 3; }),
              first.end());
}

TEST(OctantNode, SplittingStopsAtLevelTwelve) {
    // 6001 equal points fit every box, so each split hands them all to its first child.
    GfxProbe3D probe;
    // The count never falls to the limit, so only the level rule can end the splitting; the last
    // node to split is at level 11, on the check made by its level 10 parent.
    for (int k = 0; k < 6001; ++k)
        probe.Vertices(k, {{k, P(1, 1, 1)}});
    probe.Close();
    const OctantNode* n = &probe.Root();
    while (!n->GetChildren().empty())
        n = n->GetChildren().front().get();
    EXPECT_EQ(n->GetLevel(), 12);
    EXPECT_EQ(n->NumEntities(), 6001);
}

TEST(OctantNode, AnswersNearestFirstNewestFirstAmongEqualsOnceAtTheirPlace) {
    HitVertex3D a, b, c;
    struct Step {
        HitEntity3D* entity;
        double depth;
    };
    // The list grows as a; b a; b c a; b a c a; b a c a b. The entities are never searched, only
    // their addresses are compared.
    const Step steps[] = {{&a, 0.5}, {&b, 0.2}, {&c, 0.5}, {&a, 0.5}, {&b, 0.9}};
    std::list<ProbeInfo> out;
    for (const Step& s : steps) {
        ProbeInfo info;
        info.entity = s.entity, info.depth = s.depth;
        AllEntities::pvAddInformation(out, info);
    }
    // c before a at 0.5 (newest first); a again at 0.5 meets c first, so it is listed again after the
    // front-most equal record only when that record is another entity; b at 0.9 goes last.
    std::vector<std::pair<HitEntity3D*, double>> got;
    for (const ProbeInfo& i : out)
        got.emplace_back(i.entity, i.depth);
    const std::vector<std::pair<HitEntity3D*, double>> expected = {
        {&b, 0.2}, {&a, 0.5}, {&c, 0.5}, {&a, 0.5}, {&b, 0.9}};
    EXPECT_EQ(got, expected);

    // The same entity at the place it would take is dropped.
    ProbeInfo again;
    // The walk stops at b itself, the first record not nearer than 0.2, so nothing is inserted.
    again.entity = &b, again.depth = 0.2;
    AllEntities::pvAddInformation(out, again);
    EXPECT_EQ(out.size(), 5u);
}

TEST(OctantNode, WorldPointTestIncludesBothBoundsAndTheSegmentBoxIsWidened) {
    // Built by hand and never tightened, so the reach the tests use is the full box of the
    // corners.
    OctantNode n(1, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10},
                 {0, 10, 10});
    EXPECT_TRUE(n.InCubeTest3D(10, 10, 10, 0));
    EXPECT_TRUE(n.InCubeTest3D(0, 0, 0, 0));
    EXPECT_FALSE(n.InCubeTest3D(10.001, 5, 5, 0));
    EXPECT_TRUE(n.InCubeTest3D(10.5, 5, 5, 0.5));
    // A segment passing 0.5 beside the box reaches it with tolerance 1, not with 0.25.
    EXPECT_TRUE(n.IntersectCubeTest3D(P(-5, 10.5, 5), P(15, 10.5, 5), 1));
    // Widened by 0.25 the segment's box begins at y = 10.25, above the node's 10; widened by 1 it
    // begins at 9.5.
    EXPECT_FALSE(n.IntersectCubeTest3D(P(-5, 10.5, 5), P(15, 10.5, 5), 0.25));
    const double touching[6] = {10, 10, 10, 12, 12, 12};
    EXPECT_TRUE(n.InBoundingBoxTest(touching));
}

TEST(OctantNode, ScreenTestsReachTheSnapAndSearchBoxesBehindTheEye) {
    probe_testing::SnapGuard guard;
    // A snap of 2 makes the reach about 2.829 pixels, 8.006 squared. From the box at 10 to 20,
    // (22, 22) is at squared distance 8 and counts, (23, 15) and (15, 7) are at 9 and do not.
    HitEntity3D::m_snapPixel = 2;
    OrthoCamera cam;
    OctantNode n(1, {10, 10, -0.5}, {20, 10, -0.5}, {20, 20, -0.5}, {10, 20, -0.5}, {10, 10, 0.5},
                 {20, 10, 0.5}, {20, 20, 0.5}, {10, 20, 0.5});
    struct Case {
        int x, y;
        bool visited;
    };
    for (const Case& c : {Case{15, 15, true}, Case{22, 15, true}, Case{22, 22, true}, Case{23, 15, false},
                          Case{15, 7, false}, Case{23, 23, false}}) {
        int x = c.x, y = c.y;
        EXPECT_EQ(n.InCubeTest(x, y, cam.modelView, cam.proj, cam.viewport), c.visited) << c.x << "," << c.y;
    }
    // The segment runs 1.5 above the box but ends at x = 5. Its squared distance to the corner
    // (10, 20) is 25 + 2.25, beyond the reach; going on to x = 40 it passes over the box at 2.25.
    EXPECT_FALSE(n.IntersectCubeTest(0, 21.5, 5, 21.5, cam.modelView, cam.proj, cam.viewport));
    EXPECT_TRUE(n.IntersectCubeTest(0, 21.5, 40, 21.5, cam.modelView, cam.proj, cam.viewport));
    EXPECT_TRUE(n.IntersectCubeTest(12, 12, 13, 13, cam.modelView, cam.proj, cam.viewport));

    // The eye inside the box: every pixel may see something in it.
    const double eye[3] = {15, 15, 0}, target[3] = {15, 25, 0};
    // Looking along y from the centre puts the corners at y = 10 behind the eye, so projection
    // fails and the node is searched whatever the pixel.
    probe_testing::PerspectiveCamera p(eye, target, 60, 100, 100, 0.1, 100);
    int x = 0, y = 0;
    EXPECT_TRUE(n.InCubeTest(x, y, p.modelView, p.proj, p.viewport));
    EXPECT_TRUE(n.IntersectCubeTest(0, 0, 1, 0, p.modelView, p.proj, p.viewport));
}

TEST(OctantNode, DeletingKeepsTheOrderOfTheRest) {
    GfxProbe3D probe;
    probe.Vertices(1, LatticePoints(7000));
    std::map<long, P> doomed;
    // A 20 by 25 grid at z = 33, between the lattice layers at 25 and 50, so the doomed points
    // share nodes with points that stay.
    for (int i = 0; i < 500; ++i)
        doomed[i] = P(i % 20 * 5.0, i / 20 * 4.0, 33);
    probe.Vertices(2, doomed);
    probe.Close();
    std::vector<HitEntity3D*> before, after;
    AllEntities::Collect(probe.Root(), before);
    // The expected list is filtered before the deletion, while the pointers to part 2 can still be
    // followed. Comparing pointers then shows that the rest are the same objects in the same
    // order.
    std::erase_if(before, [](HitEntity3D* e) { return e->GetPartID() == 2; });
    probe.MarkDelete(2);
    probe.DeleteMarkedEntities(nullptr);
    AllEntities::Collect(probe.Root(), after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(probe.Root().GetEntityCount(), 7000);
}

// ---- against every entity ----

// Random little triangles, their edges and corners in clusters, as parts of a model.
void LoadRandomModel(GfxProbe3D& probe, std::mt19937& rng, int parts, int trianglesPerPart) {
    std::uniform_real_distribution<double> pos(0, 100), off(-4, 4);
    long entity = 0;
    for (int part = 1; part <= parts; ++part) {
        std::vector<long> ids;
        std::vector<double> coords;
        std::map<long, CPolyline*> lines;
        std::map<long, P> corners;
        std::vector<std::unique_ptr<testing_geometry::FakePolyline>> keep;
        for (int t = 0; t < trianglesPerPart; ++t) {
            // Each part fills a slab 30 high starting at z = 20 * part, so neighbouring parts
            // overlap by 10, and its triangles reach at most 4 from their centres along each axis.
            const double c[3] = {pos(rng), pos(rng), pos(rng) * 0.3 + part * 20};
            P v[3];
            for (auto& p : v)
                p = P(c[0] + off(rng), c[1] + off(rng), c[2] + off(rng));
            ids.push_back(++entity);
            for (auto& p : v)
                coords.insert(coords.end(), {p.x(), p.y(), p.z()});
            // Every fourth triangle also gives its closed outline and every third one corner,
            // under the triangle's own id. keep owns the polylines, as the map holds plain
            // pointers that must last until Edges has read them.
            if (t % 4 == 0) {
                keep.push_back(std::make_unique<testing_geometry::FakePolyline>(
                    std::initializer_list<P>{v[0], v[1], v[2], v[0]}));
                lines[entity] = keep.back().get();
            }
            if (t % 3 == 0) corners[entity] = v[1];
        }
        probe.Triangles(part, ids, coords);
        probe.Edges(part, lines);
        probe.Vertices(part, corners);
    }
}

void ExpectSame(const std::list<ProbeInfo>& tree, const std::list<ProbeInfo>& all, const std::string& what) {
    // Stops here on unequal sizes, since the loop moves both iterators together and could run past
    // the end of all. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(tree.size(), all.size()) << what;
    auto a = all.begin();
    for (const ProbeInfo& t : tree) {
        EXPECT_EQ(t.entity, a->entity) << what;
        EXPECT_EQ(t.ids, a->ids) << what;
        EXPECT_EQ(t.kind, a->kind) << what;
        // Depths are compared exactly, because both sides run the same entity code on the same
        // input.
        EXPECT_EQ(t.depth, a->depth) << what;
        EXPECT_EQ(t.screenX, a->screenX) << what;
        EXPECT_EQ(t.pointX, a->pointX) << what;
        ++a;
    }
}

TEST(OctantNode, AnswersEqualASearchOfEveryEntity) {
    probe_testing::SnapGuard guard;
    HitEntity3D::m_snapPixel = 3;
    // The fixed seed repeats the same scene and queries on each run of a build.
    std::mt19937 rng(20261219);
    GfxProbe3D probe;
    LoadRandomModel(probe, rng, 3, 5000);
    probe.Close();
    OctantNode& root = const_cast<OctantNode&>(probe.Root());
    ASSERT_FALSE(root.GetChildren().empty());

    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> px(0, 199);
    int hits = 0, queries = 0;
    for (int camera = 0; camera < 8; ++camera) {
        // Far outside, close by and inside the model.
        const double d = camera < 3 ? 250 : camera < 6 ? 90 : 0;
        const double a = unit(rng) * 6.283, e = unit(rng) - 0.2;
        double eye[3] = {50 + d * std::cos(a) * std::cos(e), 50 + d * std::sin(a) * std::cos(e),
                         40 + d * std::sin(e)};
        // The last two cameras stand within the model, where boxes can have corners behind the eye
        // and the tree must search them without a projection.
        if (d == 0) eye[0] = 20 + 60 * unit(rng), eye[1] = 20 + 60 * unit(rng), eye[2] = 45;
        const double target[3] = {50 + 30 * (unit(rng) - 0.5), 50 + 30 * (unit(rng) - 0.5), 40};
        probe_testing::PerspectiveCamera cam(eye, target, 50, 200, 150, 0.5, 1000);

        // Pixels: random ones and ones around projected corners, where only the snap reaches.
        std::vector<std::pair<int, int>> pixels;
        for (int i = 0; i < 60; ++i)
            pixels.emplace_back(px(rng), px(rng) * 3 / 4);
        std::vector<HitEntity3D*> all;
        AllEntities::Collect(root, all);
        for (int i = 0; i < 60; ++i) {
            HitEntity3D* ent = all[size_t(rng()) % all.size()];
            double* v = nullptr;
            ent->GetVtx(&v);
            double w[3];
            // A vertex on or behind the eye's plane has no pixel, so fewer than 120 pixels may be
            // tried.
            if (!gfxprobe::ProjectToWindow(v, cam.modelView, cam.proj, cam.viewport, w)) continue;
            // The remainder becomes int before 3 is taken off, as unsigned arithmetic would wrap.
            // The shifts of -3 to 3 match the snap, so the farthest, (3, 3), tries the corner of
            // the snap square.
            pixels.emplace_back(int(w[0]) + int(rng() % 7) - 3, int(w[1]) + int(rng() % 7) - 3);
        }
        for (auto [x0, y0] : pixels) {
            std::list<ProbeInfo> tree;
            int x = x0, y = y0;
            root.Probing(x, y, cam.modelView, cam.proj, cam.viewport, tree, id::invalidID);
            const auto all = AllEntities::Search(root, [&](HitEntity3D* e, ProbeInfo& info) {
                return e->Probing(x, y, cam.modelView, cam.proj, cam.viewport, info);
            });
            ExpectSame(tree, all, "pixel");
            hits += !tree.empty(), ++queries;
        }
        for (int i = 0; i < 30; ++i) {
            const double x1 = px(rng), y1 = px(rng) * 0.75, x2 = px(rng), y2 = px(rng) * 0.75;
            std::list<ProbeInfo> tree;
            root.RayProbing(x1, y1, x2, y2, cam.modelView, cam.proj, cam.viewport, tree, id::invalidID);
            const auto all = AllEntities::Search(root, [&](HitEntity3D* e, ProbeInfo& info) {
                return e->RayProbing(x1, y1, x2, y2, cam.modelView, cam.proj, cam.viewport, info);
            });
            ExpectSame(tree, all, "screen segment");
            hits += !tree.empty(), ++queries;
        }
    }
    // World points near entities and anywhere, and world segments, for each kind.
    for (int i = 0; i < 150; ++i) {
        const int kind = i % 3;
        // The ranges match the model: the triangle centres lie at 0 to 100 in x and y and 20 to 90
        // in z.
        double x = unit(rng) * 100, y = unit(rng) * 100, z = 20 + unit(rng) * 70;
        const double tol = 0.5 + unit(rng) * 3;
        std::list<ProbeInfo> tree;
        root.Interrogate(kind, x, y, z, tol, tree);
        const auto all = AllEntities::Search(root, [&](HitEntity3D* e, ProbeInfo& info) {
            // The kind is checked here because the tree filters by it outside the entity.
            // Interrogate takes the tolerance by non-const reference, hence the cast.
            return e->GetType() == kind && e->Interrogate(x, y, z, const_cast<double&>(tol), info);
        });
        ExpectSame(tree, all, "world point");
        const P from(x, y, z), to(unit(rng) * 100, unit(rng) * 100, 20 + unit(rng) * 70);
        std::list<ProbeInfo> treeSeg;
        root.RayInterrogate(kind, from, to, tol, treeSeg);
        const auto allSeg = AllEntities::Search(root, [&](HitEntity3D* e, ProbeInfo& info) {
            return e->GetType() == kind && e->RayInterrogate(from, to, tol, info);
        });
        ExpectSame(treeSeg, allSeg, "world segment");
        // These 300 world searches bring the total to at most 8 * (120 + 30) + 300 = 1500, of
        // which more than a quarter have to find something.
        hits += !tree.empty() + !treeSeg.empty(), queries += 2;
    }
    // The comparison means something only when many searches find something.
    EXPECT_GT(hits, queries / 4);
}
} // namespace
