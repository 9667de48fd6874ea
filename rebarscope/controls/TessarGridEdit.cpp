// The base grid's editor mode: when the in-place editor shows over the current cell, where it lies, how
// its text goes back into the cell, and the hooks through which the editor asks about the cell.
#include <algorithm>
#include <cstdlib>

#include "platform/vcl/Forms.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/InplaceEdit.h"
#include "rebarscope/controls/TessarGrid.h"
#include "rebarscope/controls/TessarGridPopups.h"
#include "rebarscope/geometry/UIUtils.h"

namespace rebarscope {

using namespace vcl;

TInplaceEdit* TTessarCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

bool TTessarCustomGrid::IsActiveControl() {
    // With a parent form, the form's own record of its active control decides. Without one, the
    // walk up from the focused window succeeds when the focus is in the grid itself or in a child
    // window such as the editor.
    if (TCustomForm* form = ParentForm()) return form->ActiveControl() == this;
    if (!HandleAllocated()) return false;
    for (HWND w = ::GetFocus(); w; w = GetParent(w))
        if (w == Handle()) return true;
    return false;
}

// goAlwaysShowEditor stands in for the focus test alone: editor mode must still be on, and
// goRowSelect rules the editor out.
bool TTessarCustomGrid::CanEditShow() {
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
           !ComponentState().Contains(csDesigning) && HandleAllocated() &&
           (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

void TTessarCustomGrid::SetEditorMode(bool Value) {
    if (Value == FEditorMode) return;
    if (Value) {
        ShowEditor(' ');
        // ShowEditor may have been refused before an editor was ever created, hence the test.
        if (InplaceEdit) InplaceEdit->CaretToEnd();
    } else
        HideEditor();
}

std::string TTessarCustomGrid::GetEditorText() {
    return FEditorMode && InplaceEdit ? InplaceEdit->Text() : std::string();
}

void TTessarCustomGrid::SetEditorText(const std::string& Value) {
    if (FEditorMode && InplaceEdit) InplaceEdit->SetText(Value);
}

void TTessarCustomGrid::QueryEditorMode(bool& ACanShow, uint16_t AChar) {
    // The handler gets the ReadOnly result as its default and can turn it either way. goEditing,
    // which ShowEditor tests afterwards, stays out of its reach.
    ACanShow = !ReadOnly;
    if (OnQueryEditorMode) OnQueryEditorMode(this, Col(), Row(), ACanShow, AChar);
}

bool TTessarCustomGrid::QueryEditHide() {
    // A handler that itself causes another hide query gets a refusal here instead of a second
    // call. The flag is cleared on an exception too; otherwise later queries would all be refused.
    if (EditHideQueryActive) return false;
    bool canHide = true;
    if (!OnQueryEditHide) return canHide;
    EditHideQueryActive = true;
    try {
        OnQueryEditHide(this, Col(), Row(), GetEditorText(), canHide);
    } catch (...) {
        EditHideQueryActive = false;
        throw;
    }
    EditHideQueryActive = false;
    return canHide;
}

void TTessarCustomGrid::ShowEditor(uint16_t AChar) {
    bool allowed = true;
    QueryEditorMode(allowed, AChar);
    // The selection shrinks to the current cell even when the editor is then refused. The old
    // selections are cloned first because they are still needed for repainting after Add has
    // replaced them.
    const std::unique_ptr<TSelections> old = FSelections->Clone();
    FSelections->Add(std::make_unique<TRangeSelection>(GridRect(Current, Current)), true);
    InvalidateSelections(old.get());
    if (!allowed || !FOptions.Contains(goEditing)) return;
    // Must be set before UpdateEdit, whose CanEditShow test fails while the mode is off.
    FEditorMode = true;
    UpdateEdit();
    EditorModeChanged();
    if (GridState == gsSelecting || GridState == gsColSelecting || GridState == gsRowSelecting) {
        GridState = gsNormal;
        StopDragTimer();
    }
}

void TTessarCustomGrid::ShowEditorChar(uint16_t AChar) {
    if (!FEditorMode) ShowEditor(AChar);
    // Both bytes of a double-byte character come here one after the other and are posted in that order, so
    // the editor puts the whole character in place of its selected text. A cell whose editor may not open
    // passes nothing to a hidden editor.
    if (InplaceEdit && FEditorMode) PostMessage(InplaceEdit->Handle(), WM_CHAR, AChar, 0);
}

void TTessarCustomGrid::HideEditor() {
    FEditorMode = false;
    HideEdit();
    EditorModeChanged();
}

// Unlike HideEditor, this does not go through UpdateText: the binding is cleared and the window
// hidden, so the typed text is dropped.
void TTessarCustomGrid::CancelEditor() {
    FEditorMode = false;
    if (InplaceEdit) {
        InplaceCol = -1;
        InplaceRow = -1;
        InplaceEdit->HideEditorWindow();
    }
    EditorModeChanged();
}

void TTessarCustomGrid::HideEdit() {
    if (!InplaceEdit) return;
    // A failing write still leaves the editor hidden and bound to no cell; the owner checks the text in
    // OnQueryEditHide, before it is written.
    auto unbind = [&] {
        InplaceCol = -1;
        InplaceRow = -1;
        InplaceEdit->HideEditorWindow();
    };
    try {
        UpdateText();
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
}

void TTessarCustomGrid::UpdateText() {
    // -1 in either index means the editor is bound to no cell and there is nothing to write.
    // InplaceEdit must exist; HideEdit tests that first.
    if (InplaceCol != -1 && InplaceRow != -1) SetEditText(InplaceCol, InplaceRow, InplaceEdit->Text());
}

// For a vector graph cell the rectangle belongs to the chosen sub-part and is measured with the
// editor's font, so InplaceEdit must exist. False means the sub-part has no rectangle and the
// editor stays where it is.
bool TTessarCustomGrid::EditorRect(TRect& ARect, bool APartText) {
    if (!IsVectorGraphCell(Col(), Row())) {
        GetCellContentRect(Col(), Row(), CellRect(Col(), Row()), ARect);
        return true;
    }
    std::string partText;
    TRect part;
    int32_t height = 0;
    if (!GetSubPartRect(Col(), Row(), GetSubPartIndex(Col(), Row()), partText, part, height)) return false;
    TFont* font = InplaceEdit->Font();
    // The font only grows here: a height of 11 against a sub-part of 20 becomes 20, while 24 stays
    // 24. The sign is ignored because a font height may be negative.
    if (!APartText && std::abs(font->Height()) < height) font->SetHeight(height);
    // The extra X leaves room for one more character beyond the measured text.
    const std::string measured = (APartText ? partText : InplaceEdit->Text()) + "X";
    ARect = {part.Left, part.Top, part.Left + GetTextWidth(font, measured),
             part.Top + std::max(GetTextHeight(font, "Tg"), 14)};
    return true;
}

void TTessarCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    if (!InplaceEdit) {
        InplaceEdit = CreateEditor();
        InplaceEdit->SetOwnerGrid(this);
        InplaceEdit->SetParent(this);
        UpdateEditor();
    } else if (InplaceCol != Col() || InplaceRow != Row()) {
        // The old cell's text is written before UpdateEditor binds the editor to the new cell. In
        // the other order it would land in the wrong cell.
        HideEdit();
        UpdateEditor();
    }
    // Writing and loading text both call out of this method, so the conditions are tested again
    // before the editor is placed.
    if (!CanEditShow()) return;
    TRect r;
    if (EditorRect(r, false)) InplaceEdit->Relocate(r);
}

void TTessarCustomGrid::UpdateEditor() {
    InplaceCol = Col();
    InplaceRow = Row();
    InplaceEdit->LoadFromGrid();
    // A MaxLength of -1 after loading marks the text as not modifiable.
    CanEditModifyField = InplaceEdit->MaxLength != -1;
    if (InplaceEdit->EditStyle() != esColorList) InplaceEdit->SelectAll();
}

void TTessarCustomGrid::TopLeftChanged() {
    if (!FEditorMode || !InplaceEdit) return;
    TRect r;
    // Scrolling moves the editor by the sub-part's stored text and leaves its font alone;
    // UpdateEdit measures the text being typed instead.
    if (EditorRect(r, true)) InplaceEdit->MoveTo(r);
}

int32_t TTessarCustomGrid::SubPartAt(int32_t ACol, int32_t ARow, int32_t X, int32_t Y) {
    if (!IsVectorGraphCell(ACol, ARow)) return -1;
    const int32_t count = GetSubPartCount(ACol, ARow);
    // Where sub-parts overlap, the lowest index wins. A count of zero gives -1, the same as a
    // miss.
    for (int32_t i = 0; i < count; ++i) {
        std::string text;
        TRect r;
        int32_t height = 0;
        if (GetSubPartRect(ACol, ARow, i, text, r, height) && r.Contains({X, Y})) return i;
    }
    return -1;
}

// ---- Hooks the editor asks --------------------------------------------------------------------------------
TEditStyle TTessarCustomGrid::GetEditStyle() {
    // The factory only supplies the default; the handler has the last word.
    TEditStyle style = EditorFactory && EditorFactory->FindEditor(Col(), Row()) ? esCustom : esSimple;
    if (OnQueryEditStyle) OnQueryEditStyle(this, Col(), Row(), style);
    return style;
}

void TTessarCustomGrid::GetEditProperty(TEditProperty& AProperty) {
    AProperty.Color = IsVectorGraphCell(Col(), Row())
                          ? static_cast<TColor>(GetSysColor(COLOR_GRADIENTINACTIVECAPTION))
                          : clWhite;
    AProperty.FontColor = Font()->Color();
    AProperty.FontName = Font()->Name();
    AProperty.FontSize = Font()->Size();
    AProperty.FontStyle = Font()->Style();
    QueryEditProperty(AProperty);
}

void TTessarCustomGrid::GetDropDownList(TStrings* AItems, uint32_t& ADropDownRows) {
    // EndUpdate must match BeginUpdate even when Clear throws. The handler fills the list after
    // the update block has closed.
    AItems->BeginUpdate();
    try {
        AItems->Clear();
    } catch (...) {
        AItems->EndUpdate();
        throw;
    }
    AItems->EndUpdate();
    if (OnGetDropDownList) OnGetDropDownList(this, Col(), Row(), AItems, ADropDownRows);
}

void TTessarCustomGrid::BeforeDropDownListSelected(TObject* ASender, TStrings* AItems,
                                                   std::string& ASelItem) {
    if (OnBeforeDropDownListSelected) OnBeforeDropDownListSelected(ASender, Col(), Row(), AItems, ASelItem);
}

void TTessarCustomGrid::DropDownListSelected(TObject* ASender, const std::string& ASelItem) {
    if (OnDropDownListSelected) OnDropDownListSelected(ASender, Col(), Row(), ASelItem);
}

void TTessarCustomGrid::DrawListItem(TWinControl* Control, int32_t Index, const TRect& Rect,
                                     TOwnerDrawState State) {
    if (!OnDrawListItem) return;
    // A control that is not a TCustomControl has no canvas to offer, so the handler then receives
    // a null one.
    auto* list = dynamic_cast<TCustomControl*>(Control);
    OnDrawListItem(Control, list ? list->Canvas() : nullptr, Col(), Row(), Index, Rect, State);
}

void TTessarCustomGrid::MeasureListItem(TWinControl* Control, int32_t Index, int32_t& Height) {
    if (!OnMeasureListItem) return;
    auto* list = dynamic_cast<TCustomControl*>(Control);
    OnMeasureListItem(Control, list ? list->Canvas() : nullptr, Col(), Row(), Index, Height);
}

void TTessarCustomGrid::GetTreeViewList(TTreeNodes* AItems) {
    // Cleared even without a handler, so nodes from a previously edited cell do not remain.
    AItems->Clear();
    if (OnGetTreeViewList) OnGetTreeViewList(this, Col(), Row(), AItems);
}

void TTessarCustomGrid::TreeViewListSelected(int32_t ACol, int32_t ARow, TTreeNode* ASelected,
                                             std::string& ADisplayText) {
    if (OnTreeViewListSelected) OnTreeViewListSelected(this, ACol, ARow, ASelected, ADisplayText);
}

} // namespace rebarscope
