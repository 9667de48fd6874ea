// The element materials: the material table, its four properties and its application to the scene.
#include "rebarscope/viewer/ObjectMaterial.h"

#include <array>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/SysUtils.h"
#include "rebarscope/viewer/SupportDir.h"

namespace rebarscope {

namespace {

// Holds the material rows of the entity types in one client table, moves a row between that table
// and four property records, and applies the rows to the scene objects. The table is also the
// cursor: SelectMaterialRow filters it to one type, so whoever calls it has to lift the filter
// again before other code uses the table. LoadType fills the property values, SetValue edits them
// and SaveType sends them out, so the type saved must be the type loaded last. The index in the
// name array is the material's number and feeds both the pick list and the texture file names.
constexpr std::array<const char*, MaterialCount> MaterialNames = {
    "无材质", "苍白大理石", "灰色大理石", "普通石",   "沙砾",     "水泥",   "水色大理石", "细文木",
    "浮雕",   "浮雕文饰",   "钢铁",       "瓦片1",    "瓦片2",    "瓦片3",  "瓦片4",      "海棉",
    "红砖墙", "花纹木",     "混凝土粗",   "混凝土细", "混凝土中", "拉毛",   "抹灰",       "排石",
    "砂质1",  "砂质2",      "石膏灰",     "玄武岩粗", "玄武岩细", "云母岩", "杂色砖墙",   "砖墙粗",
};

// The separator goes before every entry but the first, giving "0:无材质", a carriage return,
// "1:苍白大理石" and so on, with nothing after entry 31.
std::string BuildPickList() {
    std::string s;
    for (int32_t i = 0; i < MaterialCount; ++i) {
        if (i > 0) s += '\r';
        s += std::to_string(i) + ":" + MaterialNames[static_cast<size_t>(i)];
    }
    return s;
}

// The field, caption, kind and default of each property, in order.
struct TPropDef {
    const char* Field;
    const char* Caption;
    uint8_t Kind;
};
// The order matters: the position becomes the property's Id, position 0 gets the pick list, and
// SaveType hands the values on by position. Field must be a column name of the material table, as
// LoadType reads by it.
constexpr std::array<TPropDef, 4> PropDefs = {{
    {"MaterialId", "材质", 1},
    {"ForegroundColor", "前景色", 7},
    {"BackgroundColor", "后景色", 7},
    {"Slice", "细度", 0},
}};

// Visible and texture switch of one object and, depth first, of its children. A grouping object keeps
// its own visibility: only what it holds follows the row.
void ApplyRow(glscene::TGLBaseSceneObject* Obj, bool Visible, bool TextureOn) {
    if (!dynamic_cast<glscene::TGLDummyCube*>(Obj)) {
        Obj->Visible = Visible;
        // A hidden object keeps its texture switch as it was; it is set again when the object is
        // next applied as visible.
        if (Obj->Visible)
            if (auto* custom = dynamic_cast<glscene::TGLCustomSceneObject*>(Obj))
                custom->EditMaterial()->Texture.Enabled = TextureOn;
    }
    for (int32_t i = 0; i < Obj->Count(); ++i)
        ApplyRow(Obj->Children(i), Visible, TextureOn);
}

// Switches the table's filter off however the operation ends.
struct UnfilterOnExit {
    vcl::TClientDataSet& Table;
    ~UnfilterOnExit() { Table.SetFiltered(false); }
};

} // namespace

const std::string MaterialPickList = BuildPickList();
const std::string NoMaterialFileName = std::string(MaterialNames[0]) + ".bmp";

std::string MaterialFileName(const std::string& MaterialId) {
    // The comparison is between texts, not numbers: "10" matches at i = 10, while "010" matches
    // nothing and gives an empty name.
    for (int32_t i = 0; i < MaterialCount; ++i)
        if (vcl::SameText(std::to_string(i), MaterialId))
            return std::string(MaterialNames[static_cast<size_t>(i)]) + ".bmp";
    return std::string();
}

TMaterialProp::TMaterialProp(ComPtr<IUserDataSvr> AUserDataSvr, int32_t /*AUserID*/,
                             ComPtr<IEntGroupDicts> AEntGroupDicts, T3DFloorObjects* AFloorObjects)
    : UserDataSvr(std::move(AUserDataSvr)), UserID(MaterialUserID), EntGroupDicts(std::move(AEntGroupDicts)),
      FloorObjects(AFloorObjects) {
    BuildProps();
    try {
        LoadAll();
    } catch (...) {
        // When the constructor raises, the destructor does not run, so the records must be freed
        // here.
        FreeProps();
        throw;
    }
}

TMaterialProp::~TMaterialProp() {
    Materials.Close();
    FreeProps();
}

void TMaterialProp::FreeProps() {
    // The records are deleted one by one before the list is cleared. Clearing also makes a second
    // call harmless, which BuildProps relies on when it starts by freeing.
    for (int32_t i = 0; i < Props.Count(); ++i)
        delete Props.Objects(i);
    Props.Clear();
}

HRESULT TMaterialProp::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // The cast picks the IProp part of the object, whose address may differ from that of the
    // object itself.
    if (iid == IProp::uuid) {
        *object = static_cast<IProp*>(this);
        return S_OK;
    }
    return TQuartoInterfacedObject::QueryInterface(iid, object);
}

void TMaterialProp::BuildProps() {
    FreeProps();
    for (size_t i = 0; i < PropDefs.size(); ++i) {
        auto* rec = new TPropRecord;
        TPropInfo& p = rec->Info;
        p.Id = static_cast<uint16_t>(i);
        p.Caption = PropDefs[i].Caption;
        p.Extra = 2;
        p.Kind = PropDefs[i].Kind;
        // SetValue does not test this flag; it matters to a caller that reads it through
        // GetPropInfo.
        p.ReadOnly = i == 0;
        p.Level = 0;
        p.Shown = true;
        p.PickList = i == 0 ? MaterialPickList : std::string();
        p.NameColor = 0;
        p.Expanded = true;
        Props.AddObject(PropDefs[i].Field, rec);
    }
}

TPropInfo& TMaterialProp::Prop(int32_t Index) {
    // An index out of range raises in the string list. SetValue and CheckValue test the index
    // first and answer false instead.
    return static_cast<TPropRecord*>(Props.Objects(Index))->Info;
}

int32_t TMaterialProp::GetCount() {
    return Props.Count();
}

void TMaterialProp::GetPropInfo(int32_t Index, TPropInfo& Info) {
    Info = Prop(Index);
}

bool TMaterialProp::SetValue(int32_t Index, const std::string& Value) {
    if (!IsPropIndex(Index)) return false;
    // The text is kept unchecked and in memory only; it is converted and sent when SaveType runs.
    Prop(Index).Value = Value;
    return true;
}

bool TMaterialProp::CheckValue(int32_t Index, const std::string& Value, std::string& /*ErrMsg*/) {
    if (!IsPropIndex(Index)) return false;
    const std::string v = vcl::Trim(Value);
    int32_t n = 0;
    // Blank passes because SaveType puts the default in its place; " 7 " passes after trimming,
    // "1.5" does not.
    return v.empty() || vcl::TryStrToInt(v, n);
}

void TMaterialProp::EditProp(int32_t /*Index*/) {}

uint8_t TMaterialProp::GetLevel(int32_t Index) {
    return Prop(Index).Level;
}

void TMaterialProp::SetExpanded(int32_t /*Index*/, bool /*Value*/) {}

void TMaterialProp::LoadAll() {
    LoadMaterialTable(Materials, *UserDataSvr);
}

void TMaterialProp::Apply(T3DFloorObjects* AFloorObjects, bool ForceVisible) {
    if (AFloorObjects) FloorObjects = AFloorObjects;
    const std::string folder = GetMaterialDir();
    if (OnProgressStart) OnProgressStart(Total);
    int32_t count = 0;
    try {
        ApplyRows(ForceVisible, folder, count);
    } catch (...) {
        EndApply();
        throw;
    }
    EndApply();
}

void TMaterialProp::EndApply() {
    // The filter is lifted before the end is announced, so a handler that uses the table sees all
    // its rows.
    Materials.SetFiltered(false);
    if (OnProgressEnd) OnProgressEnd();
}

void TMaterialProp::ApplyRows(bool ForceVisible, const std::string& Folder, int32_t& Count) {
    for (int32_t t = 0; t < MaterialTypeCount; ++t) {
        // A type without a row leaves its objects untouched. The filter may stay on between
        // rounds, since the next selection replaces it and EndApply removes it.
        if (!SelectMaterialRow(Materials, t)) continue;
        // An unknown number such as 99 gives an empty name. That differs from material 0's name,
        // so the texture is switched on below.
        const std::string name = MaterialFileName(Materials.FieldByName("MaterialId").AsString());
        const bool visible = Materials.FieldByName("Visible").AsBoolean() || ForceVisible;
        // Only the switch follows the file: no image is loaded from it. Without material 0's file the
        // texture is off; any other material, found or not, switches it on.
        const bool textureOn = FileExists(Folder + name) || !vcl::SameText(name, NoMaterialFileName);
        if (!FloorObjects) continue;
        for (int32_t f = 0; f < FloorObjects->GetCount(); ++f) {
            // Floors are walked by position but addressed by number, hence the step through
            // GetFloorNo.
            T3DObjects* objs = FloorObjects->GetObjects(FloorObjects->GetFloorNo(f), static_cast<uint8_t>(t));
            if (!objs) continue;
            for (int32_t i = 0; i < objs->GetCount(); ++i) {
                ApplyRow(objs->Items(i), visible, textureOn);
                // The count runs on across types and floors and takes in top-level objects only,
                // not the children ApplyRow reaches.
                ++Count;
                if (OnSetProgress) OnSetProgress(Count);
            }
        }
    }
}

namespace {

int32_t TypeOfNode(const vcl::TTreeNode* Node) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(Node->Data));
}

// The node's tick through its tree's full path; a node of another kind of tree takes the state alone.
void SetTick(vcl::TTreeNode* Node, bool Checked) {
    const TRichCheckState s = Checked ? rcChecked : rcUnchecked;
    if (auto* tree = dynamic_cast<TRichTreeView*>(Node->TreeView()))
        tree->SetNodeState(Node, s);
    else if (auto* rich = dynamic_cast<TRichTreeNode*>(Node))
        rich->SetCheckState(s);
}

} // namespace

void TMaterialProp::FillTree(TRichTreeView* Tree) {
    if (!Tree || !EntGroupDicts) return;
    vcl::TTreeNode* root = nullptr;
    EntGroupDicts->FillEntTypeTree(Tree, root, true, 0, -1, 0, "所有构件");
}

void TMaterialProp::SetTreeChecks(TRichTreeView* Tree) {
    if (!Tree) return;
    for (int32_t i = 0; i < Tree->Items().Count(); ++i) {
        vcl::TTreeNode* node = Tree->Items().Item(i);
        if (node->Level() != 1) continue;
        // Declared outside the inner block because the value has to outlast the guard that lifts
        // the filter.
        bool visible = false;
        {
            UnfilterOnExit unfilter{Materials};
            if (!SelectMaterialRow(Materials, TypeOfNode(node))) continue;
            visible = Materials.FieldByName("Visible").AsBoolean();
        }
        // The table is unfiltered again before the tree's handlers run: they may write rows themselves.
        Tree->SetNodeState(node, visible ? rcChecked : rcUnchecked);
    }
}

void TMaterialProp::LoadNode(vcl::TTreeNode* Node) {
    if (!Node) return;
    // LoadType finishes, filter lifted, before the tick is set, because setting it may run the
    // tree's handlers. Pass a type node: a root would be loaded as type 0 and given a row.
    SetTick(Node, LoadType(TypeOfNode(Node)));
}

void TMaterialProp::SaveNode(vcl::TTreeNode* Node) {
    if (!Node || TypeOfNode(Node) == 0) return;
    bool visible = false;
    if (auto* tree = dynamic_cast<TRichTreeView*>(Node->TreeView()))
        visible = tree->IsNodeChecked(Node);
    else if (auto* rich = dynamic_cast<TRichTreeNode*>(Node))
        visible = rich->CheckState() == rcChecked;
    SaveType(TypeOfNode(Node), visible);
}

bool TMaterialProp::LoadType(int32_t EntType) {
    UnfilterOnExit unfilter{Materials};
    // A missing row is added and then selected again; a second miss raises rather than reading
    // fields of no row.
    if (!SelectMaterialRow(Materials, EntType)) {
        AddDefaultMaterialRow(Materials, *UserDataSvr, EntType);
        if (!SelectMaterialRow(Materials, EntType))
            throw vcl::EDatabaseError("the material table holds no row of type " + std::to_string(EntType));
    }
    for (int32_t i = 0; i < Props.Count(); ++i)
        Prop(i).Value = Materials.FieldByName(Props.Strings(i)).AsString();
    // The answer is read before the guard's destructor lifts the filter, so it comes from the
    // selected row.
    return Materials.FieldByName("Visible").AsBoolean();
}

void TMaterialProp::SaveType(int32_t EntType, bool Visible) {
    const TMaterialRow defaults;
    const std::array<int32_t, 4> fallback = {defaults.MaterialId, defaults.ForegroundColor,
                                             defaults.BackgroundColor, defaults.Slice};
    std::array<int32_t, 4> v = fallback;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string text = vcl::Trim(Prop(static_cast<int32_t>(i)).Value);
        // With the texts "10", " 255 ", "" and "", the first two become 10 and 255 and the last
        // two keep their defaults. All four are converted before the update, so a bad one stops
        // the save before the host is called.
        if (!text.empty()) v[i] = vcl::StrToInt(text);
    }
    UpdateMaterialRow(Materials, *UserDataSvr, EntType, {v[0], v[1], v[2], v[3], Visible});
}

void TMaterialProp::SetVisible(int32_t EntType, bool Visible) {
    // The four property values play no part here, so the type need not be loaded first.
    UpdateMaterialVisible(Materials, *UserDataSvr, EntType, Visible);
}

} // namespace rebarscope
