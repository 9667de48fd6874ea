// The sample host through its interfaces: identity by GUID, counted references and their audit, the
// geometry of each interface, the second containers, the data servers and every failure switch.
#include "hosts/rebar-host/RebarHost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "hosts/common/SafeWrite.h"
#include "hosts/common/testing/FullDisk.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

using namespace rebarscope;
using win32::As;
using win32::Supports;

// The environment must define PROJECT_SOURCE_DIR. The tests expect names, counts and coordinates
// straight from this sample file, so an edit to it can break them.
std::string SamplePath() {
    return std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
}

// Gives each test a host of its own, loaded from the shared sample but with its user data in a
// private folder, so that stored changes reach neither the sample nor another test.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name; whatever an interrupted run left there is removed
        // first, because an old user.json would change the starting data.
        Dir = std::filesystem::temp_directory_path() /
              ("rebar-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Host = TRebarHost::Load(SamplePath(), (Dir / "user.json").string());
    }
    void TearDown() override {
        // Host is null when Load threw in SetUp, and gtest still runs TearDown then. Otherwise the
        // audit must be empty: the test body's own holders have gone out of scope by now, so a
        // line in the report means a reference was leaked.
        if (Host) {
            EXPECT_EQ(Host->Teardown(), std::vector<std::string>());
        }
        Host.reset();
        std::filesystem::remove_all(Dir);
    }
    // The drawing object of the current floor (first floor) with this entity name.
    ComPtr<IEntDrawObj> ObjectNamed(ComPtr<IEDOContainer> edos, uint8_t type, const std::string& name) {
        ComPtr<IEDOList> list;
        edos->GetDrawObjs(type, list);
        // The list stays empty when the container holds nothing of this type, so it is tested
        // before its count is read.
        for (int32_t i = 0; list && i < list->GetCount(); ++i) {
            ComPtr<IEntDrawObj> o;
            list->GetItem(i, o);
            ComPtr<IEntity> e;
            o->GetEntity(e);
            std::string n;
            e->GetName(n);
            // The first match in list order wins; objects of the same name further on are not
            // reached.
            if (n == name) return o;
        }
        return nullptr;
    }
    std::filesystem::path Dir;
    std::unique_ptr<TRebarHost> Host;
};

TEST_F(HostTest, FloorsAnswerTheirRecordsAndSubFloorsByGuid) {
    ComPtr<IFloors> floors = Host->Floors();
    // GetItem takes a position and the data servers take a floor ID; the two are not
    // interchangeable. The current floor, for instance, has ID 3 but is Floors[2] in the model.
    ASSERT_EQ(floors->GetCount(), 4);
    ComPtr<IFloorInfo> f;
    floors->GetItem(3, f);
    std::string text;
    f->GetNumberText(text);
    // The mark between the digits is the full-width one, so an ASCII tilde would not compare
    // equal.
    EXPECT_EQ(text, "2～3");
    EXPECT_DOUBLE_EQ(f->GetHeight(), 3.0);
    EXPECT_DOUBLE_EQ(f->GetElevation(), 3.6);
    ComPtr<IFloorInfo> parent;
    f->GetParent(parent);
    // A top-level floor leaves the parent holder empty; only the sub-floor below answers one.
    EXPECT_FALSE(parent);
    ComPtr<IFloorInfoEx> ex;
    ASSERT_TRUE(Supports<IFloorInfoEx>(f, ex));
    ASSERT_EQ(ex->GetSubFloorCount(), 1);
    ComPtr<IFloorInfo> sub;
    ex->GetSubFloor(0, sub);
    sub->GetParent(parent);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetID(), f->GetID());
    // From here f holds the current floor and no longer the one at position 3, which is why it is
    // fetched again after the fault is set.
    floors->GetCurrentFloor(f);
    EXPECT_EQ(f->GetID(), 3);
    // IUnknown of any interface of one object is the same object.
    ComPtr<IUnknown> a = As<IUnknown>(f), b = As<IUnknown>(As<IFloorInfoEx>(f));
    EXPECT_EQ(a.get(), b.get());
    // A name in Faults.Refused makes the object deny that interface, as if it did not implement
    // it.
    Host->Model().Floors[3].Faults.Refused.insert("IFloorInfoEx");
    floors->GetItem(3, f);
    EXPECT_FALSE(Supports<IFloorInfoEx>(f));
}

TEST_F(HostTest, AsThrowsForARefusedInterfaceAndANullHolderThrows) {
    // Supports answers false for an interface the object lacks, while As throws, so As suits
    // places where the interface must be there.
    ComPtr<IEntDrawObj> column = ObjectNamed(Host->BaseEdos(), EntType::Column, "KZ1");
    ASSERT_TRUE(column);
    EXPECT_TRUE(Supports<ISectionEDO>(column));
    EXPECT_THROW(As<IHoleEDO>(column), win32::InterfaceCastError);
    // The holder was taken before this edit and answered ISectionEDO then, yet the next query is
    // refused: faults are looked up at the query, not when the object is handed out. The index is
    // a position in the sample's object list and must follow if objects are inserted before the
    // column.
    Host->Model().Floors[2].Objects[6].Faults.Refused.insert("ISectionEDO"); // the first column
    EXPECT_THROW(As<ISectionEDO>(column), win32::InterfaceCastError);
    ComPtr<IEntDrawObj> none;
    // An unknown ID is no error for FindDrawObj; it leaves the holder empty, and the failure shows
    // only when a method is called through it.
    Host->BaseEdos()->FindDrawObj(-5, none);
    EXPECT_FALSE(none);
    EXPECT_THROW(none->GetID(), win32::NullInterfaceError);
}

TEST_F(HostTest, GeometryInterfacesAnswerTheObjectsValuesAndTheirOwn) {
    ComPtr<IEDOContainer> edos = Host->BaseEdos();
    ComPtr<IEntDrawObj> wall = ObjectNamed(edos, EntType::Wall, "Q3");
    ComPtr<IPolylineEDO> poly = As<IPolylineEDO>(wall);
    // The narrower interface answers the general object's methods too, and for the same object.
    EXPECT_EQ(poly->GetID(), wall->GetID());
    std::string text;
    poly->GetPropText(PropCode::WallBottom, text);
    EXPECT_EQ(text, "0");
    TWXPolyline axis;
    poly->GetAxis(axis);
    ASSERT_EQ(axis.size(), 2u);
    EXPECT_DOUBLE_EQ(poly->GetWidth(), 200);
    ComPtr<IObliqueElevIntf> ob;
    poly->GetOblique(ob);
    ASSERT_TRUE(ob);
    // Points (0: 3600|3600) (4500: 3600|3300) (9000: 3300|3300): a step at 4500, flat around it.
    const TKObqP at = ob->GetPointAt(4500), mid = ob->GetPointAt(2000), past = ob->GetPointAt(9500);
    EXPECT_EQ(at.ValueBefore, 3600);
    EXPECT_EQ(at.ValueAfter, 3300);
    EXPECT_EQ(mid.ValueBefore, 3600);
    // 9500 lies past the last point at 9000, so the last value, 3300, is carried on; 2000 lies
    // between two points that both give 3600.
    EXPECT_EQ(past.ValueAfter, 3300);
    ComPtr<IObliquePointEnum> walk;
    ob->GetPoints(walk);
    walk->First();
    // After First and Reset(true) the walk still begins at the first point, so distance 0 must
    // appear in the list.
    walk->Reset(true);
    std::vector<double> dists;
    for (; !walk->Eof(); walk->Next()) {
        TKObqP p;
        walk->GetCurrent(p);
        dists.push_back(p.Dist);
    }
    EXPECT_EQ(dists, (std::vector<double>{0, 4500, 9000}));

    ComPtr<IBeamEDO> beam = As<IBeamEDO>(ObjectNamed(edos, EntType::Beam, "L1"));
    EXPECT_TRUE(Supports<IPolylineEDO>(beam));
    ComPtr<IBeamSpans> spans;
    beam->GetSpans(spans);
    // Spans count from zero: item 1 is the second of the two and covers 4500 to 9000.
    ASSERT_EQ(spans->GetCount(), 2);
    ComPtr<IBeamSpan> span;
    spans->GetItem(1, span);
    EXPECT_EQ(span->GetBuild(), 0);
    EXPECT_EQ(span->GetStartDist(), 4500);
    EXPECT_EQ(span->GetEndDist(), 9000);

    ComPtr<IEntDrawObj> window = ObjectNamed(edos, EntType::Window, "ZJC1");
    ComPtr<IHoleEDO> hole = As<IHoleEDO>(window);
    TWXPolyline plan;
    hole->GetPlanLine(plan);
    EXPECT_EQ(plan.size(), 3u); // across the corner
    ComPtr<IEntDrawObj> host;
    hole->GetParent(host);
    ASSERT_TRUE(host);
    // The host can be reached as an object or as an ID, and both ways must name the same one.
    EXPECT_EQ(host->GetID(), window->GetParentID());

    ComPtr<IXJBoardEDO> slab = As<IXJBoardEDO>(ObjectNamed(edos, EntType::Slab, "PB1"));
    EXPECT_DOUBLE_EQ(slab->GetSlope(), 0.3);
    ComPtr<IYZBoardEDO> yz = As<IYZBoardEDO>(ObjectNamed(edos, EntType::Slab, "PB2"));
    EXPECT_EQ(yz->GetSlopeEdge(), 1);
    ComPtr<ILineEDO> axisLine = As<ILineEDO>(ObjectNamed(edos, EntType::Axis, "轴线1"));
    TWXLine seg;
    axisLine->GetSeg(seg);
    EXPECT_EQ(seg.EndY, 10500);
    // The axis has a hint of its own, with a space before the number; the wall shows the general
    // form, its name followed by its ID in brackets.
    edos->GetHintText(axisLine->GetID(), text);
    EXPECT_EQ(text, "轴线 1");
    edos->GetHintText(wall->GetID(), text);
    EXPECT_EQ(text, "Q3 (" + std::to_string(wall->GetID()) + ")");

    TCoordTrans trans;
    TWRect box;
    edos->GetExtent(trans, 0, box);
    EXPECT_EQ(box.MinX, -1500);
    EXPECT_EQ(box.MaxX, 13500);
    EXPECT_EQ(box.MaxY, 10500);
    // The host records its GetExtent calls with their arguments, so a test can check how a caller
    // asked as well as what it got.
    ASSERT_EQ(Host->ExtentCalls().size(), 1u);
    EXPECT_EQ(Host->ExtentCalls()[0].Mode, 0);
}

TEST_F(HostTest, SecondContainersLoadAFloorFromItsPacket) {
    // This container is separate from BaseEdos, which already holds the current floor without any
    // LoadFloor.
    ComPtr<IEDOContainer> edos = Host->FloorEdos();
    ComPtr<IEDOList> list;
    edos->GetDrawObjs(EntType::Pile, list);
    EXPECT_FALSE(list); // holds nothing before LoadFloor
    vcl::TDataPacket packet;
    ASSERT_TRUE(Host->ProjDataSvr()->GetEDOData(1, packet));
    Host->FloorEnts()->LoadFloor(1, true, 0, 1);
    edos->LoadFloor(1, packet);
    edos->GetDrawObjs(EntType::Pile, list);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 5);
    // Loading the entities and the drawing objects of one floor leaves a single entry, not two.
    EXPECT_EQ(Host->LoadedFloors(), std::vector<int32_t>{1});
    // Another floor's packet is refused.
    ASSERT_TRUE(Host->ProjDataSvr()->GetEDOData(2, packet));
    // The packet now belongs to floor 2 while the call names floor 1; the mismatch must throw
    // instead of showing the wrong storey.
    EXPECT_THROW(edos->LoadFloor(1, packet), vcl::Exception);
    EXPECT_THROW(edos->LoadFloor(99, packet), vcl::Exception);
}

TEST_F(HostTest, NilOutsAnswerEmptyHolders) {
    ComPtr<IEntDrawObj> window = ObjectNamed(Host->BaseEdos(), EntType::Window, "C1");
    ComPtr<IEntDrawObj> beamObj = ObjectNamed(Host->BaseEdos(), EntType::Beam, "KL1");
    // The IDs are taken first because the faults are set on the model's records, which are matched
    // by ID below.
    const int32_t windowId = window->GetID(), beamId = beamObj->GetID();
    for (TDrawObjData& o : Host->Model().Floors[2].Objects) {
        // A method named in NilOuts returns normally but leaves its out holder empty, so a caller
        // that checks only for exceptions would go on with nothing.
        if (o.ID == windowId) o.Faults.NilOuts = {"GetParent", "GetEntity", "GetPropValues"};
        if (o.ID == beamId) o.Faults.NilOuts = {"GetSpans"};
    }
    ComPtr<IEntDrawObj> parent;
    window->GetParent(parent);
    EXPECT_FALSE(parent);
    ComPtr<IEntity> entity;
    window->GetEntity(entity);
    EXPECT_FALSE(entity);
    ComPtr<IPropValues> values;
    window->GetPropValues(values);
    EXPECT_FALSE(values);
    ComPtr<IBeamSpans> spans;
    As<IBeamEDO>(beamObj)->GetSpans(spans);
    EXPECT_FALSE(spans);
    ComPtr<IObliqueElevIntf> ob;
    // No fault is set for this call: an empty holder is also the ordinary answer where there is no
    // data, and callers must expect it.
    As<IBeamEDO>(beamObj)->GetOblique(ob); // the beam has no elevation points in the file
    EXPECT_FALSE(ob);
}

TEST_F(HostTest, DataServerCallsFailWithCodeAndTextOrAnswerFalse) {
    TCallFault fail;
    fail.Mode = TCallFault::cfFail;
    // The top bit marks a failure in an HRESULT. The literal does not fit a signed 32-bit integer,
    // hence the unsigned suffix and the cast.
    fail.Code = static_cast<int32_t>(0x80040005u);
    fail.Text = "服务器忙";
    // Limits the fault to one floor, so that floor 3 is still served below.
    fail.Floor = 2;
    // Faults are keyed by method name, and assigning a list replaces the faults set before for
    // that method.
    Host->Model().CallFaults["GetEDOData"] = {fail};
    vcl::TDataPacket packet;
    // Caught by hand, because the code and the text are checked as well as the type. Reaching
    // ADD_FAILURE means that nothing was thrown.
    try {
        Host->ProjDataSvr()->GetEDOData(2, packet);
        ADD_FAILURE() << "no failure";
    } catch (const win32::ComError& e) {
        EXPECT_EQ(e.Code, fail.Code);
        EXPECT_STREQ(e.what(), "服务器忙");
    }
    EXPECT_TRUE(Host->ProjDataSvr()->GetEDOData(3, packet)); // other floors are served
    TCallFault no;
    no.Mode = TCallFault::cfFalse;
    no.Text = "拒绝";
    // This fault names no floor, so floor 3, served a moment ago, is now refused too; cfFalse
    // gives a false answer where cfFail throws.
    Host->Model().CallFaults["GetEDOData"] = {no};
    EXPECT_FALSE(Host->ProjDataSvr()->GetEDOData(3, packet));

    ComPtr<IUserDataSvr> user = Host->UserDataSvr();
    WideString err;
    Host->Model().CallFaults["Update3DEntMaterial"] = {no};
    EXPECT_FALSE(user->Update3DEntMaterial(0, 14, 5, 0, 0, 100, true, err));
    // The fault's narrow text reaches the caller as a wide string through the error argument.
    EXPECT_EQ(err, L"拒绝");
    EXPECT_FALSE(std::filesystem::exists(Host->UserDataPath())); // nothing stored
    // Without the reset the fault would stay bound to floor 2; cleared, it applies whatever the
    // call asks for.
    fail.Floor.reset();
    Host->Model().CallFaults["Get3DLights"] = {fail};
    EXPECT_THROW(user->Get3DLights(0), win32::ComError);
}

TEST_F(HostTest, UserDataServerStoresChangesAndWritesTheFile) {
    ComPtr<IUserDataSvr> user = Host->UserDataSvr();
    WideString err;
    EXPECT_EQ(user->Get3DEntMaterial(0, 14).Rows.size(), 1u);
    EXPECT_TRUE(user->Get3DEntMaterial(0, 15).Rows.empty());
    EXPECT_TRUE(user->Add3DEntMaterial(0, 15, 0, 0xFFFFFF, static_cast<int32_t>(0xFF000005), 100, true, err));
    // The same key cannot be added twice; the refusal also fills err.
    EXPECT_FALSE(user->Add3DEntMaterial(0, 15, 0, 0, 0, 100, true, err)); // exists
    EXPECT_FALSE(err.empty());
    // The -1 leaves the other columns alone: the 0 passed here does not replace the 100 stored by
    // the add, and only Visible turns false.
    EXPECT_TRUE(user->Update3DEntMaterial(0, 15, -1, 0, 0, 0, false, err)); // visibility only
    const vcl::TDataPacket m = user->Get3DEntMaterial(0, 15);
    EXPECT_EQ(m.Rows[0].Values[static_cast<size_t>(m.FieldIndex("Slice"))], vcl::TPacketValue(100));
    EXPECT_EQ(m.Rows[0].Values[static_cast<size_t>(m.FieldIndex("Visible"))], vcl::TPacketValue(false));

    EXPECT_EQ(user->GetMaxLightId(), 1);
    EXPECT_TRUE(user->Add3DLights(2, 0, L"Lamp", L"台灯", L"1,2,3", L"", 0, 255, err));
    EXPECT_TRUE(user->Update3DLights(2, 0, L"Lamp", L"灯", L"1,2,3", L"", 0, 255, err));
    EXPECT_EQ(user->GetMaxLightId(), 2);
    // Lights 1 and 2 exist at this point. Deleting 1 leaves one row, and a second delete finds
    // nothing and answers false.
    EXPECT_TRUE(user->DeleteLight(1));
    EXPECT_FALSE(user->DeleteLight(1));

    // A colour change packet: one modified row.
    vcl::TDataPacket delta = user->Get3DEntColor(0);
    ASSERT_FALSE(delta.Rows.empty());
    delta.Rows.resize(1);
    delta.Rows[0].Status = vcl::TUpdateStatus::usModified;
    // The old values are copied before the new colour is written; in the other order the row would
    // carry the new colour as its old one.
    delta.Rows[0].OldValues = delta.Rows[0].Values;
    delta.Rows[0].Values[static_cast<size_t>(delta.FieldIndex("EntColor"))] = 0x00FF00;
    EXPECT_TRUE(user->Update3DEntColor(0, delta, err));

    // Reads the file anew, so the checks below compare what is on disk and not the server's
    // memory.
    const TUserData stored = ReadUserDataFile(Host->UserDataPath());
    EXPECT_EQ(stored.Colours, Host->UserData().Colours);
    // The sample's row for 14 and the added row for 15.
    EXPECT_EQ(stored.Materials.Rows.size(), 2u);
    ASSERT_EQ(stored.Lights.Rows.size(), 1u);
    // The name was added as 台灯 and then updated, so the later text must be stored. Calls take wide
    // strings, but the packet holds narrow ones.
    EXPECT_EQ(stored.Lights.Rows[0].Values[2], vcl::TPacketValue(std::string("灯")));
    // A new host on the same file starts from what was written.
    Host->Teardown();
    // The sample alone starts with a highest light ID of 1, so an answer of 2 can only come from
    // user.json.
    Host = TRebarHost::Load(SamplePath(), (Dir / "user.json").string());
    EXPECT_EQ(Host->UserDataSvr()->GetMaxLightId(), 2);
}

TEST_F(HostTest, AuditIsZeroAfterAFullLoadAndTeardownAndNamesWhatIsKept) {
    // Walk everything a viewer reads, on every floor.
    ComPtr<IFloors> floors = Host->Floors();
    for (int32_t i = 0; i < floors->GetCount(); ++i) {
        ComPtr<IFloorInfo> f;
        floors->GetItem(i, f);
        vcl::TDataPacket packet;
        ASSERT_TRUE(Host->ProjDataSvr()->GetEDOData(f->GetID(), packet));
        Host->FloorEnts()->LoadFloor(f->GetID(), true, 0, 1);
        Host->FloorEdos()->LoadFloor(f->GetID(), packet);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int t = 0; t < 256; ++t) {
            ComPtr<IEDOList> list;
            Host->FloorEdos()->GetDrawObjs(static_cast<uint8_t>(t), list);
            for (int32_t k = 0; list && k < list->GetCount(); ++k) {
                ComPtr<IEntDrawObj> o, p;
                list->GetItem(k, o);
                o->GetParent(p);
                ComPtr<IEntity> e;
                o->GetEntity(e);
                ComPtr<IPropValues> v;
                // The holders in these loops are released at the end of each pass, so whatever the
                // audit still reports was kept by the host's own objects.
                e->GetPropValues(v);
                ComPtr<IBeamEDO> beam;
                if (Supports<IBeamEDO>(o, beam)) {
                    ComPtr<IBeamSpans> spans;
                    beam->GetSpans(spans);
                    ComPtr<IBeamSpan> s;
                    if (spans && spans->GetCount() > 0) spans->GetItem(0, s);
                }
                ComPtr<IPolylineEDO> poly;
                if (Supports<IPolylineEDO>(o, poly)) {
                    ComPtr<IObliqueElevIntf> ob;
                    poly->GetOblique(ob);
                    ComPtr<IObliquePointEnum> walk;
                    if (ob) ob->GetPoints(walk);
                }
            }
        }
    }
    ComPtr<IEntDrawObj> kept;
    Host->BaseEdos()->FindDrawObj(3001, kept);
    ASSERT_TRUE(kept);
    // Released by hand, since this holder lives to the end of the test and would otherwise appear
    // in the report beside the object kept on purpose.
    floors = nullptr;
    const std::vector<std::string> report = Host->Teardown();
    // The report names the interface, the ID and the number of references still held, one line for
    // each object.
    EXPECT_EQ(report, std::vector<std::string>{"IEntDrawObj 3001: 1 reference"});
    // A reference kept past teardown still works, and letting it go leaves nothing.
    EXPECT_EQ(kept->GetID(), 3001);
    kept = nullptr;
    // The object kept alive is counted until its last reference goes. TearDown audits the same
    // host again and then expects an empty report.
    EXPECT_EQ(Host->LiveObjects(), 0u);
}

// Every change the user-data server stores, each a call that answers true when it is stored.
struct UserChange {
    // Shown in failure traces, and also compared by text in ExpectEveryChangeRefused, so renaming
    // "delete a light" means changing it there too.
    const char* What;
    std::function<bool(IUserDataSvr&, WideString&)> Call;
};

// Each change must be valid on the sample's data: material 14, light 1 and a first colour row
// exist, material 15 and light 7 do not. Refused changes leave no trace, so the list can be run
// again; once it has succeeded it cannot, because the adds would meet existing rows.
std::vector<UserChange> UserChanges() {
    return {
        {"add a material",
         [](IUserDataSvr& u, WideString& e) { return u.Add3DEntMaterial(0, 15, 0, 0, 0, 100, true, e); }},
        {"update a material",
         [](IUserDataSvr& u, WideString& e) { return u.Update3DEntMaterial(0, 14, 3, 1, 2, 50, false, e); }},
        {"add a light",
         [](IUserDataSvr& u, WideString& e) {
             return u.Add3DLights(7, 0, L"Lamp", L"台灯", L"1,2,3", L"0,0,-1", 0, 255, e);
         }},
        {"update a light",
         [](IUserDataSvr& u, WideString& e) {
             return u.Update3DLights(1, 0, L"Sun", L"太阳", L"0,0,100", L"0,0,-1", 1, 0, e);
         }},
        {"delete a light", [](IUserDataSvr& u, WideString&) { return u.DeleteLight(1); }},
        {"change a colour",
         [](IUserDataSvr& u, WideString& e) {
             vcl::TDataPacket delta = u.Get3DEntColor(0);
             // Only the first colour row is sent, marked as modified and carrying both its old and
             // new values.
             delta.Rows.resize(1);
             delta.Rows[0].Status = vcl::TUpdateStatus::usModified;
             delta.Rows[0].OldValues = delta.Rows[0].Values;
             delta.Rows[0].Values[static_cast<size_t>(delta.FieldIndex("EntColor"))] = 0x00FF00;
             return u.Update3DEntColor(0, delta, e);
         }},
    };
}

// Every change fails as a call while the file cannot be written: the file as it was, no temporary beside
// it, and the server answering what it answered before the call.
void ExpectEveryChangeRefused(TRebarHost& Host, const std::string& File, const char* Reason) {
    const std::string bytes = hostfiles::FileBytes(File);
    const std::filesystem::path folder = std::filesystem::path(File).parent_path();
    // The names in the folder are compared after each change, which reveals a temporary file left
    // behind even when the user's file is intact.
    const std::vector<std::string> names = hostfiles::FolderNames(folder.string());
    for (const UserChange& c : UserChanges()) {
        SCOPED_TRACE(c.What);
        // A copy, not a reference: it must keep the state from before the call for the comparisons
        // below.
        const TUserData before = Host.UserData();
        WideString err;
        EXPECT_FALSE(c.Call(*Host.UserDataSvr(), err));
        // DeleteLight has no error argument, so its refusal shows only in the false answer and err
        // stays empty.
        if (std::string(c.What) != "delete a light") {
            EXPECT_NE(err.find(win32::ToWide(Reason, CP_UTF8)), std::wstring::npos)
                << win32::FromWide(err, CP_UTF8);
        }
        EXPECT_EQ(Host.UserData().Colours, before.Colours);
        EXPECT_EQ(Host.UserData().Materials, before.Materials);
        EXPECT_EQ(Host.UserData().Lights, before.Lights);
        EXPECT_EQ(hostfiles::FileBytes(File), bytes);
        EXPECT_EQ(hostfiles::FolderNames(folder.string()), names);
    }
}

TEST_F(HostTest, AChangeThatCannotBeWrittenIsUndoneAndTheCallFails) {
    const std::string file = Host->UserDataPath();
    WideString err;
    // Stores one change first so that there is a file to protect. Material 16 is not used by the
    // list of changes, so it does not get in their way.
    ASSERT_TRUE(Host->UserDataSvr()->Add3DEntMaterial(0, 16, 0, 0, 0, 100, true, err));
    // The hook is asked at each write step and answers an errno value to fail it or 0 to let it
    // pass; here only Write fails.
    hostfiles::SetWriteFaultForTesting(
        [](hostfiles::TWriteStep s) { return s == hostfiles::TWriteStep::Write ? ENOSPC : 0; });
    ExpectEveryChangeRefused(*Host, file, "No space left on device");
    // Failing at Rename instead lets the Write step pass, so this round covers undoing a change at
    // the later step.
    hostfiles::SetWriteFaultForTesting(
        [](hostfiles::TWriteStep s) { return s == hostfiles::TWriteStep::Rename ? EACCES : 0; });
    ExpectEveryChangeRefused(*Host, file, "cannot replace");
    // The hook stays in force until it is cleared, and the changes below need a working disk.
    hostfiles::SetWriteFaultForTesting(nullptr);
    // Once the disk takes them again, every change goes through.
    for (const UserChange& c : UserChanges())
        EXPECT_TRUE(c.Call(*Host->UserDataSvr(), err)) << c.What;
    // Memory and file must agree after the successful round as well, not just after the refused
    // ones.
    const TUserData stored = ReadUserDataFile(file);
    EXPECT_EQ(stored.Lights, Host->UserData().Lights);
    EXPECT_EQ(stored.Materials, Host->UserData().Materials);
}

// Does not use HostTest, whose folder is on the ordinary disk; the host's user file has to be on
// the small one, and the test checks the teardown report itself.
TEST(UserDataOnAFullDisk, TheUsersFileStandsAndEveryChangeFails) {
    hostfiles::TFullDisk disk;
    if (!disk.Available()) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string file = disk.Path("user.json");
    std::unique_ptr<TRebarHost> host = TRebarHost::Load(SamplePath(), file);
    WideString err;
    // Must come before Fill: this row is the content that has to survive, and it could not be
    // stored afterwards.
    ASSERT_TRUE(host->UserDataSvr()->Add3DEntMaterial(0, 16, 0, 0, 0, 100, true, err));
    disk.Fill();
    ExpectEveryChangeRefused(*host, file, "No space left on device");
    // The next start reads the file as it was.
    EXPECT_EQ(host->Teardown(), std::vector<std::string>());
    host = TRebarHost::Load(SamplePath(), file);
    // Finding material 16 shows that the refused changes neither emptied nor damaged the file.
    EXPECT_EQ(host->UserDataSvr()->Get3DEntMaterial(0, 16).Rows.size(), 1u);
    EXPECT_EQ(host->Teardown(), std::vector<std::string>());
}

} // namespace
} // namespace rebarhost
