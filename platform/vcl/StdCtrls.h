// Standard controls: buttons, check boxes, radio buttons, labels, one-line edits and combo boxes. They are
// controls of this library (not windows of another toolkit): each handles its own mouse and keys and keeps
// its state, and paints its face itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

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

// A one-line edit: typing inserts at the caret (replacing the selection), Backspace and Delete remove,
// the arrows, Home and End move. Texts are bytes of the system code page and a double-byte character is
// never split.
class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool ReadOnly = false;
    // 0: no limit (bytes).
    int32_t MaxLength = 0;
    TEditCharCase CharCase = TEditCharCase::ecNormal;
    char PasswordChar = 0;
    bool AutoSelect = true;
    int32_t SelStart() const { return FSelStart; }
    void SetSelStart(int32_t v);
    int32_t SelLength() const { return FSelLength; }
    void SetSelLength(int32_t v);
    std::string SelText() const;
    void SetSelText(const std::string& s);
    void SelectAll();
    void Clear() { SetText(""); }
    bool Modified = false;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void TextChanged() override;
    void DoEnter() override;
    void PaintWindow(HDC dc) override;

private:
    void ReplaceSelection(const std::string& s);
    int32_t PrevCharStart(int32_t pos) const;
    int32_t NextCharEnd(int32_t pos) const;

    int32_t FSelStart = 0;
    int32_t FSelLength = 0;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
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
