// The colour table: the viewer's in-memory copy of the user's element colour packet, its lookup by entity
// type and display type, the background colour, and the colouring of scene objects with a looked-up colour.
#pragma once

#include <cstdint>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/DBClient.h"
#include "rebarscope/model/DataSvr_TLB.h"

namespace rebarscope {

// The entity type and display type of the background row.
inline constexpr int32_t BackgroundEntType = 65;
inline constexpr int32_t BackgroundDispType = 1;
// The desktop's system colour, the background when the table has no background row.
inline constexpr int32_t clBackground = static_cast<int32_t>(0xFF000001);

// Takes the packet the user data server holds for UserID as the table's data. A failing call raises.
void LoadColorTable(vcl::TClientDataSet& Table, IUserDataSvr& UserData, int32_t UserID);

// EntColor of the first row with that pair, or Default when no row has it. The table is left filtered on
// the pair; whoever walks the whole table afterwards switches the filter off first.
int32_t LookupColor(vcl::TClientDataSet& Table, int32_t EntType, int32_t DispType, int32_t Default);
// The colour of an element pair; -1 when there is none.
int32_t GetEntColor(vcl::TClientDataSet& Table, int32_t EntType, int32_t DispType);
// The colour of the (65, 1) row, or the desktop's system colour.
int32_t GetBackgroundColor(vcl::TClientDataSet& Table);

// Colours Obj and its children, depth first, with a Windows colour value (a system colour is resolved
// first): a line takes it as its line colour, any other object with a material as the emission of its
// material's front face.
void PaintSceneObject(glscene::TGLBaseSceneObject* Obj, int32_t Color);

} // namespace rebarscope
