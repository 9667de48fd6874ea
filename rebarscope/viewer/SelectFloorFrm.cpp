// The floor selection dialog.
#include "rebarscope/viewer/SelectFloorFrm.h"

#include "platform/win32/Com.h"
#include "rebarscope/viewer/FormLayout.h"
#include "rebarscope/viewer/Icons.h"

namespace rebarscope {

// Lets the user pick floors in a modal dialog and hands the picks back as identifier text in the
// caller's list. Execute creates the form, gives it the host's floors and the list, fills the tree
// and blocks in ShowModal. Each tree node carries its floor's identifier in its data pointer, so
// the OK handler reads the picks from the nodes without asking the host again. The current-floor
// box decides which source counts: the host's current floor or the ticked nodes.
TSelectFloorForm* SelectFloorForm = nullptr;

namespace {

// The identifier itself is stored in the pointer's bits, so nothing is allocated or freed, and the
// pointer must never be dereferenced. FloorIdOf reverses the cast; negative identifiers survive
// too, -1 coming back as -1.
void* FloorData(int32_t Id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(Id));
}

} // namespace

int32_t FloorIdOf(const vcl::TTreeNode* Node) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(Node->Data));
}

TSelectFloorForm::TSelectFloorForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetCaption("请选择要显示的楼层");
    Position = vcl::TPosition::poScreenCenter;
    BorderStyle = vcl::TFormBorderStyle::bsSingle;
    BorderIcons = {vcl::biSystemMenu};
    SetBounds(0, 0, 312, 342);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    // The buttons and the check box sit along the bottom of the client area; the tree takes the rest.
    const int32_t w = ClientWidth(), h = ClientHeight();
    // Stacked upwards from the bottom edge: with a client height of 310 the buttons start at 279,
    // the line at 273, the box at 251 and the select buttons at 220. The tree then runs from 24 to
    // 214, six pixels above them.
    const int32_t buttonsTop = h - 31, lineTop = buttonsTop - 6, boxTop = lineTop - 22,
                  selectTop = boxTop - 31;

    Label1 = Place<vcl::TLabel>(this, 8, 8, 60, 12);
    Label1->SetCaption("楼层：");

    rtvFloor = Place<TRichTreeView>(this, 8, 24, w - 16, selectTop - 30);
    rtvFloor->SetCheckboxes(true);
    rtvFloor->ReadOnly = true;
    rtvFloor->HideSelection = false;
    rtvFloor->SetIndent(19);
    if (IconsForm) rtvFloor->SetImages(IconsForm->ilEntType);

    btnSelectAll = Place<vcl::TButton>(this, 8, selectTop, 75, 25);
    btnSelectAll->SetCaption("全选");
    btnSelectAll->SetEnabled(false);
    btnUnSelect = Place<vcl::TButton>(this, 90, selectTop, 75, 25);
    btnUnSelect->SetCaption("全清");
    btnUnSelect->SetEnabled(false);

    cbCurFloor = Place<vcl::TCheckBox>(this, 8, boxTop, w - 16, 17);
    cbCurFloor->SetCaption("当前楼层");
    cbCurFloor->SetChecked(true);

    Panel1 = Place<vcl::TPanel>(this, 8, lineTop, w - 16, 2);
    Panel1->BevelOuter = vcl::TPanelBevel::bvLowered;

    // Has no ModalResult of its own, unlike the cancel button, because btnOkClick must fill the
    // list before the dialog closes.
    btnOk = Place<vcl::TButton>(this, w - 164, buttonsTop, 75, 25);
    btnOk->SetCaption("确定");
    btnOk->Default = true;
    Button1 = Place<vcl::TButton>(this, w - 83, buttonsTop, 75, 25);
    Button1->SetCaption("取消");
    Button1->ModalResult = vcl::mrCancel;
    Button1->Cancel = true;

    // Wired once the design values are set, so that setting them raises nothing.
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    cbCurFloor->OnClick = [this](vcl::TObject* s) { cbCurFloorClick(s); };
    btnSelectAll->OnClick = [this](vcl::TObject* s) { btnSelectAllClick(s); };
    btnUnSelect->OnClick = [this](vcl::TObject* s) { btnSelectAllClick(s); };
    btnOk->OnClick = [this](vcl::TObject* s) { btnOkClick(s); };
}

TSelectFloorForm::~TSelectFloorForm() {
    if (SelectFloorForm == this) SelectFloorForm = nullptr;
}

// Floors must not be null, as it is used at once. The list is only stored here; btnOkClick alone
// writes to it.
int32_t TSelectFloorForm::Execute(ComPtr<IFloors> Floors, vcl::TStrings* List) {
    auto form = vcl::CreateOwned<TSelectFloorForm>(nullptr);
    SelectFloorForm = form.get();
    form->HostFloors = std::move(Floors);
    form->ResultList = List;
    form->HostFloors->GetCurrentFloor(form->CurFloor);
    form->FillTree();
    std::string name;
    // Without a current floor the name stays empty and the caption ends after the dash.
    if (form->CurFloor) form->CurFloor->GetName(name);
    form->cbCurFloor->SetCaption("当前楼层- " + name);
    return static_cast<int32_t>(form->ShowModal());
}

void TSelectFloorForm::FillTree() {
    vcl::TTreeNodes& items = rtvFloor->Items();
    items.Clear();
    const int32_t count = HostFloors->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IFloorInfo> floor;
        HostFloors->GetItem(i, floor);
        if (!floor) continue;
        std::string name;
        floor->GetName(name);
        vcl::TTreeNode* node = items.AddObject(nullptr, name, FloorData(floor->GetID()));
        // The floor loader treats the sub-floor interface as optional; so does the dialog.
        ComPtr<IFloorInfoEx> ex;
        if (!win32::Supports(floor, ex)) continue;
        const int32_t subCount = ex->GetSubFloorCount();
        for (int32_t j = 0; j < subCount; ++j) {
            ComPtr<IFloorInfo> sub;
            ex->GetSubFloor(j, sub);
            if (!sub) continue;
            std::string subName;
            sub->GetName(subName);
            items.AddChildObject(node, subName, FloorData(sub->GetID()));
        }
    }
}

void TSelectFloorForm::FormShow(vcl::TObject*) {
    // Matches the box, which starts ticked; it was ticked before its handler was wired, so
    // cbCurFloorClick has not run yet.
    rtvFloor->SetEnabled(false);
}

void TSelectFloorForm::cbCurFloorClick(vcl::TObject*) {
    const bool free = !cbCurFloor->Checked();
    rtvFloor->SetEnabled(free);
    btnSelectAll->SetEnabled(free);
    btnUnSelect->SetEnabled(free);
}

// Serves both buttons: the sender picks the state. GetNext walks the whole tree in depth-first
// order, so sub-floors are set as well.
void TSelectFloorForm::btnSelectAllClick(vcl::TObject* Sender) {
    const TRichCheckState state = Sender == btnSelectAll ? rcChecked : rcUnchecked;
    for (vcl::TTreeNode* n = rtvFloor->Items().GetFirstNode(); n; n = n->GetNext())
        rtvFloor->SetNodeState(n, state);
}

void TSelectFloorForm::btnOkClick(vcl::TObject*) {
    ResultList->Clear();
    if (cbCurFloor->Checked()) {
        // A host without a current floor gives no line rather than a made-up identifier.
        if (CurFloor) ResultList->Add(std::to_string(CurFloor->GetID()));
    } else {
        // Each node is tested by itself, parents before their sub-floors. With nothing ticked the
        // list stays empty although the result is still mrOk, so callers must handle an empty
        // list.
        for (vcl::TTreeNode* n = rtvFloor->Items().GetFirstNode(); n; n = n->GetNext())
            if (rtvFloor->IsNodeChecked(n)) ResultList->Add(std::to_string(FloorIdOf(n)));
    }
    // Ends ShowModal, whose result Execute returns.
    ModalResult = vcl::mrOk;
}

} // namespace rebarscope
