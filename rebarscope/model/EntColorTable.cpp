// The colour table's lookups, the painting of scene objects, the colour write-back and the material rows.
#include "rebarscope/model/EntColorTable.h"

#include <cstdio>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/win32/CodePage.h"
#include "rebarscope/model/KindCast.h"

namespace rebarscope {

void LoadColorTable(vcl::TClientDataSet& Table, IUserDataSvr& UserData, int32_t UserID) {
    Table.SetData(UserData.Get3DEntColor(UserID));
}

int32_t LookupColor(vcl::TClientDataSet& Table, int32_t EntType, int32_t DispType, int32_t Default) {
    // A table that holds no colour packet at all has no rows for any pair.
    if (!Table.Active() || !Table.FindField("EntTypeID") || !Table.FindField("EDODispType") ||
        !Table.FindField("EntColor"))
        return Default;
    Table.SetFiltered(false);
    char filter[96];
    std::snprintf(filter, sizeof filter, "%s = %d and %s = %d", "EntTypeID", EntType, "EDODispType",
                  DispType);
    Table.SetFilter(filter);
    Table.SetFiltered(true);
    if (Table.IsEmpty()) return Default;
    Table.First();
    return Table.FieldByName("EntColor").AsInteger();
}

int32_t GetEntColor(vcl::TClientDataSet& Table, int32_t EntType, int32_t DispType) {
    return LookupColor(Table, EntType, DispType, -1);
}

int32_t GetBackgroundColor(vcl::TClientDataSet& Table) {
    return LookupColor(Table, BackgroundEntType, BackgroundDispType, clBackground);
}

namespace {

// The parts of one element mostly start from one material, so they end in one too: a part whose material
// is the one the last painted part started from takes that part's result instead of an edit of its own.
struct TPaintedLast {
    const glscene::TGLCustomSceneObject* Part = nullptr;
    glscene::TGLMaterial Before;
};

void PaintTree(glscene::TGLBaseSceneObject* Obj, const glscene::TColorVector& Colour, TPaintedLast& Last) {
    if (!Obj) return;
    if (auto* line = KindCast<glscene::TGLLines>(Obj)) {
        line->LineColor = Colour;
    } else if (auto* custom = KindCast<glscene::TGLCustomSceneObject>(Obj)) {
        if (Last.Part != nullptr && custom->Material() == Last.Before) {
            custom->ShareMaterial(*Last.Part);
        } else {
            Last.Before = custom->Material();
            custom->EditMaterial()->FrontProperties.Emission = Colour;
            Last.Part = custom;
        }
    }
    for (int32_t i = 0; i < Obj->Count(); ++i)
        PaintTree(Obj->Children(i), Colour, Last);
}

} // namespace

void PaintSceneObject(glscene::TGLBaseSceneObject* Obj, int32_t Color) {
    if (!Obj) return;
    // One colour for the whole tree, resolved once.
    TPaintedLast last;
    PaintTree(Obj, glscene::ResolveColor(Color), last);
}

void CheckHostAnswer(bool Answer, const char* Call, const WideString& ErrMsg) {
    if (Answer) return;
    std::string text = win32::FromWide(ErrMsg, CP_GBK);
    if (vcl::Trim(text).empty()) text = std::string("用户数据服务器没有保存修改 (") + Call + ")";
    throw EHostRefused(Call, std::move(text));
}

bool WriteBackColors(vcl::TClientDataSet& Table, IUserDataSvr& UserData, int32_t UserID) {
    if (!Table.Active() || Table.ChangeCount() == 0) return false;
    WideString err;
    const bool stored = UserData.Update3DEntColor(UserID, Table.Delta(), err);
    CheckHostAnswer(stored, "Update3DEntColor", err);
    Table.MergeChangeLog();
    return true;
}

namespace {

// Switches the material table's filter off when an operation ends, however it ends.
struct UnfilterOnExit {
    vcl::TClientDataSet& Materials;
    ~UnfilterOnExit() {
        if (Materials.State() == vcl::TDataSetState::dsEdit ||
            Materials.State() == vcl::TDataSetState::dsInsert)
            Materials.Cancel();
        if (Materials.Active()) Materials.SetFiltered(false);
    }
};

// The row being edited or appended takes the values (or only the visibility).
void SetMaterialValues(vcl::TClientDataSet& Materials, const TMaterialRow& Row, bool VisibleOnly) {
    if (!VisibleOnly) {
        Materials.FieldByName("MaterialId").SetAsInteger(Row.MaterialId);
        Materials.FieldByName("ForegroundColor").SetAsInteger(Row.ForegroundColor);
        Materials.FieldByName("BackgroundColor").SetAsInteger(Row.BackgroundColor);
        Materials.FieldByName("Slice").SetAsInteger(Row.Slice);
    }
    Materials.FieldByName("Visible").SetAsBoolean(Row.Visible);
}

} // namespace

void LoadMaterialTable(vcl::TClientDataSet& Materials, IUserDataSvr& UserData) {
    Materials.Close();
    for (int32_t t = 0; t < MaterialTypeCount; ++t)
        Materials.AppendData(UserData.Get3DEntMaterial(MaterialUserID, t), true);
}

bool SelectMaterialRow(vcl::TClientDataSet& Materials, int32_t EntType) {
    if (!Materials.Active() || !Materials.FindField("EntId")) return false;
    Materials.SetFiltered(false);
    Materials.SetFilter("EntId = " + std::to_string(EntType));
    Materials.SetFiltered(true);
    if (Materials.IsEmpty()) return false;
    Materials.First();
    return true;
}

void AddDefaultMaterialRow(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType) {
    const TMaterialRow d;
    UnfilterOnExit unfilter{Materials};
    // The row is filled before the host is asked, so a table that cannot hold it raises before the host
    // stores anything; it is posted only once the host has stored its own.
    Materials.SetFiltered(false);
    Materials.Append();
    Materials.FieldByName("UserId").SetAsInteger(MaterialUserID);
    Materials.FieldByName("EntId").SetAsInteger(EntType);
    SetMaterialValues(Materials, d, false);
    WideString err;
    const bool stored = UserData.Add3DEntMaterial(MaterialUserID, EntType, d.MaterialId, d.ForegroundColor,
                                                  d.BackgroundColor, d.Slice, d.Visible, err);
    CheckHostAnswer(stored, "Add3DEntMaterial", err);
    Materials.Post();
    // The host holds the row now; the table mirrors the host and keeps no change log of its own.
    Materials.MergeChangeLog();
}

namespace {

// Update3DEntMaterial with Sent; then the type's row, when the table has one, takes Kept: all four values
// and the visibility, or the visibility alone. The row is put in edit state before the call and posted only
// once the host has stored the change.
void UpdateMaterial(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType,
                    const TMaterialRow& Sent, const TMaterialRow& Kept, bool VisibleOnly) {
    UnfilterOnExit unfilter{Materials};
    const bool hasRow = SelectMaterialRow(Materials, EntType);
    if (hasRow) {
        Materials.Edit();
        SetMaterialValues(Materials, Kept, VisibleOnly);
    }
    WideString err;
    const bool stored =
        UserData.Update3DEntMaterial(MaterialUserID, EntType, Sent.MaterialId, Sent.ForegroundColor,
                                     Sent.BackgroundColor, Sent.Slice, Sent.Visible, err);
    CheckHostAnswer(stored, "Update3DEntMaterial", err);
    if (hasRow) {
        Materials.Post();
        Materials.MergeChangeLog();
    }
}

} // namespace

void UpdateMaterialRow(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType,
                       const TMaterialRow& Row) {
    UpdateMaterial(Materials, UserData, EntType, Row, Row, false);
}

void UpdateMaterialVisible(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType,
                           bool Visible) {
    TMaterialRow row;
    row.Visible = Visible;
    UpdateMaterial(Materials, UserData, EntType, {-1, 0, 0, 0, Visible}, row, true);
}

} // namespace rebarscope
