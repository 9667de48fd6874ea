// Tests of the wall and beam builders against the sample host: elevations of every builder, widths,
// sub-kinds, spans or none, failures that give no object, balanced host references, and pictures of the
// sample building's stepped wall and of its beam with an unbuilt span.
#include "rebarscope/model/FerroxFactory3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "hosts/rebar-host/RebarHost.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/testing/SampleBuilding.h"
#include "rebarscope/model/testing/SolidScene.h"

namespace rebarscope {
namespace {

using glscene::TGLBaseSceneObject;
using glscene::TGLExtrusionSolid;
using glscene::TVector3;

// Runs the builders in FactoryTable on two hosts: this small building, whose objects each isolate
// one case, and the sample building read from disk. Fixture selects a floor, builds objects by
// type and id, and on the way out frees them and checks that the host has all its references back.
// Profiles writes a built tree of bodies as text, so one table can compare outlines and widths.
// The later tests go through the container and compare world boxes, or draw single elements and
// probe pixels of the picture.
const char* const Model = reinterpret_cast<const char*>(u8R"({
  "format": "rebar-host building", "version": 1, "currentFloor": 1,
  "floors": [
    {"id": 1, "number": "2", "name": "二层", "height": 3.0, "elevation": 3.0,
     "entities": [{"id": 1, "name": "Q1", "type": 60}, {"id": 2, "name": "AL1", "type": 62},
                  {"id": 3, "name": "LL1", "type": 61, "subKind": 1}, {"id": 4, "name": "LL2", "type": 61},
                  {"id": 5, "name": "KL1", "type": 15}, {"id": 6, "name": "XL1", "type": 15, "subKind": 1},
                  {"id": 7, "name": "QL1", "type": 67}, {"id": 8, "name": "LL3", "type": 7, "subKind": 1}],
     "objects": [
       {"id": 11, "entity": 1, "hint": "墙 Q1", "texts": {"6": "3000"},
        "polyline": {"axis": [[0, 0], [6000, 0]], "width": 200,
                     "oblique": [[0, 2800, 0, 2800, 0], [6000, 2800, 0, 2800, 0]]}},
       {"id": 12, "entity": 1, "texts": {"6": "3000"},
        "polyline": {"axis": [[0, 2000], [6000, 2000]], "width": 200}},
       {"id": 13, "entity": 2, "parent": 11, "texts": {"1": "400"},
        "polyline": {"axis": [[0, 0], [6000, 0]], "width": 200}},
       {"id": 14, "entity": 2, "texts": {"1": "400"},
        "polyline": {"axis": [[0, 0], [6000, 0]], "width": 200}},
       {"id": 15, "entity": 3, "texts": {"9": "500", "40": "6000", "41": "6600"},
        "polyline": {"axis": [[0, 1000], [3000, 1000], [6000, 1000]], "width": 200}},
       {"id": 16, "entity": 4, "texts": {"9": "500"},
        "polyline": {"axis": [[0, 1000], [6000, 1000]], "width": 200,
                     "oblique": [[0, 6000, 0, 6000, 0], [6000, 6000, 0, 6000, 0]]}},
       {"id": 17, "entity": 5, "texts": {"9": "500"},
        "beam": {"axis": [[0, 3000], [3000, 3000], [3000, 6000]], "width": 250,
                 "oblique": [[0, 6000, 0, 6000, 0], [6000, 6000, 0, 6000, 0]]}},
       {"id": 18, "entity": 5, "texts": {"9": "600"},
        "beam": {"axis": [[0, 3000], [6000, 3000]], "width": 250,
                 "oblique": [[0, 6000, 0, 6000, 0], [6000, 6000, 0, 6000, 0]],
                 "spans": {"flag": false, "items": []}}},
       {"id": 19, "entity": 6, "texts": {"9": "500"},
        "values": {"poly": {"4": [[-125, -500], [125, -500], [125, 0], [-125, 0]]}},
        "beam": {"axis": [[0, 4000], [6000, 4000]], "width": 250,
                 "oblique": [[0, 6000, 0, 6000, 0], [6000, 6000, 0, 6000, 0]]}},
       {"id": 20, "entity": 6, "texts": {"9": "500"},
        "values": {"poly": {"4": [[-125, -500], [125, -500], [125, 0], [-125, 0]]}},
        "beam": {"axis": [[5000, 0, 5000, 1], [0, 5000]], "width": 250,
                 "oblique": [[0, 6000, 0, 6000, 0]]}},
       {"id": 21, "entity": 7, "texts": {"9": "300"},
        "polyline": {"axis": [[0, 5000], [6000, 5000]], "width": 200,
                     "oblique": [[0, 6000, 0, 6000, 0], [6000, 6000, 0, 6000, 0]]}},
       {"id": 22, "entity": 8, "texts": {"9": "500", "40": "6000", "41": "6600"},
        "polyline": {"axis": [[0, 1000], [3000, 1000], [6000, 1000]], "width": 200}},
       {"id": 23, "entity": 1, "texts": {"6": "3000"}, "refuse": ["IPolylineEDO"],
        "polyline": {"axis": [[0, 0], [6000, 0]], "width": 200}},
       {"id": 24, "entity": 5, "texts": {"9": "500"},
        "beam": {"axis": [[5000, 0, 5000, 1], [0, 5000]], "width": 250, "oblique": [[0, 6000, 0, 6000, 0]],
                 "spans": {"flag": false, "items": [{"elevation": 6000, "build": 1, "width": 250,
                   "startDepth": 500, "endDepth": 500, "startDist": 20000, "endDist": 30000}]}}},
       {"id": 25, "entity": 5, "texts": {"9": "500"}, "beam": {"axis": [[0, 6000], [6000, 6000]], "width": 250}},
       {"id": 26, "entity": 5, "texts": {"9": "500"},
        "beam": {"axis": [[0, 6000], [6000, 6000]], "width": 250,
                 "spans": {"flag": false, "items": [
                   {"elevation": 5800, "build": 1, "width": 250, "startDepth": 400, "endDepth": 400,
                    "startDist": 0, "endDist": 3000},
                   {"elevation": 6000, "build": 1, "width": 250, "startDepth": 500, "endDepth": 500,
                    "startDist": 3000, "endDist": 6000}]}}},
       {"id": 27, "entity": 6, "texts": {"9": "500"},
        "values": {"poly": {"4": [[-125, -500], [125, -500], [125, 0], [-125, 0]]}},
        "beam": {"axis": [[0, 4000], [6000, 4000]], "width": 250}},
       {"id": 28, "entity": 7, "texts": {"9": "300"}, "polyline": {"axis": [[0, 5000], [6000, 5000]], "width": 200}},
       {"id": 29, "entity": 4, "texts": {"9": "500"}, "polyline": {"axis": [[0, 1000], [6000, 1000]], "width": 200}}
     ]}
  ]
})");

// Owns the host and what is built on it. The global pointer is set before the floor is selected
// and cleared before AppInfo goes, so it never points at a freed object.
struct Fixture {
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::unique_ptr<T3DFloors> Floors;
    std::unique_ptr<T3DAppinfo> AppInfo;

    explicit Fixture(std::unique_ptr<rebarhost::TRebarHost> H, int32_t FloorID) : Host(std::move(H)) {
        InitializeModelUnits();
        Floors = std::make_unique<T3DFloors>(Host->Floors());
        AppInfo = std::make_unique<T3DAppinfo>(Host->ProjDataSvr(), Floors->FloorArray, Floors->FloorArray,
                                               Host->BaseEnts(), Host->BaseEdos(), Host->FloorEnts(),
                                               Host->FloorEdos());
        GlobalAppInfo = AppInfo.get();
        // Takes the first storey with this host floor id, as several storeys can be copies of one
        // floor. The pointer leads into Floors->FloorArray and is valid only while Floors lives;
        // without a match it stays null, and Build would dereference it.
        for (const T3DFloorInfo& f : Floors->FloorArray)
            if (f.ID == FloorID && !FloorInfo) FloorInfo = &f;
        AppInfo->SelectFloor(FloorID);
    }
    // The order matters: the tags are freed while their objects still exist, then the objects,
    // then the holders of host interfaces, and only then is the host asked what is still
    // referenced.
    ~Fixture() {
        for (auto& obj : Built)
            FreeSceneTags(obj.get());
        Built.clear();
        GlobalAppInfo = nullptr;
        AppInfo.reset();
        Floors.reset();
        const auto kept = Host->Teardown();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(kept.empty()) << kept.front();
        FinalizeModelUnits();
    }
    ComPtr<IEntDrawObj> Edo(int32_t ID) {
        ComPtr<IEDOContainer> edos;
        // Looks in the container of the floor selected through GlobalAppInfo, so an id from
        // another floor is not what this can be asked for.
        GlobalAppInfo->GetEDOContainer(edos);
        ComPtr<IEntDrawObj> edo;
        edos->FindDrawObj(ID, edo);
        return edo;
    }
    // The objects built keep their tags until the fixture ends.
    TGLBaseSceneObject* Build(uint8_t Type, int32_t ID) {
        // The slot for Type must hold a registered factory. An exception from the builder passes
        // straight through to the test, with nothing added to Built.
        SceneObjectPtr obj = FactoryTable[Type]->CreateObject(Edo(ID), *FloorInfo);
        if (!obj) return nullptr;
        Built.push_back(std::move(obj));
        // The pointer stays good when Built grows, since the vector moves the owning pointers and
        // not the objects.
        return Built.back().get();
    }
    const T3DFloorInfo* FloorInfo = nullptr;
    std::vector<SceneObjectPtr> Built;
};

struct Builders : ::testing::Test {
    Fixture F{std::make_unique<rebarhost::TRebarHost>(rebarhost::ParseBuildingModel(Model, "m.json")), 1};
};

// The profile nodes of every straight body below Obj, in metres relative to the host floor elevation.
std::string Profiles(const TGLBaseSceneObject& Obj) {
    // Walks the tree depth first: a child with children of its own is a group and is entered, a
    // leaf is written out. Obj itself is not written, so a solid without bodies gives an empty
    // text.
    std::ostringstream s;
    for (int32_t i = 0; i < Obj.Count(); ++i) {
        const auto* child = Obj.Children(i);
        if (child->Count() > 0) {
            s << Profiles(*child);
            continue;
        }
        // The cast is to a reference, so a leaf of another class raises std::bad_cast and does not
        // silently drop out of the text.
        const auto& body = dynamic_cast<const TGLExtrusionSolid&>(*child);
        s << "[";
        // Rounds to whole millimetres to keep floating-point noise out of the compared text. Only
        // the first contour is written. The body lies on its side, so its extrusion height is the
        // width of the wall or beam, printed after the w.
        for (const TVector3& p : body.Contours().Items(0)->Nodes.Items())
            s << "(" << std::round(p.X * 1000) / 1000 << "," << std::round(p.Y * 1000) / 1000 << ")";
        s << " w" << std::round(body.Height() * 1000) << "]";
    }
    return s.str();
}

// Demands the tag on the object and on the bodies below it: one missing tag, or one with another
// id, makes the result false.
bool AllTagged(const TGLBaseSceneObject& Obj, int32_t ID) {
    const auto* tag = dynamic_cast<const TViewTag*>(Obj.TagObject);
    if (!tag || tag->EdoID != ID) return false;
    for (int32_t i = 0; i < Obj.Count(); ++i)
        if (!AllTagged(*Obj.Children(i), ID)) return false;
    return true;
}

TEST_F(Builders, EveryBuilderGivesItsElevationsWidthAndDepth) {
    struct Case {
        const char* Name;
        uint8_t Type;
        int32_t ID;
        const char* Profiles;
    };
    // The profiles are in metres relative to the floor at 3000, and x starts again at 0 for each
    // body. The embedded beam takes its top, 2800, from its parent wall and its depth, 400, from
    // its text, so it starts at 2400. Beam 26 has a first span at 5800 with depth 400: 5800 - 3000
    // = 2800 at the top and 2400 at the bottom.
    const Case cases[] = {
        // Bottom 3000 on a floor at 3000: the wall stands on the floor, 2800 high.
        {"wall", EntType::Wall, 11, "[(0,0)(6,0)(6,2.8)(0,2.8) w200]"},
        {"wall without elevation points: the storey's height", EntType::Wall, 12,
         "[(0,0)(6,0)(6,3)(0,3) w200]"},
        {"embedded beam: 50 wider, under its wall's top", EntType::EmbeddedBeam, 13,
         "[(0,2.4)(6,2.4)(6,2.8)(0,2.8) w250]"},
        // Top from 6000 to 6600 over 6 m, 6300 at mid-length, depth 500, on a floor at 3000.
        {"sloped link beam", EntType::LinkBeam, 15,
         "[(0,2.5)(3,2.8)(3,3.3)(0,3) w200][(0,2.8)(3,3.1)(3,3.6)(0,3.3) w200]"},
        {"type 7 link beam", EntType::LinkBeam, 22,
         "[(0,2.5)(3,2.8)(3,3.3)(0,3) w200][(0,2.8)(3,3.1)(3,3.6)(0,3.3) w200]"},
        {"link beam with elevation points", EntType::LinkBeam, 16, "[(0,2.5)(6,2.5)(6,3)(0,3) w200]"},
        {"beam without a span list: whole", EntType::Beam, 17,
         "[(0,2.5)(3,2.5)(3,3)(0,3) w250][(0,2.5)(3,2.5)(3,3)(0,3) w250]"},
        {"beam with an empty span list: whole", EntType::Beam, 18, "[(0,2.4)(6,2.4)(6,3)(0,3) w250]"},
        {"ring beam", EntType::RingBeam, 21, "[(0,2.7)(6,2.7)(6,3)(0,3) w200]"},
        // Without elevation points a beam lies flat, its top at the top of its floor (6000), and a span's
        // own elevation still holds over that.
        {"beam without elevation points", EntType::Beam, 25, "[(0,2.5)(6,2.5)(6,3)(0,3) w250]"},
        {"beam spans without elevation points", EntType::Beam, 26,
         "[(0,2.4)(3,2.4)(3,2.8)(0,2.8) w250][(0,2.5)(3,2.5)(3,3)(0,3) w250]"},
        {"ring beam without elevation points", EntType::RingBeam, 28, "[(0,2.7)(6,2.7)(6,3)(0,3) w200]"},
        {"link beam without elevation points", EntType::LinkBeam, 29, "[(0,2.5)(6,2.5)(6,3)(0,3) w200]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A null result ends the test through the assertion, as the checks below dereference obj.
        TGLBaseSceneObject* obj = F.Build(c.Type, c.ID);
        ASSERT_TRUE(obj);
        EXPECT_EQ(Profiles(*obj), c.Profiles);
        EXPECT_EQ(obj->Position.Z, 3.0) << "placed at the storey's building elevation";
        EXPECT_TRUE(AllTagged(*obj, c.ID));
    }
    EXPECT_EQ(F.Build(EntType::Wall, 11)->Hint, "墙 Q1");
}

TEST_F(Builders, SectionBeamsArePiecesAndVanishOnArcAxes) {
    // The second beam has no elevation points: it lies flat at its floor's top, as the first does.
    for (int32_t id : {19, 27}) {
        SCOPED_TRACE(id);
        TGLBaseSceneObject* obj = F.Build(EntType::Beam, id);
        // A section beam is a group holding straight pieces, and its one straight axis segment
        // gives one piece. The section is extruded along the axis, so the piece's height is the
        // beam's length, 6 m.
        ASSERT_TRUE(dynamic_cast<TPolyLineBtmEx3DEDO*>(obj));
        ASSERT_EQ(obj->Count(), 1);
        const auto& piece = dynamic_cast<const TGLExtrusionSolid&>(*obj->Children(0));
        EXPECT_NEAR(piece.Height(), 6, 1e-9);
        // The bottom at 3000 + 3000 - 500, in the world.
        EXPECT_NEAR(piece.AbsolutePosition().Z, 5.5, 1e-9);
    }
    // Object 20 has the same section, but its axis is a quarter circle of radius 5000. The builder
    // has to answer with an empty result here, where the cases of the next test raise.
    EXPECT_EQ(F.Build(EntType::Beam, 20), nullptr) << "no object and no exception";
}

TEST_F(Builders, ObjectsThatCannotBeBuiltRaiseOutOfTheBuilder) {
    // A wall that does not answer as a polyline, and an embedded beam without its wall.
    EXPECT_THROW(F.Build(EntType::Wall, 23), win32::InterfaceCastError);
    EXPECT_THROW(F.Build(EntType::EmbeddedBeam, 14), win32::NullInterfaceError);
    // A span that cannot be cut from the arc axis: the beam built so far is freed on the way out.
    EXPECT_THROW(F.Build(EntType::Beam, 24), ESubPolylineError);
}

using WholeSample = testing::SampleBuilding;

TEST_F(WholeSample, WallsAndBeamsOfEveryStoreyBuildThroughTheContainer) {
    Open();
    ASSERT_TRUE(Container->BuildScene());
    // One row is one list of the container, found by storey and entity type; Count is the number
    // of objects built, so an element that failed to build shows up as a shortfall.
    struct Case {
        int32_t Storey;
        uint8_t Type;
        int32_t Count;
    };
    // KL1 of storey 1 has no elevation points and lies at the storey's top. The arc wall Q2 has none either
    // and stands the storey's height.
    const Case cases[] = {
        {-1, EntType::Wall, 3},        {-1, EntType::Beam, 3},    {-1, EntType::EmbeddedBeam, 1},
        {-1, EntType::RingBeam, 1},    {1, EntType::Wall, 3},     {1, EntType::Beam, 3},
        {1, EntType::EmbeddedBeam, 1}, {1, EntType::LinkBeam, 2}, {2, EntType::Wall, 3},
        {2, EntType::Beam, 3},         {3, EntType::Wall, 3},     {3, EntType::Beam, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "storey " << c.Storey << " type " << int(c.Type));
        T3DObjects* objs = Container->FloorObjects->GetObjects(c.Storey, c.Type);
        // The list has to be there before its count is read; a storey and type without a list
        // would otherwise be dereferenced as null.
        ASSERT_NE(objs, nullptr);
        EXPECT_EQ(objs->GetCount(), c.Count);
    }
    // Storeys 2 and 3 are copies of one host floor, 3 m apart.
    for (auto [storey, z] : {std::pair{1, 0.0}, {2, 3.6}, {3, 6.6}}) {
        SCOPED_TRACE(storey);
        // Storeys 2 and 3 share the id 4016, because they repeat one host floor; only the storey
        // number tells their walls apart. Storey 1 is 3.6 high and the others 3.0, so the walls
        // start at 0, 3.6 and 6.6.
        const int32_t id = storey == 1 ? 3016 : 4016;
        auto* wall = Built(storey, id, EntType::Wall);
        ASSERT_NE(wall, nullptr);
        testing::ExpectBox(testing::WorldBox(*wall), {0, -0.1, z}, {12.1, 9, z + (storey == 1 ? 3.6 : 3.0)});
    }
    auto* arcWall = Built(1, 3017, EntType::Wall);
    ASSERT_NE(arcWall, nullptr);
    EXPECT_NEAR(testing::WorldBox(*arcWall).Max.Z, 3.6, 1e-3);
    auto* beam = Built(1, 3025, EntType::Beam);
    ASSERT_NE(beam, nullptr);
    EXPECT_NEAR(testing::WorldBox(*beam).Max.Z, 3.6, 1e-3);
}

// --- pictures of the sample building ---

void Paint(TGLBaseSceneObject& Obj, const glscene::TGLMaterial& M) {
    // Only objects of this class take a material. Others are passed over, but their children are
    // still visited, so a group need not be paintable itself.
    if (auto* s = dynamic_cast<glscene::TGLCustomSceneObject*>(&Obj)) s->SetMaterial(M);
    for (int32_t i = 0; i < Obj.Count(); ++i)
        Paint(*Obj.Children(i), M);
}

// Draws single elements of the building file's floor 3. PROJECT_SOURCE_DIR must be set in the
// environment, because a std::string cannot be made from a null pointer.
struct SampleBuilding : ::testing::Test {
    Fixture F{rebarhost::TRebarHost::Load(std::string(std::getenv("PROJECT_SOURCE_DIR")) +
                                          "/samples/building.json"),
              3};
    // Declared after F and so destroyed before it: the scene gives up its objects before the
    // fixture tears the host down.
    testing::SolidScene S;
    const uint32_t Colour = testing::SolidScene::Px(200, 60, 30);

    std::vector<TGLBaseSceneObject*> Placed;
    // Runs before the members are destroyed, so the tags are freed while the scene still holds the
    // objects.
    ~SampleBuilding() override {
        for (TGLBaseSceneObject* obj : Placed)
            FreeSceneTags(obj);
    }

    // Does what Fixture::Build does, but hands the object to the scene, which owns it from then
    // on; Placed only remembers it for its tags. The emissive paint has the same numbers as
    // Colour, so the pixels can be compared exactly.
    TGLBaseSceneObject* Place(uint8_t Type, int32_t ID) {
        SceneObjectPtr obj = FactoryTable[Type]->CreateObject(F.Edo(ID), *F.FloorInfo);
        if (!obj) return nullptr;
        Paint(*obj, testing::SolidScene::Emissive(200, 60, 30));
        Placed.push_back(S.Scene.Objects()->AddChild(std::move(obj)));
        return Placed.back();
    }
};

TEST_F(SampleBuilding, TheSteppedWallShowsItsStep) {
    // Q3 runs from (0, 9000) to (0, 0), 3600 high up to 4500 along it, 3300 high after.
    ASSERT_TRUE(Place(EntType::Wall, 3018));
    S.LookAt({0, 4.5, 1.8}, {-1, 0, 0}, 20);
    const auto pic = S.Draw();
    testing::SolidScene::Save(pic, "stepped_wall");
    // The wall starts at y = 9, so 4500 along it is y = 4.5, and these three points lie on the
    // high part. A height of 3.5 is between the two tops, 3.3 and 3.6, and tells the parts apart;
    // 4.7 and 4.3 close in on the step from either side.
    for (double y : {8.5, 6.75, 4.7}) {
        EXPECT_EQ(S.At(pic, {0, y, 3.5}), Colour) << y;
        EXPECT_EQ(S.At(pic, {0, y, 0.1}), Colour) << y;
        EXPECT_EQ(S.At(pic, {0, y, 3.7}), testing::SolidScene::Background()) << y;
    }
    for (double y : {4.3, 2.25, 0.5}) {
        EXPECT_EQ(S.At(pic, {0, y, 3.5}), testing::SolidScene::Background()) << y;
        EXPECT_EQ(S.At(pic, {0, y, 3.2}), Colour) << y;
        EXPECT_EQ(S.At(pic, {0, y, 0.1}), Colour) << y;
    }
}

TEST_F(SampleBuilding, TheBeamShowsTheGapOfItsUnbuiltSpan) {
    // L1 runs from (6000, 0) to (6000, 9000) with its top at 3600, 400 deep; its second span is not built.
    ASSERT_TRUE(Place(EntType::Beam, 3026));
    S.LookAt({6, 4.5, 3.4}, {-1, 0, 0}, 20);
    const auto pic = S.Draw();
    testing::SolidScene::Save(pic, "beam_with_unbuilt_span");
    // The top at 3.6 and the depth of 0.4 put the underside at 3.2, so 3.4 hits the middle of the
    // beam and 3.1 must show the background.
    for (double y : {0.3, 2.25, 4.2}) {
        EXPECT_EQ(S.At(pic, {6, y, 3.4}), Colour) << y;
        EXPECT_EQ(S.At(pic, {6, y, 3.1}), testing::SolidScene::Background()) << y << ": under the beam";
    }
    // The same height past the first span: the background here proves the gap, and together with
    // 4.2 above it puts the end of the built span between 4.2 and 4.8.
    for (double y : {4.8, 6.75, 8.7})
        EXPECT_EQ(S.At(pic, {6, y, 3.4}), testing::SolidScene::Background()) << y;
}

} // namespace
} // namespace rebarscope
