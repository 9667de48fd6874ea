// A generated building built through the scene container from the sample host: every drawing object
// whose type has a builder becomes a scene object, and the host gets every reference back.
#include "hosts/rebar-host/picture/BuildingScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "hosts/rebar-host/LargeBuilding.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarhost {
namespace {

namespace EntType = rebarscope::EntType;

TEST(BuildingScene, EveryGeneratedElementBuildsAndTheHostGetsEveryReferenceBack) {
    const TLargeBuildingSize size{3, 60};
    TBuildingScene scene(std::make_unique<TRebarHost>(MakeLargeBuilding(size)));
    ASSERT_TRUE(scene.Build());
    std::map<int32_t, int32_t> perStorey;
    std::vector<std::string> unbuilt;
    scene.ForEachDrawObj([&](int32_t Storey, uint8_t Type, const ComPtr<rebarscope::IEntDrawObj>& Edo) {
        ++perStorey[Storey];
        // Slab holes and sumps cut their hosts and add nothing of their own.
        if (Type == EntType::SlabHole || Type == EntType::Sump) return;
        ASSERT_NE(rebarscope::FactoryTable[Type], nullptr) << int(Type);
        if (rebarscope::ObjRelations->FindObject(Storey, Edo->GetID(), Type)) return;
        std::ostringstream s;
        s << "storey " << Storey << " type " << int(Type) << " id " << Edo->GetID();
        unbuilt.push_back(s.str());
    });
    EXPECT_EQ(unbuilt, std::vector<std::string>());
    EXPECT_EQ(perStorey, (std::map<int32_t, int32_t>{{0, 60}, {1, 60}, {2, 60}}));
    EXPECT_EQ(scene.Close(), std::vector<std::string>());
    EXPECT_TRUE(scene.Close().empty()) << "a second close does nothing";
}

// The shape an object keeps after the build against the one it makes now: the shapes are made while later
// floors are built, so one made before its floor's openings were cut into it would differ.
void ExpectKeptShapeIsItsShapeNow(glscene::TGLBaseSceneObject& Obj, int32_t& Checked) {
    if (Obj.HasGeometry() && !Obj.DrawnAlone()) {
        glscene::TGLGeometryEmitter emitter;
        glscene::TGLRenderContextInfo rci{emitter};
        Obj.BuildList(rci);
        const glscene::TGLGeometry now = emitter.Take();
        const glscene::TGLGeometry& kept = Obj.Geometry();
        const auto same = [](auto a, auto b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
        };
        EXPECT_TRUE(same(kept.Vertices, now.Vertices) && same(kept.NormalOf, now.NormalOf) &&
                    same(kept.Normals, now.Normals) && same(kept.Triangles, now.Triangles) &&
                    same(kept.Segments, now.Segments) && same(kept.Points, now.Points))
            << Obj.Name << " " << Obj.Hint;
        ++Checked;
    }
    for (int32_t i = 0; i < Obj.Count(); ++i)
        ExpectKeptShapeIsItsShapeNow(*Obj.Children(i), Checked);
}

TEST(BuildingScene, EveryObjectKeepsTheShapeOfItsFinishedFloor) {
    TBuildingScene scene(std::make_unique<TRebarHost>(MakeLargeBuilding({4, 400})));
    ASSERT_TRUE(scene.Build());
    int32_t checked = 0;
    ExpectKeptShapeIsItsShapeNow(*scene.Container().Scene->Objects(), checked);
    EXPECT_GT(checked, 1600);
    EXPECT_EQ(scene.Close(), std::vector<std::string>());
}

TEST(BuildingScene, ANullHostIsRefusedBeforeAnythingIsRegistered) {
    EXPECT_THROW(TBuildingScene(nullptr), std::invalid_argument);
    EXPECT_EQ(rebarscope::GlobalAppInfo, nullptr);
}

} // namespace
} // namespace rebarhost
