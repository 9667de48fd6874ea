// The whole sample building built through the scene container from the sample host and drawn offscreen:
// every drawing object whose type has a builder becomes a scene object, the host gets every reference
// back, and the picture shows the elements where the camera puts them.
#include "hosts/rebar-host/picture/BuildingPicture.h"
#include "hosts/rebar-host/picture/testing/PictureProbes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/glscene/GLGeomObjects.h"
#include "rebarscope/model/Edo3DObjectFerrox.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

using glscene::TVector3;
namespace EntType = rebarscope::EntType;

std::string SamplePath() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

struct DrawObj {
    int32_t Storey, Id;
    uint8_t Type;
    bool operator<(const DrawObj& o) const {
        return std::tie(Storey, Type, Id) < std::tie(o.Storey, o.Type, o.Id);
    }
};

// The drawing objects of every shown storey, as the container visits them.
std::vector<DrawObj> DrawObjects(TBuildingPicture& P) {
    std::vector<DrawObj> all;
    P.Scene().ForEachDrawObj(
        [&](int32_t Storey, uint8_t Type, const rebarscope::ComPtr<rebarscope::IEntDrawObj>& Edo) {
            all.push_back({Storey, Edo->GetID(), Type});
        });
    return all;
}

class SamplePicture : public ::testing::Test {
public:
    TBuildingPicture P{SamplePath()};
    ~SamplePicture() override { EXPECT_TRUE(P.Close().empty()); }

    // The element's scene object and its world box.
    TWorldBox BoxOf(int32_t Storey, uint8_t Type, int32_t Index) {
        rebarscope::T3DObjects* objs = P.Container().FloorObjects->GetObjects(Storey, Type);
        if (!objs || Index >= objs->GetCount()) throw std::out_of_range("no such element");
        return WorldBoxOf(*objs->Items(Index));
    }
};

TEST_F(SamplePicture, EveryObjectWithABuilderBuildsAndTheHostGetsEveryReferenceBack) {
    ASSERT_TRUE(P.Built());
    const std::vector<DrawObj> all = DrawObjects(P);
    std::set<uint8_t> types;
    for (const DrawObj& o : all)
        types.insert(o.Type);
    // The pile cap of sub-kind 1 has no body.
    EXPECT_EQ(P.Scene().LeftOut(), (std::vector<std::string>{"storey 0 type 28 id 1023"}));
    // Every kind of element the sample holds is there, on the storeys of all four host floors.
    for (uint8_t t : {EntType::Axis, EntType::Column, EntType::Slab, EntType::SlabHole, EntType::StripFooting,
                      EntType::IsolatedFooting, EntType::Raft, EntType::Pile, EntType::PileCap, EntType::Sump,
                      EntType::Wall, EntType::Beam, EntType::Door, EntType::Window, EntType::WallHole})
        EXPECT_TRUE(types.count(t)) << int(t);
    std::set<int32_t> storeys;
    for (const DrawObj& o : all)
        storeys.insert(o.Storey);
    EXPECT_EQ(storeys, (std::set<int32_t>{-1, 0, 1, 2, 3}));
}

TEST_F(SamplePicture, ElementsShowTheirColourInsideTheirFootprintAndTheBackgroundAround) {
    const int32_t w = 640, h = 480;
    const Picture pic = P.Render(w, h);
    WritePng("sample-building-south-west.png", pic);
    ASSERT_EQ(pic.Width, w);

    // The column nearest the viewer (south-west) on the top storey, half way up: nothing stands before it.
    rebarscope::T3DObjects* cols = P.Container().FloorObjects->GetObjects(3, EntType::Column);
    ASSERT_NE(cols, nullptr);
    int32_t nearest = 0;
    for (int32_t i = 1; i < cols->GetCount(); ++i) {
        const TVector3 a = WorldBoxOf(*cols->Items(i)).Centre(),
                       b = BoxOf(3, EntType::Column, nearest).Centre();
        if (a.X + a.Y < b.X + b.Y) nearest = i;
    }
    const TWorldBox col = BoxOf(3, EntType::Column, nearest);
    const auto [cx, cy] = P.PixelOf(col.Centre());
    const uint32_t c = pic.Pixel(cx, cy);
    // The colour table paints columns red; the sun leaves the hue.
    EXPECT_GT(PixelRed(c), 150) << std::hex << c;
    EXPECT_LT(PixelGreen(c), 60) << std::hex << c;
    EXPECT_LT(PixelBlue(c), 60) << std::hex << c;

    // The building's extent fills the picture up to its margins, and the margins are background.
    const TWorldBox& e = P.Extent();
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{w - 3, 2}, std::pair{2, h - 3},
                               std::pair{w - 3, h - 3}, std::pair{w / 2, 3}, std::pair{w / 2, h - 4}})
        EXPECT_EQ(pic.Pixel(x, y), TBuildingPicture::BackgroundPixel) << x << "," << y;
    // A point well to the south-west of the building, at its lowest level, is outside its outline.
    const auto [bx, by] = P.PixelOf(TVector3{e.Min.X - 3, e.Min.Y - 3, e.Min.Z});
    if (pic.Contains(bx, by)) {
        EXPECT_EQ(pic.Pixel(bx, by), TBuildingPicture::BackgroundPixel);
    }

    // The extent's top and bottom reach near the picture's edges: the camera is fitted to the building.
    int32_t top = h, bottom = -1, left = w, right = -1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (pic.Pixel(x, y) != TBuildingPicture::BackgroundPixel) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const bool heightBound = bottom - top > (right - left) * h / w;
    if (heightBound) {
        EXPECT_NEAR(top, h * 0.06, 3);
        EXPECT_NEAR(bottom, h * 0.94, 3);
    } else {
        EXPECT_NEAR(left, w * 0.06, 3);
        EXPECT_NEAR(right, w * 0.94, 3);
    }
    EXPECT_NEAR((left + right) / 2.0, w / 2.0, 3);
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 3);
}

TEST_F(SamplePicture, OpeningsAreCutIntoTheirWallsWithTheirFrames) {
    auto group = [](int32_t Storey, int32_t Id, uint8_t Type) {
        glscene::TGLBaseSceneObject* g = rebarscope::ObjRelations->FindObject(Storey, Id, Type);
        if (!g) throw std::out_of_range("opening not built");
        return g;
    };
    for (int32_t storey : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << "storey " << storey);
        const int32_t base = storey == 1 ? 3000 : 4000; // the host floor's ids
        // The south wall's first segment holds a window, a door and the first piece of the corner window.
        auto* wall = dynamic_cast<rebarscope::TPolyLineSideEx3DEDO*>(
            rebarscope::ObjRelations->FindObject(storey, base + 16, EntType::Wall));
        ASSERT_NE(wall, nullptr);
        auto* south = dynamic_cast<glscene::TGLExtrusionSolid*>(wall->Children(0));
        ASSERT_NE(south, nullptr);
        EXPECT_EQ(south->Contours().Count(), 4);
        // The east segment gets the corner window's second piece.
        auto* east = dynamic_cast<glscene::TGLExtrusionSolid*>(wall->Children(1));
        ASSERT_NE(east, nullptr);
        EXPECT_EQ(east->Contours().Count(), 2);

        EXPECT_EQ(group(storey, base + 19, EntType::Window)->Count(), 1);
        EXPECT_EQ(group(storey, base + 22, EntType::Window)->Count(), 2) << "a frame per corner piece";
        EXPECT_EQ(group(storey, base + 21, EntType::WallHole)->Count(), 0) << "a wall hole has no frame";
        // The door, given no elevation, stands on the floor of its wall on every storey.
        const TWorldBox door = WorldBoxOf(*group(storey, base + 20, EntType::Door));
        const TWorldBox body = WorldBoxOf(*wall);
        ASSERT_FALSE(door.Empty);
        EXPECT_NEAR(door.Min.Z, body.Min.Z, 1e-6);
        EXPECT_NEAR(door.Max.Z - door.Min.Z, 2.1, 1e-6);
        // The window's frame sits 0.9 m above the floor, 1.5 m high.
        const TWorldBox window = WorldBoxOf(*group(storey, base + 19, EntType::Window));
        EXPECT_NEAR(window.Min.Z - body.Min.Z, 0.9, 1e-6);
        EXPECT_NEAR(window.Max.Z - window.Min.Z, 1.5, 1e-6);
    }
    // The arc wall's window has the four members of an arc frame.
    EXPECT_EQ(group(1, 3023, EntType::Window)->Children(0)->Count(), 4);
}

using namespace rebarhost::probes;

TEST_F(SamplePicture, TheCornerWindowShowsTheBackgroundThroughBothItsPieces) {
    // The top storey's corner window turns the south-east corner: 11-12 m along the south face and 0-1 m
    // up the east face, 0.9 m to 2.4 m above the storey's floor at 6.6 m. Looking level from the south-west
    // along (1, 1, 0), the line x = y + 11.4 enters the south piece clear of its jamb and leaves through
    // the east piece clear of the corner column, with nothing behind it.
    glscene::TGLBaseSceneObject* window = rebarscope::ObjRelations->FindObject(3, 4022, EntType::Window);
    ASSERT_NE(window, nullptr);
    const TWorldBox box = WorldBoxOf(*window), focus = Grown(box, 0.6);
    P.SetView({1, 1, 0}, &focus);
    const Picture pic = P.Render(400, 400);
    WritePng("sample-building-corner-window.png", pic);
    const double mid = (box.Min.Z + box.Max.Z) / 2;
    ExpectProbes(P, pic,
                 {{"through both pieces", {11.65, 0.25, mid}, IsBackground},
                  {"the south wall below the window", {11.4, -0.1, 7.2}, IsWall},
                  {"the south wall above the window", {11.4, -0.1, 9.3}, IsWall},
                  {"the sill's front", {11.4, box.Min.Y, box.Min.Z + 0.05}, IsWindow},
                  {"the head's front", {11.4, box.Min.Y, box.Max.Z - 0.05}, IsWindow}});
}

TEST_F(SamplePicture, TheDoorOpensDownToTheFloorAndItsJambsStandOnIt) {
    // The top storey's door in the south face, seen from the south-west and above, close up.
    glscene::TGLBaseSceneObject* door = rebarscope::ObjRelations->FindObject(3, 4020, EntType::Door);
    ASSERT_NE(door, nullptr);
    const TWorldBox box = WorldBoxOf(*door);
    const double floor = box.Min.Z, x = (box.Min.X + box.Max.X) / 2, jamb = box.Min.X + 0.05;
    const TWorldBox focus = Grown(box, 0.6);
    P.SetView({1, 1, -0.8}, &focus);
    const Picture pic = P.Render(400, 400);
    WritePng("sample-building-door.png", pic);
    ExpectProbes(P, pic,
                 {{"the jamb just above the floor", {jamb, box.Min.Y, floor + 0.04}, IsDoor},
                  {"the wall below the floor", {jamb, box.Min.Y, floor - 0.06}, IsWall},
                  {"the opening just above the floor", {x, -0.1, floor + 0.2}, IsNotWall},
                  {"the wall above the head", {x, -0.1, box.Max.Z + 0.1}, IsWall},
                  {"the wall beside the jamb", {box.Min.X - 0.2, -0.1, floor + 0.2}, IsWall}});
}

TEST_F(SamplePicture, TheAxisLinesAreDrawnWhereTheyRunOutsideTheBuilding) {
    const Picture pic = P.Render(1280, 960);
    // On the top and first storeys every axis runs 1.5 m past the building's grid, south and west,
    // which is nearest the viewer: 0.4 m in from its end it is in front of everything.
    for (int32_t storey : {1, 3}) {
        rebarscope::T3DObjects* axes = P.Container().FloorObjects->GetObjects(storey, EntType::Axis);
        ASSERT_NE(axes, nullptr);
        ASSERT_EQ(axes->GetCount(), 6);
        for (int32_t i = 0; i < axes->GetCount(); ++i) {
            auto* line = dynamic_cast<glscene::TGLLines*>(axes->Items(i));
            ASSERT_NE(line, nullptr);
            const glscene::TMatrix4 m = line->AbsoluteMatrix();
            const TVector3 a = m.TransformPoint(line->Nodes.Items().front()),
                           b = m.TransformPoint(line->Nodes.Items().back());
            const TVector3 along = glscene::Normalized(b - a), beside{-along.Y, along.X, 0};
            const TVector3 on = a + along * 0.4, off = on + beside * 0.4;
            const auto [x, y] = P.PixelOf(on);
            bool drawn = false;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    drawn = drawn || IsAxis(pic.Pixel(x + dx, y + dy));
            EXPECT_TRUE(drawn) << "storey " << storey << " axis " << i;
            const auto [ox, oy] = P.PixelOf(off);
            EXPECT_FALSE(IsAxis(pic.Pixel(ox, oy))) << "storey " << storey << " beside axis " << i;
        }
    }
}

TEST_F(SamplePicture, AViewMustLookAcrossAndAFocusHoldSomething) {
    EXPECT_THROW(P.SetView({0, 0, -1}), std::invalid_argument);
    EXPECT_THROW(P.SetView({0, 0, 0}), std::invalid_argument);
    const TWorldBox empty;
    EXPECT_THROW(P.SetView({1, 0, 0}, &empty), std::invalid_argument);
}

TEST_F(SamplePicture, SizesOutsideTheRangeAreRefused) {
    for (const auto& [w, h] :
         {std::pair{0, 100}, std::pair{15, 100}, std::pair{100, -1}, std::pair{8193, 100}})
        EXPECT_THROW(P.Render(w, h), std::invalid_argument) << w << "x" << h;
    EXPECT_EQ(P.Render(16, 16).Width, 16);
}

TEST(BuildingPictureLoad, AMissingModelFileRaisesAndLeavesNothingRegistered) {
    EXPECT_ANY_THROW(TBuildingPicture("/nonexistent/building.json"));
    // A later picture builds as if none had been tried.
    TBuildingPicture p(SamplePath());
    EXPECT_TRUE(p.Built());
    EXPECT_TRUE(p.Close().empty());
}

} // namespace
} // namespace rebarhost
