// The sample building served by the sample host, with everything a builder needs around it (floors, the
// application information, the relation store and a scene container), and the world box of what a
// builder made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/glscene/GLScene.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/ModelUnits.h"

namespace rebarscope::testing {

// An axis-aligned box in world metres.
struct Box {
    glscene::TVector3 Min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::max()};
    glscene::TVector3 Max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max()};
    bool Empty() const { return Min.X > Max.X; }
    void Add(const glscene::TVector3& p) {
        Min = {std::min(Min.X, p.X), std::min(Min.Y, p.Y), std::min(Min.Z, p.Z)};
        Max = {std::max(Max.X, p.X), std::max(Max.Y, p.Y), std::max(Max.Z, p.Z)};
    }
};

// Every vertex the object and its children draw, in the world frame.
inline void AddToBox(const glscene::TGLBaseSceneObject& Obj, Box& B) {
    glscene::TGLBaseSceneObject& obj = const_cast<glscene::TGLBaseSceneObject&>(Obj);
    const glscene::TMatrix4 m = obj.AbsoluteMatrix();
    const glscene::TGLCaptureEmitter g = obj.CaptureGeometry();
    for (const auto& t : g.Triangles)
        for (const auto& v : t)
            B.Add(m.TransformPoint(v.Position));
    for (const auto& s : g.Segments)
        for (const auto& v : s)
            B.Add(m.TransformPoint(v));
    for (const auto& v : g.Points)
        B.Add(m.TransformPoint(v));
    for (int32_t i = 0; i < obj.Count(); ++i)
        AddToBox(*obj.Children(i), B);
}

inline Box WorldBox(const glscene::TGLBaseSceneObject& Obj) {
    Box b;
    AddToBox(Obj, b);
    return b;
}

// Box within a millimetre.
inline void ExpectBox(const Box& B, glscene::TVector3 Min, glscene::TVector3 Max, double Tol = 1e-3) {
    ASSERT_FALSE(B.Empty());
    EXPECT_NEAR(B.Min.X, Min.X, Tol);
    EXPECT_NEAR(B.Min.Y, Min.Y, Tol);
    EXPECT_NEAR(B.Min.Z, Min.Z, Tol);
    EXPECT_NEAR(B.Max.X, Max.X, Tol);
    EXPECT_NEAR(B.Max.Y, Max.Y, Tol);
    EXPECT_NEAR(B.Max.Z, Max.Z, Tol);
}

inline std::string SampleBuildingPath() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

class SampleBuilding : public ::testing::Test {
public:
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::unique_ptr<T3DFloors> Floors;
    std::unique_ptr<T3DAppinfo> AppInfo;
    vcl::TClientDataSet Colors;
    std::unique_ptr<T3DContainer> Container;

    SampleBuilding() {
        InitializeModelUnits();
        Host = rebarhost::TRebarHost::Load(SampleBuildingPath(), UserDataPath());
    }
    ~SampleBuilding() override {
        Container.reset();
        GlobalAppInfo = nullptr;
        AppInfo.reset();
        Floors.reset();
        if (Host) {
            EXPECT_TRUE(Host->Teardown().empty());
        }
        Host.reset();
        FinalizeModelUnits();
        std::remove(UserDataPath().c_str());
    }
    static std::string UserDataPath() {
        return ::testing::TempDir() + "/sample-building-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".user.json";
    }

    // Every storey shown, the host's current floor first, as the entry point hands them over. Call after
    // changing the model.
    void Open() {
        Floors = std::make_unique<T3DFloors>(Host->Floors());
        T3DFloorArray shown = Floors->FloorArray;
        const int32_t current = Host->Model().CurrentFloorID;
        std::stable_partition(shown.begin(), shown.end(),
                              [&](const T3DFloorInfo& f) { return f.ID == current; });
        AppInfo =
            std::make_unique<T3DAppinfo>(Host->ProjDataSvr(), Floors->FloorArray, shown, Host->BaseEnts(),
                                         Host->BaseEdos(), Host->FloorEnts(), Host->FloorEdos());
        GlobalAppInfo = AppInfo.get();
        LoadColorTable(Colors, *Host->UserDataSvr(), 0);
        Container = std::make_unique<T3DContainer>(shown, Host->Floors(), &Colors);
    }

    // The first storey record with that number.
    const T3DFloorInfo& Storey(int32_t FloorNo) const {
        for (const T3DFloorInfo& f : Floors->FloorArray)
            if (f.FloorNo == FloorNo) return f;
        throw std::out_of_range("no storey " + std::to_string(FloorNo));
    }

    // Makes the storey's host floor current and gives its drawing object Id.
    ComPtr<IEntDrawObj> Edo(const T3DFloorInfo& Floor, int32_t Id) {
        AppInfo->SelectFloor(Floor.ID);
        ComPtr<IEDOContainer> edos;
        AppInfo->GetEDOContainer(edos);
        ComPtr<IEntDrawObj> edo;
        edos->FindDrawObj(Id, edo);
        if (!edo) throw std::out_of_range("no drawing object " + std::to_string(Id));
        return edo;
    }

    // What the registered builder makes of drawing object Id on the storey, outside any scene.
    SceneObjectPtr Build(int32_t FloorNo, int32_t Id) {
        const T3DFloorInfo& floor = Storey(FloorNo);
        ComPtr<IEntDrawObj> edo = Edo(floor, Id);
        return FactoryTable[EntTypeOf(edo)]->CreateObject(edo, floor);
    }

    // The sample host's record of drawing object Id of host floor FloorID, to change before Open.
    rebarhost::TDrawObjData& Object(int32_t FloorID, int32_t Id) {
        for (rebarhost::TFloorData& f : Host->Model().Floors)
            if (f.ID == FloorID)
                for (rebarhost::TDrawObjData& o : f.Objects)
                    if (o.ID == Id) return o;
        throw std::out_of_range("no drawing object " + std::to_string(Id));
    }

    // Builds drawing object Id of the storey as the container does (recorded in the relation store) and
    // hangs what results under Parent; nullptr when nothing results.
    glscene::TGLBaseSceneObject* BuildInto(glscene::TGLBaseSceneObject& Parent, int32_t FloorNo, int32_t Id) {
        const T3DFloorInfo& floor = Storey(FloorNo);
        SceneObjectPtr obj = Container->CreateObjectFor(Edo(floor, Id), floor);
        return obj ? Parent.AddChild(std::move(obj)) : nullptr;
    }

    // The scene object the container built for drawing object Id on the storey (after BuildFloor).
    glscene::TGLBaseSceneObject* Built(int32_t FloorNo, int32_t Id, uint8_t Type) const {
        return ObjRelations->FindObject(FloorNo, Id, Type);
    }
};

} // namespace rebarscope::testing
