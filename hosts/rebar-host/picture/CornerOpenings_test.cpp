// Openings placed flush against a corner of their wall's axis, in edited copies of the sample building:
// each goes on the segment that holds its plan line, whichever way the line runs, its frame stays on that
// segment and its hole is cut into that segment's body alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "hosts/rebar-host/picture/BuildingPicture.h"
#include "hosts/rebar-host/picture/testing/PictureProbes.h"
#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/model/Edo3DObjectFerrox.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

using glscene::TVector3;
using nlohmann::json;
namespace EntType = rebarscope::EntType;

std::string SamplePath() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

// The first storey's wall Q1 runs (0,0) -> (12000,0) -> (12000,9000), 200 mm wide; its window C1 (1500 by
// 1500, sill 900), its door M1 (1000 by 2100) and wall Q3's hole D1 (800 by 600, sill 1800) are moved.
constexpr int32_t Storey = 1, WallQ1 = 3016, WindowC1 = 3019, DoorM1 = 3020, HoleD1 = 3021, CornerZJC1 = 3022;

struct Moved {
    int32_t Id;
    double Position;
    std::vector<std::array<double, 2>> PlanLine;
};

// A copy of the sample with the openings moved onto wall Q1, written beside the test's other files.
std::string EditedSample(const std::string& Name, const std::vector<Moved>& Openings) {
    std::ifstream in(SamplePath());
    json model = json::parse(in);
    for (json& floor : model["floors"])
        if (floor.contains("objects"))
            for (json& obj : floor["objects"])
                for (const Moved& m : Openings)
                    if (obj["id"] == m.Id) {
                        obj["parent"] = WallQ1;
                        obj["hole"]["position"] = m.Position;
                        obj["hole"]["planLine"] = json::array();
                        for (const auto& p : m.PlanLine)
                            obj["hole"]["planLine"].push_back({p[0], p[1]});
                    }
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "corner-openings";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / (Name + ".json");
    std::ofstream(path) << model.dump(1);
    return path.string();
}

rebarscope::TPolyLineSideEx3DEDO& WallQ1Of() {
    auto* wall = dynamic_cast<rebarscope::TPolyLineSideEx3DEDO*>(
        rebarscope::ObjRelations->FindObject(Storey, WallQ1, EntType::Wall));
    if (!wall) throw std::logic_error("wall Q1 not built");
    return *wall;
}

// The world box of each contour of the wall's segment body.
std::vector<TWorldBox> ContourBoxes(rebarscope::TPolyLineSideEx3DEDO& Wall, int32_t Segment) {
    auto* body = dynamic_cast<glscene::TGLExtrusionSolid*>(Wall.Children(Segment));
    if (!body) throw std::logic_error("segment without a body");
    std::vector<TWorldBox> boxes;
    const glscene::TMatrix4 m = body->AbsoluteMatrix();
    for (int32_t c = 0; c < body->Contours().Count(); ++c) {
        TWorldBox box;
        for (const TVector3& p : body->Contours().Items(c)->Nodes.Items())
            box.Add(m.TransformPoint(p));
        boxes.push_back(box);
    }
    return boxes;
}

// A stretch of the wall: Along metres along the segment's own direction (x for the south segment 0, y for
// the east segment 1), Z metres up.
struct Span {
    int32_t Segment;
    double From, To, Bottom, Top;
};

double AlongMin(const TWorldBox& B, int32_t Segment) {
    return Segment == 0 ? B.Min.X : B.Min.Y;
}
double AlongMax(const TWorldBox& B, int32_t Segment) {
    return Segment == 0 ? B.Max.X : B.Max.Y;
}

bool Covers(const TWorldBox& B, const Span& S) {
    constexpr double tol = 1e-6;
    return std::abs(AlongMin(B, S.Segment) - S.From) < tol && std::abs(AlongMax(B, S.Segment) - S.To) < tol &&
           std::abs(B.Min.Z - S.Bottom) < tol && std::abs(B.Max.Z - S.Top) < tol;
}

// The corner window moved out of the way, to the middle of the south segment, unless a case moves it.
const Moved CornerWindowAside{CornerZJC1, 6000, {{{5000, 0}}, {{7000, 0}}}};

struct CornerCase {
    const char* What;
    Moved Opening;
    uint8_t Type;
    std::vector<Span> Holes; // one per segment the opening is cut into
    bool HasFrame;
};

TEST(CornerOpenings, AnOpeningFlushAgainstACornerGoesOnTheSegmentThatHoldsItsPlanLine) {
    const std::vector<CornerCase> cases = {
        {"a window starting at the inner corner",
         {WindowC1, 12750, {{{12000, 0}}, {{12000, 1500}}}},
         EntType::Window,
         {{1, 0, 1.5, 0.9, 2.4}},
         true},
        {"a window ending at the inner corner",
         {WindowC1, 11250, {{{10500, 0}}, {{12000, 0}}}},
         EntType::Window,
         {{0, 10.5, 12, 0.9, 2.4}},
         true},
        {"a window against the axis, starting at the inner corner",
         {WindowC1, 11250, {{{12000, 0}}, {{10500, 0}}}},
         EntType::Window,
         {{0, 10.5, 12, 0.9, 2.4}},
         true},
        {"a window against the axis, ending at the inner corner",
         {WindowC1, 12750, {{{12000, 1500}}, {{12000, 0}}}},
         EntType::Window,
         {{1, 0, 1.5, 0.9, 2.4}},
         true},
        {"a window at the start of the axis",
         {WindowC1, 750, {{{0, 0}}, {{1500, 0}}}},
         EntType::Window,
         {{0, 0, 1.5, 0.9, 2.4}},
         true},
        {"a window against the axis from its end",
         {WindowC1, 20250, {{{12000, 9000}}, {{12000, 7500}}}},
         EntType::Window,
         {{1, 7.5, 9, 0.9, 2.4}},
         true},
        {"a door starting at the inner corner",
         {DoorM1, 12500, {{{12000, 0}}, {{12000, 1000}}}},
         EntType::Door,
         {{1, 0, 1, 0, 2.1}},
         true},
        {"a wall hole starting at the inner corner",
         {HoleD1, 12400, {{{12000, 0}}, {{12000, 800}}}},
         EntType::WallHole,
         {{1, 0, 0.8, 1.8, 2.4}},
         false},
        {"a corner window drawn against the axis",
         {CornerZJC1, 12000, {{{12000, 1000}}, {{12000, 0}}, {{11000, 0}}}},
         EntType::Window,
         {{0, 11, 12, 0.9, 2.4}, {1, 0, 1, 0.9, 2.4}},
         true},
    };
    // The sample's own openings on wall Q1, on its south segment 0, and the corner window's pieces.
    const std::vector<Span> kept = {{0, 2.25, 3.75, 0.9, 2.4}, {0, 8.5, 9.5, 0, 2.1}};
    const Span aside{0, 5, 7, 0.9, 2.4};
    for (size_t n = 0; n < cases.size(); ++n) {
        const CornerCase& c = cases[n];
        SCOPED_TRACE(c.What);
        std::vector<Moved> moved = {c.Opening};
        if (c.Opening.Id != CornerZJC1) moved.push_back(CornerWindowAside);
        TBuildingPicture P(EditedSample("case-" + std::to_string(n), moved));
        ASSERT_TRUE(P.Built());
        rebarscope::TPolyLineSideEx3DEDO& wall = WallQ1Of();

        // Every hole the wall should have, and no other: its body stays one outline per segment plus them.
        std::vector<Span> holes = c.Holes;
        for (const Span& k : kept)
            if (!(c.Opening.Id == WindowC1 && k.From == 2.25) && !(c.Opening.Id == DoorM1 && k.From == 8.5))
                holes.push_back(k);
        if (c.Opening.Id != CornerZJC1) holes.push_back(aside);
        for (int32_t seg : {0, 1}) {
            const std::vector<TWorldBox> contours = ContourBoxes(wall, seg);
            int32_t expected = 1;
            for (const Span& h : holes)
                if (h.Segment == seg) {
                    ++expected;
                    EXPECT_TRUE(std::any_of(contours.begin(), contours.end(),
                                            [&](const TWorldBox& b) { return Covers(b, h); }))
                        << "segment " << seg << " lacks the hole " << h.From << ".." << h.To;
                }
            EXPECT_EQ(static_cast<int32_t>(contours.size()), expected) << "segment " << seg;
        }

        // The wall keeps its own extent: nothing of it shows outside the building.
        const TWorldBox body = WorldBoxOf(wall);
        EXPECT_NEAR(body.Min.X, 0, 1e-6);
        EXPECT_NEAR(body.Max.X, 12.1, 1e-6);
        EXPECT_NEAR(body.Min.Y, -0.1, 1e-6);
        EXPECT_NEAR(body.Max.Y, 9, 1e-6);

        // A frame per piece, spanning the piece along its segment and standing across the wall: 0.1 m
        // proud of its outer face.
        glscene::TGLBaseSceneObject* group =
            rebarscope::ObjRelations->FindObject(Storey, c.Opening.Id, c.Type);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Count(), c.HasFrame ? static_cast<int32_t>(c.Holes.size()) : 0);
        for (int32_t i = 0; i < group->Count(); ++i) {
            const TWorldBox frame = WorldBoxOf(*group->Children(i));
            const Span& piece = c.Holes[static_cast<size_t>(i)];
            EXPECT_TRUE(Covers(frame, piece)) << "frame " << i << " along " << AlongMin(frame, piece.Segment)
                                              << ".." << AlongMax(frame, piece.Segment);
            const double across0 = piece.Segment == 0 ? frame.Min.Y : frame.Min.X,
                         across1 = piece.Segment == 0 ? frame.Max.Y : frame.Max.X;
            EXPECT_NEAR(across0, piece.Segment == 0 ? -0.2 : 11.9, 1e-6) << "frame " << i;
            EXPECT_NEAR(across1, piece.Segment == 0 ? 0.1 : 12.2, 1e-6) << "frame " << i;
        }
        EXPECT_TRUE(P.Close().empty());
    }
}

using namespace rebarhost::probes;

TEST(CornerOpenings, AWindowStartingAtTheCornerShowsInTheEastFaceAndNoWallPanelStandsOutside) {
    // The first storey's window C1 moved to start at the south-east corner and run 1.5 m up the east face,
    // 0.9 m to 2.4 m above the floor; the corner window is moved out of its way.
    TBuildingPicture P(EditedSample("corner-picture",
                                    {{WindowC1, 12750, {{{12000, 0}}, {{12000, 1500}}}}, CornerWindowAside}));
    ASSERT_TRUE(P.Built());
    glscene::TGLBaseSceneObject* window =
        rebarscope::ObjRelations->FindObject(Storey, WindowC1, EntType::Window);
    ASSERT_NE(window, nullptr);
    const TWorldBox focus = Grown(WorldBoxOf(*window), 1.5);
    const double mid = 1.65;

    // From the south, past the corner column, the east of the building is open sky: a window placed on the
    // south segment would have dragged a panel of that segment's wall out there.
    P.SetView({0, 1, 0}, &focus);
    const Picture south = P.Render(400, 400);
    WritePng("corner-opening-from-the-south.png", south);
    ExpectProbes(P, south,
                 {{"east of the corner", {12.8, -0.1, mid}, IsBackground},
                  {"further east", {13.3, -0.1, mid}, IsBackground}});

    // From the east, the window sits in the east face with its frame round it and wall beyond it.
    P.SetView({-1, 0, 0}, &focus);
    const Picture east = P.Render(400, 400);
    WritePng("corner-opening-from-the-east.png", east);
    ExpectProbes(P, east,
                 {{"the far jamb", {12.2, 1.45, mid}, IsWindow},
                  {"the head", {12.2, 0.75, 2.35}, IsWindow},
                  {"the sill", {12.2, 0.75, 0.95}, IsWindow},
                  {"the east wall beyond the window", {12.1, 1.8, mid}, IsWall},
                  {"the east wall above the window", {12.1, 0.75, 2.7}, IsWall}});

    P.SetView({-1, 1, -0.3}, &focus);
    WritePng("corner-opening-from-the-south-east.png", P.Render(400, 400));
    EXPECT_TRUE(P.Close().empty());
}

} // namespace
} // namespace rebarhost
