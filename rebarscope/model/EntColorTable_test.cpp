// The colour write-back and the material rows, round trip through the sample host's user-data file.
#include "rebarscope/model/EntColorTable.h"

#include <gtest/gtest.h>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLScene.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/Errors.h"
#include "rebarscope/model/testing/UserDataHost.h"

namespace rebarscope {
namespace {

using rebarhost::TCallFault;
using testing::FindRow;

class ColourWriteBack : public ::testing::Test, public testing::UserDataHost {
public:
    vcl::TClientDataSet Colors;

    ColourWriteBack() { LoadColorTable(Colors, *User, 0); }

    // What the colour settings form does with a changed colour: the row in edit state, the new value,
    // posted.
    void ChangeColour(int32_t EntType, int32_t DispType, int32_t Color) {
        Colors.SetFiltered(false);
        ASSERT_TRUE(Colors.Locate("EntTypeID;EDODispType", {EntType, DispType}));
        Colors.Edit();
        Colors.FieldByName("EntColor").SetAsInteger(Color);
        Colors.Post();
    }
    static int32_t StoredColour(const rebarhost::TUserData& Data, int32_t EntType, int32_t DispType) {
        vcl::TClientDataSet t;
        if (!FindRow(t, Data.Colours, "EntTypeID;EDODispType", {EntType, DispType})) return -2;
        return t.FieldByName("EntColor").AsInteger();
    }
};

TEST_F(ColourWriteBack, TwoChangedColoursGoAsOneChangePacketAndReachTheFile) {
    ChangeColour(14, 0, 0x123456);
    ChangeColour(15, 0, 0x00FF00 + 1);
    ChangeColour(14, 0, 0x654321); // a second change of the same row is still one changed row
    ASSERT_EQ(Colors.ChangeCount(), 2);

    EXPECT_TRUE(WriteBackColors(Colors, *User, 0));
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Update3DEntColor"});
    ASSERT_EQ(User->Deltas.size(), 1u);
    ASSERT_EQ(User->Deltas[0].Rows.size(), 2u);
    for (const vcl::TPacketRow& r : User->Deltas[0].Rows)
        EXPECT_EQ(r.Status, vcl::TUpdateStatus::usModified);
    EXPECT_EQ(Colors.ChangeCount(), 0);
    EXPECT_EQ(GetEntColor(Colors, 14, 0), 0x654321);

    const rebarhost::TUserData stored = Reread();
    EXPECT_EQ(StoredColour(stored, 14, 0), 0x654321);
    EXPECT_EQ(StoredColour(stored, 15, 0), 0x00FF01);
    EXPECT_EQ(StoredColour(stored, 16, 0), 12632256); // untouched rows stay
}

TEST_F(ColourWriteBack, NothingChangedSendsNothing) {
    GetEntColor(Colors, 14, 0); // a lookup leaves the table filtered; that is no change
    EXPECT_FALSE(WriteBackColors(Colors, *User, 0));
    EXPECT_TRUE(User->Writes().empty());
    EXPECT_EQ(FileBytes(), "");
}

TEST_F(ColourWriteBack, AFailedOrRefusedCallKeepsTheChangesUnsentAndTheFileAsItWas) {
    ChangeColour(14, 0, 0x111111);
    ASSERT_TRUE(WriteBackColors(Colors, *User, 0));
    const std::string before = FileBytes();
    ASSERT_FALSE(before.empty());

    struct Case {
        TCallFault::TMode Mode;
        std::string Text;
        std::string Expected; // part of the message
    };
    const Case cases[] = {
        {TCallFault::cfFalse, "磁盘已满", "磁盘已满"},
        {TCallFault::cfFalse, "", "Update3DEntColor"}, // no text of the host's: the call is named
        {TCallFault::cfFail, "服务器不可用", "服务器不可用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        Fault("Update3DEntColor", c.Mode, c.Text);
        ChangeColour(15, 0, 0x222222);
        try {
            WriteBackColors(Colors, *User, 0);
            ADD_FAILURE() << "the write-back reported success";
        } catch (const EHostRefused& e) {
            EXPECT_EQ(c.Mode, TCallFault::cfFalse);
            EXPECT_EQ(e.Call, "Update3DEntColor");
            EXPECT_NE(e.Message.find(c.Expected), std::string::npos) << e.Message;
        } catch (const win32::ComError& e) {
            EXPECT_EQ(c.Mode, TCallFault::cfFail);
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(Colors.ChangeCount(), 1);
        EXPECT_EQ(Colors.Delta().Rows.size(), 1u);
        EXPECT_EQ(FileBytes(), before);
    }

    // Once the host takes it, the same change goes through.
    NoFaults();
    EXPECT_TRUE(WriteBackColors(Colors, *User, 0));
    EXPECT_EQ(Colors.ChangeCount(), 0);
    EXPECT_EQ(StoredColour(Reread(), 15, 0), 0x222222);
}

class MaterialRows : public ::testing::Test, public testing::UserDataHost {
public:
    vcl::TClientDataSet Materials;

    MaterialRows() { LoadMaterialTable(Materials, *User); }

    static TMaterialRow Row(vcl::TClientDataSet& T) {
        return {T.FieldByName("MaterialId").AsInteger(), T.FieldByName("ForegroundColor").AsInteger(),
                T.FieldByName("BackgroundColor").AsInteger(), T.FieldByName("Slice").AsInteger(),
                T.FieldByName("Visible").AsBoolean()};
    }
    // The row of EntType in the material table, which must be left unfiltered.
    TMaterialRow TableRow(int32_t EntType) {
        EXPECT_FALSE(Materials.Filtered());
        EXPECT_TRUE(Materials.Locate("EntId", {EntType})) << "no row for type " << EntType;
        return Row(Materials);
    }
    TMaterialRow StoredRow(int32_t EntType) const {
        vcl::TClientDataSet t;
        EXPECT_TRUE(FindRow(t, Reread().Materials, "EntId", {EntType})) << "no stored row for " << EntType;
        return Row(t);
    }
};

void ExpectRow(const TMaterialRow& Got, const TMaterialRow& Want) {
    EXPECT_EQ(Got.MaterialId, Want.MaterialId);
    EXPECT_EQ(Got.ForegroundColor, Want.ForegroundColor);
    EXPECT_EQ(Got.BackgroundColor, Want.BackgroundColor);
    EXPECT_EQ(Got.Slice, Want.Slice);
    EXPECT_EQ(Got.Visible, Want.Visible);
}

TEST_F(MaterialRows, EveryTypeIsAskedForOnceAndTheRowsLandInOneTable) {
    EXPECT_EQ(User->Calls, std::vector<std::string>(256, "Get3DEntMaterial"));
    EXPECT_EQ(Materials.RecordCount(), 1); // the sample holds a row for columns only
    EXPECT_TRUE(SelectMaterialRow(Materials, 14));
    EXPECT_FALSE(SelectMaterialRow(Materials, 15));
    Materials.SetFiltered(false);

    // Loading again starts afresh instead of doubling the rows.
    LoadMaterialTable(Materials, *User);
    EXPECT_EQ(Materials.RecordCount(), 1);
}

TEST_F(MaterialRows, ATypeWithoutARowGetsTheDefaultRowAtTheHostAndInTheTable) {
    AddDefaultMaterialRow(Materials, *User, 15);
    EXPECT_EQ(User->Writes(), std::vector<std::string>{"Add3DEntMaterial"});
    const TMaterialRow defaults{0, 0xFFFFFF, static_cast<int32_t>(0xFF000005), 100, true};
    ExpectRow(TableRow(15), defaults);
    EXPECT_EQ(Materials.FieldByName("UserId").AsInteger(), 0);
    EXPECT_EQ(Materials.RecordCount(), 2);
    ExpectRow(StoredRow(15), defaults);

    // The host refuses a second row for the same type: the table keeps one, the file is unchanged.
    const std::string before = FileBytes();
    EXPECT_THROW(AddDefaultMaterialRow(Materials, *User, 15), EHostRefused);
    EXPECT_EQ(Materials.State(), vcl::TDataSetState::dsBrowse);
    EXPECT_FALSE(Materials.Filtered());
    EXPECT_EQ(Materials.RecordCount(), 2);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(MaterialRows, AFullUpdateWritesEveryValueAndAVisibilityUpdateOnlyTheFlag) {
    const TMaterialRow steel{10, 0x0000FF, 0x00FF00, 50, false};
    UpdateMaterialRow(Materials, *User, 14, steel);
    ExpectRow(TableRow(14), steel);
    ExpectRow(StoredRow(14), steel);

    UpdateMaterialVisible(Materials, *User, 14, true);
    TMaterialRow shown = steel;
    shown.Visible = true;
    ExpectRow(TableRow(14), shown);
    ExpectRow(StoredRow(14), shown); // the host reads material -1 as "the visibility only"
    EXPECT_EQ(User->Writes(), (std::vector<std::string>{"Update3DEntMaterial", "Update3DEntMaterial"}));
}

TEST_F(MaterialRows, ARefusedOrFailedUpdateLeavesTableAndFileAsTheyWere) {
    UpdateMaterialRow(Materials, *User, 14, {3, 1, 2, 80, true});
    const std::string before = FileBytes();
    for (const TCallFault::TMode mode : {TCallFault::cfFalse, TCallFault::cfFail}) {
        Fault("Update3DEntMaterial", mode, "只读");
        EXPECT_ANY_THROW(UpdateMaterialRow(Materials, *User, 14, {10, 0, 0, 1, false}));
        EXPECT_ANY_THROW(UpdateMaterialVisible(Materials, *User, 14, false));
        EXPECT_EQ(Materials.State(), vcl::TDataSetState::dsBrowse);
        ExpectRow(TableRow(14), {3, 1, 2, 80, true});
        EXPECT_EQ(FileBytes(), before);
    }
    NoFaults();
    Fault("Update3DEntMaterial", TCallFault::cfFalse, "只读");
    try {
        UpdateMaterialVisible(Materials, *User, 14, false);
        ADD_FAILURE() << "a refused update reported success";
    } catch (const EHostRefused& e) {
        EXPECT_EQ(e.Message, "只读");
    }
}

// An element's parts glow in its colour whatever they started from; parts that started alike end sharing
// one material, and what each part had apart from its glow stays its own.
TEST(PaintSceneObject, EveryPartGlowsInTheColourAndKeepsTheRestOfItsMaterial) {
    using namespace glscene;
    TGLScene scene;
    auto* holder = scene.Objects()->AddNewChild<TGLDummyCube>();
    auto* grey = holder->AddNewChild<TGLSceneObject>();
    auto* greyToo = holder->AddNewChild<TGLSceneObject>();
    auto* blue = holder->AddNewChild<TGLSceneObject>();
    auto* greyDeep = blue->AddNewChild<TGLSceneObject>();
    auto* line = holder->AddNewChild<TGLLines>();
    blue->EditMaterial()->FrontProperties.Diffuse = {0, 0, 1, 1};
    const TGLMaterial greyBefore = grey->Material();

    PaintSceneObject(holder, 0x0000FF); // red, as 0x00BBGGRR
    const TColorVector red = ResolveColor(0x0000FF);
    for (TGLCustomSceneObject* part :
         {static_cast<TGLCustomSceneObject*>(grey), static_cast<TGLCustomSceneObject*>(greyToo),
          static_cast<TGLCustomSceneObject*>(blue), static_cast<TGLCustomSceneObject*>(greyDeep)})
        EXPECT_EQ(part->Material().FrontProperties.Emission, red);
    EXPECT_EQ(line->LineColor, red);
    TGLMaterial greyAfter = greyBefore;
    greyAfter.FrontProperties.Emission = red;
    EXPECT_EQ(grey->Material(), greyAfter);
    EXPECT_EQ(blue->Material().FrontProperties.Diffuse, (TColorVector{0, 0, 1, 1}));
    EXPECT_EQ(&greyToo->Material(), &grey->Material());
    EXPECT_EQ(&greyDeep->Material(), &grey->Material()) << "a part after one that started apart still shares";

    // Painted again in another colour, and one part changed on its own afterwards: the others keep theirs.
    PaintSceneObject(holder, 0x00FF00);
    greyToo->EditMaterial()->FrontProperties.Diffuse = {1, 1, 0, 1};
    EXPECT_EQ(grey->Material().FrontProperties.Emission, ResolveColor(0x00FF00));
    EXPECT_EQ(grey->Material().FrontProperties.Diffuse, greyBefore.FrontProperties.Diffuse);
    EXPECT_EQ(greyToo->Material().FrontProperties.Emission, ResolveColor(0x00FF00));
}

} // namespace
} // namespace rebarscope
