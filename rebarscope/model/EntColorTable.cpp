// The colour table's lookups and the painting of scene objects.
#include "rebarscope/model/EntColorTable.h"

#include <cstdio>

#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLSceneViewer.h"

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

void PaintSceneObject(glscene::TGLBaseSceneObject* Obj, int32_t Color) {
    if (!Obj) return;
    const glscene::TColorVector c = glscene::ResolveColor(Color);
    if (auto* line = dynamic_cast<glscene::TGLLines*>(Obj))
        line->LineColor = c;
    else if (auto* custom = dynamic_cast<glscene::TGLCustomSceneObject*>(Obj))
        custom->Material.FrontProperties.Emission = c;
    for (int32_t i = 0; i < Obj->Count(); ++i)
        PaintSceneObject(Obj->Children(i), Color);
}

} // namespace rebarscope
