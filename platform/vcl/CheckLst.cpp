// The check list box.
#include "platform/vcl/CheckLst.h"

namespace vcl {

// Draws and drives a list whose rows carry check boxes, with the marks held in a vector parallel
// to the items. Changes to the items come in through OnChange, which fits the marks and the
// selection to the new count. Mouse and keyboard input goes through SetItemIndex and Toggle, and
// these ask for a repaint only when something changed. OnClickCheck is raised by Toggle alone, so
// setting a mark from code stays silent.
TCheckListBox::TCheckListBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 121, 97);
    TabStop = true;
    FColor = clWindow;
    // Check marks belong to item positions; keep them in step with insertions and deletions by length.
    FItems.OnChange = [this](TObject*) {
        FChecked.resize(static_cast<size_t>(FItems.Count()), false);
        // A selection past the new end is dropped: with 5 items and index 4, deleting one leaves a
        // count of 4 and the index becomes -1.
        if (FItemIndex >= FItems.Count()) FItemIndex = -1;
        Invalidate();
    };
}

void TCheckListBox::CreateParams(TCreateParams& params) {
    // The base class fills the parameters first, so that the flags below add to its styles.
    TWinControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style |= WS_VSCROLL;
    params.WinClassName = "TCheckListBox";
}

bool TCheckListBox::Checked(int32_t index) const {
    if (index < 0 || index >= FItems.Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    // While the items are inside BeginUpdate, OnChange is held back and the marks may be fewer
    // than the items; a missing mark counts as unchecked.
    return static_cast<size_t>(index) < FChecked.size() && FChecked[index];
}

void TCheckListBox::SetChecked(int32_t index, bool v) {
    if (index < 0 || index >= FItems.Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    // Brings the marks up to the item count for the same reason, so that the index below is in
    // range.
    FChecked.resize(static_cast<size_t>(FItems.Count()), false);
    if (FChecked[index] == v) return;
    FChecked[index] = v;
    Invalidate();
}

void TCheckListBox::SetItemIndex(int32_t index) {
    // An index out of range clears the selection instead of raising an error.
    if (index < -1 || index >= FItems.Count()) index = -1;
    if (index == FItemIndex) return;
    FItemIndex = index;
    Invalidate();
}

int32_t TCheckListBox::ItemAtPos(TPoint p) const {
    // Negative points need their own test because division rounds toward zero: -5 / 16 is 0 and
    // would hit the top row. With TopIndex 2 and a height of 16, a Y of 35 gives item 4.
    if (p.X < 0 || p.Y < 0 || ItemHeight <= 0) return -1;
    const int32_t i = TopIndex + p.Y / ItemHeight;
    return i < FItems.Count() ? i : -1;
}

void TCheckListBox::Toggle(int32_t index) {
    SetChecked(index, !Checked(index));
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (button == mbLeft) {
        const int32_t i = ItemAtPos({x, y});
        if (i >= 0) {
            // Selects before toggling, so an OnClickCheck handler finds ItemIndex at the toggled
            // item.
            SetItemIndex(i);
            if (x < CheckWidth) Toggle(i);
        }
    }
    TWinControl::MouseDown(button, shift, x, y);
}

void TCheckListBox::KeyDown(uint16_t& key, TShiftState shift) {
    // The base class sees the key first and may set it to 0, in which case nothing below matches.
    // Keys used here are set to 0 in turn.
    TWinControl::KeyDown(key, shift);
    if (key == VK_DOWN && FItemIndex + 1 < FItems.Count()) {
        SetItemIndex(FItemIndex + 1);
        key = 0;
    } else if (key == VK_UP && FItemIndex > 0) {
        SetItemIndex(FItemIndex - 1);
        key = 0;
    }
}

void TCheckListBox::KeyPress(char& key) {
    TWinControl::KeyPress(key);
    if (key == ' ' && FItemIndex >= 0) {
        Toggle(FItemIndex);
        key = 0;
    }
}

void TCheckListBox::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(&FFont);
    TRect client = ClientRect();
    canvas.Brush()->SetColor(FColor);
    canvas.FillRect(client);
    // Draws the border only where the client area fills the whole control, meaning that the window
    // has no edge or scroll bar of its own.
    if (client.Width() == FWidth && client.Height() == FHeight) DrawBorder(&canvas, client, true, true);
    for (int32_t i = std::max<int32_t>(TopIndex, 0); i < FItems.Count(); ++i) {
        const int32_t top = client.Top + (i - TopIndex) * ItemHeight;
        // Tests the top of the row, so a last row that is only partly visible is still painted.
        if (top >= client.Bottom) break;
        const TRect row{client.Left, top, client.Right, top + ItemHeight};
        // Centres a 13 pixel box: with the default height of 16 the offset is (16 - 13) / 2 = 1
        // both ways.
        RECT box{row.Left + (CheckWidth - 13) / 2, top + (ItemHeight - 13) / 2, 0, 0};
        box.right = box.left + 13;
        box.bottom = box.top + 13;
        DrawFrameControl(dc, &box, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (Checked(i) ? DFCS_CHECKED : 0u) |
                             (FEnabled ? 0u : DFCS_INACTIVE));
        const TRect text{row.Left + CheckWidth + 2, row.Top, row.Right, row.Bottom};
        const bool selected = i == FItemIndex;
        canvas.Brush()->SetColor(selected ? clHighlight : FColor);
        // The highlight covers the text part only and leaves the check-box column in the list's
        // colour.
        if (selected) canvas.FillRect(text);
        canvas.Font()->SetColor(selected ? clHighlightText : (FEnabled ? FFont.Color() : clGrayText));
        canvas.Brush()->SetStyle(bsClear);
        TRect t{text.Left + 1, text.Top, text.Right, text.Bottom};
        canvas.DrawText(t, FItems.Strings(i), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && Focused()) canvas.DrawFocusRect(text);
    }
    canvas.SetHandle(nullptr);
}

} // namespace vcl
