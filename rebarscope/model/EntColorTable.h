// The colour table: the viewer's in-memory copy of the user's element colour packet, its lookup by entity
// type and display type, the background colour, the colouring of scene objects with a looked-up colour and
// the write-back of changed colours; and the calls that keep the material rows of the user data server and
// the viewer's material table in step.
//
// A user-data call that answers False did not store the change: it raises EHostRefused before the local
// table changes, so the viewer never shows as saved what the host refused.
#pragma once

#include <cstdint>
#include <string>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/Graphics.h"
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

// The user data server answered False: the change was not stored. Message is the host's error text, or a
// text naming the call when the host gave none.
class EHostRefused : public vcl::Exception {
public:
    EHostRefused(std::string ACall, std::string AMessage)
        : vcl::Exception(std::move(AMessage)), Call(std::move(ACall)) {}
    std::string Call; // the user-data operation, e.g. "Update3DEntColor"
};

// Raises EHostRefused for a False answer of Call, with the host's ErrMsg.
void CheckHostAnswer(bool Answer, const char* Call, const WideString& ErrMsg = WideString());

// Sends the table's change log to the host as one change packet (Update3DEntColor for UserID) and, once
// the host has stored it, merges the log so the table holds the new colours with nothing pending. Nothing
// is sent when nothing changed; the answer says whether a packet went. When the call fails or is refused
// the log stays as it was, so the changes can be sent again.
bool WriteBackColors(vcl::TClientDataSet& Table, IUserDataSvr& UserData, int32_t UserID);

// Material rows. They are read and written for user 0, one row per entity type.
inline constexpr int32_t MaterialUserID = 0;
inline constexpr int32_t MaterialTypeCount = 256;

// The four values of a material row beside its keys; the defaults are those of a type that had no row.
struct TMaterialRow {
    int32_t MaterialId = 0;
    int32_t ForegroundColor = 0xFFFFFF;
    int32_t BackgroundColor = vcl::clWindow;
    int32_t Slice = 100;
    bool Visible = true;
};

// Empties Materials and appends the host's packet of every entity type 0 to 255, in turn.
void LoadMaterialTable(vcl::TClientDataSet& Materials, IUserDataSvr& UserData);
// Filters Materials on the type ("EntId = n") and answers whether it has a row. The filter stays on;
// the calls below switch it off before they return.
bool SelectMaterialRow(vcl::TClientDataSet& Materials, int32_t EntType);
// The host and then the table get the default row of EntType (Add3DEntMaterial).
void AddDefaultMaterialRow(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType);
// Update3DEntMaterial with all four values and the visibility; then the type's row, when the table has
// one, takes them.
void UpdateMaterialRow(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType,
                       const TMaterialRow& Row);
// Update3DEntMaterial with material -1, colours 0 and fineness 0, which the host reads as "the visibility
// only"; then only Visible of the type's row changes in the table.
void UpdateMaterialVisible(vcl::TClientDataSet& Materials, IUserDataSvr& UserData, int32_t EntType,
                           bool Visible);

} // namespace rebarscope
