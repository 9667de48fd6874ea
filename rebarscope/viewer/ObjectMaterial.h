// The element materials: the host's material rows of every entity type held in one table, the rows of one
// type shown as four editable properties, the check marks of the entity-type tree kept in step with the
// rows' visibility, every change written back to the host's user data server, and the rows applied to the
// scene: each type's objects shown or hidden and their material's texture switched on or off.
//
// The host is asked first: a call that fails or answers False raises before the table changes, so the
// table never holds what the host did not store.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/DBClient.h"
#include "rebarscope/controls/RichTreeView.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/model/DataSvr_TLB.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/EntGroupDictsIntf.h"
#include "rebarscope/model/PropIntf.h"
#include "rebarscope/model/QuartoInterfacedObj.h"

namespace rebarscope {

// The built-in materials, one "number:name" line each, separated by carriage returns: the pick list of
// the material property. Material 0 is no material and has no texture.
extern const std::string MaterialPickList;
inline constexpr int32_t MaterialCount = 32;
// The texture file name of a material given as text ("10" gives "钢铁.bmp"): the name of the line whose
// number part equals the text (letter case ignored), followed by ".bmp"; empty when no line matches.
std::string MaterialFileName(const std::string& MaterialId);
// The name of material 0's texture, whose absence switches textures off.
extern const std::string NoMaterialFileName;

// One property record, the object of a line of TMaterialProp::Props.
class TPropRecord : public vcl::TObject {
public:
    TPropInfo Info;
};

class TMaterialProp : public TQuartoInterfacedObject, public IProp {
public:
    // Keeps the host's servers and the floor objects (not owned); UserID is 0 whatever is passed, as every
    // material row belongs to user 0. Builds the four properties and loads every type's rows; a failing
    // host call raises out of the constructor.
    TMaterialProp(ComPtr<IUserDataSvr> AUserDataSvr, int32_t AUserID, ComPtr<IEntGroupDicts> AEntGroupDicts,
                  T3DFloorObjects* AFloorObjects);
    ~TMaterialProp() override;
    TMaterialProp(const TMaterialProp&) = delete;
    TMaterialProp& operator=(const TMaterialProp&) = delete;

    // Offers IProp beside the basic interface; no reference counting.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override { return TQuartoInterfacedObject::AddRef(); }
    uint32_t Release() override { return TQuartoInterfacedObject::Release(); }

    // IProp.
    int32_t GetCount() override;
    // Raises vcl::EStringListError for an index outside the properties.
    void GetPropInfo(int32_t Index, TPropInfo& Info) override;
    bool SetValue(int32_t Index, const std::string& Value) override;
    // True for a property's index and a value that is blank or an integer; ErrMsg stays as it is.
    bool CheckValue(int32_t Index, const std::string& Value, std::string& ErrMsg) override;
    void EditProp(int32_t Index) override;
    uint8_t GetLevel(int32_t Index) override;
    void SetExpanded(int32_t Index, bool Value) override;

    // The four properties with their captions, kinds and empty values.
    void BuildProps();
    // Empties the table and appends the host's packet of every entity type 0 to 255.
    void LoadAll();
    // Applies every row to the scene objects of its type on every floor held: Visible (or ForceVisible)
    // shows or hides them, and their material's texture is switched on unless material 0's texture is
    // missing. A nil AFloorObjects keeps the floor objects held. OnProgressStart (Total) comes first,
    // OnSetProgress after each top-level object, OnProgressEnd last, also when a step raises.
    void Apply(T3DFloorObjects* AFloorObjects, bool ForceVisible);

    // The host fills the tree with its entity groups under the root "所有构件"; each level-1 node carries
    // its entity type. Nothing without the group dictionary.
    void FillTree(TRichTreeView* Tree);
    // Ticks every level-1 node whose type's row is visible and unticks those whose row is hidden, through
    // the tree's full path (its query, propagation and OnStateChanged); nodes of types without a row stay.
    void SetTreeChecks(TRichTreeView* Tree);
    // The node's type becomes the current one of the four properties, and the node's tick follows its
    // row's visibility (a type without a row gets the default row first).
    void LoadNode(vcl::TTreeNode* Node);
    // The four values and the node's tick (grey is not ticked) go to the host and the table; nothing for
    // nil or for a node of type 0 (the root).
    void SaveNode(vcl::TTreeNode* Node);

    // The type's row as the current values of the four properties; a type without a row first gets the
    // default row at the host and in the table. Answers the row's visibility.
    bool LoadType(int32_t EntType);
    // Sends the four property values (blank ones as their defaults) and Visible to the host, then into the
    // type's row. A value that is not an integer raises vcl::EConvertError before anything is sent.
    void SaveType(int32_t EntType, bool Visible);
    // Changes only the visibility of one type, at the host and then in its row.
    void SetVisible(int32_t EntType, bool Visible);

    ComPtr<IUserDataSvr> UserDataSvr;
    int32_t UserID = 0;
    ComPtr<IEntGroupDicts> EntGroupDicts;
    // One line per property, the material packet's field name, with its TPropRecord (owned).
    vcl::TStringList Props;
    vcl::TClientDataSet Materials;
    T3DFloorObjects* FloorObjects = nullptr;
    // Announced when applying starts; the viewer sets the number of children of the scene root.
    int32_t Total = 0;

    std::function<void(int32_t)> OnProgressStart;
    std::function<void()> OnProgressEnd;
    std::function<int32_t()> OnGetProgress; // held for the viewer
    std::function<void(int32_t)> OnSetProgress;

private:
    TPropInfo& Prop(int32_t Index);
    bool IsPropIndex(int32_t Index) const { return Index >= 0 && Index < Props.Count(); }
    void FreeProps();
    void ApplyRows(bool ForceVisible, const std::string& Folder, int32_t& Count);
    void EndApply();
};

} // namespace rebarscope
