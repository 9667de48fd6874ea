// The check list box: a list of items, each with a check box; clicking the box of an item toggles it,
// clicking elsewhere on the row selects the item.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {

class TCheckListBox : public TWinControl {
public:
    explicit TCheckListBox(TComponent* AOwner);

    TStringList* Items() { return &FItems; }
    bool Checked(int32_t index) const;
    void SetChecked(int32_t index, bool v);
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t index);
    int32_t ItemHeight = 16;
    int32_t TopIndex = 0;
    bool MultiSelect = false;
    // The item at a client point, or -1.
    int32_t ItemAtPos(TPoint p) const;
    // Width of the check-box column at the left of each row.
    static constexpr int32_t CheckWidth = 16;
    TNotifyEvent OnClickCheck;

protected:
    void CreateParams(TCreateParams& params) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void PaintWindow(HDC dc) override;

private:
    void Toggle(int32_t index);
    TStringList FItems;
    std::vector<bool> FChecked;
    int32_t FItemIndex = -1;
};

} // namespace vcl
