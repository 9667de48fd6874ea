// The in-place editor: the one text editor a grid lays over its current cell while it is in editor mode. It
// is a borderless multi-line masked edit owned and parented by the grid. By the cell's edit style it shows
// a button at its right edge (an arrow or an ellipsis) and drops down a list; it hands navigation keys,
// double clicks and the wheel to the grid and asks the grid before its text may change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Mask.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {

class TCustomPopupListBox;
class TPopupMonthCalendar;
class TPopupTreeView;
class TGridCustomEditor;
class TAutoCompleteControl;

// Whether a style draws an arrow button (else an ellipsis button, or none for esSimple).
bool IsArrowStyle(TEditStyle Style);
// Whether a style keeps the user from typing.
bool IsReadOnlyStyle(TEditStyle Style);

class TInplaceEdit : public vcl::TCustomMaskEdit {
public:
    explicit TInplaceEdit(TComponent* AOwner);
    ~TInplaceEdit() override;

    void SetOwnerGrid(TTessarCustomGrid* AGrid) { FGrid = AGrid; }
    TTessarCustomGrid* Grid() const { return FGrid; }
    // Places the editor on a cell rectangle in the grid's client coordinates; an empty one hides it.
    // MoveTo repaints only when the editor was hidden, Relocate always.
    void MoveTo(const TRect& Loc);
    void Relocate(const TRect& Loc);
    void HideEditorWindow();
    // No selection, the caret after the last character.
    void CaretToEnd();
    // Sets the formatting rectangle for the editor's size and its button.
    virtual void ApplyTextRect();
    // Loads style, look, mask, text and length limit of the grid's current cell.
    virtual void LoadFromGrid();
    virtual void OpenList();
    virtual void CloseList(bool Accept);
    // The mouse-up handler of the lists: a left release closes the list, taking its value when it lies in
    // the list (on a tree, only on the selected node's text).
    void ListMouseUp(TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y);

    TEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TEditStyle Value);
    bool ListVisible() const { return FListVisible; }
    bool Pressed() const { return FPressed; }
    bool Tracking() const { return FTracking; }
    vcl::TWinControl* ActiveList() const { return FActiveList; }
    TCustomPopupListBox* PickList() const { return FPickList; }
    TPopupMonthCalendar* Calendar() const { return FCalendar; }
    TPopupTreeView* TreeList() const { return FTreeList; }
    TAutoCompleteControl* AutoComplete() const { return FAutoComplete; }
    int32_t ButtonWidth() const { return FButtonWidth; }
    // The button's rectangle in client coordinates (empty for esSimple).
    TRect ButtonRect() const;
    bool OverButton(const TPoint& P) const;

    // Message time of the last left press on the grid; a press on the editor soon after it is a double
    // click. The grid writes it.
    uint32_t ClickTime = 0;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void WndProc(vcl::TMessage& Message) override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(uint16_t& Key, vcl::TShiftState Shift) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void PaintWindow(HDC DC) override;

public:
    void DblClick() override;
    bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

private:
    void InternalMove(const TRect& Loc, bool Redraw);
    // Repaints the editor and the part of the grid under it.
    void InvalidateEditor();
    // Takes Enter, Esc and Alt+Up/Down for a style with a list; true when the key was used.
    bool ListKey(uint16_t Key, vcl::TShiftState Shift);
    void StopTracking();
    void TrackButton(int32_t X, int32_t Y);
    void PaintButton(HDC DC);
    void RemovePendingChar();
    void NewPickList(TCustomPopupListBox* List);
    void RefillCompletion();

    TTessarCustomGrid* FGrid = nullptr;
    int32_t FButtonWidth = 0;
    TCustomPopupListBox* FPickList = nullptr;
    vcl::TWinControl* FActiveList = nullptr;
    TEditStyle FEditStyle = esSimple;
    bool FListVisible = false;
    bool FTracking = false;
    bool FPressed = false;
    bool FMouseInControl = false;
    TPopupMonthCalendar* FCalendar = nullptr;
    TPopupTreeView* FTreeList = nullptr;
    TGridCustomEditor* FCustomEditor = nullptr;
    TAutoCompleteControl* FAutoComplete = nullptr;
    uint8_t FAlignment = 0;  // left aligned
    uint8_t FScrollBars = 0; // none
    bool FWordWrap = true;
};

} // namespace rebarscope
