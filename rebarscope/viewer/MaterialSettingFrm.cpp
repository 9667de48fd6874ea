// The entity-type dialog.
#include "rebarscope/viewer/MaterialSettingFrm.h"

#include "rebarscope/geometry/UIUtils.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/viewer/FormLayout.h"
#include "rebarscope/viewer/Icons.h"

namespace rebarscope {

// Builds the entity-type dialog in code, fills its tree from the material manager when the form is
// shown, and turns ticks into visibility writes. A tick enters through tvEntTreeStateChanged, is
// passed down to the types by SetStateDeep and then runs the same save-and-load step as a change
// of selection. The grid shows the manager's current property values through IProp, so a node has
// to be loaded before the grid is refreshed. The manager is borrowed and must stay alive while the
// dialog is in use; the handlers that need it test it for null. The scene itself waits for
// btOkClick, which calls Apply.
TMaterialSettingForm* MaterialSettingForm = nullptr;

namespace {

// The node's Data pointer holds the type number itself, not an address: the pointer value 5 means
// type 5, and nothing may be dereferenced.
int32_t EntTypeOf(const vcl::TTreeNode* Node) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(Node->Data));
}

// The visibility of a type without a row has nothing at the host to change: the type gets its default row
// first, as selecting its node gives it one, so that a tick of the root reaches every type.
void SetTypeVisible(TMaterialProp& Prop, int32_t EntType, bool Visible) {
    // SelectMaterialRow leaves the table filtered to this type, so its answer is kept first and
    // the filter is lifted before a row is added or changed.
    const bool hasRow = SelectMaterialRow(Prop.Materials, EntType);
    Prop.Materials.SetFiltered(false);
    if (!hasRow) AddDefaultMaterialRow(Prop.Materials, *Prop.UserDataSvr, EntType);
    Prop.SetVisible(EntType, Visible);
}

} // namespace

TMaterialSettingForm::TMaterialSettingForm(vcl::TComponent* AOwner, TMaterialProp* AMaterialProp)
    : vcl::TForm(AOwner), MaterialProp(AMaterialProp) {
    SetCaption("选择构件类型 ");
    Position = vcl::TPosition::poScreenCenter; // one screen: the desktop's centre
    BorderIcons = {vcl::biSystemMenu};
    SetBounds(0, 0, 309, 455);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    acMain = new vcl::TActionList(this);
    acExpandAll = new vcl::TAction(this);
    acExpandAll->SetCaption("全部展开");
    acExpandAll->SetActionList(acMain);
    acUnExpandAll = new vcl::TAction(this);
    acUnExpandAll->SetCaption("全部折叠");
    acUnExpandAll->SetActionList(acMain);
    TBPopupMenu1 = new vcl::TPopupMenu(this);
    for (vcl::TAction* a : {acExpandAll, acUnExpandAll}) {
        auto* item = new vcl::TMenuItem(this);
        item->SetAction(a);
        TBPopupMenu1->Items()->Add(item);
    }

    // The bottom panel with the hint and the button; a 3-pixel gap above it; the tree takes the rest
    // right of a gap at the left edge, where the splitters lie.
    const int32_t w = ClientWidth(), h = ClientHeight();
    // With a client height of 400 the panel starts at 356, and the tree's height of 353 ends three
    // pixels above it.
    Panel1 = Place<vcl::TPanel>(this, 0, h - 44, w, 44);
    Panel1->BevelOuter = vcl::TPanelBevel::bvNone;
    lbHint = Place<vcl::TLabel>(Panel1, 16, 8, 140, 12);
    lbHint->SetCaption("打勾选择要显示的构件");
    btOk = Place<vcl::TButton>(Panel1, w - 107, 10, 75, 25);
    btOk->SetCaption("设置(&S)");
    btOk->ModalResult = vcl::mrOk;

    tvEntTree = Place<TRichTreeView>(this, 3, 0, w - 3, h - 47);
    tvEntTree->SetCheckboxes(true);
    tvEntTree->SetAllowGrayed(true);
    tvEntTree->SetAuto3DCheck(true);
    tvEntTree->HideSelection = false;
    tvEntTree->SetIndent(19);
    if (IconsForm) tvEntTree->SetImages(IconsForm->ilEntType);
    tvEntTree->PopupMenu = TBPopupMenu1;

    Panel2 = Place<vcl::TPanel>(this, 3, 0, w - 3, h - 47);
    Panel2->PopupMenu = TBPopupMenu1;
    Panel2->SetVisible(false);

    tvEntTree->OnChanging = [this](vcl::TObject* s, vcl::TTreeNode* n, bool& a) {
        tvEntTreeChanging(s, n, a);
    };
    tvEntTree->OnStateChanged = [this](vcl::TObject* s, vcl::TTreeNode* n) { tvEntTreeStateChanged(s, n); };
    acExpandAll->OnExecute = [this](vcl::TObject* s) { acExpandAllExecute(s); };
    acUnExpandAll->OnExecute = [this](vcl::TObject* s) { acUnExpandAllExecute(s); };
    btOk->OnClick = [this](vcl::TObject* s) { btOkClick(s); };
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnDestroy = [this](vcl::TObject* s) { FormDestroy(s); };
    // FormCreate puts the property grid on Panel2, so it is called once the controls exist.
    FormCreate(this);
    MaterialSettingForm = this;
}

TMaterialSettingForm::~TMaterialSettingForm() {
    PropGrid.reset();
    // If a later dialog has taken over the global pointer, that pointer must survive this
    // destructor.
    if (MaterialSettingForm == this) MaterialSettingForm = nullptr;
}

void TMaterialSettingForm::FormCreate(vcl::TObject*) {
    PropGrid = std::make_unique<TPropGrid>(Panel2);
    if (MaterialProp) PropGrid->SetProp(ComPtr<IProp>(static_cast<IProp*>(MaterialProp)));
}

void TMaterialSettingForm::FormDestroy(vcl::TObject*) {
    // The grid lives on the panel: it goes while the form's controls still exist.
    PropGrid.reset();
}

void TMaterialSettingForm::FormShow(vcl::TObject*) {
    // Selection changes made while the tree is filled must not run tvEntTreeChanging.
    // OnStateChanged stays attached, so ticks set by SetTreeChecks still reach
    // tvEntTreeStateChanged.
    tvEntTree->OnChanging = nullptr;
    if (MaterialProp) {
        MaterialProp->FillTree(tvEntTree);
        tvEntTree->FullExpand();
        MaterialProp->SetTreeChecks(tvEntTree);
        // Item 0 is the root, so a first type node needs at least two items.
        if (tvEntTree->Items().Count() > 1) {
            vcl::TTreeNode* first = tvEntTree->Items().Item(1);
            tvEntTree->SetSelected(first);
            // With OnChanging detached, selecting the node loads nothing, so its row is loaded
            // here.
            MaterialProp->LoadNode(first);
        }
    }
    tvEntTree->SetTopRow(0);
    tvEntTree->OnChanging = [this](vcl::TObject* s, vcl::TTreeNode* n, bool& a) {
        tvEntTreeChanging(s, n, a);
    };
}

void TMaterialSettingForm::tvEntTreeChanging(vcl::TObject*, vcl::TTreeNode* Node, bool&) {
    if (!MaterialProp) return;
    // The selection has not moved yet, so this is the node being left. The root, at level 0,
    // stands for no single type and is not saved.
    vcl::TTreeNode* current = tvEntTree->Selected();
    if (current && current->Level() == 1) MaterialProp->SaveNode(current);
    if (Node && Node->Level() == 1) {
        PropGrid->SetReadOnly(false);
        MaterialProp->LoadNode(Node);
    } else {
        // The root has no row of its own, so the values left in the grid must not be edited.
        PropGrid->SetReadOnly(true);
    }
    // LoadNode changes the values behind the grid's back; the grid has to read them again.
    PropGrid->Refresh();
}

void TMaterialSettingForm::tvEntTreeStateChanged(vcl::TObject*, vcl::TTreeNode* Node) {
    if (!Node) return;
    const bool checked = tvEntTree->IsNodeChecked(Node);
    SetStateDeep(Node, checked);
    bool allow = true;
    tvEntTreeChanging(nullptr, Node, allow);
    tvEntTree->SetSelected(Node);
}

void TMaterialSettingForm::SetStateDeep(vcl::TTreeNode* Node, bool Checked) {
    const TRichCheckState state = Checked ? rcChecked : rcUnchecked;
    // Between Begin and End the ticks set here raise no state event; otherwise they would lead
    // back into this method through tvEntTreeStateChanged.
    tvEntTree->BeginStateUpdate();
    try {
        tvEntTree->SetNodeState(Node, state);
        if (Node->Level() == 0) {
            for (vcl::TTreeNode* child = Node->GetFirstChild(); child; child = child->GetNextSibling()) {
                tvEntTree->SetNodeState(child, state);
                // Each type is a host call of its own. If one raises, the types before it keep
                // their new visibility.
                if (MaterialProp) SetTypeVisible(*MaterialProp, EntTypeOf(child), Checked);
            }
        } else if (Node->Level() == 1 && MaterialProp) {
            SetTypeVisible(*MaterialProp, EntTypeOf(Node), Checked);
        }
    } catch (...) {
        // The pair must be closed on failure too, or the tree would stay silent afterwards.
        tvEntTree->EndStateUpdate();
        throw;
    }
    tvEntTree->EndStateUpdate();
}

void TMaterialSettingForm::btOkClick(vcl::TObject*) {
    // A null argument keeps the floor objects the manager already holds, and false lets the rows
    // decide the visibility.
    if (MaterialProp) MaterialProp->Apply(nullptr, false);
}

void TMaterialSettingForm::FormCloseQuery(vcl::TObject*, bool& CanClose) {
    CanClose = PropGrid->ConfirmEdit();
}

void TMaterialSettingForm::acExpandAllExecute(vcl::TObject*) {
    ExpandTreeToLevel(tvEntTree, -1);
}

void TMaterialSettingForm::acUnExpandAllExecute(vcl::TObject*) {
    ExpandTreeToLevel(tvEntTree, 1);
}

} // namespace rebarscope
