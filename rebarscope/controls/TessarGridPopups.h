// The drop-downs of the in-place editor: a pick list, the colour list, a month calendar and a tree, each a
// free-floating top-most popup that closes the editor's list when the mouse is released on it; and the
// grid's register of custom editors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeNodes.h"
#include "rebarscope/controls/TessarGrid.h"

namespace rebarscope {

class TInplaceEdit;

// A list box that lives as a popup of the in-place editor (its owner).
class TCustomPopupListBox : public vcl::TCustomListBox {
public:
    explicit TCustomPopupListBox(TComponent* AOwner);

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(vcl::TMessage& Message) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
};

// The pick list: typing selects the first item that begins with what was typed lately.
class TPopupListBox : public TCustomPopupListBox {
public:
    using TCustomPopupListBox::TCustomPopupListBox;
    // Keys typed this far apart start a new search.
    static constexpr uint32_t SearchInterval = 2000;
    static constexpr size_t MaxSearchLength = 32;

protected:
    void KeyPress(char& Key) override;

private:
    std::string FSearchText;
    uint32_t FSearchTickCount = 0;
};

// The colour list: the sixteen colours as swatches, then an item that opens the colour dialog.
class TColorListBox : public TCustomPopupListBox {
public:
    explicit TColorListBox(TComponent* AOwner);
    static const TColor Colors[16];
    static const char* const MoreColors;
    static constexpr int32_t RowHeight = 18;

protected:
    void DrawItem(int32_t Index, TRect Rect, vcl::TOwnerDrawState State) override;
};

class TPopupMonthCalendar : public vcl::TMonthCalendar {
public:
    explicit TPopupMonthCalendar(TComponent* AOwner);

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(vcl::TMessage& Message) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
};

class TPopupTreeView : public vcl::TCustomTreeView {
public:
    explicit TPopupTreeView(TComponent* AOwner);

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(vcl::TMessage& Message) override;
    bool CanExpand(vcl::TTreeNode* Node) override;
    bool CanCollapse(vcl::TTreeNode* Node) override;
    void Change(vcl::TTreeNode* Node) override;
};

// What the in-place editor expects of an editor of the style esCustom.
class TGridCustomEditor {
public:
    virtual ~TGridCustomEditor() = default;
    virtual void GetValue(std::string& Value) = 0;
    virtual vcl::TWinControl* DropDownControl() = 0;
    virtual void Attach(TInplaceEdit* Editor) = 0;
    virtual void Prepare(int32_t ACol, int32_t ARow) = 0;
    virtual bool Accepts(int32_t ACol, int32_t ARow) = 0;
};

// The grid's custom editors, in the order they are asked; it does not own them.
class TGridEditorFactory {
public:
    explicit TGridEditorFactory(TTessarCustomGrid* AGrid) : Grid(AGrid) {}
    // The first editor that accepts the cell, or none.
    TGridCustomEditor* FindEditor(int32_t ACol, int32_t ARow) const;

    TTessarCustomGrid* Grid;
    std::vector<TGridCustomEditor*> Editors;
};

} // namespace rebarscope
