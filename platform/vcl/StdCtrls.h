// Standard controls: buttons, check boxes, radio buttons, labels, one-line edits and combo boxes. They are
// controls of this library (not windows of another toolkit): each handles its own mouse and keys and keeps
// its state, and paints its face itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/ControlMessages.h"

namespace vcl {

class TButtonControl : public TCustomControl {
public:
    explicit TButtonControl(TComponent* AOwner);

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    void Dispatch(TMessage& message) override;
    // Space pressed on the focused control.
    bool FSpaceDown = false;
    // The left button went down here and is still down.
    bool FPressed = false;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);

    // Clicking sets the form's modal result to this (when not mrNone).
    TModalResult ModalResult = mrNone;
    // Enter anywhere on the form clicks the default button, Escape the cancel button.
    bool Default = false;
    bool Cancel = false;

    void Click() override;
    bool HandleDialogKey(uint16_t key) override;
    bool Pressed() const { return FPressed; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
constexpr auto cbUnchecked = TCheckBoxState::cbUnchecked;
constexpr auto cbChecked = TCheckBoxState::cbChecked;
constexpr auto cbGrayed = TCheckBoxState::cbGrayed;

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    // Setting the state by code raises OnClick too, as a user's click would.
    void SetState(TCheckBoxState state);
    bool AllowGrayed = false;
    TAlignment Alignment = taRightJustify;

    // Moves to the next state (unchecked, checked, grayed when allowed) and raises OnClick.
    void Click() override;
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    TCheckBoxState FState = cbUnchecked;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return FChecked; }
    // Checking one unchecks the other radio buttons of the same parent.
    void SetChecked(bool v);
    TAlignment Alignment = taRightJustify;

    void Click() override;
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;

private:
    bool FChecked = false;
};

// A text on its parent, without a window.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    TAlignment Alignment = taLeftJustify;
    bool Transparent = false;
    bool WordWrap = false;
    bool AutoSize = true;
    TWinControl* FocusControl = nullptr;

protected:
    void Paint() override;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// An edit: typing inserts at the caret (replacing the selection), Backspace and Delete remove, the arrows,
// Home and End move, Shift with them or with a press extends the selection and a drag selects. Texts are
// bytes of the system code page and a double-byte character is never split. The window's styles choose the
// kind: ES_MULTILINE breaks lines at CR LF and, without ES_AUTOHSCROLL, wraps them at the formatting
// rectangle at blanks and between double-byte characters; ES_LEFT, ES_CENTER and ES_RIGHT align the lines;
// ES_READONLY (or ReadOnly) refuses every change by the user. The edit messages (EM_*), WM_CUT, WM_COPY,
// WM_PASTE and WM_CLEAR, and the control characters 24, 3 and 22 (Ctrl+X, C, V) work as the window
// system's own edit control does. The caret and the selection are drawn while the edit has the focus.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool ReadOnly = false;
    // 0: no limit (bytes).
    int32_t MaxLength = 0;
    TEditCharCase CharCase = TEditCharCase::ecNormal;
    char PasswordChar = 0;
    // Entering a one-line edit selects all of its text.
    bool AutoSelect = true;
    // The selection shows only while the edit has the focus.
    bool HideSelection = true;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    int32_t SelStart() const { return std::min(FAnchor, FCaret); }
    void SetSelStart(int32_t v);
    int32_t SelLength() const { return std::abs(FCaret - FAnchor); }
    void SetSelLength(int32_t v);
    std::string SelText() const;
    void SetSelText(const std::string& s);
    void SelectAll();
    void Clear() { SetText(""); }
    void ClearSelection();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    bool Modified = false;
    TNotifyEvent OnChange;

    // Where the caret is in the text (a byte offset at a character boundary).
    int32_t CaretPos() const { return FCaret; }
    // The text as laid out: the byte range of each line (without its CR LF).
    struct TEditLine {
        int32_t Start = 0;
        int32_t End = 0;
        bool operator==(const TEditLine&) const = default;
    };
    std::vector<TEditLine> LayoutLines();
    // The rectangle the text is laid out in, client coordinates (EM_SETRECTNP sets it).
    TRect FormattingRect();
    // Top-left corner of the character cell at a text position, client coordinates.
    TPoint PosFromChar(int32_t pos);
    // The text position nearest to a client point.
    int32_t CharFromPos(TPoint p);
    int32_t FirstVisibleLine() const { return FTopLine; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void TextChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void PaintWindow(HDC dc) override;

    // The window's styles (those CreateParams gives while there is no window).
    DWORD EditStyle();
    bool Multiline() { return (EditStyle() & ES_MULTILINE) != 0; }
    bool IsReadOnly() { return ReadOnly || (EditStyle() & ES_READONLY) != 0; }
    // Replaces the selection, keeping to MaxLength at a character boundary; the caret follows the insert.
    void ReplaceSelection(const std::string& s);
    // Sets both ends of the selection (snapped to character boundaries); the caret is at `caret`.
    void SetSelection(int32_t anchor, int32_t caret);
    // Scrolls the text so that the caret is inside the formatting rectangle.
    void ScrollCaret();
    int32_t PrevCharStart(int32_t pos) const;
    int32_t NextCharEnd(int32_t pos) const;
    // What the edit shows: the text, or one password character per byte.
    std::string DisplayText() const;

    int32_t FAnchor = 0;
    int32_t FCaret = 0;

private:
    int32_t LineOf(const std::vector<TEditLine>& lines, int32_t pos) const;
    int32_t LineX(const TEditLine& line, int32_t pos);
    int32_t LineLeft(const TEditLine& line, const TRect& r);
    int32_t LineHeight();
    int32_t Snap(int32_t pos) const;
    void MoveCaret(int32_t to, bool extend);

    TBorderStyle FBorderStyle = bsSingle;
    bool FRectSet = false;
    TRect FRect;
    int32_t FTopLine = 0;
    int32_t FScrollX = 0;
    bool FMouseSelecting = false;
    char FPendingLead = 0; // the lead byte of a double-byte character whose trail byte is yet to come
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// A multi-line edit whose text is also a list of lines. Without WordWrap long lines scroll sideways.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    // The lines of the text: reading follows the text, and every change sets it.
    TStrings* Lines();
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool WantReturns = true;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    bool FWordWrap = true;
    std::unique_ptr<TStrings> FLines;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
constexpr auto lbStandard = TListBoxStyle::lbStandard;
constexpr auto lbOwnerDrawFixed = TListBoxStyle::lbOwnerDrawFixed;
constexpr auto lbOwnerDrawVariable = TListBoxStyle::lbOwnerDrawVariable;

enum class TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
constexpr auto odSelected = TOwnerDrawStateItem::odSelected;
constexpr auto odGrayed = TOwnerDrawStateItem::odGrayed;
constexpr auto odDisabled = TOwnerDrawStateItem::odDisabled;
constexpr auto odChecked = TOwnerDrawStateItem::odChecked;
constexpr auto odFocused = TOwnerDrawStateItem::odFocused;
constexpr auto odDefault = TOwnerDrawStateItem::odDefault;

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int32_t Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int32_t Index, int32_t& Height)>;

// A list of items, one selected, in rows of ItemHeight (owner-drawn variable lists ask OnMeasureItem for
// each row). A press, drag and release select the item under the mouse; Up, Down, Page Up, Page Down, Home
// and End move the selection; a vertical bar shows while the items overflow. The selected item is drawn in
// the highlight colours; an owner-drawn list hands every visible row to OnDrawItem with the canvas's colours
// already chosen.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* AOwner);

    TStrings* Items() { return &FItems; }
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle style);
    int32_t ItemIndex() const { return FItemIndex; }
    // By code: no OnClick. -1 removes the selection; other values outside the items are ignored.
    void SetItemIndex(int32_t index);
    int32_t TopIndex() const { return FTopIndex; }
    void SetTopIndex(int32_t index);
    int32_t ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int32_t height);
    // The window's height keeps to whole rows.
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool v);
    int32_t Count() const { return FItems.Count(); }
    // The item at a client point; with `existing` -1 past the last item, else Count there.
    int32_t ItemAtPos(TPoint pos, bool existing) const;
    // The row of an item, client coordinates (above the client area for items scrolled out at the top).
    TRect ItemRect(int32_t index) const;
    // Whole rows that fit in the client area (at least 1).
    int32_t VisibleRows() const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& message) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void Resize() override;
    void Paint() override;
    // Draws one row: OnDrawItem when the list is owner-drawn and it is assigned, else the item's text.
    virtual void DrawItem(int32_t index, TRect rect, TOwnerDrawState state);
    virtual void MeasureItem(int32_t index, int32_t& height);

    // The height of one item's row.
    int32_t RowHeight(int32_t index) const;
    void UpdateScrollBar();
    void MakeVisible(int32_t index);
    // Selects an item by the user: OnClick follows a change.
    void UserSelect(int32_t index);

private:
    TStringList FItems;
    TListBoxStyle FStyle = lbStandard;
    int32_t FItemIndex = -1;
    int32_t FTopIndex = 0;
    int32_t FItemHeight = 16;
    bool FIntegralHeight = false;
    bool FSelecting = false;
    bool FUpdatingBar = false;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box: an item list with the chosen item shown. Up and Down choose the neighbour item, as they do
// on a closed drop-down list; a click opens the list, which is a wait for the user like a popup menu.
class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);

    TStringList* Items() { return &FItems; }
    int32_t ItemIndex() const { return FItemIndex; }
    // By code: no OnChange, as with the window system's own list.
    void SetItemIndex(int32_t index);
    TComboBoxStyle Style = TComboBoxStyle::csDropDown;
    int32_t DropDownCount = 8;
    bool Sorted = false;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    // Opens the list: the responder's answer (an index in Result, or an item text in Value) is chosen.
    void DropDown();

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void PaintWindow(HDC dc) override;

private:
    void Choose(int32_t index);
    TStringList FItems;
    int32_t FItemIndex = -1;
};

} // namespace vcl
