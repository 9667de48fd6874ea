// The editor's popups: how their windows float above everything, what a release of the mouse on them
// does, the pick list's search and the colour list's swatches; and the custom-editor register.
#include "rebarscope/controls/TessarGridPopups.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win32/Clock.h"
#include "platform/win32/ControlMessages.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"
#include "rebarscope/controls/InplaceEdit.h"

namespace rebarscope {

using namespace vcl;

namespace {

TInplaceEdit* EditorOf(TComponent* Popup) {
    return dynamic_cast<TInplaceEdit*>(Popup->Owner());
}

void PopupParams(TCreateParams& Params) {
    Params.Style |= WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.ClassStyle = CS_SAVEBITS;
}

// The window floats free of the editor; its own procedure hears of a focus it never gets, so that it draws
// its selection as focused while the keys stay in the editor.
void MakePopup(HWND Wnd) {
    SetParent(Wnd, nullptr);
    DefWindowProc(Wnd, WM_SETFOCUS, 0, 0);
}

// A click on a popup leaves the focus in the editor, which would otherwise close the list before the
// release could take its value.
bool KeepsActivation(TMessage& Message) {
    if (Message.Msg != WM_MOUSEACTIVATE) return false;
    Message.Result = MA_NOACTIVATE;
    return true;
}

} // namespace

// ---- List boxes -------------------------------------------------------------------------------------------
TCustomPopupListBox::TCustomPopupListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
    SetVisible(false);
    SetIntegralHeight(true);
}

void TCustomPopupListBox::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    PopupParams(Params);
}

void TCustomPopupListBox::CreateWnd() {
    TCustomListBox::CreateWnd();
    MakePopup(FHandle);
}

void TCustomPopupListBox::Dispatch(TMessage& Message) {
    if (KeepsActivation(Message)) return;
    TCustomListBox::Dispatch(Message);
}

void TCustomPopupListBox::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    // Once the editor's handler has closed the list this does nothing.
    if (TInplaceEdit* editor = EditorOf(this))
        editor->CloseList(X >= 0 && X < Width() && Y >= 0 && Y < Height());
}

void TPopupListBox::KeyPress(char& Key) {
    const auto code = static_cast<unsigned char>(Key);
    if (Key == '\b' || Key == 27)
        FSearchText.clear();
    else if (code >= 32) {
        const uint32_t now = GetTickCount();
        if (now - FSearchTickCount > SearchInterval) FSearchText.clear();
        FSearchTickCount = now;
        if (FSearchText.size() < MaxSearchLength) FSearchText += Key;
        Perform(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(FSearchText.c_str()));
        Key = 0;
    }
    TCustomPopupListBox::KeyPress(Key);
}

const TColor TColorListBox::Colors[16] = {0xFFFFFF, 0xFFFF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0x00FF00,
                                          0x0000FF, 0xC0C0C0, 0x808080, 0x808000, 0x800080, 0x800000,
                                          0x008080, 0x008000, 0x000080, 0x000000};
const char* const TColorListBox::MoreColors = "更多...";

TColorListBox::TColorListBox(TComponent* AOwner) : TCustomPopupListBox(AOwner) {
    SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    SetItemHeight(RowHeight);
    for (const TColor c : Colors)
        Items()->Add(IntToStr(static_cast<int32_t>(c)));
    Items()->Add(MoreColors);
}

void TColorListBox::DrawItem(int32_t Index, TRect Rect, TOwnerDrawState) {
    TCanvas* c = Canvas();
    c->FillRect(Rect);
    TRect r{Rect.Left + 4, Rect.Top + 2, Rect.Right - 4, Rect.Bottom - 2};
    if (Index == Items()->Count() - 1) {
        c->DrawText(r, Items()->Strings(Index), DT_SINGLELINE | DT_VCENTER);
        return;
    }
    const TColor pen = c->Pen()->Color(), brush = c->Brush()->Color();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(static_cast<TColor>(StrToIntDef(Items()->Strings(Index), 0)));
    c->Rectangle(r);
    c->Pen()->SetColor(pen);
    c->Brush()->SetColor(brush);
}

// ---- Month calendar ---------------------------------------------------------------------------------------
TPopupMonthCalendar::TPopupMonthCalendar(TComponent* AOwner) : TMonthCalendar(AOwner) {
    SetVisible(false);
}

void TPopupMonthCalendar::CreateParams(TCreateParams& Params) {
    TMonthCalendar::CreateParams(Params);
    PopupParams(Params);
}

void TPopupMonthCalendar::CreateWnd() {
    TMonthCalendar::CreateWnd();
    MakePopup(FHandle);
}

void TPopupMonthCalendar::Dispatch(TMessage& Message) {
    if (KeepsActivation(Message)) return;
    TMonthCalendar::Dispatch(Message);
}

void TPopupMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TMonthCalendar::MouseUp(Button, Shift, X, Y);
    TInplaceEdit* editor = EditorOf(this);
    if (!editor) return;
    // A day takes the date; the page buttons and the day names only turn or show the page.
    MCHITTESTINFO info{};
    info.cbSize = sizeof info;
    info.pt = {X, Y};
    const DWORD code = MonthCal_HitTest(Handle(), &info);
    if ((code & MCHT_CALENDARDATE) != 0 && code != MCHT_CALENDARDAY && code != MCHT_TITLEBTNNEXT &&
        code != MCHT_TITLEBTNPREV)
        editor->CloseList(true);
    else if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        editor->CloseList(false);
}

// ---- Tree -------------------------------------------------------------------------------------------------
TPopupTreeView::TPopupTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {
    SetVisible(false);
    HideSelection = false;
    ReadOnly = true;
    HotTrack = true;
}

void TPopupTreeView::CreateParams(TCreateParams& Params) {
    TCustomTreeView::CreateParams(Params);
    PopupParams(Params);
}

void TPopupTreeView::CreateWnd() {
    TCustomTreeView::CreateWnd();
    MakePopup(FHandle);
}

void TPopupTreeView::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_CONTEXTMENU || KeepsActivation(Message)) return;
    TCustomTreeView::Dispatch(Message);
}

bool TPopupTreeView::CanExpand(TTreeNode*) {
    return true;
}

bool TPopupTreeView::CanCollapse(TTreeNode*) {
    return true;
}

void TPopupTreeView::Change(TTreeNode*) {}

// ---- Custom editors ---------------------------------------------------------------------------------------
TGridCustomEditor* TGridEditorFactory::FindEditor(int32_t ACol, int32_t ARow) const {
    for (TGridCustomEditor* e : Editors)
        if (e && e->Accepts(ACol, ARow)) return e;
    return nullptr;
}

} // namespace rebarscope
