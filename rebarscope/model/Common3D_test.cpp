// The application-information holder against the sample host (which floors are loaded, with which packet,
// into which containers) and the view tags on scene-object trees.
#include "rebarscope/model/Common3D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "hosts/rebar-host/RebarHost.h"
#include "rebarscope/model/ModelUnits.h"

namespace rebarscope {
namespace {

using rebarhost::TCallFault;
using rebarhost::TRebarHost;

// Counts its references; lives on the test's stack, so it is never deleted through Release.
template <class I> class TSpy : public I {
public:
    // Answers for IUnknown and the one spied interface and nothing else; on refusal the out
    // pointer is nulled, as COM requires.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == I::uuid) {
            // The reference is counted before the pointer is handed out, because the caller owns
            // it and will release it.
            AddRef();
            *object = static_cast<I*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++Refs; }
    uint32_t Release() override { return --Refs; }
    // Starts at 0, not 1, since creating the spy takes no reference. TearDown relies on this: once
    // the holder is gone, the count must be back at 0.
    uint32_t Refs = 0;
};

// Passes every call to the host's project server and notes where each packet went.
class TSpyProjData final : public TSpy<IProjDataSvr> {
public:
    explicit TSpyProjData(ComPtr<IProjDataSvr> host) : Host(std::move(host)) {}
    bool GetEDOData(int32_t FloorID, vcl::TDataPacket& EDOData) override {
        // The host fills the packet first, so the copy noted below has the filled contents. A
        // refused request is noted too, but one that raises is not.
        const bool ok = Host->GetEDOData(FloorID, EDOData);
        Given.push_back({FloorID, &EDOData, EDOData});
        return ok;
    }
    struct TGiven {
        int32_t FloorID;
        // Address of the caller's packet, kept for comparison only. SelectFloor's packet is a
        // local that is gone once the call returns, which is why the contents are copied
        // separately.
        const vcl::TDataPacket* Where;
        vcl::TDataPacket Packet;
    };
    ComPtr<IProjDataSvr> Host;
    std::vector<TGiven> Given;
};

class TSpyEnts final : public TSpy<IEntContainer> {
public:
    explicit TSpyEnts(ComPtr<IEntContainer> host) : Host(std::move(host)) {}
    void LoadFloor(int32_t FloorID, bool Flag, int32_t A, int32_t B) override {
        // Noted before the call is passed on, so an empty list proves that no load was even
        // attempted.
        Calls.push_back({FloorID, Flag, A, B});
        Host->LoadFloor(FloorID, Flag, A, B);
    }
    ComPtr<IEntContainer> Host;
    std::vector<std::tuple<int32_t, bool, int32_t, int32_t>> Calls;
};

class TSpyEdos final : public TSpy<IEDOContainer> {
public:
    explicit TSpyEdos(ComPtr<IEDOContainer> host) : Host(std::move(host)) {}
    void LoadFloor(int32_t FloorID, const vcl::TDataPacket& Data) override {
        // Takes both address and contents, to be matched against what TSpyProjData noted for the
        // same load.
        Received.push_back({FloorID, &Data, Data});
        Host->LoadFloor(FloorID, Data);
    }
    // The remaining calls go straight to the host, so counting objects through the spy gives the
    // host container's real contents.
    void GetDrawObjs(uint8_t EntType, ComPtr<IEDOList>& List) override { Host->GetDrawObjs(EntType, List); }
    void FindDrawObj(int32_t ID, ComPtr<IEntDrawObj>& Edo) override { Host->FindDrawObj(ID, Edo); }
    void GetExtent(TCoordTrans& Trans, int32_t Mode, TWRect& Box) override {
        Host->GetExtent(Trans, Mode, Box);
    }
    void GetHintText(int32_t ID, std::string& Text) override { Host->GetHintText(ID, Text); }
    ComPtr<IEDOContainer> Host;
    std::vector<TSpyProjData::TGiven> Received;
};

class AppInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeModelUnits(); }
    static void TearDownTestSuite() { FinalizeModelUnits(); }
    void SetUp() override {
        const std::string root = std::getenv("PROJECT_SOURCE_DIR");
        UserPath = std::filesystem::temp_directory_path() / "m1-appinfo-user.json";
        // A user file left by an earlier run would otherwise be read into this one.
        std::filesystem::remove(UserPath);
        Host = TRebarHost::Load(root + "/samples/building.json", UserPath.string());
        Floors = std::make_unique<T3DFloors>(Host->Floors());
        std::string caption;
        // Fills Shown, whose first record MakeInfo turns into the base floor. A failure here
        // leaves SetUp early, with the three spies still empty.
        ASSERT_EQ(Floors->GetCurrentFloor(Shown, caption), 2); // storey 1, floor id 3
        Proj.emplace(Host->ProjDataSvr());
        Ents.emplace(Host->FloorEnts());
        Edos.emplace(Host->FloorEdos());
    }
    void TearDown() override {
        // The holder goes first because it keeps references to all three spies; the counts checked
        // below can reach 0 only after that.
        Info.reset();
        Floors.reset();
        // The spies are missing when SetUp stopped early, hence the guards.
        if (Proj) {
            EXPECT_EQ(Proj->Refs, 0u);
        }
        if (Ents) {
            EXPECT_EQ(Ents->Refs, 0u);
        }
        if (Edos) {
            EXPECT_EQ(Edos->Refs, 0u);
        }
        // Each spy keeps a reference to a host object, so the spies are dropped before the host is
        // asked to tear down and report.
        Proj.reset();
        Ents.reset();
        Edos.reset();
        EXPECT_EQ(Host->Teardown(), std::vector<std::string>());
        Host.reset();
        std::filesystem::remove(UserPath);
    }
    // Not called by SetUp, so that a test can change Shown beforehand. The base pair comes
    // directly from the host and only the other pair is spied on, so a load into the base
    // containers would not appear in the spies' lists.
    void MakeInfo() {
        Info = std::make_unique<T3DAppinfo>(ComPtr<IProjDataSvr>(&*Proj), Floors->FloorArray, Shown,
                                            Host->BaseEnts(), Host->BaseEdos(), ComPtr<IEntContainer>(&*Ents),
                                            ComPtr<IEDOContainer>(&*Edos));
    }
    // The objects the current floor's container holds, over all entity types.
    int32_t ObjectCount() const {
        ComPtr<IEDOContainer> edos;
        Info->GetEDOContainer(edos);
        int32_t n = 0;
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int t = 0; t < 256; ++t) {
            ComPtr<IEDOList> list;
            edos->GetDrawObjs(static_cast<uint8_t>(t), list);
            if (list) n += list->GetCount();
        }
        return n;
    }

    std::filesystem::path UserPath;
    std::unique_ptr<TRebarHost> Host;
    std::unique_ptr<T3DFloors> Floors;
    T3DFloorArray Shown;
    std::optional<TSpyProjData> Proj;
    std::optional<TSpyEnts> Ents;
    std::optional<TSpyEdos> Edos;
    std::unique_ptr<T3DAppinfo> Info;
};

TEST_F(AppInfoTest, SelectingFloorsLoadsEveryOtherFloorEachTimeWithItsOwnPacket) {
    MakeInfo();
    EXPECT_EQ(Info->BaseFloor.ID, 3);
    // Selections in order, and the object count of each floor in the sample building.
    const std::vector<std::pair<int32_t, int32_t>> steps = {{3, 34}, {3, 34}, {1, 28}, {1, 28},
                                                            {4, 30}, {5, 2},  {3, 34}, {2, 31}};
    // Expected loads per floor, tallied from the steps: floor 1 twice, floors 4, 5 and 2 once, and
    // base floor 3 not at all.
    std::map<int32_t, int> loads;
    for (auto [id, objects] : steps) {
        SCOPED_TRACE("floor " + std::to_string(id));
        Info->SelectFloor(id);
        EXPECT_EQ(Info->CurrentFloorID, id);
        if (id != 3) ++loads[id];
        ComPtr<IEDOContainer> edos;
        ComPtr<IEntContainer> ents;
        Info->GetEDOContainer(edos);
        Info->GetEntContainer(ents);
        // Every floor but the base floor shares the one spied container, whose contents change
        // with each selection.
        EXPECT_EQ(edos.get(), id == 3 ? Host->BaseEdos().get() : static_cast<IEDOContainer*>(&*Edos));
        EXPECT_EQ(ents.get(), id == 3 ? Host->BaseEnts().get() : static_cast<IEntContainer*>(&*Ents));
        // The count shows that the right contents are in place: after floor 5 with 2 objects,
        // returning to floor 3 gives 34 again without a load, since other floors never overwrite
        // the base pair.
        EXPECT_EQ(ObjectCount(), objects);
    }
    // The steps without floor 3. Floor 1 appears twice because selecting the current floor again
    // still reloads it.
    const std::vector<int32_t> order = {1, 1, 4, 5, 2};
    EXPECT_EQ(Host->LoadedFloors(), order);
    std::map<int32_t, int> counted;
    for (int32_t id : Host->LoadedFloors())
        ++counted[id];
    EXPECT_EQ(counted, loads);

    // Each container load took the very packet the server filled for that floor, after the entities.
    ASSERT_EQ(Proj->Given.size(), order.size());
    ASSERT_EQ(Edos->Received.size(), order.size());
    ASSERT_EQ(Ents->Calls.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        EXPECT_EQ(Proj->Given[i].FloorID, order[i]);
        EXPECT_EQ(Edos->Received[i].FloorID, order[i]);
        // Equal addresses show that SelectFloor passed on its own packet, not a copy; equal
        // contents, checked next, show that it was not altered on the way.
        EXPECT_EQ(Edos->Received[i].Where, Proj->Given[i].Where);
        EXPECT_EQ(Edos->Received[i].Packet, Proj->Given[i].Packet);
        EXPECT_EQ(Ents->Calls[i], std::make_tuple(order[i], true, 0, 1));
    }
}

// Covers two ways of failing: a false return, which SelectFloor turns into its own vcl::Exception,
// and a failing call, whose ComError passes through with the host's text.
TEST_F(AppInfoTest, AFloorTheServerHasNoPacketForOrFailsOnLoadsNothing) {
    MakeInfo();
    TCallFault no;
    no.Mode = TCallFault::cfFalse;
    no.Floor = 2;
    TCallFault fail;
    fail.Mode = TCallFault::cfFail;
    // The literal is above the int32_t maximum, so it is written as unsigned and cast.
    fail.Code = static_cast<int32_t>(0x80004005u);
    fail.Text = "服务器忙";
    fail.Floor = 4;
    Host->Model().CallFaults["GetEDOData"] = {no, fail};

    EXPECT_THROW(Info->SelectFloor(2), vcl::Exception);
    // SelectFloor sets the current floor before it asks for the packet, so a failed selection
    // still leaves the new number behind.
    EXPECT_EQ(Info->CurrentFloorID, 2);
    try {
        Info->SelectFloor(4);
        ADD_FAILURE() << "no failure";
    } catch (const win32::ComError& e) {
        EXPECT_STREQ(e.what(), "服务器忙");
    }
    EXPECT_THROW(Info->SelectFloor(99), vcl::Exception); // no such floor: no packet
    // The packet is requested before either container is loaded, so a failure there leaves both
    // untouched.
    EXPECT_TRUE(Ents->Calls.empty());
    EXPECT_TRUE(Edos->Received.empty());
    EXPECT_TRUE(Host->LoadedFloors().empty());
    Info->SelectFloor(1); // the other floors still load
    EXPECT_EQ(Host->LoadedFloors(), std::vector<int32_t>{1});
}

TEST_F(AppInfoTest, NoShownFloorIsAClearError) {
    // With no shown floor the constructor raises before it reads the front record. Info stays
    // null, and TearDown still checks that the references passed in were given back.
    Shown.clear();
    try {
        MakeInfo();
        ADD_FAILURE() << "no error";
    } catch (const vcl::Exception& e) {
        // Looks for the words about the current floor, so that another vcl::Exception would not
        // pass for this one.
        EXPECT_NE(e.Message.find("当前楼层"), std::string::npos) << e.Message;
    }
}

TEST_F(AppInfoTest, FloorElevationIsTheHostsOfTheFirstRecordWithTheNumber) {
    MakeInfo();
    // Records: 0, -1, 1, 2, the sub-floor of 2～3 (number 2, at 5.1), 3.
    ASSERT_EQ(Info->Floors.size(), 6u);
    // The sub-floor at index 4 repeats number 2 after the storey's own record. The search stops at
    // the first match, so 2 must give 3.6 and not 5.1; 9 matches no record and gives 0.
    EXPECT_TRUE(Info->Floors[4].IsSubFloor);
    EXPECT_EQ(Info->Floors[4].FloorNo, 2);
    const std::vector<std::pair<int32_t, double>> cases = {{0, -4.6}, {-1, -3.6}, {1, 0.0},
                                                           {2, 3.6},  {3, 3.6},   {9, 0.0}};
    for (auto [no, elevation] : cases)
        EXPECT_DOUBLE_EQ(Info->GetFloorElevation(no), elevation) << "storey " << no;
}

TEST_F(AppInfoTest, TagsFollowTheObjectTreeAndAreRefilledOrFreed) {
    ComPtr<IEntDrawObj> window, column;
    // The window gets a non-zero display type so that its tag differs from the column's in every
    // field, and a refill that missed one would show.
    for (rebarhost::TDrawObjData& o : Host->Model().Floors[2].Objects)
        if (o.ID == 3019) o.DispType = 2;
    Host->BaseEdos()->FindDrawObj(3019, window);
    Host->BaseEdos()->FindDrawObj(3007, column);
    ASSERT_TRUE(window && column);

    glscene::TGLBaseSceneObject root;
    glscene::TGLBaseSceneObject* a = root.AddNewChild<glscene::TGLBaseSceneObject>();
    glscene::TGLBaseSceneObject* b = root.AddNewChild<glscene::TGLBaseSceneObject>();
    glscene::TGLBaseSceneObject* aa = a->AddNewChild<glscene::TGLBaseSceneObject>();
    const std::vector<glscene::TGLBaseSceneObject*> all = {&root, a, aa, b};

    T3DFloorInfo storey;
    // No record of the sample has number 7, so finding it in the tags proves that it came from the
    // record passed in.
    storey.FloorNo = 7;
    TagSceneObject(&root, window, storey);
    std::vector<vcl::TObject*> tags;
    for (auto* o : all) {
        auto* tag = dynamic_cast<TViewTag*>(o->TagObject);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->EdoID, 3019);
        EXPECT_EQ(tag->EntType, 3);
        EXPECT_EQ(tag->DispType, 2);
        EXPECT_EQ(tag->FloorNo, 7);
        tags.push_back(tag);
    }
    // Tagging again refills the same tags.
    storey.FloorNo = 1;
    TagSceneObject(&root, column, storey);
    for (size_t i = 0; i < all.size(); ++i) {
        // The same pointers as before: refilling assigns into the existing tag, so nothing is
        // allocated anew and pointers held elsewhere stay valid.
        EXPECT_EQ(all[i]->TagObject, tags[i]);
        auto* tag = static_cast<TViewTag*>(all[i]->TagObject);
        EXPECT_EQ(tag->EdoID, 3007);
        EXPECT_EQ(tag->EntType, 14);
        EXPECT_EQ(tag->DispType, 0);
        EXPECT_EQ(tag->FloorNo, 1);
    }

    // An untagged object ends the walk: the tag below it stays.
    FreeSceneTags(a);
    EXPECT_EQ(a->TagObject, nullptr);
    EXPECT_EQ(aa->TagObject, nullptr);
    delete std::exchange(b->TagObject, nullptr);
    // Now root and aa have tags while a and b have none. The walk from root frees root's tag and
    // turns back at a, never reaching aa.
    aa->TagObject = std::make_unique<TViewTag>(column, 3).release();
    FreeSceneTags(&root);
    EXPECT_EQ(root.TagObject, nullptr);
    ASSERT_NE(aa->TagObject, nullptr);
    // Started at aa itself, since no walk from above gets past the untagged a.
    FreeSceneTags(aa);
    EXPECT_EQ(aa->TagObject, nullptr);
}

TEST_F(AppInfoTest, ATagSlotHoldingAnotherObjectOrAnObjectWithoutEntityRaises) {
    ComPtr<IEntDrawObj> window;
    Host->BaseEdos()->FindDrawObj(3019, window);
    glscene::TGLBaseSceneObject root;
    // A plain TObject fails the cast to TViewTag, and the check comes before the drawing object is
    // asked for anything.
    root.TagObject = new vcl::TObject;
    EXPECT_THROW(TagSceneObject(&root, window, T3DFloorInfo{}), vcl::EInvalidCast);
    // The refused object is still in the slot, so the test frees it and leaves the slot empty for
    // the second case.
    delete std::exchange(root.TagObject, nullptr);

    for (rebarhost::TDrawObjData& o : Host->Model().Floors[2].Objects)
        if (o.ID == 3019) o.Faults.NilOuts = {"GetEntity"};
    EXPECT_THROW(TagSceneObject(&root, window, T3DFloorInfo{}), win32::NullInterfaceError);
    EXPECT_EQ(root.TagObject, nullptr); // nothing half-made is left in the slot
}

} // namespace
} // namespace rebarscope
