// The arc solid's openings: how they are laid on the two faces, the strips that leave them out, and the
// picture of an arc wall seen through its window.
#include "rebarscope/model/CustomSolid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/model/CommonFactory.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TVector3;

// A quarter of a circle of radius 5 m round the origin, counter-clockwise from +X to +Y, 0.3 m wide.
const TWXLine Axis = WXLine(5000, 0, 0, 5000, 5000, ekMinorArcCCW);
constexpr double WidthMM = 300;
constexpr double WallHeight = 3;

// The plan ring as the wall builders make it: the outer arc forward and the inner arc back, Segments
// chords each.
void AddRing(glscene::TGLExtrusionSolid& Solid, int32_t Segments) {
    auto* c = Solid.Contours().Add();
    c->Nodes.AddXYArc(5.15, 5.15, 0, 90, Segments, {0, 0, 0});
    c->Nodes.AddXYArc(4.85, 4.85, 90, 0, Segments, {0, 0, 0});
}

std::unique_ptr<TArcExtrusionSolid> ArcWall(int32_t Segments = 45) {
    TWXPoly strip;
    EXPECT_TRUE(TCSeg2D::MakeStrip(Axis, strip, WidthMM, 0));
    auto wall = TLineExtrusionSolid::Create<TArcExtrusionSolid>(Axis, WidthMM, strip, 0);
    wall->SetParts(glscene::espOutside | glscene::espStartPolygon | glscene::espStopPolygon);
    if (Segments == 45)
        TCommonFactory::BuildStripContour(Axis, *wall, WidthMM, 0); // the builders' ring
    else
        AddRing(*wall, Segments);
    wall->SetHeight(WallHeight);
    return wall;
}

TWXPoly RectOutline(double W, double H) {
    return {WXPoint(0, 0, 0, 0), WXPoint(W, 0, 0, 0), WXPoint(W, H, 0, 0), WXPoint(0, H, 0, 0)};
}

TWallHoleData Hole(double Dist, double Width, double Height, double Bottom) {
    TWallHoleData h;
    h.ID = 7;
    h.Dist = Dist;
    h.Width = Width;
    h.Height = Height;
    h.Bottom = Bottom;
    h.Outline = RectOutline(Width * 1000, Height * 1000);
    return h;
}

double AngleOf(const std::array<float, 3>& P) {
    return std::atan2(P[1], P[0]);
}
double RadiusOf(const std::array<float, 3>& P) {
    return std::hypot(P[0], P[1]);
}
double ChordOf(const TArcHoleDrawData& d) {
    return std::hypot(d.P2[0] - d.P1[0], d.P2[1] - d.P1[1]);
}
// Area the strips cover on the face of the given radius.
double FaceArea(const TArcHoleDrawData* begin, const TArcHoleDrawData* end, double Radius) {
    double a = 0;
    for (auto* d = begin; d != end; ++d)
        if (std::fabs(RadiusOf(d->P1) - Radius) < 1e-3 && std::fabs(RadiusOf(d->P2) - Radius) < 1e-3)
            a += ChordOf(*d) * (d->Top - d->Bottom);
    return a;
}
// Strips of the face of Radius that pass over the plan angle.
std::vector<TArcHoleDrawData> StripsOver(const TArcHoleDrawDataArr& All, double Radius, double Angle) {
    std::vector<TArcHoleDrawData> out;
    for (const auto& d : All) {
        if (std::fabs(RadiusOf(d.P1) - Radius) > 1e-3 || std::fabs(RadiusOf(d.P2) - Radius) > 1e-3) continue;
        const double a1 = AngleOf(d.P1), a2 = AngleOf(d.P2);
        if (std::min(a1, a2) < Angle && Angle < std::max(a1, a2)) out.push_back(d);
    }
    return out;
}

TEST(ArcExtrusionSolid, FindsItsFacesAndScalesOpeningsToThem) {
    auto wall = ArcWall();
    EXPECT_NEAR(double(wall->OuterFace.R), 5.15, 1e-9);
    EXPECT_NEAR(double(wall->InnerFace.R), 4.85, 1e-9);
    EXPECT_NEAR(wall->SegLength, 5 * Pi / 2, 1e-9);
    EXPECT_NEAR(wall->OuterRatio, 1.03, 1e-9);
    EXPECT_NEAR(wall->InnerRatio, 0.97, 1e-9);
    EXPECT_EQ(wall->InnerFirst, !wall->OuterRunsWithAxis);
    EXPECT_EQ(wall->Stacks(), 10);

    // An opening 1 m wide at 1 m along the axis: 1.03 wide outside, 0.97 inside; on the face that runs
    // against the axis it lies (SegLength - 1) r from that face's start.
    wall->AddHole(Hole(1.0, 1.0, 1.2, 0.9));
    ASSERT_EQ(wall->OuterHoles.size(), 1u);
    ASSERT_EQ(wall->InnerHoles.size(), 1u);
    EXPECT_NEAR(wall->OuterHoles[0].FaceWidth, 1.03, 1e-9);
    EXPECT_NEAR(wall->InnerHoles[0].FaceWidth, 0.97, 1e-9);
    const TArcHoleData& with = wall->OuterRunsWithAxis ? wall->OuterHoles[0] : wall->InnerHoles[0];
    const TArcHoleData& against = wall->OuterRunsWithAxis ? wall->InnerHoles[0] : wall->OuterHoles[0];
    const double rWith = wall->OuterRunsWithAxis ? 1.03 : 0.97,
                 rAgainst = wall->OuterRunsWithAxis ? 0.97 : 1.03;
    EXPECT_NEAR(with.FaceDist, 1.0 * rWith, 1e-9);
    EXPECT_NEAR(against.FaceDist, (wall->SegLength - 1.0) * rAgainst, 1e-9);
    // Both face stretches lie at the opening's angle on the axis, 1 / 5 radians from +X.
    for (const TArcHoleData* h : {&with, &against}) {
        const double a1 = std::atan2(double(h->FaceArc.StartY), double(h->FaceArc.StartX));
        const double a2 = std::atan2(double(h->FaceArc.EndY), double(h->FaceArc.EndX));
        EXPECT_NEAR((a1 + a2) / 2, 0.2, 1e-9);
        EXPECT_NEAR(std::fabs(a2 - a1), 0.2, 1e-9);
    }
}

TEST(ArcExtrusionSolid, StripsLeaveEachOpeningOutWithASillUnderAndALintelOver) {
    auto wall = ArcWall();
    const double mid = wall->SegLength / 2;
    wall->AddHole(Hole(mid, 1.0, 1.2, 0.9));
    ASSERT_TRUE(wall->HasHoles);
    const auto& dd = wall->DrawData;
    // Over the opening's middle each face has exactly a sill and a lintel.
    for (double r : {5.15, 4.85}) {
        SCOPED_TRACE(r);
        auto over = StripsOver(dd, r, Pi / 4);
        ASSERT_EQ(over.size(), 2u);
        std::sort(over.begin(), over.end(), [](auto& a, auto& b) { return a.Bottom < b.Bottom; });
        EXPECT_FLOAT_EQ(over[0].Bottom, 0);
        EXPECT_FLOAT_EQ(over[0].Top, 0.9f);
        EXPECT_FLOAT_EQ(over[1].Bottom, 2.1f);
        EXPECT_FLOAT_EQ(over[1].Top, 3);
        // Beside the opening the face is whole.
        auto beside = StripsOver(dd, r, Pi / 4 + 0.15);
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_FLOAT_EQ(beside[0].Bottom, 0);
        EXPECT_FLOAT_EQ(beside[0].Top, 3);
    }
    // The opening spans several chords; the strips cover each face but for the opening's box.
    const double outer = FaceArea(dd.data(), dd.data() + dd.size(), 5.15);
    const double inner = FaceArea(dd.data(), dd.data() + dd.size(), 4.85);
    const double chordFactor = std::sin(Pi / 180) / (Pi / 180); // chord over arc of one 2-degree chord
    EXPECT_NEAR(outer, (5.15 * Pi / 2 * WallHeight - 1.03 * 1.2) * chordFactor, 2e-3);
    EXPECT_NEAR(inner, (4.85 * Pi / 2 * WallHeight - 0.97 * 1.2) * chordFactor, 2e-3);
    // The two radial end edges are one full strip each.
    int ends = 0;
    for (const auto& d : dd)
        if (std::fabs(RadiusOf(d.P1) - RadiusOf(d.P2)) > 0.1) {
            ++ends;
            EXPECT_FLOAT_EQ(d.Bottom, 0);
            EXPECT_FLOAT_EQ(d.Top, 3);
        }
    EXPECT_EQ(ends, 2);
}

TEST(ArcExtrusionSolid, OpeningsAtTheBaseOrTopLoseTheirSillOrLintel) {
    struct {
        const char* Name;
        double Bottom, Height;
        bool Sill, Lintel;
    } const cases[] = {
        {"door on the base", 0, 2.1, false, true},
        {"below the base", -0.2, 2.1, false, true},
        {"up to the top", 1.0, 2.0, true, false},
        {"window", 0.9, 1.2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto wall = ArcWall();
        wall->AddHole(Hole(wall->SegLength / 2, 1.0, c.Height, c.Bottom));
        const auto over = StripsOver(wall->DrawData, 5.15, Pi / 4);
        bool sill = false, lintel = false;
        for (const auto& d : over) {
            EXPECT_FALSE(d.Bottom == 0 && d.Top == 3) << "a full strip over the opening";
            if (d.Bottom == 0) sill = true;
            if (d.Top == 3) lintel = true;
        }
        EXPECT_EQ(sill, c.Sill);
        EXPECT_EQ(lintel, c.Lintel);
    }
}

TEST(ArcExtrusionSolid, TwoOpeningsOnOneChordSplitItIntoFiveStretches) {
    // Three chords of 30 degrees: the first outer chord is about 2.67 m long.
    auto wall = ArcWall(3);
    wall->AddHole(Hole(0.8, 0.4, 1.0, 1.0));
    wall->AddHole(Hole(1.8, 0.4, 1.0, 1.0));
    // Full, sill + lintel, full, sill + lintel, full on each face's chord that holds them.
    auto onFirstOuterChord = [&](const TArcHoleDrawData& d) {
        return std::fabs(RadiusOf(d.P1) - 5.15) < 1e-3 && std::fabs(RadiusOf(d.P2) - 5.15) < 1e-3 &&
               std::max(AngleOf(d.P1), AngleOf(d.P2)) < Pi / 6 + 1e-6;
    };
    std::vector<TArcHoleDrawData> chord;
    for (const auto& d : wall->DrawData)
        if (onFirstOuterChord(d)) chord.push_back(d);
    ASSERT_EQ(chord.size(), 7u);
    int full = 0;
    for (const auto& d : chord)
        full += d.Bottom == 0 && d.Top == 3;
    EXPECT_EQ(full, 3);
    // The contour runs counter-clockwise along the outer face, and so does every strip cut from it.
    for (const auto& d : chord)
        EXPECT_LT(AngleOf(d.P1), AngleOf(d.P2));
}

TEST(ArcExtrusionSolid, WithoutRectangularOpeningsItDrawsLikeAPlainExtrusion) {
    glscene::TGLExtrusionSolid plain;
    plain.SetParts(glscene::espOutside | glscene::espStartPolygon | glscene::espStopPolygon);
    plain.SetStacks(10);
    AddRing(plain, 45);
    plain.SetHeight(WallHeight);
    const auto expected = plain.CaptureGeometry().Triangles.size();

    auto wall = ArcWall();
    EXPECT_EQ(wall->CaptureGeometry().Triangles.size(), expected);
    TWallHoleData round = Hole(2, 1, 1, 1);
    round.Outline = {WXPoint(0, 0, 0, 0), WXPoint(1000, 0, 500, ekMinorArcCCW)};
    wall->AddHole(round);
    EXPECT_FALSE(wall->HasHoles);
    EXPECT_FALSE(wall->Holes[0].IsRect);
    EXPECT_EQ(wall->CaptureGeometry().Triangles.size(), expected);
    // Once one rectangular opening comes, every opening is cut, the round one as its box.
    wall->AddHole(Hole(wall->SegLength / 2, 1.0, 1.2, 0.9));
    EXPECT_TRUE(wall->HasHoles);
    EXPECT_EQ(wall->Holes.size(), 2u);
    EXPECT_LT(wall->Holes[0].Dist, wall->Holes[1].Dist);
    EXPECT_EQ(StripsOver(wall->DrawData, 5.15, 2 / 5.0).size(), 2u);
}

TEST(ArcExtrusionSolid, AnOutlineWithoutTwoArcsShowsNoOpenings) {
    const TWXPoly box = RectOutline(1000, 300);
    auto wall = TLineExtrusionSolid::Create<TArcExtrusionSolid>(Axis, WidthMM, box, 0);
    AddRing(*wall, 45);
    wall->SetHeight(WallHeight);
    wall->AddHole(Hole(wall->SegLength / 2, 1.0, 1.2, 0.9));
    for (const auto& d : wall->DrawData) {
        EXPECT_FLOAT_EQ(d.Bottom, 0);
        EXPECT_FLOAT_EQ(d.Top, 3);
    }
}

TEST(PolyLineWallHole, ItemsClampTheirIndex) {
    TPolyLineWallHole list;
    EXPECT_THROW(list.Items(0), vcl::ERangeError);
    list.Add(Hole(1, 1, 1, 1));
    list.Add(Hole(2, 1, 1, 1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(-3).Dist, 1);
    EXPECT_EQ(list.Items(1).Dist, 2);
    EXPECT_EQ(list.Items(9).Dist, 2);
}

// The arc wall seen from outside along the bisector of its quarter, level with the opening's middle.
TEST(ArcExtrusionSolidPicture, TheBackgroundShowsThroughTheOpeningAndTheWallBesideIt) {
    testing::SolidScene s;
    auto* wall = s.Scene.Objects()->AddChild(ArcWall());
    wall->SetMaterial(testing::SolidScene::Emissive(200, 60, 30));
    const uint32_t wallColour = testing::SolidScene::Px(200, 60, 30);
    const double c = std::cos(Pi / 4);
    s.LookAt({5.15 * c, 5.15 * c, 1.5}, {-c, -c, 0}, 40);
    EXPECT_EQ(s.At(s.Draw(), {5.15 * c, 5.15 * c, 1.5}), wallColour) << "no opening yet";

    wall->AddHole(Hole(wall->SegLength / 2, 1.0, 1.2, 0.9));
    const auto pic = s.Draw();
    testing::SolidScene::Save(pic, "arc_wall_with_opening");
    auto onFace = [&](double along, double z) {
        const double a = Pi / 4 + along / 5.15;
        return TVector3{5.15 * std::cos(a), 5.15 * std::sin(a), z};
    };
    // Through both faces' openings: the middle and points near the opening's edges.
    for (auto [along, z] : {std::pair{0.0, 1.5}, {0.4, 1.0}, {-0.4, 2.0}, {0.3, 1.9}})
        EXPECT_EQ(s.At(pic, onFace(along, z)), testing::SolidScene::Background()) << along << " " << z;
    // Beside, under and over it the wall.
    for (auto [along, z] : {std::pair{0.7, 1.5}, {-0.7, 1.5}, {0.0, 0.6}, {0.0, 2.4}, {2.0, 0.2}})
        EXPECT_EQ(s.At(pic, onFace(along, z)), wallColour) << along << " " << z;
}

} // namespace
} // namespace rebarscope
