// Tests of the wall and beam bodies: side profiles from the host's elevation points, where the bodies lie,
// arc rings, spans with their depths, gaps and elevation overrides, and tilted section pieces. The host's
// elevation points and spans come from the sample host.
#include "rebarscope/model/Edo3DObjectFerrox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "hosts/rebar-host/RebarHost.h"
#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/model/EdoGeometryIntf.h"

namespace rebarscope {
namespace {

using glscene::TGLExtrusionSolid;
using glscene::TVector3;

// The corners start inverted, so the first added point sets both Min and Max. A body without
// contour nodes leaves the box at 1e9 and -1e9, which matches none of the expected boxes.
struct Box {
    TVector3 Min{1e9, 1e9, 1e9};
    TVector3 Max{-1e9, -1e9, -1e9};
    void Add(const TVector3& p) {
        Min = {std::min(Min.X, p.X), std::min(Min.Y, p.Y), std::min(Min.Z, p.Z)};
        Max = {std::max(Max.X, p.X), std::max(Max.Y, p.Y), std::max(Max.Z, p.Z)};
    }
};

// The world box of an extrusion body: every contour node at both ends of the extrusion.
Box WorldBox(const TGLExtrusionSolid& Body) {
    Box b;
    // The absolute matrix carries the placement of the parents too, so a body nested in a span of
    // a beam is measured in the same scene metres as a wall's direct child. The nodes' own Z is
    // dropped: the outline's two ends lie at local Z 0 and at the extrusion height.
    const auto m = Body.AbsoluteMatrix();
    for (int32_t c = 0; c < Body.Contours().Count(); ++c)
        for (const TVector3& p : Body.Contours().Items(c)->Nodes.Items())
            for (double z : {0.0, Body.Height()})
                b.Add(m.TransformPoint({p.X, p.Y, z}));
    return b;
}

// Lengths are metres, so the tolerance is a thousandth of a millimetre: wide enough for the
// rounding of rotated matrices, narrow enough to catch a wrong offset or depth.
void ExpectBox(const Box& b, TVector3 Min, TVector3 Max) {
    EXPECT_NEAR(b.Min.X, Min.X, 1e-6);
    EXPECT_NEAR(b.Min.Y, Min.Y, 1e-6);
    EXPECT_NEAR(b.Min.Z, Min.Z, 1e-6);
    EXPECT_NEAR(b.Max.X, Max.X, 1e-6);
    EXPECT_NEAR(b.Max.Y, Max.Y, 1e-6);
    EXPECT_NEAR(b.Max.Z, Max.Z, 1e-6);
}

// Casting to a reference makes a child of another type throw std::bad_cast instead of being read
// as an extrusion. Obj keeps the ownership, so the reference must not outlive it.
const TGLExtrusionSolid& Body(const glscene::TGLBaseSceneObject& Obj, int32_t I) {
    return dynamic_cast<const TGLExtrusionSolid&>(*Obj.Children(I));
}

// One sample host holding one polyline object with the given elevation points (JSON text) and, for a
// beam, its spans.
struct Host {
    std::unique_ptr<rebarhost::TRebarHost> H;
    // The object text comes from Polyline or Beam, and both refer to entity 1, the one declared
    // here. The floor lies at elevation 0; a test that needs another floor elevation passes it to
    // the body's setup. Beam tests give Type 15.
    explicit Host(const std::string& Object, int Type = 60) {
        const std::string model = R"({"format": "rebar-host building", "version": 1, "currentFloor": 1,
          "floors": [{"id": 1, "number": "1", "name": "F1", "height": 3.6, "elevation": 0,
            "entities": [{"id": 1, "name": "Q1", "type": )" +
                                  std::to_string(Type) + R"(}],
            "objects": [)" + Object +
                                  "]}]}";
        H = std::make_unique<rebarhost::TRebarHost>(rebarhost::ParseBuildingModel(model, "m.json"));
    }
    // The bodies hold pointers obtained from the host, and Teardown is expected to report nothing
    // left. Each test declares its Host first: locals are destroyed in reverse order, so the
    // bodies let go of their pointers before this check runs.
    ~Host() { EXPECT_TRUE(H->Teardown().empty()) << "the bodies keep host references"; }
    // The lookup by 1 relies on the id that Polyline and Beam write into the object text.
    ComPtr<IPolylineEDO> Edo() {
        ComPtr<IEntDrawObj> edo;
        H->BaseEdos()->FindDrawObj(1, edo);
        return As<IPolylineEDO>(edo);
    }
    ComPtr<IObliqueElevIntf> Oblique() {
        ComPtr<IObliqueElevIntf> ob;
        Edo()->GetOblique(ob);
        return ob;
    }
    ComPtr<IBeamSpans> Spans() {
        ComPtr<IBeamSpans> s;
        As<IBeamEDO>(Edo())->GetSpans(s);
        return s;
    }
};

// An elevation point starts with its distance along the axis; the second number is the elevation
// arriving there and the fourth the one leaving, in millimetres. [3000, 3000, 0, 2700, 0] is a
// drop from 3.0 to 2.7 m at 3 m.
std::string Polyline(const std::string& Axis, const std::string& Points) {
    return R"({"id": 1, "entity": 1, "polyline": {"axis": )" + Axis + R"(, "width": 200, "oblique": )" +
           Points + "}}";
}

// Rounding to a millimetre hides floating-point noise, so a contour can be compared as one string
// and a mismatch prints the complete outline. Node order counts in the comparison, and Z is left
// out.
std::string Nodes(const std::vector<TVector3>& N) {
    std::ostringstream s;
    for (const TVector3& p : N)
        s << "(" << std::round(p.X * 1000) / 1000 << "," << std::round(p.Y * 1000) / 1000 << ")";
    return s.str();
}

TEST(SideExtrusion, ProfilesFollowTheHostsPointsWithStepsAndEndExclusion) {
    struct Case {
        const char* Name;
        const char* Axis;
        const char* Points;
        int32_t Seg;
        const char* Profile; // bottom forward, top backward; depth 500, floor elevation 0
    };
    // Tops less the 0.5 m depth give the bottoms. In "step" the top arrives at 3 m with 3.0 and
    // leaves with 2.7, so the bottom has 2.5 and 2.2 at one X. A step of 0.0005 mm leaves a single
    // node. The point at 5960 is dropped, so that slope runs straight from 3 to 2 m. On the second
    // segment, 8000 less the first segment's 6000 gives X 2.
    const Case cases[] = {
        {"flat", "[[0, 0], [6000, 0]]", "[[0, 3000, 0, 3000, 0], [6000, 3000, 0, 3000, 0]]", 0,
         "(0,2.5)(6,2.5)(6,3)(0,3)"},
        {"step", "[[0, 0], [6000, 0]]",
         "[[0, 3000, 0, 3000, 0], [3000, 3000, 0, 2700, 0], [6000, 2700, 0, 2700, 0]]", 0,
         "(0,2.5)(3,2.5)(3,2.2)(6,2.2)(6,2.7)(3,2.7)(3,3)(0,3)"},
        {"step within 0.001", "[[0, 0], [6000, 0]]",
         "[[0, 3000, 0, 3000, 0], [3000, 3000, 0, 3000.0005, 0], [6000, 3000, 0, 3000, 0]]", 0,
         "(0,2.5)(3,2.5)(6,2.5)(6,3)(3,3)(0,3)"},
        {"slope", "[[0, 0], [6000, 0]]", "[[0, 3000, 0, 3000, 0], [6000, 3600, 0, 3600, 0]]", 0,
         "(0,2.5)(6,3.1)(6,3.6)(0,3)"},
        {"point 0.04 m from the end left out", "[[0, 0], [6000, 0]]",
         "[[0, 3000, 0, 3000, 0], [5960, 3000, 0, 2000, 0], [6000, 2000, 0, 2000, 0]]", 0,
         "(0,2.5)(6,1.5)(6,2)(0,3)"},
        {"point 0.06 m from the start kept", "[[0, 0], [6000, 0]]",
         "[[0, 3000, 0, 3000, 0], [60, 3000, 0, 3000, 0], [6000, 3000, 0, 3000, 0]]", 0,
         "(0,2.5)(0.06,2.5)(6,2.5)(6,3)(0.06,3)(0,3)"},
        {"second segment measured from the axis start", "[[0, 0], [6000, 0], [6000, 4000]]",
         "[[0, 3000, 0, 3000, 0], [8000, 3000, 0, 3300, 0], [10000, 3300, 0, 3300, 0]]", 1,
         "(0,2.5)(2,2.5)(2,2.8)(4,2.8)(4,3.3)(2,3.3)(2,3)(0,3)"},
        {"a point on the first segment stays off the second", "[[0, 0], [6000, 0], [6000, 4000]]",
         "[[0, 3000, 0, 3000, 0], [3000, 3000, 0, 3000, 0], [10000, 3000, 0, 3000, 0]]", 1,
         "(0,2.5)(4,2.5)(4,3)(0,3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Host h(Polyline(c.Axis, c.Points));
        TPolyLineSideEx3DEDO s;
        TWXPolyline axis;
        h.Edo()->GetAxis(axis);
        // Setup also builds the children: they are counted below without a call to Build.
        s.SetupWithDepth(axis, h.Oblique(), 200, 0, 0, 500, 500);
        TWXLine seg;
        // The segment must come from s.Axis, which Setup has turned into metres. The local axis is
        // still in millimetres and would give a profile a thousand times too long.
        GetPolylineSegment(s.Axis, c.Seg, seg);
        EXPECT_EQ(Nodes(s.StraightProfile(seg)), c.Profile);
        ASSERT_EQ(s.Count(), int32_t(axis.size() - 1));
        // The profile is compared again as the outer contour of the child, so a body built from
        // another segment or with reordered nodes is caught too.
        EXPECT_EQ(Nodes(Body(s, c.Seg).Contours().Items(0)->Nodes.Items()), c.Profile);
    }
}

TEST(SideExtrusion, DefaultDepthRunsFromStartToEndAlongTheAxis) {
    Host h(
        Polyline("[[0, 0], [4000, 0], [4000, 4000]]", "[[0, 3000, 0, 3000, 0], [8000, 3000, 0, 3000, 0]]"));
    TPolyLineSideEx3DEDO s;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    s.SetupWithDepth(axis, h.Oblique(), 200, 0, 1000, 400, 800);
    // Relative to the floor at 1 m: top 2 m; depth 0.4 at 0, 0.6 at 4 m, 0.8 at 8 m.
    EXPECT_EQ(Nodes(Body(s, 0).Contours().Items(0)->Nodes.Items()), "(0,1.6)(4,1.4)(4,2)(0,2)");
    // X starts again at 0 in the second body, but the depth goes on from the start of the axis:
    // 400 + 400 * 4 / 8 = 600 mm at the corner. Were it counted per segment, this bottom would
    // begin at 1.6.
    EXPECT_EQ(Nodes(Body(s, 1).Contours().Items(0)->Nodes.Items()), "(0,1.4)(4,1.2)(4,2)(0,2)");
}

TEST(SideExtrusion, StraightBodiesLieAcrossTheWidthAroundTheOffsetCentreLine) {
    struct Case {
        const char* Axis;
        double Offset; // mm, to the right of travel
        TVector3 Min, Max;
    };
    // Half the width is 0.1 m. In the third case travel along -X turns the right side to +Y, so
    // the centre line lies at Y 0.05 and the body spans -0.05 to 0.15. Z is the 1 m top less the
    // 0.5 m depth.
    const Case cases[] = {
        {"[[0, 0], [6000, 0]]", 0, {0, -0.1, 0.5}, {6, 0.1, 1}},
        // Right of travel along +X is -Y: 0.05 to the left, 0.15 to the right.
        {"[[0, 0], [6000, 0]]", 50, {0, -0.15, 0.5}, {6, 0.05, 1}},
        {"[[6000, 0], [0, 0]]", 50, {0, -0.05, 0.5}, {6, 0.15, 1}},
        // Along +Y the right is +X.
        {"[[1000, 0], [1000, 6000]]", 50, {0.95, 0, 0.5}, {1.15, 6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Axis << " offset " << c.Offset);
        Host h(Polyline(c.Axis, "[[0, 1000, 0, 1000, 0], [6000, 1000, 0, 1000, 0]]"));
        TPolyLineSideEx3DEDO s;
        TWXPolyline axis;
        h.Edo()->GetAxis(axis);
        s.SetupWithDepth(axis, h.Oblique(), 200, c.Offset, 0, 500, 500);
        ASSERT_EQ(s.Count(), 1);
        ExpectBox(WorldBox(Body(s, 0)), c.Min, c.Max);
    }
}

TEST(SideExtrusion, AnArcSegmentIsARingOfConstantHeightFromItsFirstPoint) {
    // A quarter circle of radius 5 m round the origin, then a straight piece.
    Host h(Polyline("[[5000, 0, 5000, 1], [0, 5000], [-3000, 5000]]",
                    "[[0, 3000, 0, 3000, 0], [3000, 3000, 0, 3500, 0], [10854, 2000, 0, 2000, 0]]"));
    TPolyLineSideEx3DEDO s;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    // The quarter circle is 5000 * Pi / 2 = 7854 mm long, so the last elevation point, at 10854,
    // is the end of the 3000 mm straight piece.
    s.SetupWithDepth(axis, h.Oblique(), 200, 0, 0, 500, 500);
    ASSERT_EQ(s.Count(), 2);
    // The pointer cast gives null for another body type, and the ASSERT then stops the test before
    // the pointer is used.
    const auto* arc = dynamic_cast<const TArcExtrusionSolid*>(s.Children(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Height(), 0.5, 1e-9);
    // The ring's bottom is the first elevation less the depth, 3.0 - 0.5 = 2.5 m.
    EXPECT_NEAR(arc->Position.Z, 2.5, 1e-9) << "the step inside the arc is not followed";
    EXPECT_EQ(arc->Direction.Z, 1);
    ExpectBox(WorldBox(*arc), {0, 0, 2.5}, {5.1, 5.1, 3});
    // The arc's centre is the origin, so the distance from it is the radius. The nodes stand half
    // the 200 mm width to either side of 5 m.
    for (const TVector3& p : arc->Contours().Items(0)->Nodes.Items()) {
        const double r = std::hypot(p.X, p.Y);
        EXPECT_TRUE(std::abs(r - 5.1) < 1e-6 || std::abs(r - 4.9) < 1e-6) << r;
    }
    EXPECT_EQ(dynamic_cast<const TArcExtrusionSolid*>(s.Children(1)), nullptr);
}

TEST(SideExtrusion, HolesBecomeContoursOfTheirStraightSegmentsBody) {
    Host h(
        Polyline("[[0, 0], [6000, 0], [6000, 6000]]", "[[0, 3000, 0, 3000, 0], [12000, 3000, 0, 3000, 0]]"));
    TPolyLineSideEx3DEDO s;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    s.SetupWithDepth(axis, h.Oblique(), 200, 0, 0, 3000, 3000);
    // Dist, Height and Bottom are metres, while the outline is millimetres. The opening lies
    // around 2 m along its own segment: 2 - 0.75 = 1.25 to 2 + 0.75 = 2.75, and from 0.9 up to 0.9
    // + 1.5 = 2.4.
    TWallHoleData hole;
    hole.Dist = 2;
    hole.Height = 1.5;
    hole.Bottom = 0.9;
    hole.Outline = {WXPoint(-750, 0, 0, 0), WXPoint(750, 0, 0, 0), WXPoint(750, 1500, 0, 0),
                    WXPoint(-750, 1500, 0, 0)};
    // The children exist by now, so the hole is added to a finished body. The first body must keep
    // its single outer contour.
    s.AddHole(hole, 1);
    EXPECT_EQ(Body(s, 0).Contours().Count(), 1);
    ASSERT_EQ(Body(s, 1).Contours().Count(), 2);
    EXPECT_EQ(Nodes(Body(s, 1).Contours().Items(1)->Nodes.Items()),
              "(1.25,0.9)(2.75,0.9)(2.75,2.4)(1.25,2.4)");
}

TEST(SideExtrusion, HolesInAnArcSegmentGoToTheArcBody) {
    Host h(Polyline("[[5000, 0, 5000, 1], [0, 5000]]", "[[0, 3000, 0, 3000, 0], [7854, 3000, 0, 3000, 0]]"));
    TPolyLineSideEx3DEDO s;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    s.SetupWithDepth(axis, h.Oblique(), 200, 0, 0, 3000, 3000);
    TWallHoleData hole;
    hole.Dist = 3;
    hole.Width = 1.5;
    hole.Height = 1.5;
    hole.Bottom = 0.9;
    hole.Outline = {WXPoint(0, 0, 0, 0), WXPoint(1500, 0, 0, 0), WXPoint(1500, 1500, 0, 0),
                    WXPoint(0, 1500, 0, 0)};
    s.AddHole(hole, 0);
    const auto& arc = dynamic_cast<const TArcExtrusionSolid&>(*s.Children(0));
    EXPECT_EQ(arc.Contours().Count(), 1) << "the ring keeps its one contour";
    // The ring is a plan outline pushed up, so an inner contour would cut a vertical shaft and not
    // a wall opening. The hole is kept in a list of its own instead.
    ASSERT_EQ(arc.Holes.size(), 1u);
    EXPECT_TRUE(arc.HasHoles);
}

std::string Beam(const std::string& Axis, const std::string& Points, const std::string& Spans) {
    return R"({"id": 1, "entity": 1, "beam": {"axis": )" + Axis + R"(, "width": 300, "oblique": )" + Points +
           R"(, "spans": )" + Spans + "}}";
}

// Elev defaults to 3600, the same as the elevation points in the tests that leave it out, so a
// span's own elevation makes no difference there. From and To are millimetres along the beam's
// axis.
std::string SpanText(int Build, int Width, int StartDepth, int EndDepth, int From, int To,
                     double Elev = 3600) {
    std::ostringstream s;
    s << R"({"elevation": )" << Elev << R"(, "build": )" << Build << R"(, "width": )" << Width
      << R"(, "startDepth": )" << StartDepth << R"(, "endDepth": )" << EndDepth << R"(, "startDist": )"
      << From << R"(, "endDist": )" << To << "}";
    return s.str();
}

TEST(BeamSpans, SpansAreBuiltWithTheirWidthsAndDepthsAndUnbuiltOnesLeaveGaps) {
    const std::string spans = R"({"flag": false, "items": [)" + SpanText(1, 250, 600, 500, 0, 4000) + ", " +
                              SpanText(0, 250, 600, 600, 4000, 8000) + ", " +
                              SpanText(1, 200, 400, 450, 8000, 12000) + "]}";
    Host h(Beam("[[0, 0], [12000, 0]]", "[[0, 3600, 0, 3600, 0], [12000, 3600, 0, 3600, 0]]", spans), 15);
    TPolyLineSideExBeamEDO b;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    // The 300 is the beam's width. The boxes below show the spans' own 250 and 200 in use, 0.125
    // and 0.1 m to either side of the axis.
    b.SetupSpans(axis, h.Spans(), h.Oblique(), 300, 0, 0);
    ASSERT_EQ(b.Count(), 2) << "the middle span is not built";
    const auto& first = dynamic_cast<const TPolyLineSideEx3DEDO&>(*b.Children(0));
    // Children are numbered by built spans, so child 1 is the third span of the list.
    const auto& last = dynamic_cast<const TPolyLineSideEx3DEDO&>(*b.Children(1));
    // Span 0 takes its end depth at its start.
    EXPECT_EQ(Nodes(Body(first, 0).Contours().Items(0)->Nodes.Items()), "(0,3.1)(4,3)(4,3.6)(0,3.6)");
    // The last span takes its depths as listed: 3.6 - 0.4 = 3.2 at its start and 3.6 - 0.45 = 3.15
    // at its end.
    EXPECT_EQ(Nodes(Body(last, 0).Contours().Items(0)->Nodes.Items()), "(0,3.2)(4,3.15)(4,3.6)(0,3.6)");
    ExpectBox(WorldBox(Body(first, 0)), {0, -0.125, 3}, {4, 0.125, 3.6});
    // The profile's X begins at 0 in each span, yet this body stands from 8 to 12 m in the scene,
    // because its axis is the stretch cut out of the beam's axis.
    ExpectBox(WorldBox(Body(last, 0)), {8, -0.1, 3.15}, {12, 0.1, 3.6});
}

TEST(BeamSpans, TheSpansElevationOverridesOnlyAtItsOwnEnds) {
    struct Case {
        const char* Name;
        bool Flag;
        const char* Tops; // top of each segment body at its start and end
    };
    const Case cases[] = {
        // Segment 1 starts 3 m from the span's start: not its start, even though it lies within 50 m.
        {"override at the span ends", false, "3.3-3.6 3.6-3.3"},
        {"flag set", true, "3.6-3.6 3.6-3.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The span's 3300 differs from the 3600 of the elevation points, so the tops show which of
        // the two was used.
        const std::string spans = std::string(R"({"flag": )") + (c.Flag ? "true" : "false") +
                                  R"(, "items": [)" + SpanText(1, 300, 500, 500, 0, 6000, 3300) + "]}";
        Host h(Beam("[[0, 0], [3000, 0], [6000, 0]]", "[[0, 3600, 0, 3600, 0], [6000, 3600, 0, 3600, 0]]",
                    spans),
               15);
        TPolyLineSideExBeamEDO b;
        TWXPolyline axis;
        h.Edo()->GetAxis(axis);
        b.SetupSpans(axis, h.Spans(), h.Oblique(), 300, 0, 0);
        ASSERT_EQ(b.Count(), 1);
        const auto& span = dynamic_cast<const TPolyLineSideEx3DEDO&>(*b.Children(0));
        // The axis vertex at 3000 lies inside the span and survives the cut, which gives two
        // segment bodies.
        ASSERT_EQ(span.Count(), 2);
        std::ostringstream tops;
        for (int32_t i = 0; i < 2; ++i) {
            // The profile runs along the bottom and back along the top, so the last node is the
            // top at the segment's start and the one before it, with four nodes, the top at its
            // end.
            const auto& n = Body(span, i).Contours().Items(0)->Nodes.Items();
            tops << (i ? " " : "") << std::round(n.back().Y * 1000) / 1000 << "-"
                 << std::round(n[n.size() - 2].Y * 1000) / 1000;
        }
        EXPECT_EQ(tops.str(), c.Tops);
    }
}

TEST(BeamSpans, ABeamWithoutSpansIsBuiltWholeWithItsDepth) {
    Host h(Beam("[[0, 0], [3000, 0], [3000, 3000]]", "[[0, 3600, 0, 3600, 0], [6000, 3600, 0, 3600, 0]]",
                R"({"flag": false, "items": []})"),
           15);
    TPolyLineSideExBeamEDO b;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    // The floor at 600 turns the host's 3600 into a top of 3 m, and the depth of 500 gives the
    // bottom at 2.5. Both segments are 3 m long and restart X at 0, hence the one expected
    // profile.
    b.SetupWhole(axis, h.Oblique(), 300, 0, 600, 500, 500);
    ASSERT_EQ(b.Count(), 1);
    const auto& whole = dynamic_cast<const TPolyLineSideEx3DEDO&>(*b.Children(0));
    ASSERT_EQ(whole.Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Nodes(Body(whole, i).Contours().Items(0)->Nodes.Items()), "(0,2.5)(3,2.5)(3,3)(0,3)");
}

TEST(BeamSpans, ASpanThatCannotBeCutFromTheAxisRaises) {
    const std::string spans =
        R"({"flag": false, "items": [)" + SpanText(1, 300, 500, 500, 20000, 30000) + "]}";
    // An arc axis is not extended past its ends.
    Host h(Beam("[[5000, 0, 5000, 1], [0, 5000]]", "[[0, 3600, 0, 3600, 0]]", spans), 15);
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    // The arc is about 7854 mm long, so a span from 20000 to 30000 lies wholly beyond it. The beam
    // is declared after h and is destroyed first, which lets the Host check that a failed setup
    // leaves no references behind.
    auto b = std::make_unique<TPolyLineSideExBeamEDO>();
    EXPECT_THROW(b->SetupSpans(axis, h.Spans(), h.Oblique(), 300, 0, 0), ESubPolylineError);
}

TEST(SectionExtrusion, PiecesFollowTheSlopeFromTheRightOffsetLine) {
    Host h(Polyline("[[0, 0], [6000, 0]]",
                    "[[0, 3000, 0, 3000, 0], [3000, 3000, 0, 3000, 0], [6000, 3600, 0, 3600, 0]]"));
    TPolyLineBtmEx3DEDO s;
    TWXPolyline axis;
    h.Edo()->GetAxis(axis);
    const TWXPoly section = {WXPoint(-150, -500, 0, 0), WXPoint(150, -500, 0, 0), WXPoint(150, 0, 0, 0),
                             WXPoint(-150, 0, 0, 0)};
    // Width and offset are millimetres here, but floor elevation and depth are metres: 0.5 is the
    // section's 500 mm height.
    s.Setup(axis, section, h.Oblique(), 300, 50, 0, 0.5);
    // The elevation point at 3000 splits the single axis segment into a flat piece and a rising
    // one.
    ASSERT_EQ(s.Count(), 2);
    const auto& flat = Body(s, 0);
    const auto& tilted = Body(s, 1);
    EXPECT_NEAR(flat.Height(), 3, 1e-9);
    EXPECT_NEAR(tilted.Height(), std::hypot(3, 0.6), 1e-9) << "longer than its plan length";
    // From the line 0.2 m right of the axis (-Y) the section reaches 0.3 m to the left.
    ExpectBox(WorldBox(flat), {0, -0.2, 2.5}, {3, 0.1, 3});
    // The tilt turns the piece about the sideways direction, so its Y range equals the flat
    // piece's. X and Z extents change with the slope, so the ends are checked along the extrusion
    // line instead.
    const Box t = WorldBox(tilted);
    EXPECT_NEAR(t.Min.Y, -0.2, 1e-6);
    EXPECT_NEAR(t.Max.Y, 0.1, 1e-6);
    // The tilted piece rises 0.6 m over its plan length: its bottom edge from 2.5 to 3.1.
    const auto m = tilted.AbsoluteMatrix();
    const TVector3 start = m.TransformPoint({0, 0, 0}), stop = m.TransformPoint({0, 0, tilted.Height()});
    EXPECT_NEAR(start.X, 3, 1e-6);
    EXPECT_NEAR(start.Z, 2.5, 1e-6);
    EXPECT_NEAR(stop.X, 6, 1e-6);
    EXPECT_NEAR(stop.Z, 3.1, 1e-6);
    std::vector<TVector3> shifted;
    // The smallest values, -150 and -500, move to 0. Dividing by 1000 gives metres, the unit in
    // which Nodes rounds.
    for (const TWXPoint& v : TPolyLineBtmEx3DEDO::NormaliseSection(section))
        shifted.push_back({v.X / 1000, v.Y / 1000, 0});
    EXPECT_EQ(Nodes(shifted), "(0,0)(0.3,0)(0.3,0.5)(0,0.5)");
}

} // namespace
} // namespace rebarscope
