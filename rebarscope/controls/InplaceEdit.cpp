// The in-place editor of the grids: its window, its place over the cell, its button, and the rules by which
// it shares keys, mouse and messages with its grid.
#include "rebarscope/controls/InplaceEdit.h"

#include <algorithm>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Themes.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/System.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/AutoComplete.h"
#include "rebarscope/controls/TessarGridPopups.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/geometry/UIUtils.h"

namespace rebarscope {

using namespace vcl;

namespace {

// The intersection drops mouse buttons and other flags, so callers can compare the result with ==
// against an exact set such as {ssCtrl}.
TShiftState Modifiers(TShiftState Shift) {
    return Shift * TShiftState{ssShift, ssAlt, ssCtrl};
}

// The shift state a key message carries: Alt from its key data, Shift and Ctrl from the keyboard.
TShiftState KeyMessageShift(LPARAM KeyData) {
    TShiftState s = Modifiers(KeyboardShiftState());
    s.Exclude(ssAlt);
    // Bit 29 is the context code of a keystroke message: set when Alt was down as the key was
    // struck, whatever the keyboard says by the time the message is handled.
    if (KeyData & (1 << 29)) s.Include(ssAlt);
    return s;
}

// Styles that drop a list down and take the list keys.
bool HasListKeys(TEditStyle Style) {
    // WndProc sends key messages through ListKey, and on to an open list, for these styles alone;
    // in the others the keys go straight to the edit.
    return Style == esDropDown || Style == esDropDownList || Style == esMonthCalendar ||
           Style == esColorList || Style == esCustom;
}

// Styles whose text a program's replace-selection may not change either.
bool RefusesReplace(TEditStyle Style) {
    // This is narrower than IsReadOnlyStyle: esDropDownWindow is read-only to typing but still
    // takes EM_REPLACESEL.
    return Style == esDropDownList || Style == esEllipsisReadOnly || Style == esMonthCalendar ||
           Style == esColorList;
}

} // namespace

// PaintButton draws an arrow for these styles and three dots for the remaining ones that have a
// button.
bool IsArrowStyle(TEditStyle Style) {
    return Style == esDropDown || Style == esDropDownList || Style == esMonthCalendar ||
           Style == esColorList || Style == esDropDownWindow || Style == esCustom;
}

// SetEditStyle turns this into EM_SETREADONLY, which stops typing but not SetText, so CloseList
// can still write a picked value.
bool IsReadOnlyStyle(TEditStyle Style) {
    return Style == esDropDownList || Style == esEllipsisReadOnly || Style == esMonthCalendar ||
           Style == esColorList || Style == esDropDownWindow;
}

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    AutoSelect = false;
    TabStop = false;
    SetBorderStyle(bsNone);
    // The button is as wide as a system scroll bar; ButtonRect, ApplyTextRect and the dot size in
    // PaintButton all derive from this field.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
    // The window appears only where the grid places it.
    SetBoundsFields(0, 0, 0, 0);
}

// The pointer is cleared only while the grid still refers to this editor, so a grid that already
// holds another one keeps it.
TInplaceEdit::~TInplaceEdit() {
    // The grid frees its components before itself; it must not keep a pointer to its editor.
    if (FGrid && FGrid->InplaceEdit == this) FGrid->InplaceEdit = nullptr;
    delete FAutoComplete;
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // The base style is cleared of alignment and scrolling first, because the bits set below must
    // be the only ones that decide them.
    Params.Style &= ~(ES_AUTOHSCROLL | ES_CENTER | ES_RIGHT | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP);
    // ES_MULTILINE is needed even for one-line cells: the edit control honours EM_SETRECTNP, which
    // ApplyTextRect uses to keep text off the button, only when it is multiline.
    Params.Style |= ES_MULTILINE | (FAlignment == 0 ? ES_LEFT : ES_RIGHT);
    if (FScrollBars != 0) Params.Style |= WS_VSCROLL;
    // Without horizontal scrolling the lines wrap at the right edge.
    if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
}

// Gives the strip at the right edge over the full height, in client coordinates. With a width of
// 100 and a button of 17 it spans 83 to 100; esSimple has no button and yields an empty rectangle.
TRect TInplaceEdit::ButtonRect() const {
    if (FEditStyle == esSimple) return {};
    return {Width() - FButtonWidth, 0, Width(), Height()};
}

bool TInplaceEdit::OverButton(const TPoint& P) const {
    return FEditStyle != esSimple && ButtonRect().Contains(P);
}

// ---- Styles and loading -----------------------------------------------------------------------------------
void TInplaceEdit::NewPickList(TCustomPopupListBox* List) {
    // Frees the previous list before keeping the new one. FActiveList may point at the old list,
    // so it has to be cleared before this call, as SetEditStyle does.
    delete FPickList;
    FPickList = List;
    List->SetParent(this);
    List->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
        ListMouseUp(s, b, sh, x, y);
    };
}

// Readies the editor for a style: sets read-only, picks the control that will drop down, and
// switches completion on or off. FActiveList stays null for styles without a list, and OpenList
// then does nothing.
void TInplaceEdit::SetEditStyle(TEditStyle Value) {
    FEditStyle = Value;
    Perform(EM_SETREADONLY, IsReadOnlyStyle(Value) ? 1 : 0);
    FActiveList = nullptr;
    switch (Value) {
    case esDropDown:
    case esDropDownList: {
        // The list is built anew on each call, so style and item height are asked for the grid's
        // current cell and nothing carries over from the previous one.
        auto* list = new TPopupListBox(this);
        NewPickList(list);
        TListBoxStyle style = TListBoxStyle::lbStandard;
        // Standard style and a height of 18 hold unless the grid's handler changes them.
        int32_t itemHeight = 18;
        if (FGrid && FGrid->OnQueryListStyle)
            FGrid->OnQueryListStyle(FGrid, FGrid->Col(), FGrid->Row(), style, itemHeight);
        list->SetStyle(style);
        list->SetItemHeight(itemHeight);
        list->OnDrawItem = [this](TWinControl* c, int32_t i, TRect r, TOwnerDrawState st) {
            if (FGrid) FGrid->DrawListItem(c, i, r, st);
        };
        list->OnMeasureItem = [this](TWinControl* c, int32_t i, int32_t& h) {
            if (FGrid) FGrid->MeasureListItem(c, i, h);
        };
        FActiveList = list;
        break;
    }
    case esColorList:
        NewPickList(new TColorListBox(this));
        FActiveList = FPickList;
        break;
    case esMonthCalendar:
        // The calendar is created once and kept; OpenList sets its colour, font and date at each
        // drop.
        if (!FCalendar) {
            FCalendar = new TPopupMonthCalendar(this);
            FCalendar->SetParent(this);
        }
        FActiveList = FCalendar;
        break;
    case esTreeView:
        if (!FTreeList) {
            FTreeList = new TPopupTreeView(this);
            FTreeList->SetParent(this);
        }
        FTreeList->ReadOnly = true;
        FTreeList->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
            ListMouseUp(s, b, sh, x, y);
        };
        FActiveList = FTreeList;
        break;
    case esCustom:
        // If no custom editor is found, FActiveList stays null: PaintButton then shows the arrow
        // disabled and a press on it opens nothing.
        if (!FCustomEditor && FGrid && FGrid->EditorFactory) {
            FCustomEditor = FGrid->EditorFactory->FindEditor(FGrid->Col(), FGrid->Row());
            if (FCustomEditor) FCustomEditor->Attach(this);
        }
        if (FCustomEditor) FActiveList = FCustomEditor->DropDownControl();
        break;
    default:
        break;
    }
    // Completion is created at the first esDropDown and kept afterwards; for other styles it is
    // only disabled, since their text is not typed against a list.
    if (Value == esDropDown && !FAutoComplete) {
        FAutoComplete = new TAutoCompleteControl(this);
        FAutoComplete->OnRefill = [this](TObject*) { RefillCompletion(); };
    }
    if (FAutoComplete) FAutoComplete->SetEnabled(Value == esDropDown);
    Invalidate();
}

// Loads the completion strings from the same grid call that fills the drop-down list, so both
// offer the same entries. The row count matters only to the list's height and is dropped here.
void TInplaceEdit::RefillCompletion() {
    if (!FGrid || !FAutoComplete) return;
    uint32_t rows = 0;
    FAutoComplete->Strings()->Clear();
    FGrid->GetDropDownList(FAutoComplete->Strings(), rows);
}

// Takes over everything the current cell dictates. The style comes first because it decides
// read-only state and lists; the text comes after the mask that shapes it.
void TInplaceEdit::LoadFromGrid() {
    if (!FGrid) return;
    SetEditStyle(FGrid->GetEditStyle());
    TEditProperty p;
    FGrid->GetEditProperty(p);
    SetColor(p.Color);
    Font()->SetColor(p.FontColor);
    if (!p.FontName.empty()) Font()->SetName(p.FontName);
    Font()->SetSize(p.FontSize);
    Font()->SetStyle(p.FontStyle);
    // The old text is emptied before the mask changes, so the new cell's mask is not applied to
    // the previous cell's text.
    TControl::SetText("");
    SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    MaxLength = FGrid->GetEditLimit();
}

// ---- Placing ----------------------------------------------------------------------------------------------
void TInplaceEdit::InvalidateEditor() {
    if (!HandleAllocated()) return;
    const HWND h = Handle();
    // Validating first discards the pending update region; the call after it then marks the full
    // client area with erasing.
    ValidateRect(h, nullptr);
    InvalidateRect(h, nullptr, TRUE);
    if (!FGrid || !FGrid->HandleAllocated()) return;
    RECT r{};
    GetClientRect(h, &r);
    // A RECT is passed as two points, so both corners are converted from editor to grid
    // coordinates in one call.
    MapWindowPoints(h, FGrid->Handle(), reinterpret_cast<POINT*>(&r), 2);
    ValidateRect(FGrid->Handle(), &r);
    InvalidateRect(FGrid->Handle(), &r, FALSE);
}

// Places the editor over a cell, or hides it if nothing of the cell is left. MoveTo and Relocate
// differ only in whether the new place is repainted when the window was already visible.
void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw) {
    TRect r = Loc;
    // Without grid lines the editor gives up one pixel at the right and bottom: a cell of 80 by 20
    // gets an editor of 79 by 19.
    if (FGrid && FGrid->GridLineWidth() == 0) {
        --r.Right;
        --r.Bottom;
    }
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        HideEditorWindow();
        return;
    }
    const HWND h = Handle();
    // A window that was hidden has nothing valid on screen, so it is repainted even when called
    // from MoveTo.
    Redraw = Redraw || !IsWindowVisible(h);
    // This must precede SetWindowPos: it marks the grid area at the old position, which could not
    // be worked out after the move.
    InvalidateEditor();
    SetWindowPos(h, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
    // The text rectangle depends on the client size, so it is set again after each placement.
    ApplyTextRect();
    if (Redraw) InvalidateEditor();
    // While the editor is shown it holds the keyboard for the grid, so focus resting on the grid
    // is handed on.
    if (FGrid && FGrid->Focused()) ::SetFocus(h);
}

void TInplaceEdit::MoveTo(const TRect& Loc) {
    InternalMove(Loc, false);
}

void TInplaceEdit::Relocate(const TRect& Loc) {
    InternalMove(Loc, true);
}

void TInplaceEdit::HideEditorWindow() {
    if (!HandleAllocated()) return;
    // Focus is read before hiding, as the answer may differ afterwards; if the editor had it, the
    // grid gets it back and keys keep reaching the grid.
    const bool hadFocus = Focused();
    InvalidateEditor();
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    if (hadFocus && FGrid) ::SetFocus(FGrid->Handle());
}

void TInplaceEdit::ApplyTextRect() {
    if (!HandleAllocated()) return;
    // Leaves two pixels at the left, top and right, and the button's width besides. A client area
    // of 100 by 20 with a button of 17 gives text from 2,2 to 81,20.
    RECT r{2, 2, ClientWidth() - 2, ClientHeight()};
    if (FEditStyle != esSimple) r.right -= FButtonWidth;
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    Perform(EM_SCROLLCARET);
}

void TInplaceEdit::CaretToEnd() {
    // A start past the text is cut to its length and an end of -1 means the end of the text, so
    // the selection is empty and the caret stands last.
    Perform(EM_SETSEL, 0x7FFFFFFF, static_cast<LPARAM>(-1));
}

// ---- Lists ------------------------------------------------------------------------------------------------
void TInplaceEdit::OpenList() {
    if (FListVisible || !FActiveList || !FGrid) return;
    // The editor's width is only the starting point: a pick list may grow wider below, and the
    // calendar and tree set their own.
    FActiveList->SetWidth(Width());
    if (FActiveList == FPickList) {
        FPickList->SetColor(Color());
        FPickList->Font()->Assign(Font());
        // Twelve rows show unless the grid changes the number. The height is the smaller of count
        // and rows times the item height, plus 4: 30 items of height 18 give 12 * 18 + 4 = 220,
        // three items give 58.
        uint32_t rows = 12;
        if (FEditStyle != esColorList) FGrid->GetDropDownList(FPickList->Items(), rows);
        const int32_t count = FPickList->Items()->Count();
        FPickList->SetHeight(std::min(count, static_cast<int32_t>(rows)) * FPickList->ItemHeight() + 4);
        // A text not in the list gives -1, so nothing is selected; accepting then yields an empty
        // value in CloseList and leaves the cell's text alone.
        FPickList->SetItemIndex(FPickList->Items()->IndexOf(Text()));
        if (FEditStyle != esColorList) {
            int32_t widest = 0;
            for (int32_t i = 0; i < count; ++i)
                widest = std::max(widest, MeasureText(FPickList->Font(), FPickList->Items()->Strings(i)).cx);
            // The 16 pixels are room beside the longest text. A widest item of 150 asks for a
            // client width of 166; if the list is already that wide it is left as it is.
            if (widest + 16 > FPickList->ClientWidth()) FPickList->SetClientWidth(widest + 16);
        }
    } else if (FActiveList == FCalendar) {
        FCalendar->SetColor(Color());
        FCalendar->Font()->Assign(Font());
        TDateTime date = 0;
        // An empty text or one that cannot be read as a date opens the calendar on today.
        FCalendar->SetDate(!Text().empty() && TryStrToDateTime(Text(), date) ? date : Date());
        const TRect r = FCalendar->MinReqRect();
        FCalendar->SetBounds(FCalendar->Left(), FCalendar->Top(), r.Width(), r.Height());
    } else if (FActiveList == FTreeList) {
        FGrid->GetTreeViewList(&FTreeList->Items());
        FTreeList->SetColor(Color());
        FTreeList->Font()->Assign(Font());
        FTreeList->SetHeight(200);
        FTreeList->SetClientWidth(150);
    } else if (FCustomEditor && FActiveList == FCustomEditor->DropDownControl())
        FCustomEditor->Prepare(FGrid->Col(), FGrid->Row());
    // Below the editor; right-aligned with it or above it where the screen ends.
    const TPoint topLeft = ClientToScreen({0, 0});
    const int32_t w = FActiveList->Width(), h = FActiveList->Height();
    int32_t x = topLeft.X, y = topLeft.Y + Height();
    // On a screen 1920 wide, an editor at 1850 with width 60 and a list of 150 would reach 2000,
    // so the list starts at 1850 + 60 - 150 = 1760, its right edge on the editor's.
    if (x + w > GetSystemMetrics(SM_CXSCREEN)) x = topLeft.X + Width() - w;
    if (y + h > GetSystemMetrics(SM_CYSCREEN)) y = topLeft.Y - h;
    // The list is shown without activation because the editor must keep the focus: WM_KILLFOCUS
    // closes the list.
    SetWindowPos(FActiveList->Handle(), HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FListVisible = true;
    InvalidateEditor();
    if (HandleAllocated() && GetFocus() != Handle()) ::SetFocus(Handle());
}

// Reads the list's value, hides the list, and only with Accept writes the value to the editor. It
// does nothing if no list is open, so callers need not check.
void TInplaceEdit::CloseList(bool Accept) {
    if (!FListVisible) return;
    // Whichever window holds the mouse ends its drag first; if that is the editor itself, WndProc
    // answers with StopTracking.
    if (const HWND captured = GetCapture()) SendMessage(captured, WM_CANCELMODE, 0, 0);
    std::string value;
    if (FActiveList == FPickList) {
        const int32_t i = FPickList->ItemIndex();
        if (i >= 0) value = Trim(FPickList->Items()->Strings(i));
    } else if (FActiveList == FCalendar)
        value = DateToStr(FCalendar->Date());
    else if (FActiveList == FTreeList) {
        if (FTreeList->Selected()) value = FTreeList->Selected()->Text;
    } else if (FCustomEditor)
        FCustomEditor->GetValue(value);
    SetWindowPos(FActiveList->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Cleared before text is set or the grid is called: these can move the focus, and the
    // CloseList from WM_KILLFOCUS must then find the list already closed.
    FListVisible = false;
    InvalidateEditor();
    if (!Accept || !FGrid) return;
    if (FActiveList == FPickList) {
        if (!value.empty() && FGrid->CanEditModify()) {
            if (FEditStyle == esColorList && SameText(value, TColorListBox::MoreColors)) {
                // The dialog opens on the editor's colour; a text that is no number opens it on black.
                TColorDialog dialog(nullptr);
                const std::string t = Trim(Text());
                dialog.Color = IsIntegerStr(t) ? static_cast<TColor>(StrToInt(t)) : clBlack;
                dialog.Execute();
                // The colour is kept in the cell as decimal text, for instance 255 for pure red,
                // which PaintWindow parses back for its swatch.
                value = IntToStr(static_cast<int32_t>(dialog.Color));
            }
            // Picking the value already shown raises neither event. Otherwise the grid is told
            // once before the text changes and once after.
            if (value != Text()) {
                FGrid->BeforeDropDownListSelected(FGrid, FPickList->Items(), value);
                SetText(value);
                FGrid->DropDownListSelected(FGrid, value);
            }
        }
    } else if (FActiveList == FCalendar) {
        if (!value.empty() && FGrid->CanEditModify() && value != Text()) SetText(value);
    } else if (FActiveList == FTreeList) {
        std::string shown = value;
        FGrid->TreeViewListSelected(FGrid->Col(), FGrid->Row(), FTreeList->Selected(), shown);
        SetText(shown);
    } else if (FCustomEditor)
        SetText(value);
    // For these styles an accepted pick finishes the edit, even if the value did not change. It
    // stands last because it may take the editor away.
    if (FEditStyle == esDropDownList || FEditStyle == esColorList) FGrid->SetEditorMode(false);
}

// A release inside the list accepts, one outside it cancels.
void TInplaceEdit::ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button != mbLeft) return;
    if (Sender == FTreeList) {
        TTreeNode* node = FTreeList->Selected();
        // In the tree only a release on the selected node's own text counts, so clicking an expand
        // button or empty space leaves it open.
        if (!node || !FTreeList->NodeRect(node, true).Contains({X, Y})) return;
    }
    if (auto* c = dynamic_cast<TControl*>(Sender)) CloseList(c->ClientRect().Contains({X, Y}));
}

// Returns true if the key was used up. Return accepts and Escape cancels an open list; Alt with Up
// or Down opens it, or closes it accepting. With no list open, Return and Escape go on to KeyDown.
bool TInplaceEdit::ListKey(uint16_t Key, TShiftState Shift) {
    switch (Key) {
    case VK_RETURN:
    case VK_ESCAPE:
        if (FListVisible && !Shift.Contains(ssAlt)) {
            CloseList(Key == VK_RETURN);
            // The character of this Return may already be queued; left there, it would reach
            // KeyPress and change the selection.
            if (Key == VK_RETURN) RemovePendingChar();
            return true;
        }
        return false;
    case VK_UP:
    case VK_DOWN:
        // WM_CHAR also comes through here, where '&' has the value of VK_UP (38) and '(' that of
        // VK_DOWN (40); without Alt they are refused and remain text.
        if (!Shift.Contains(ssAlt)) return false;
        if (FListVisible)
            CloseList(true);
        else
            OpenList();
        return true;
    default:
        return false;
    }
}

// ---- Painting ---------------------------------------------------------------------------------------------
void TInplaceEdit::PaintButton(HDC DC) {
    const TRect b = ButtonRect();
    RECT r{b.Left, b.Top, b.Right, b.Bottom};
    const bool themed = ThemeServices()->ThemesEnabled();
    if (IsArrowStyle(FEditStyle)) {
        // esDropDownWindow has no list of its own, since its click goes to the grid's
        // EditButtonClick, so a null FActiveList does not disable it.
        const bool disabled = !FActiveList && FEditStyle != esDropDownWindow;
        if (themed) {
            const TThemedComboBox state = disabled          ? tcDropDownButtonDisabled
                                          : FPressed        ? tcDropDownButtonPressed
                                          : FMouseInControl ? tcDropDownButtonHot
                                                            : tcDropDownButtonNormal;
            ThemeServices()->DrawElement(DC, ThemeServices()->GetElementDetails(state), b);
        } else {
            UINT flags = DFCS_SCROLLCOMBOBOX;
            if (disabled)
                flags |= DFCS_INACTIVE;
            else if (FPressed)
                flags |= DFCS_FLAT | DFCS_PUSHED;
            DrawFrameControl(DC, &r, DFC_SCROLL, flags);
        }
        return;
    }
    if (themed) {
        const TThemedButton state = FPressed          ? tbPushButtonPressed
                                    : FMouseInControl ? tbPushButtonHot
                                                      : tbPushButtonNormal;
        ThemeServices()->DrawElement(DC, ThemeServices()->GetElementDetails(state), b);
    } else
        DrawEdge(DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | (FPressed ? BF_FLAT : 0));
    // Dots are an eighth of the button's width, at least one pixel. A width of 17 gives dots of 2
    // pixels at offsets -4, 0 and 4, with gaps of 2 between them.
    const int32_t s = FButtonWidth < 8 ? 1 : FButtonWidth / 8;
    // A pressed button shifts its dots one pixel right and down.
    const int32_t p = FPressed ? 1 : 0;
    const int32_t x = b.Left + b.Width() / 2 + p - 1;
    const int32_t y = b.Top + b.Height() / 2 + p - 1;
    for (const int32_t dx : {-2 * s, 0, 2 * s})
        PatBlt(DC, x + dx, y, s, s, BLACKNESS);
}

void TInplaceEdit::PaintWindow(HDC DC) {
    if (FEditStyle == esSimple) {
        TCustomMaskEdit::PaintWindow(DC);
        return;
    }
    PaintButton(DC);
    const TRect b = ButtonRect();
    if (FEditStyle == esColorList) {
        // The cell's colour number as a swatch; a text that is no number shows black.
        const std::string t = Trim(Text());
        const TColor colour = IsIntegerStr(t) ? static_cast<TColor>(StrToInt(t)) : clBlack;
        RECT rest{0, 0, b.Left, Height()};
        const HBRUSH brush = CreateSolidBrush(ColorToRGB(colour));
        ::FillRect(DC, &rest, brush);
        DeleteObject(brush);
        return;
    }
    // The button is already drawn, so it is cut out of the clip region while the edit paints;
    // restoring the DC gives the caller its old clipping back.
    const int saved = SaveDC(DC);
    ExcludeClipRect(DC, b.Left, b.Top, b.Right, b.Bottom);
    TCustomMaskEdit::PaintWindow(DC);
    RestoreDC(DC, saved);
}

// ---- Keys -------------------------------------------------------------------------------------------------
void TInplaceEdit::RemovePendingChar() {
    if (!HandleAllocated()) return;
    MSG m;
    // Takes at most one queued character and does not wait; with none queued nothing happens.
    PeekMessage(&m, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
}

// Decides for each key whether the grid or the edit gets it. A key of 0 means handled, and nothing
// further down sees it.
void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (!FGrid) {
        TCustomMaskEdit::KeyDown(Key, Shift);
        return;
    }
    const TShiftState mods = Modifiers(Shift);
    // Key is captured by reference, so the grid receives a key changed on the way, such as Return
    // turned into Tab.
    auto toGrid = [&] {
        FGrid->KeyDown(Key, Shift);
        Key = 0;
    };
    auto gridEvent = [&] {
        if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
    };
    // Ctrl+Return presses the button from the keyboard. The modifiers must match exactly, so
    // Ctrl+Shift+Return is not taken here.
    if ((FEditStyle == esEllipsis || FEditStyle == esDropDownList || FEditStyle == esEllipsisReadOnly) &&
        Key == VK_RETURN && mods == TShiftState{ssCtrl}) {
        FGrid->EditButtonClick();
        RemovePendingChar();
        Key = 0;
        return;
    }
    const int32_t n = static_cast<int32_t>(EditText().size());
    const int32_t selStart = SelStart(), selLength = SelLength();
    const bool always = FGrid->Options().Contains(goAlwaysShowEditor);
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
            toGrid();
            return;
        }
        break;
    case VK_RETURN:
        if (FGrid->AllowEditLineBreak() && (Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)))
            Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("\r\n"));
        else if (mods == TShiftState{} && FGrid->OptionExs.Contains(goReturnKeyAsTab))
            Key = VK_TAB;
        toGrid();
        return;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        toGrid();
        return;
    case VK_LEFT:
    case VK_HOME:
        // With the editor always shown, Left and Home leave the cell only from the start of the
        // text with nothing or everything selected. In "abc" a caret at 0 leaves, a caret at 2
        // moves within the text; Ctrl leaves from anywhere.
        if (always && (ctrl || (selStart == 0 && (selLength == 0 || selLength == n)))) {
            toGrid();
            return;
        }
        break;
    case VK_RIGHT:
    case VK_END:
        // The mirror case: in "abc" a caret at 3, or a selection of all three characters, leaves
        // the cell, while a selection of just "bc" does not.
        if (always && (ctrl || (selStart + selLength == n && (selLength == 0 || selStart == 0)))) {
            toGrid();
            return;
        }
        break;
    case VK_INSERT:
        if (mods == TShiftState{}) {
            toGrid();
            return;
        }
        // Shift+Insert pastes, so it is dropped when the grid forbids changes.
        if (mods == TShiftState{ssShift} && !FGrid->CanEditModify()) {
            Key = 0;
            return;
        }
        break;
    case VK_F2:
        // The grid's handler sees F2 before the editor does. If it clears the key, the caret stays
        // put and the check after the switch ends the method.
        gridEvent();
        if (Key == VK_F2) {
            CaretToEnd();
            Key = 0;
            return;
        }
        break;
    case VK_DELETE:
        if (!FGrid->CanEditModify()) {
            Key = 0;
            return;
        }
        break;
    default:
        break;
    }
    if (!Key) return;
    gridEvent();
    if (Key) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
    if (!FGrid) {
        TCustomMaskEdit::KeyPress(Key);
        return;
    }
    if (FGrid->OptionExs.Contains(goReturnKeyAsTab) && Key == '\r') Key = '\t';
    // The grid sees the character first and may change or clear it, so the code below is read from
    // Key afterwards.
    FGrid->KeyPress(Key);
    // A plain char may be signed; without the cast, characters above 127 would be negative and
    // escape the test for 32 and up.
    const auto code = static_cast<unsigned char>(Key);
    if (code >= 32 && !FGrid->CanEditAcceptKey(Key)) {
        Key = 0;
        MessageBeep(0);
    }
    switch (Key) {
    case '\t':
    case 27:
        Key = 0;
        break;
    case '\r': {
        const int32_t n = static_cast<int32_t>(EditText().size());
        // Return switches between the whole text selected and the caret at its end; an empty text
        // counts as wholly selected.
        if (SelStart() == 0 && SelLength() == n)
            CaretToEnd();
        else
            SelectAll();
        Key = 0;
        break;
    }
    case '\b':
    // 22 and 24 are the control characters of Ctrl+V and Ctrl+X. They lie below 32, so the general
    // test for text misses them although they change the text.
    case 22:
    case 24:
        if (!FGrid->CanEditModify()) Key = 0;
        break;
    default:
        if (static_cast<unsigned char>(Key) >= 32 && !FGrid->CanEditModify()) Key = 0;
        break;
    }
    if (!Key) return;
    TCustomMaskEdit::KeyPress(Key);
    if (FGrid->InplaceCol != -1 && FGrid->InplaceRow != -1 &&
        FGrid->IsVectorGraphCell(FGrid->InplaceCol, FGrid->InplaceRow)) {
        // In these cells the editor grows to hold the text plus two X's. It only widens here;
        // deleting text does not narrow it.
        const int32_t w = GetTextWidth(Font(), Text() + "XX");
        if (w > Width()) {
            SetWidth(w);
            ApplyTextRect();
        }
    }
}

void TInplaceEdit::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (FGrid)
        FGrid->KeyUp(Key, Shift);
    else
        TCustomMaskEdit::KeyUp(Key, Shift);
}

// ---- Mouse ------------------------------------------------------------------------------------------------
void TInplaceEdit::TrackButton(int32_t X, int32_t Y) {
    const bool over = OverButton({X, Y});
    if (over == FPressed) return;
    FPressed = over;
    if (HandleAllocated()) {
        const TRect b = ButtonRect();
        RECT r{b.Left, b.Top, b.Right, b.Bottom};
        InvalidateRect(Handle(), &r, FALSE);
    }
}

void TInplaceEdit::StopTracking() {
    if (!FTracking) return;
    // This point is above the button's top edge of 0, so the button is released and redrawn before
    // the capture goes.
    TrackButton(-1, -1);
    FTracking = false;
    SetMouseCapture(false);
}

void TInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft && OverButton({X, Y})) {
        // Pressing the button while its list is open closes the list without taking a value;
        // otherwise the list opens on the press, not on the release.
        if (FListVisible)
            CloseList(false);
        else {
            SetMouseCapture(true);
            FTracking = true;
            TrackButton(X, Y);
            if (FActiveList) OpenList();
        }
        // A press on the button leaves the caret where it is.
        TControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
}

void TInplaceEdit::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (FTracking) {
        TrackButton(X, Y);
        if (FListVisible && FActiveList) {
            // A press on the button can be dragged into the open list. Tracking ends first, which
            // frees the mouse capture, and the list then gets a button press at the same spot in
            // its own coordinates, so the drag goes on there.
            const TPoint p = FActiveList->ScreenToClient(ClientToScreen({X, Y}));
            if (FActiveList->ClientRect().Contains(p)) {
                StopTracking();
                SendMessage(FActiveList->Handle(), WM_LBUTTONDOWN, 0,
                            static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.X), static_cast<WORD>(p.Y))));
                return;
            }
        }
        TControl::MouseMove(Shift, X, Y);
        return;
    }
    TCustomMaskEdit::MouseMove(Shift, X, Y);
}

void TInplaceEdit::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (FTracking) TrackButton(X, Y);
    // Read before StopTracking, which clears FPressed. A release away from the button therefore
    // does not count as a click.
    const bool wasPressed = FPressed;
    StopTracking();
    if (Button == mbLeft && wasPressed &&
        (FEditStyle == esEllipsis || FEditStyle == esEllipsisReadOnly || FEditStyle == esDropDownWindow) &&
        FGrid)
        FGrid->EditButtonClick();
    TCustomMaskEdit::MouseUp(Button, Shift, X, Y);
}

void TInplaceEdit::DblClick() {
    if (FGrid)
        FGrid->DblClick();
    else
        TCustomMaskEdit::DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
    return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos)
                 : TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// ---- Messages ---------------------------------------------------------------------------------------------
void TInplaceEdit::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS: {
        // The form keeps the grid as its focused control while its editor has the keys.
        TCustomForm* form = ParentForm();
        // A form that does not contain the grid does not let its editor take part in focus
        // handling; the message ends here.
        if (form && FGrid && !form->ContainsControl(FGrid)) return;
        TCustomMaskEdit::WndProc(M);
        if (form && FGrid) form->FocusChanged(FGrid);
        return;
    }
    case WM_KILLFOCUS:
        CloseList(false);
        break;
    case EM_REPLACESEL:
        if (RefusesReplace(FEditStyle)) return;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: {
        // 10 is the line feed that Ctrl+Return produces. Set to 0, it is skipped by the list
        // handling and inserts nothing as text.
        if (M.Msg == WM_CHAR && M.WParam == 10) M.WParam = 0;
        if (!HasListKeys(FEditStyle)) break;
        const auto key = static_cast<uint16_t>(M.WParam);
        if (key && ListKey(key, KeyMessageShift(M.LParam))) return;
        // While the list is open, keys ListKey did not use go to it and not to the edit: a plain
        // Down moves the list's selection.
        if (key && FListVisible && FActiveList) {
            M.Result = SendMessage(FActiveList->Handle(), M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    }
    case WM_LBUTTONDOWN:
        // A press soon after ClickTime is treated as the second half of a double click. Unsigned
        // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. Clearing
        // ClickTime below makes the stamp count once.
        if (static_cast<uint32_t>(GetMessageTime()) - ClickTime < GetDoubleClickTime())
            M.Msg = WM_LBUTTONDBLCLK;
        ClickTime = 0;
        // The switch does not run again for the changed message, so the button test of the next
        // case is repeated here.
        if (M.Msg == WM_LBUTTONDBLCLK && OverButton({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)})) return;
        break;
    case WM_LBUTTONDBLCLK:
        if (OverButton({GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)})) return;
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
        // These messages also come from the edit's own menu, without passing KeyDown or KeyPress,
        // so the grid's permission is checked here too.
        if (FGrid && !FGrid->CanEditModify()) return;
        break;
    case WM_SETCURSOR:
        if (FEditStyle != esSimple && reinterpret_cast<HWND>(M.WParam) == Handle()) {
            POINT sp{};
            GetCursorPos(&sp);
            // Over the button the arrow replaces the text cursor; the TRUE result stops further
            // cursor handling.
            if (OverButton(ScreenToClient({sp.x, sp.y}))) {
                ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
                M.Result = TRUE;
                return;
            }
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Only the themed button has a hot state, so without themes entering or leaving needs no
        // repaint.
        if (ThemeServices()->ThemesEnabled()) {
            FMouseInControl = M.Msg == CM_MOUSEENTER;
            InvalidateEditor();
        }
        break;
    case CM_SHOWINGCHANGED:
        // Only placing and hiding show or hide the editor.
        return;
    case CM_CANCELMODE:
        // LParam is the control that caused the cancel; the editor and its own list are exempt, or
        // a click in the list would close it before a value is picked.
        if (reinterpret_cast<TControl*>(M.LParam) != this &&
            reinterpret_cast<TControl*>(M.LParam) != FActiveList)
            CloseList(false);
        return;
    case WM_CANCELMODE:
        StopTracking();
        break;
    case WM_GETDLGCODE:
        TCustomMaskEdit::WndProc(M);
        // Added after the base has set its flags. With it Tab arrives as a key, which KeyDown
        // hands to the grid, instead of moving the focus within the form.
        if (FGrid && FGrid->Options().Contains(goTabs)) M.Result |= DLGC_WANTTAB;
        return;
    default:
        break;
    }
    TCustomMaskEdit::WndProc(M);
}

} // namespace rebarscope
