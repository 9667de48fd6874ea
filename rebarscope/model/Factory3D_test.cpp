// Tests of the factory framework: arc parameters, outline contours, edge strips, the two build sequences
// against the sample host, and a rendered extrusion of an L-shaped outline.
#include "rebarscope/model/Factory3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/glscene/GLSceneViewer.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/ModelUnits.h"

namespace rebarscope {
namespace {

using glscene::TGLExtrusionSolid;
using glscene::TVector3;

// Checks the framework from the bottom up: edges and vertices in millimetres become arc parameters
// and contour nodes, small factory subclasses then run the two CreateObject sequences on a host
// parsed from JSON text, and a rendered L is counted pixel by pixel. ArcAt makes edges from their
// end angles, while NodesOf and ExpectNode read contours back in metres. The host tests share
// GlobalAppInfo, which HostFixture points at its own T3DAppinfo and clears again, so the factories
// under test run only while the fixture lives.
TWXLine ArcAt(double radius, double fromDeg, double toDeg, uint8_t kind) {
    const double a = fromDeg * std::numbers::pi / 180, b = toDeg * std::numbers::pi / 180;
    return WXLine(radius * std::cos(a), radius * std::sin(a), radius * std::cos(b), radius * std::sin(b),
                  radius, kind);
}

TEST(LineToArcParams, HalfCirclesAlongAnAxisFollowTheTable) {
    struct Case {
        TWXLine Edge;
        double Start, Stop;
    };
    // The radius is half the chord, so the centre is the chord's midpoint and minor and major
    // kinds describe the same half circle. Counter-clockwise from (-1000, 0) to (1000, 0) passes
    // below the axis, from -180 to 0; clockwise passes above it, and is given from its end at 0 to
    // its start at 180.
    const Case cases[] = {
        // horizontal chords
        {WXLine(-1000, 0, 1000, 0, 1000, ekMinorArcCCW), -180, 0},
        {WXLine(-1000, 0, 1000, 0, 1000, ekMinorArcCW), 0, 180},
        {WXLine(1000, 0, -1000, 0, 1000, ekMinorArcCCW), 0, 180},
        {WXLine(1000, 0, -1000, 0, 1000, ekMinorArcCW), -180, 0},
        {WXLine(-1000, 0, 1000, 0, 1000, ekMajorArcCCW), -180, 0},
        {WXLine(-1000, 0, 1000, 0, 1000, ekMajorArcCW), 0, 180},
        // vertical chords
        {WXLine(0, -1000, 0, 1000, 1000, ekMinorArcCCW), -90, 90},
        {WXLine(0, -1000, 0, 1000, 1000, ekMinorArcCW), 90, 270},
        {WXLine(0, 1000, 0, -1000, 1000, ekMinorArcCCW), 90, 270},
        {WXLine(0, 1000, 0, -1000, 1000, ekMinorArcCW), -90, 90},
    };
    for (const Case& c : cases) {
        const double sx = c.Edge.StartX, sy = c.Edge.StartY;
        SCOPED_TRACE(testing::Message() << "from (" << sx << ", " << sy << ") kind " << int(c.Edge.Kind));
        const TArcParams p = LineToArcParams(c.Edge);
        // The angles are compared exactly, without a tolerance: a half circle on an axis must give
        // the table's round values and not ones that come close.
        EXPECT_EQ(p.StartAngle, c.Start);
        EXPECT_EQ(p.StopAngle, c.Stop);
        EXPECT_DOUBLE_EQ(p.Radius, 1.0);
        // 180 degrees at ten degrees a step make 18 steps, which the generator draws as 90
        // segments of 2 degrees.
        EXPECT_EQ(p.Steps, 18);
        EXPECT_EQ(p.Center, (std::array<float, 3>{0, 0, 0}));
    }
}

TEST(LineToArcParams, OtherArcsRunCounterClockwiseWithBankersRoundedSteps) {
    struct Case {
        TWXLine Edge;
        double Start, Stop;
        int32_t Steps;
    };
    // Steps is the sweep divided by ten, rounded half to even, so 270 degrees give 27. StopAngle
    // stays above StartAngle, also across zero, where the arc starts at -10 and not at 350. A
    // clockwise edge swaps its ends: from 300 to 30 it comes back as 30 to 300.
    const Case cases[] = {
        {ArcAt(1000, 0, 90, ekMinorArcCCW), 0, 90, 9}, // 45 segments, 46 nodes
        {ArcAt(1000, -10, 10, ekMinorArcCCW), -10, 10, 2},
        {ArcAt(1000, 10, -10, ekMinorArcCW), -10, 10, 2}, // the same arc described clockwise
        {ArcAt(1000, 0, 25, ekMinorArcCCW), 0, 25, 2},    // 2.5 goes down to the even 2
        {ArcAt(1000, 0, 35, ekMinorArcCCW), 0, 35, 4},    // 3.5 goes up to the even 4
        {ArcAt(1000, 0, 45, ekMinorArcCCW), 0, 45, 4},    // 4.5 goes down to 4
        {ArcAt(1000, 0, 5, ekMinorArcCCW), 0, 5, 3},      // 0.5 rounds to 0, which becomes 3
        {ArcAt(1000, 90, 0, ekMinorArcCW), 0, 90, 9},
        {ArcAt(1000, 30, 300, ekMajorArcCCW), 30, 300, 27},
        {ArcAt(1000, 300, 30, ekMajorArcCW), 30, 300, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const TArcParams p = LineToArcParams(c.Edge);
        EXPECT_NEAR(p.StartAngle, c.Start, 1e-9);
        EXPECT_NEAR(p.StopAngle, c.Stop, 1e-9);
        EXPECT_EQ(p.Steps, c.Steps);
        EXPECT_DOUBLE_EQ(p.Radius, 1.0);
    }
}

TEST(LineToArcParams, CentreIsInMetresAndSnapsToZero) {
    TWXLine e = ArcAt(1000, 0, 90, ekMinorArcCCW);
    // Both ends move by the same amount, so chord and radius stay as they were and only the centre
    // shifts, to 2.5 m in X and 0.004 mm in Y. That remainder must come back as exactly 0.
    e.StartX = e.StartX + 2500;
    e.EndX = e.EndX + 2500;
    e.StartY = e.StartY + 0.004; // 4e-6 m off the axis: snapped
    e.EndY = e.EndY + 0.004;
    const TArcParams p = LineToArcParams(e);
    EXPECT_NEAR(p.Center[0], 2.5f, 1e-6);
    EXPECT_EQ(p.Center[1], 0.0f);
    EXPECT_EQ(p.Center[2], 0.0f);
}

TEST(LineToArcParams, EdgesThatAreNoArcRaise) {
    EXPECT_THROW(LineToArcParams(WXLine(0, 0, 1000, 0, 0, ekLine)), EOutlineError);
    // Half the chord is 500, so no circle of radius 100 reaches both ends. The next edge has a
    // usable radius and fails on its kind alone.
    EXPECT_THROW(LineToArcParams(WXLine(0, 0, 1000, 0, 100, ekMinorArcCCW)), EOutlineError); // R < chord/2
    EXPECT_THROW(LineToArcParams(WXLine(0, 0, 1000, 0, 1000, 6)), EOutlineError);
}

// Returns the nodes by value, so a test can go on using them when it turns to another solid. The
// contour index must exist.
std::vector<TVector3> NodesOf(const TGLExtrusionSolid& s, int32_t contour) {
    return s.Contours().Items(contour)->Nodes.Items();
}

void ExpectNode(const TVector3& n, double x, double y) {
    EXPECT_NEAR(n.X, x, 1e-9);
    EXPECT_NEAR(n.Y, y, 1e-9);
    EXPECT_EQ(n.Z, 0);
}

TEST(PolyToContour, ClockwiseRectangleRunsCounterClockwiseThroughTheSameCorners) {
    TGLExtrusionSolid s;
    // The corners come in clockwise and go out in reverse order, which is why the first node is
    // the last vertex, (3000, 0), written as (3, 0).
    PolyToContour(
        {WXPoint(0, 0, 0, 0), WXPoint(0, 2000, 0, 0), WXPoint(3000, 2000, 0, 0), WXPoint(3000, 0, 0, 0)}, s);
    ASSERT_EQ(s.Contours().Count(), 1);
    const auto n = NodesOf(s, 0);
    ASSERT_EQ(n.size(), 4u);
    ExpectNode(n[0], 3, 0);
    ExpectNode(n[1], 3, 2);
    ExpectNode(n[2], 0, 2);
    ExpectNode(n[3], 0, 0);
}

TEST(PolyToContour, ArcsGiveFiveNodesPerStepWithTheEndRepeatedByTheNextVertex) {
    // Upper half disc: counter-clockwise arc from (1000, 0) to (-1000, 0), then back along the diameter.
    TGLExtrusionSolid s;
    // The arc gives 18 x 5 = 90 segments and so 91 nodes, and the second vertex adds one more.
    // Node 45 is the middle of the arc, at 90 degrees; nodes 90 and 91 coincide, and the duplicate
    // is kept.
    PolyToContour({WXPoint(1000, 0, 1000, ekMinorArcCCW), WXPoint(-1000, 0, 0, ekLine)}, s);
    auto n = NodesOf(s, 0);
    ASSERT_EQ(n.size(), 5u * 18 + 1 + 1);
    ExpectNode(n[0], 1, 0);
    ExpectNode(n[45], 0, 1);
    ExpectNode(n[90], -1, 0);
    ExpectNode(n[91], -1, 0);

    // A bite out of a square: the clockwise arc's generator runs from its end, so its nodes are reversed.
    TGLExtrusionSolid bite;
    // The arc's chord runs from (4, 4) to (0, 4) with radius 2, so its centre is (2, 4) and the
    // clockwise way passes through (2, 2), inside the square. The corners already run
    // counter-clockwise, so the outline keeps its order and the arc starts at node 2.
    PolyToContour({WXPoint(0, 0, 0, 0), WXPoint(4000, 0, 0, 0), WXPoint(4000, 4000, 2000, ekMinorArcCW),
                   WXPoint(0, 4000, 0, 0)},
                  bite);
    n = NodesOf(bite, 0);
    ASSERT_EQ(n.size(), 2u + 91 + 1);
    ExpectNode(n[1], 4, 0);
    ExpectNode(n[2], 4, 4);
    ExpectNode(n[2 + 45], 2, 2);
    ExpectNode(n[2 + 90], 0, 4);
    ExpectNode(n[2 + 91], 0, 4);
}

TEST(PolyToContour, FullCircleVertexGivesAClosedRoundContour) {
    TGLExtrusionSolid s;
    PolyToContour({WXPoint(1000, 2000, 500, ekCircle)}, s);
    const auto n = NodesOf(s, 0);
    // For a full circle the vertex holds the centre and the radius. 360 degrees make 36 steps or
    // 180 segments of 2 degrees, hence 181 nodes with the last on top of the first, and node 45 a
    // quarter turn on.
    ASSERT_EQ(n.size(), 181u);
    for (const TVector3& p : n)
        EXPECT_NEAR(std::hypot(p.X - 1, p.Y - 2), 0.5, 1e-9);
    ExpectNode(n.front(), 1.5, 2);
    ExpectNode(n[45], 1, 2.5); // counter-clockwise
    ExpectNode(n.back(), 1.5, 2);
}

TEST(PolyToContour, BadOutlinesGiveNoContour) {
    TGLExtrusionSolid s;
    // An arc radius of 0.0005 mm drops the whole outline without an exception, whereas kind 7
    // raises. The count is checked after both, because a half-filled contour left behind by the
    // failure would be drawn with the solid.
    PolyToContour({WXPoint(0, 0, 0, 0), WXPoint(1000, 0, 0.0005, ekMinorArcCCW), WXPoint(0, 1000, 0, 0)}, s);
    EXPECT_EQ(s.Contours().Count(), 0);
    EXPECT_THROW(PolyToContour({WXPoint(0, 0, 0, 0), WXPoint(1000, 0, 0, 7), WXPoint(0, 1000, 0, 0)}, s),
                 EOutlineError);
    EXPECT_EQ(s.Contours().Count(), 0);
}

TEST(Scaling, MillimetresAndMetresBothWays) {
    // The numbers divide by 1000 to values a double holds exactly, so equality can be tested. Kind
    // is no length and must pass through unscaled.
    TWXPoly poly = {WXPoint(1500, -250, 3000, 1)};
    ScalePolyToMetres(poly);
    EXPECT_EQ(poly[0].X, 1.5);
    EXPECT_EQ(poly[0].Y, -0.25);
    EXPECT_EQ(poly[0].R, 3);
    EXPECT_EQ(poly[0].Kind, 1);
    TWXLine e = WXLine(1000, 2000, 3000, 4000, 5000, 2);
    ScaleLineToMetres(e);
    EXPECT_EQ(e.StartX, 1);
    EXPECT_EQ(e.EndY, 4);
    EXPECT_EQ(e.R, 5);
    ScaleLineToMM(e);
    EXPECT_EQ(e.StartY, 2000);
    EXPECT_EQ(e.EndX, 3000);
    EXPECT_EQ(e.R, 5000);
    EXPECT_EQ(e.Kind, 2);
}

TEST(BuildSectionFromSeg, StraightStripIsMakeStripInMetres) {
    T3DExtend_Factory f;
    TGLExtrusionSolid s;
    const TWXLine seg = WXLine(0, 0, 4000, 0, 0, ekLine);
    // The centre line lies 50 to the right of the edge, at y = -50, and the band reaches 100 to
    // either side of it: from -150 to 50, or -0.15 to 0.05 in metres.
    f.BuildSectionFromSeg(seg, s, 200, 50);
    TWXPoly strip;
    ASSERT_TRUE(TCSeg2D::MakeStrip(seg, strip, 200, 50));
    const auto n = NodesOf(s, 0);
    ASSERT_EQ(n.size(), strip.size());
    for (size_t i = 0; i < n.size(); ++i)
        ExpectNode(n[i], strip[i].X / 1000, strip[i].Y / 1000);
    // Offset to the right of travel along +X is towards -Y.
    EXPECT_NEAR(std::min({n[0].Y, n[1].Y, n[2].Y, n[3].Y}), -0.15, 1e-12);
    EXPECT_NEAR(std::max({n[0].Y, n[1].Y, n[2].Y, n[3].Y}), 0.05, 1e-12);
}

TEST(BuildSectionFromSeg, ArcStripIsARingShiftedByTheOffset) {
    struct Case {
        double Offset;
        double Outer, Inner;
    };
    // A counter-clockwise arc has its centre on its left, so an offset to the right widens the radius.
    for (const Case c : {Case{0, 1.1, 0.9}, Case{100, 1.2, 1.0}, Case{-100, 1.0, 0.8}}) {
        SCOPED_TRACE(c.Offset);
        T3DExtend_Factory f;
        TGLExtrusionSolid s;
        f.BuildSectionFromSeg(ArcAt(1000, 0, 90, ekMinorArcCCW), s, 200, c.Offset);
        const auto n = NodesOf(s, 0);
        // A quarter circle has 9 steps and so 46 nodes a side. The contour runs out along the
        // outer arc from 0 to 90 degrees and back along the inner one. With offset 100 the centre
        // line has radius 1.1 m, and half the width of 200 either way gives 1.2 and 1.0.
        ASSERT_EQ(n.size(), 92u);
        for (size_t i = 0; i < 46; ++i)
            EXPECT_NEAR(std::hypot(n[i].X, n[i].Y), c.Outer, 1e-9);
        for (size_t i = 46; i < 92; ++i)
            EXPECT_NEAR(std::hypot(n[i].X, n[i].Y), c.Inner, 1e-9);
        ExpectNode(n[0], c.Outer, 0);
        ExpectNode(n[45], 0, c.Outer);
        ExpectNode(n[46], 0, c.Inner);
        ExpectNode(n[91], c.Inner, 0);
    }
    T3DExtend_Factory f;
    TGLExtrusionSolid s;
    // A full circle is no edge to lay a band along: the call leaves one contour without nodes and
    // does not raise, unlike the unknown kind 9 below.
    f.BuildSectionFromSeg(WXLine(0, 0, 0, 0, 500, ekCircle), s, 200, 0);
    ASSERT_EQ(s.Contours().Count(), 1);
    EXPECT_EQ(s.Contours().Items(0)->Nodes.Count(), 0);
    EXPECT_THROW(f.BuildSectionFromSeg(WXLine(0, 0, 1, 0, 0, 9), s, 200, 0), EOutlineError);
}

// --- the build sequences, against the sample host ---

const char* const Model = reinterpret_cast<const char*>(u8R"({
  "format": "rebar-host building", "version": 1, "currentFloor": 1,
  "floors": [
    {"id": 1, "number": "1", "name": "首层", "height": 3.0, "elevation": 2.5,
     "entities": [{"id": 1, "name": "TJ1", "type": 23}, {"id": 2, "name": "轴线A", "type": 42},
                  {"id": 3, "name": "KZ1", "type": 14}],
     "objects": [
       {"id": 11, "entity": 1, "hint": "条基 TJ1", "line": {"seg": [0, 0, 4000, 0], "width": 600}},
       {"id": 12, "entity": 2, "line": {"seg": [0, 0, 0, 6000], "width": 1}},
       {"id": 13, "entity": 3, "section": {"outline": [[0, 0], [400, 0], [400, 400], [0, 400]]}}
     ]}
  ]
})");

// Sets up what a factory needs around it: the model units, a parsed host, its floors and the
// application info. SelectFloor comes last because hints are read from the drawing objects of the
// loaded floor.
struct HostFixture : ::testing::Test {
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::unique_ptr<T3DFloors> Floors;
    std::unique_ptr<T3DAppinfo> AppInfo;

    HostFixture() {
        InitializeModelUnits();
        Host = std::make_unique<rebarhost::TRebarHost>(rebarhost::ParseBuildingModel(Model, "m.json"));
        Floors = std::make_unique<T3DFloors>(Host->Floors());
        AppInfo = std::make_unique<T3DAppinfo>(Host->ProjDataSvr(), Floors->FloorArray, Floors->FloorArray,
                                               Host->BaseEnts(), Host->BaseEdos(), Host->FloorEnts(),
                                               Host->FloorEdos());
        GlobalAppInfo = AppInfo.get();
        AppInfo->SelectFloor(Floor().ID);
    }
    ~HostFixture() override {
        GlobalAppInfo = nullptr;
        // AppInfo and Floors were built from the host's interfaces, so they go before Teardown,
        // which is expected to report nothing still held. A factory that kept a reference to a
        // drawing object would fail the test here.
        AppInfo.reset();
        Floors.reset();
        EXPECT_TRUE(Host->Teardown().empty());
        FinalizeModelUnits();
    }
    ComPtr<IEntDrawObj> Edo(int32_t id) {
        ComPtr<IEDOContainer> edos = Host->BaseEdos();
        ComPtr<IEntDrawObj> edo;
        // The result of the lookup is not checked, so the id must be one that Model defines: 11,
        // 12 or 13.
        edos->FindDrawObj(id, edo);
        return edo;
    }
    const T3DFloorInfo& Floor() const { return Floors->FloorArray.at(0); }
};

// Fixes height and bottom but leaves the section to the base class, which reads the object's line.
// The hook notes the hint it finds and moves the solid, so the test can see what was set before it
// ran and that its move survives.
struct TallStrip : T3DExtend_Factory {
    double GetHeight(const ComPtr<IEntDrawObj>&) override { return 1.5; }
    double GetBottom(const ComPtr<IEntDrawObj>&) override { return -0.5; }
    int32_t AfterCreates = 0;
    std::string HintInHook;
    void AfterCreate(const ComPtr<IEntDrawObj>&, const T3DFloorInfo&, TGLExtrusionSolid& Obj) override {
        ++AfterCreates;
        HintInHook = Obj.Hint;
        Obj.Translate(1, 0, 0);
    }
};

TEST_F(HostFixture, ExtrusionStandsOnItsBottomOrOnTheFloorAndTakesTheHostsHint) {
    TallStrip f;
    SceneObjectPtr footing = f.CreateObject(Edo(11), Floor());
    ASSERT_TRUE(footing);
    auto* solid = dynamic_cast<TGLExtrusionSolid*>(footing.get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(f.FloorInfo.FloorNo, 1);
    EXPECT_FLOAT_EQ(f.Height, 1.5f);
    EXPECT_FLOAT_EQ(f.Bottom, -0.5f);
    EXPECT_DOUBLE_EQ(solid->Height(), 1.5);
    EXPECT_EQ(solid->Parts(), glscene::espOutside | glscene::espStartPolygon | glscene::espStopPolygon);
    EXPECT_EQ(solid->Contours().Count(), 1);
    EXPECT_EQ(solid->Contours().Items(0)->Nodes.Count(), 4);
    // A strip footing stands on its own bottom; the hook moves it on from there.
    EXPECT_DOUBLE_EQ(solid->Position.X, 1);
    EXPECT_DOUBLE_EQ(solid->Position.Z, -0.5);
    EXPECT_EQ(f.HintInHook, "TJ1"); // the entity's name, replaced by the host's hint afterwards
    EXPECT_EQ(solid->Hint, "条基 TJ1");

    SceneObjectPtr axis = f.CreateObject(Edo(12), Floor());
    ASSERT_TRUE(axis);
    EXPECT_DOUBLE_EQ(axis->Position.Z, 2.5); // the floor's elevation
    // Object 12 has no hint entry in Model; the text expected is its entity's name followed by the
    // object's id.
    EXPECT_EQ(axis->Hint, "轴线A (12)");
    EXPECT_EQ(f.AfterCreates, 2);
}

TEST_F(HostFixture, ExtrusionOfAnObjectWithoutTheGeometryAskedForGivesNothing) {
    TallStrip f;
    // The failure must end in an empty result and not in an exception, and the hook must not run
    // for a solid that was never finished.
    EXPECT_EQ(f.CreateObject(Edo(13), Floor()), nullptr); // a column answers no ILineEDO
    EXPECT_EQ(f.AfterCreates, 0);
}

// Each flag opens one way to fail: Prepare set to false refuses the body, and Throw breaks off
// while the profile is built. The base PrepareSolid still runs first, so the test sees the
// settings it makes.
struct Cone : TExtendPath_Factroy {
    bool Prepare = true;
    bool Throw = false;
    bool PrepareSolid(const ComPtr<IEntDrawObj>& Edo, glscene::TGLRevolutionSolid& Solid) override {
        TExtendPath_Factroy::PrepareSolid(Edo, Solid);
        return Prepare;
    }
    void BuildProfile(const ComPtr<IEntDrawObj>&, glscene::TGLRevolutionSolid& Solid) override {
        if (Throw) throw vcl::Exception("profile");
        // Nodes are (radius, height) pairs: this profile turns into a cone 0.5 m in radius at its
        // foot and 2 m high.
        Solid.Nodes.AddNode(0, 0, 0);
        Solid.Nodes.AddNode(0.5, 0, 0);
        Solid.Nodes.AddNode(0, 2, 0);
    }
    // The floor stands at 2.5 and is alone in its group, so the offset is 0 and the result 1.5.
    // Another result would mean that the sequence bypassed the override.
    double GetElevation() override { return T3DFactory::GetElevation() + GetStdFloorOffset() - 1; }
};

TEST_F(HostFixture, RevolutionStandsUpAtTheFactorysElevation) {
    Cone f;
    SceneObjectPtr obj = f.CreateObject(Edo(13), Floor());
    auto* solid = dynamic_cast<glscene::TGLRevolutionSolid*>(obj.get());
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->Up, (TVector3{0, 0, 1}));
    EXPECT_EQ(solid->Direction, (TVector3{0, -1, 0}));
    EXPECT_EQ(solid->Slices(), 100);
    EXPECT_EQ(solid->StartAngle(), 0);
    EXPECT_EQ(solid->StopAngle(), 360);
    EXPECT_EQ(solid->Parts(),
              glscene::rspOutside | glscene::rspInside | glscene::rspStartPolygon | glscene::rspStopPolygon);
    EXPECT_EQ(solid->NormalDirection(), glscene::ndOutside);
    EXPECT_EQ(solid->Nodes.Count(), 3);
    EXPECT_DOUBLE_EQ(solid->Position.Z, 1.5);
    EXPECT_EQ(solid->Hint, "KZ1 (13)");
    // The profile's height axis is the world's vertical.
    const TVector3 top = solid->AbsoluteMatrix().Column(1);
    EXPECT_NEAR(top.Z, 1, 1e-12);

    f.Prepare = false;
    EXPECT_EQ(f.CreateObject(Edo(13), Floor()), nullptr);
    // Prepare goes back to true so that only the exception can be the cause of the empty result.
    f.Prepare = true;
    f.Throw = true;
    EXPECT_EQ(f.CreateObject(Edo(13), Floor()), nullptr);
}

TEST(FactoryTable, RegisteringReplacesAndFreeingEmptiesEverySlot) {
    struct Counted : T3DExtend_Factory {
        // Points at the test's local counter, so the factories must be gone before the test
        // returns; FreeAllFactories sees to that.
        int* Alive;
        explicit Counted(int* alive) : Alive(alive) { ++*Alive; }
        ~Counted() override { --*Alive; }
    };
    int alive = 0;
    RegisterFactory(200, std::make_unique<Counted>(&alive));
    RegisterFactory(201, std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 2);
    // The new factory is counted before the old one in slot 200 is freed, so the count passes
    // through 3 and must be back at 2.
    RegisterFactory(200, std::make_unique<Counted>(&alive));
    EXPECT_EQ(alive, 2);
    // This empties the whole table and not just slots 200 and 201, so a later test in the same
    // process has to register the builders it needs.
    FreeAllFactories();
    EXPECT_EQ(alive, 0);
    for (const auto& slot : FactoryTable)
        EXPECT_EQ(slot, nullptr);
}

// --- a rendered L ---

TEST(PolyToContour, ExtrudedLShapeCoversItsPlanInATopView) {
    // L of 2 m x 2 m with a 1 m x 1 m notch at the top right, given clockwise.
    glscene::TGLScene scene;
    auto* solid = scene.Objects()->AddNewChild<TGLExtrusionSolid>();
    PolyToContour({WXPoint(0, 0, 0, 0), WXPoint(0, 2000, 0, 0), WXPoint(1000, 2000, 0, 0),
                   WXPoint(1000, 1000, 0, 0), WXPoint(2000, 1000, 0, 0), WXPoint(2000, 0, 0, 0)},
                  *solid);
    // Seen from straight above, the side walls are edge-on and cover nothing, so the end polygons
    // have to be switched on to fill the plan.
    solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
    solid->SetHeight(1);
    // The plan spans 0 to 2 m; the shift centres it under the camera, which moves the notch to x >
    // 0 and y > 0.
    solid->Position = {-1, -1, 0};
    // With lighting off, the emission reaches the picture as pure red and can be compared exactly.
    solid->EditMaterial()->FrontProperties.Emission = {1, 0, 0, 1};
    auto* camera = scene.Cameras()->AddNewChild<glscene::TGLCamera>();
    camera->CameraStyle = glscene::csOrthogonal;
    camera->Position = {0, 0, 10};
    camera->Direction = {0, 0, -1};
    camera->Up = {0, 1, 0};
    glscene::TGLSceneViewer viewer(200, 200);
    viewer.SetCamera(camera);
    viewer.SetBackgroundColor(0);
    viewer.Buffer().Lighting = false;
    viewer.Render();
    const Picture p = viewer.Capture();
    // 50 pixels per metre: world (x, y) at pixel (100 + 50 x, 100 - 50 y); the L spans -1..1 both ways.
    int inside = 0, outside = 0, wrong = 0;
    for (int py = 0; py < 200; ++py)
        for (int px = 0; px < 200; ++px) {
            // Takes the centre of the pixel and turns y round, as picture rows run downwards.
            // Pixel column 149 gives (149.5 - 100) / 50 = 0.99, still inside the L.
            const double x = (px + 0.5 - 100) / 50.0, y = (100 - (py + 0.5)) / 50.0;
            const bool inL = x > -1 && x < 1 && y > -1 && y < 1 && !(x > 0 && y > 0);
            // Leaves out 0.03 m, or 1.5 pixels, on both sides of the outline, where rounding in
            // the rasteriser decides the colour.
            const bool edge = std::abs(std::abs(x) - 1) < 0.03 || std::abs(std::abs(y) - 1) < 0.03 ||
                              (x > -0.03 && y > -0.03 && (std::abs(x) < 0.03 || std::abs(y) < 0.03));
            if (edge) continue;
            const bool red = p.Pixel(px, py) == PixelRGB(255, 0, 0);
            (inL ? inside : outside) += 1;
            // Counts both errors: a hole in the L and red outside it, such as a filled notch.
            if (red != inL) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 7000); // 3 square metres at 2500 pixels each, less the edges skipped
    // Of the 40000 pixels the L takes 7500, which leaves 32500 less the skipped bands. The two
    // lower bounds keep the test from passing on an empty comparison.
    EXPECT_GT(outside, 30000);
    if (const char* dir = std::getenv("REBARSCOPE_TEST_PICTURES"))
        WritePng(std::string(dir) + "/l-shape.png", p);
}

} // namespace
} // namespace rebarscope
