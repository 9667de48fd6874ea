// Tests of the scene container with a test factory in every slot: visiting order, progress, the memory
// guard, colouring, rebuilding, the extent search and the relation store.
#include "rebarscope/model/Container3D.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/win32/System.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/model/QuartoInterfacedObj.h"

namespace rebarscope {
namespace {

using glscene::TGLBaseSceneObject;

// Type doubles as the entity link: ModelText gives the entity of type t the id t + 1 and points
// the object at it, so an object of type 7 refers to entity 8.
struct ObjSpec {
    int32_t Id;
    int32_t Type;
};
// Objects keep the order given here when written to the model, so a test that lists its types out
// of order can tell the container's own visiting order from the file's.
struct FloorSpec {
    int32_t Id;
    int32_t Number;
    double Elevation;
    std::vector<ObjSpec> Objects;
};

// A model file with one entity per type used on a floor; the types that need geometry get a short one.
std::string ModelText(const std::vector<FloorSpec>& floors, int32_t current,
                      const std::string& userData = "") {
    // Builds the JSON by hand in one stream; each list puts its comma before every element but the
    // first, so empty floors and empty lists still give valid text.
    std::ostringstream s;
    s << R"({"format": "rebar-host building", "version": 1, "currentFloor": )" << current
      << R"(, "floors": [)";
    for (size_t f = 0; f < floors.size(); ++f) {
        const FloorSpec& fl = floors[f];
        // The set writes one entity per type however many objects share it. Two objects of type 1
        // and one of type 4 give entities 2 and 5, in ascending order.
        std::set<int32_t> types;
        for (const ObjSpec& o : fl.Objects)
            types.insert(o.Type);
        s << (f ? "," : "") << R"({"id": )" << fl.Id << R"(, "number": ")" << fl.Number << R"(", "name": "F)"
          << fl.Number << R"(", "height": 3, "elevation": )" << fl.Elevation << R"(, "entities": [)";
        bool first = true;
        for (int32_t t : types) {
            s << (first ? "" : ",") << R"({"id": )" << t + 1 << R"(, "name": "E)" << t << R"(", "type": )"
              << t << "}";
            first = false;
        }
        s << R"(], "objects": [)";
        for (size_t i = 0; i < fl.Objects.size(); ++i) {
            const ObjSpec& o = fl.Objects[i];
            s << (i ? "," : "") << R"({"id": )" << o.Id << R"(, "entity": )" << o.Type + 1;
            // The length carries the id, so a measured extent tells which object it came from:
            // object 2 runs from x = 0 to 1002. Types in neither this list nor the next are
            // written without geometry and add nothing to an extent.
            if (o.Type == 0 || o.Type == 42)
                s << R"(, "line": {"seg": [0, 0, )" << 1000 + o.Id << R"(, 0], "width": 1})";
            if (o.Type == 7 || o.Type == 60 || o.Type == 61 || o.Type == 62 || o.Type == 67)
                s << R"(, "polyline": {"axis": [[0, 0], [)" << 1000 + o.Id << R"(, 500]], "width": 200})";
            s << "}";
        }
        s << "]}";
    }
    // The extra text lands inside the outermost object, right after the floors array, so a
    // non-empty userData has to begin with its own comma.
    s << "]" << userData << "}";
    return s.str();
}

// What the test factories saw and what they are told to do, by drawing-object id.
struct Script {
    // Filled before the factory decides whether to throw or return nothing, so an id here means
    // the factory was asked, not that an object came out.
    std::vector<int32_t> Seen;                // ids in build order
    std::map<int32_t, int32_t> SeenByFactory; // id -> the slot of the factory that built it
    std::set<int32_t> Nil, Throw;
    // The default of -1 matches no id used in the tests, so the reading stays high unless a test
    // picks an object.
    int32_t LowMemoryAt = -1; // the reading drops below 1 MiB when this id is built
    size_t Reading = size_t(4) << 30;
};

// Holds a bare pointer to the fixture's script. Tests can therefore change the script after the
// factories are registered, and the script has to outlive every call into them.
struct TestFactory : T3DFactory {
    Script* S;
    int32_t Slot;
    TestFactory(Script* s, int32_t slot) : S(s), Slot(slot) {}
    SceneObjectPtr CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) override {
        FloorInfo = Floor;
        const int32_t id = Edo->GetID();
        S->Seen.push_back(id);
        S->SeenByFactory[id] = Slot;
        // The reading drops while the object is being made, so the object already exists when the
        // container next checks memory. The guard test relies on this to show that such an object
        // is dropped.
        if (id == S->LowMemoryAt) S->Reading = 512 * 1024;
        if (S->Throw.count(id)) throw vcl::Exception("test factory");
        if (S->Nil.count(id)) return nullptr;
        SceneObjectPtr obj;
        // Slot 4 gives a line object so that the colour test covers both ways of colouring; every
        // other slot gives a solid.
        if (Slot == 4)
            obj = std::make_unique<glscene::TGLLines>();
        else
            obj = std::make_unique<glscene::TGLCube>();
        // The id as name lets a test compare the scene's children with a plain list of ids.
        obj->Name = std::to_string(id);
        obj->AddNewChild<glscene::TGLCube>(); // a part, painted with its body
        return obj;
    }
};

// Holds everything a container needs for one test. The container keeps a plain pointer to Colors,
// and the factories and memory hooks point back into the fixture, so the order of teardown
// matters.
struct ContainerFixture : ::testing::Test {
    Script S;
    int32_t Trims = 0;
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::unique_ptr<T3DFloors> Floors;
    std::unique_ptr<T3DAppinfo> AppInfo;
    vcl::TClientDataSet Colors;
    std::unique_ptr<T3DContainer> C;
    std::vector<int32_t> Progress;
    int32_t Position = 0;

    ContainerFixture() {
        InitializeModelUnits();
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int t = 0; t <= 255; ++t)
            RegisterFactory(uint8_t(t), std::make_unique<TestFactory>(&S, t));
        // The hook reads S.Reading at each call, so a test or a factory can change the memory
        // figure in the middle of a build.
        win32::Services().Memory = [this] { return win32::MemoryFigures{size_t(8) << 30, S.Reading}; };
        win32::Services().TrimWorkingSet = [this] { ++Trims; };
    }
    // Takes things down in reverse order of use: the container first, while the floors, colour
    // table and relation store still exist, then the global pointer before the object it points
    // at, then the host.
    ~ContainerFixture() override {
        C.reset();
        GlobalAppInfo = nullptr;
        AppInfo.reset();
        Floors.reset();
        if (Host) {
            // Teardown comes after everything that took interfaces from the host has gone, and it
            // must have nothing to report. Host is null when a test never called Make.
            EXPECT_TRUE(Host->Teardown().empty());
        }
        // Both hooks capture this fixture, so leaving them set would let a later call reach a
        // destroyed object.
        win32::Services().Memory = nullptr;
        win32::Services().TrimWorkingSet = nullptr;
        FinalizeModelUnits();
    }
    // Sets up the host, floors, application info, colours and container in that order, since each
    // step uses the ones before it. Script changes that affect the build belong between this call
    // and BuildScene.
    void Make(const std::vector<FloorSpec>& floors, int32_t current, const std::string& userData = "") {
        Host = std::make_unique<rebarhost::TRebarHost>(
            rebarhost::ParseBuildingModel(ModelText(floors, current, userData), "m.json"));
        Floors = std::make_unique<T3DFloors>(Host->Floors());
        // A copy is reordered, so Floors->FloorArray keeps the host's order and tests can index it
        // by position.
        T3DFloorArray shown = Floors->FloorArray;
        // The host's current floor first, as the entry point hands them over.
        std::stable_partition(shown.begin(), shown.end(),
                              [&](const T3DFloorInfo& f) { return f.ID == current; });
        AppInfo =
            std::make_unique<T3DAppinfo>(Host->ProjDataSvr(), Floors->FloorArray, shown, Host->BaseEnts(),
                                         Host->BaseEdos(), Host->FloorEnts(), Host->FloorEdos());
        GlobalAppInfo = AppInfo.get();
        LoadColorTable(Colors, *Host->UserDataSvr(), 0);
        C = std::make_unique<T3DContainer>(shown, Host->Floors(), &Colors);
        // The position set here is what OnGetProgress hands back, so the container's relative
        // steps add up as they would with a real progress bar.
        C->OnSetProgress = [this](int32_t p) {
            Progress.push_back(p);
            Position = p;
        };
        C->OnGetProgress = [this] { return Position; };
    }
    TGLBaseSceneObject* Root() const { return C->Scene->Objects(); }
    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Root()->Count(); ++i)
            names.push_back(Root()->Children(i)->Name);
        return names;
    }
};

// Nine objects go in out of type order. Type 60 (107) comes first, then types 1, 4, 7, 40, 61 and
// 67. Object 103 is skipped for its type 0 and 109 for its empty slot, which leaves seven in the
// scene.
TEST_F(ContainerFixture, VisitsWallsFirstThenTypesUpwardsAndNeverTypeZero) {
    Make({{1,
           1,
           0,
           {{101, 67}, {102, 4}, {103, 0}, {104, 61}, {105, 7}, {106, 1}, {107, 60}, {108, 40}, {109, 62}}}},
         1);
    FactoryTable[62].reset(); // an empty slot gives no object
    // A type without a factory does not count as a failed floor.
    EXPECT_TRUE(C->BuildScene());
    EXPECT_EQ(S.Seen, (std::vector<int32_t>{107, 106, 102, 105, 108, 104, 101}));
    EXPECT_EQ(S.SeenByFactory[105], 61);                   // type 7 is built by the link-beam factory ...
    ASSERT_NE(C->FloorObjects->GetObjects(1, 7), nullptr); // ... and listed as type 7
    EXPECT_EQ(C->FloorObjects->GetObjects(1, 7)->Items(0)->Name, "105");
    EXPECT_EQ(C->FloorObjects->GetObjects(1, 61)->GetCount(), 1);
    EXPECT_EQ(C->FloorObjects->GetObjects(1, 0), nullptr);
    EXPECT_EQ(Root()->Count(), 7);
    // The relation store finds every placed object under its own entity type.
    EXPECT_EQ(ObjRelations->FindObject(1, 105, 7)->Name, "105");
    // The slot that built the object plays no part in the look-up: 105 came from factory 61 but is
    // not found under 61. The next line shows that the floor number must match too.
    EXPECT_EQ(ObjRelations->FindObject(1, 105, 61), nullptr);
    EXPECT_EQ(ObjRelations->FindObject(2, 105, 7), nullptr);

    // Type 0 is built on request when its edge is longer than 1 mm.
    ComPtr<IEDOContainer> edos = Host->BaseEdos();
    ComPtr<IEntDrawObj> axis;
    edos->FindDrawObj(103, axis);
    // The edge of object 103 is 1000 + 103 = 1103 long, well over the limit.
    SceneObjectPtr obj = C->CreateObjectFor(axis, Floors->FloorArray[0]);
    ASSERT_TRUE(obj);
    EXPECT_EQ(S.SeenByFactory[103], 0);
    // CreateObjectFor recorded the object, but this test owns it and frees it at the end of the
    // body. Removing the record first keeps the store from pointing at a freed object.
    ObjRelations->RemoveObject(1, obj.get());
}

// Unlike the memory guard's exception, one thrown by a factory costs a single object: 4 is still
// built after 3 throws, and the floor counts as a success.
TEST_F(ContainerFixture, NilsAndThrowsGiveNoObjectAndTheBuildGoesOn) {
    Make({{1, 1, 0, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}}}, 1);
    S.Nil = {2};
    S.Throw = {3};
    EXPECT_TRUE(C->BuildScene());
    EXPECT_EQ(S.Seen, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(ObjRelations->FindObject(1, 3, 1), nullptr);
    // Only built objects move the progress: two of them by 25, then the floor's end.
    EXPECT_EQ(Progress, (std::vector<int32_t>{25, 50, 100}));
}

// Each floor is worth 100 positions. Three objects give steps of 100 / 3 = 33, so the floor stands
// at 99 until its end sets 100.
TEST_F(ContainerFixture, ProgressIsPacedByTheFloorsObjectCount) {
    std::vector<FloorSpec> floors{{1, 1, 0, {}}, {2, 2, 3, {}}, {3, 3, 6, {}}, {4, 4, 9, {}}};
    // The running id keeps objects distinct across floors: 1 to 3, 4 to 104, 105 to 354, and 355.
    int32_t id = 1;
    floors[0].Objects = {{id++, 1}, {id++, 1}, {id++, 1}};
    for (int k = 0; k < 101; ++k)
        floors[1].Objects.push_back({id++, 1});
    for (int k = 0; k < 250; ++k)
        floors[2].Objects.push_back({id++, 1});
    floors[3].Objects = {{id++, 40}}; // no builder: nothing built, still a success
    Make(floors, 1);
    FactoryTable[40].reset();
    int32_t started = -1, ended = 0;
    C->OnProgressStart = [&](int32_t max) { started = max; };
    C->OnProgressEnd = [&] { ++ended; };
    EXPECT_TRUE(C->BuildScene());
    EXPECT_EQ(started, 400);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(C->Scene->BUpdateProgress);

    std::vector<int32_t> expected{33, 66, 99, 100};
    for (int k = 1; k <= 101; ++k)
        expected.push_back(100 + k); // 101 objects: one step per object, past the floor's end
    // The floor's end sets an absolute position, so the bar goes back from 201 to 200 here, and
    // from 325 to 300 on the next floor.
    expected.push_back(200);
    for (int k = 1; k <= 125; ++k)
        expected.push_back(200 + k); // 250 objects: one step after every second object
    expected.push_back(300);
    expected.push_back(400);
    EXPECT_EQ(Progress, expected);
}

// Object 2 drops the reading to 512 KiB. The guard trims 1001 times and then raises, so object 3
// is never asked for and floor 1 fails, while floor 2 is built in full.
TEST_F(ContainerFixture, MemoryGuardTrimsThenEndsOnlyTheFloorItRaisedIn) {
    Make({{1, 1, 0, {{1, 1}, {2, 1}, {3, 1}}}, {2, 2, 3, {{4, 1}, {5, 1}}}}, 1);
    S.LowMemoryAt = 2;
    // The reading recovers for the next floor.
    C->OnSetProgress = [this](int32_t p) {
        // This handler replaces the fixture's and leaves Position alone, so OnGetProgress keeps
        // answering 0; the test does not compare positions. Position 100 is the end of floor 1,
        // reported even though that floor failed.
        Progress.push_back(p);
        if (p == 100) S.Reading = size_t(4) << 30;
    };
    EXPECT_FALSE(C->BuildScene());
    // One raise costs 1001 trims, so the running totals below grow in steps of 1001.
    EXPECT_EQ(Trims, 1001);
    EXPECT_EQ(S.Seen, (std::vector<int32_t>{1, 2, 4, 5}));
    // The object built just before the raise is neither placed nor recorded.
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"1", "4", "5"}));
    EXPECT_EQ(ObjRelations->FindObject(1, 2, 1), nullptr);
    EXPECT_NE(ObjRelations->FindObject(1, 1, 1), nullptr);
    EXPECT_EQ(C->FloorObjects->GetObjects(1, 1)->GetCount(), 1);
    EXPECT_EQ(C->FloorObjects->GetObjects(2, 1)->GetCount(), 2);

    // The guard's message, and a reading of 0: the trims run but nothing is raised.
    S.Reading = 1000;
    try {
        C->CheckMemory();
        ADD_FAILURE() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message, LowMemoryMessage);
    }
    EXPECT_EQ(Trims, 2002);
    S.Reading = 0;
    EXPECT_NO_THROW(C->CheckMemory());
    EXPECT_EQ(Trims, 3003);
    // Exactly 1 MiB is enough: the guard neither trims nor raises, and the total stays at 3003.
    S.Reading = 1048576;
    EXPECT_NO_THROW(C->CheckMemory());
    EXPECT_EQ(Trims, 3003);
}

// Colour numbers hold red in the lowest byte: 255 is pure red, 65280 (0xFF00) pure green and
// 16711680 (0xFF0000) pure blue. The build visits types 1, 4 and 6 in that order, so they are
// children 0, 1 and 2.
TEST_F(ContainerFixture, ColoursComeFromTheTableAsLineColourOrEmission) {
    Make(
        {{1, 1, 0, {{1, 1}, {2, 4}, {3, 6}}}}, 1,
        R"(, "userData": {"colours": [{"EntTypeID": 1, "EDODispType": 0, "Description": "a", "EntColor": 255},
                                      {"EntTypeID": 4, "EDODispType": 0, "Description": "b", "EntColor": 65280},
                                      {"EntTypeID": 6, "EDODispType": 1, "Description": "c", "EntColor": 16711680}]})");
    EXPECT_TRUE(C->BuildScene());
    const auto* body = dynamic_cast<glscene::TGLCube*>(Root()->Children(0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Material().FrontProperties.Emission, (glscene::TColorVector{1, 0, 0, 1}));
    // The colour reaches the parts below the body as well, not just the object the factory
    // returned.
    const auto* part = dynamic_cast<glscene::TGLCube*>(body->Children(0));
    EXPECT_EQ(part->Material().FrontProperties.Emission, (glscene::TColorVector{1, 0, 0, 1}));
    const auto* line = dynamic_cast<glscene::TGLLines*>(Root()->Children(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LineColor, (glscene::TColorVector{0, 1, 0, 1}));
    // A line takes its colour through LineColor alone; its emission stays black.
    EXPECT_EQ(line->Material().FrontProperties.Emission, (glscene::TColorVector{0, 0, 0, 1}));
    // No row for (6, 0): the builder's colour stays.
    const auto* plain = dynamic_cast<glscene::TGLCube*>(Root()->Children(2));
    EXPECT_EQ(plain->Material().FrontProperties.Emission, glscene::TGLFaceProperties{}.Emission);
    // The table does have a row for type 6, but for display type 1, so both halves of the pair
    // must match.
    EXPECT_EQ(C->GetEntColor(6, 0), -1);
    EXPECT_EQ(C->GetEntColor(6, 1), 16711680);
    EXPECT_TRUE(Colors.Filtered()); // the lookup leaves the table filtered
    EXPECT_EQ(GetBackgroundColor(Colors), clBackground);
}

// After a rebuild the root holds the new floors' objects, then the kept ones, then the lights and
// cameras in reverse of their former order. Light, camera becomes camera, light after the first
// rebuild and light, camera again after the second.
TEST_F(ContainerFixture, RebuildKeepsLightsCamerasAndKeptObjectsEachOnce) {
    Make({{1, 1, 0, {{1, 1}, {2, 1}}}, {2, 2, 3, {{3, 1}}}}, 1);
    EXPECT_TRUE(C->BuildScene());
    auto* light = Root()->AddNewChild<glscene::TGLLightSource>();
    light->Name = "light";
    auto* camera = Root()->AddNewChild<glscene::TGLCamera>();
    camera->Name = "camera";
    auto* target = Root()->AddNewChild<glscene::TGLDummyCube>();
    target->Name = "target";
    KeptObjects->push_back(target);
    int32_t before = 0, after = 0;
    C->OnBeforeRebuild = [&] { ++before; };
    C->OnAfterRebuild = [&] { ++after; };

    const T3DFloorArray second{Floors->FloorArray[1]};
    C->Rebuild(second);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"3", "target", "camera", "light"}));
    C->Rebuild(Floors->FloorArray);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"1", "2", "3", "target", "light", "camera"}));
    // Two rebuilds leave a single entry, so putting a kept object back does not list it again.
    EXPECT_EQ(*KeptObjects, (TKeptObjects{target}));
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(C->ShowFloors.size(), 2u);
    // One relation per shown floor: the store is set anew by a rebuild rather than added to.
    ASSERT_EQ(ObjRelations->Relations.size(), 2u);
    EXPECT_EQ(ObjRelations->FindObject(2, 3, 1)->Name, "3");
    // The scene owns target and frees it with the container, so the shared list must let go of it
    // before the fixture is torn down.
    KeptObjects->clear();
}

// Object 1 is of a type written without geometry, so floor 1 has an object but no extent. Floor 4
// has one, but the search stops at floor 3.
TEST_F(ContainerFixture, ExtentWalksTheHostFloorsToTheFirstWithAnExtent) {
    // The base floor and the first host floor are empty; the extent comes from floor 3.
    Make({{1, 1, 0, {{1, 1}}}, {2, 2, 3, {}}, {3, 3, 6, {{2, 42}}}, {4, 4, 9, {{3, 42}}}}, 1);
    TWRect box;
    C->GetExtent(400, 300, box);
    // Floor 1 is current from the start and needs no loading. The search leaves floor 3 as the
    // current floor.
    EXPECT_EQ(Host->LoadedFloors(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(AppInfo->CurrentFloorID, 3);
    EXPECT_DOUBLE_EQ(box.MinX, 0);
    EXPECT_DOUBLE_EQ(box.MaxX, 1002);
    const auto& calls = Host->ExtentCalls();
    // The current floor, then the host floors in order from the first: 1, 2 and 3; then mode 1 on floor 3.
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].Mode, 0);
        EXPECT_EQ(calls[i].Scale, 1.0);
    }
    EXPECT_EQ(calls[4].Mode, 1);
    EXPECT_NE(calls[4].Scale, 1.0); // fitted to the box before the second question
    // The middle of the plan box: (0 + 1002) / 2 = 501.
    EXPECT_DOUBLE_EQ(C->CoordTrans.WorldCenter.X, 501);
    EXPECT_DOUBLE_EQ(C->GetAverageElevation(), (0 + 3 + 6 + 9) / 4.0);
}

TEST_F(ContainerFixture, HostFailureWhileSelectingAFloorEndsOnlyThatFloor) {
    Make({{1, 1, 0, {{1, 1}}}, {2, 2, 3, {{2, 1}}}, {3, 3, 6, {{3, 1}}}}, 1);
    rebarhost::TCallFault fault;
    fault.Mode = rebarhost::TCallFault::cfFail;
    fault.Code = E_FAIL;
    fault.Text = "no floor";
    fault.Floor = 2;
    // The fault can be set only after Make, which creates the host, and it is limited to floor 2
    // so that the other floors load normally.
    Host->Model().CallFaults["GetEDOData"] = {fault};
    EXPECT_FALSE(C->BuildScene());
    EXPECT_EQ(S.Seen, (std::vector<int32_t>{1, 3}));
    // With one object a floor, the object's step and the floor's end land on the same position,
    // giving 100 twice and 300 twice. The failed floor 2 adds its end alone.
    EXPECT_EQ(Progress, (std::vector<int32_t>{100, 100, 200, 300, 300}));
}

TEST_F(ContainerFixture, DestroyingTheContainerFreesTheSceneAndClearsTheStore) {
    Make({{1, 1, 0, {{1, 1}}}}, 1);
    EXPECT_TRUE(C->BuildScene());
    C.reset();
    EXPECT_TRUE(ObjRelations->Relations.empty());
}

// Counts its live instances through a counter outside it, so a test can see when a tag is
// destroyed.
struct CountedTag : vcl::TObject {
    int* Alive;
    explicit CountedTag(int* alive) : Alive(alive) { ++*Alive; }
    ~CountedTag() override { --*Alive; }
};

TEST(FloorObjects, ListsByFloorAndTypeAndFreeingAListFreesItsTags) {
    int alive = 0;
    // The objects are declared outside the block below, so they outlive the lists and their
    // TagObject can still be read. The tags come from new because the lists delete them.
    glscene::TGLCube a, b, c;
    a.TagObject = new CountedTag(&alive);
    b.TagObject = new CountedTag(&alive);
    c.TagObject = new CountedTag(&alive);
    {
        T3DFloorObjects lists(nullptr);
        lists.AddObject(&a, -1, 16);
        lists.AddObject(&b, -1, 16);
        lists.AddObject(&c, 3, 14);
        EXPECT_EQ(lists.GetCount(), 2);
        EXPECT_EQ(lists.GetFloorNo(0), -1);
        EXPECT_EQ(lists.GetFloorNo(1), 3);
        ASSERT_NE(lists.GetObjects(-1, 16), nullptr);
        EXPECT_EQ(lists.GetObjects(-1, 16)->GetCount(), 2);
        EXPECT_EQ(lists.GetObjects(-1, 16)->Items(1), &b);
        EXPECT_THROW(lists.GetObjects(-1, 16)->Items(2), vcl::ERangeError);
        EXPECT_EQ(lists.GetObjects(-1, 14), nullptr);
        EXPECT_EQ(lists.GetObjects(7, 16), nullptr);
        lists.FreeFloorType(-1, 16);
        // Floor 9 was never added, so this call must change nothing: one tag, that of c, is still
        // alive afterwards.
        lists.FreeFloorType(9, 16);
        EXPECT_EQ(lists.GetObjects(-1, 16), nullptr);
        EXPECT_EQ(alive, 1);
        // The pointer is cleared along with the tag, so the object is not left pointing at freed
        // memory.
        EXPECT_EQ(a.TagObject, nullptr);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(c.TagObject, nullptr);
}

TEST(RelationStore, FindsEachFloorsFirstRelationWhateverChangedTheStore) {
    const auto floors = [](std::initializer_list<int32_t> numbers) {
        T3DFloorArray a;
        for (int32_t n : numbers) {
            T3DFloorInfo f;
            f.FloorNo = n;
            a.push_back(f);
        }
        return a;
    };
    TObjRelations store;
    // Relations follow the order of the floors given, one for each entry, repeated numbers
    // included: floor 1 sits at places 2 and 3.
    store.SetFloors(floors({-1, 0, 1, 1, 2}));
    EXPECT_EQ(store.FindFloor(1), store.Relations[2].get()) << "the first of a repeated number";
    EXPECT_EQ(store.FindFloor(-1), store.Relations[0].get());
    EXPECT_EQ(store.FindFloor(7), nullptr);
    // The same count of floors in another order, as a rebuild hands them over.
    store.SetFloors(floors({2, 1, 1, 0, -1}));
    for (int32_t n : {2, 1, 0, -1}) {
        const TFloorObjRelation* found = store.FindFloor(n);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->FloorNo, n);
    }
    EXPECT_EQ(store.FindFloor(1), store.Relations[1].get());
    // Changed by hand, in place and at the end.
    store.Relations[0]->FloorNo = 9;
    store.Relations.push_back(std::make_unique<TFloorObjRelation>());
    store.Relations.back()->FloorNo = 5;
    EXPECT_EQ(store.FindFloor(9), store.Relations[0].get());
    EXPECT_EQ(store.FindFloor(2), nullptr);
    EXPECT_EQ(store.FindFloor(5), store.Relations[5].get());
    store.Clear();
    EXPECT_EQ(store.FindFloor(1), nullptr);
}

// A floor of many walls, as every opening of a storey looks its wall up: the first record of an id is
// found whether records were added before or after the last look-up, or taken off in between.
TEST(RelationStore, FindsTheFirstRecordOfAnIdAsRecordsComeAndGo) {
    // Owns the objects while the records hold bare pointers. Growing the vector moves the owners,
    // not the objects, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<TGLBaseSceneObject>> objects;
    TFloorObjRelation floor;
    const auto add = [&](int32_t Id, uint8_t Type) {
        objects.push_back(std::make_unique<TGLBaseSceneObject>());
        T3DEdoRec rec;
        rec.EdoID = Id;
        rec.EntType = Type;
        rec.Obj = objects.back().get();
        floor.Recs[Type].push_back(rec);
        return rec.Obj;
    };
    // What a plain search of the records answers.
    const auto expected = [&](int32_t Id, uint8_t Type) -> TGLBaseSceneObject* {
        for (const T3DEdoRec& r : floor.Recs[Type])
            if (r.EdoID == Id) return r.Obj;
        return nullptr;
    };
    // Compares Find with the plain search for ids 0 to 69 in both types, so ids without a record
    // are checked too. Each pass also makes look-ups between the changes, which would expose an
    // index left out of date.
    const auto expectAll = [&](const char* When) {
        for (uint8_t type : {uint8_t(60), uint8_t(3)})
            for (int32_t id = 0; id < 70; ++id)
                EXPECT_EQ(floor.Find(id, type), expected(id, type))
                    << When << ": id " << id << " type " << int(type);
    };
    for (int32_t id = 1; id <= 40; ++id)
        add(id, 60);
    add(7, 60); // a second record of one id: the first is the one found
    add(5, 3);
    expectAll("made");
    for (int32_t id = 41; id <= 50; ++id)
        add(id, 60);
    expectAll("after more were added");
    TGLBaseSceneObject* seventh = floor.Find(7, 60);
    // Takes off the first of the two records with id 7, so the look-up has to move on to the
    // second instead of reporting none.
    floor.Remove(seventh);
    EXPECT_NE(floor.Find(7, 60), nullptr) << "the second record of the id is left";
    EXPECT_NE(floor.Find(7, 60), seventh);
    floor.Remove(floor.Find(20, 60));
    EXPECT_EQ(floor.Find(20, 60), nullptr);
    expectAll("after two were taken off");
    // The two removals left 49 records of type 60 and this one makes 50, with many records now at
    // other places than before.
    add(60, 60);
    expectAll("after one more came");
}

TEST(QuartoInterfacedObject, AnswersTheBasicInterfaceAndCountsNothing) {
    // The object lives on the stack, so a Release that deleted it at a count of zero would be
    // fatal. No reference has to be given back after the successful query either.
    TQuartoInterfacedObject obj;
    void* p = nullptr;
    EXPECT_EQ(obj.QueryInterface(IUnknown::uuid, &p), S_OK);
    EXPECT_EQ(p, static_cast<IUnknown*>(&obj));
    EXPECT_EQ(obj.QueryInterface(IEntDrawObj::uuid, &p), E_NOINTERFACE);
    // A refused query clears the pointer, which still held the answer to the previous one.
    EXPECT_EQ(p, nullptr);
    // The fixed answer of -1, read as the largest uint32_t, shows that no count is kept; it is the
    // same after a ComPtr has come and gone.
    EXPECT_EQ(obj.AddRef(), uint32_t(-1));
    EXPECT_EQ(obj.Release(), uint32_t(-1));
    {
        ComPtr<IUnknown> held(static_cast<IUnknown*>(&obj)); // releasing the last holder frees nothing
    }
    EXPECT_EQ(obj.Release(), uint32_t(-1));
}

} // namespace
} // namespace rebarscope
