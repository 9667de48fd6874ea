// The hint window of the 3D view: one tool-tip window for a control, shown on demand at a point the
// control gives, apart from the class library's automatic hints. It decides nothing about the text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/WinTypes.h"

namespace rebarscope {

// How far the cursor reaches below its hot spot, in scan lines: from the hot spot down to the lowest row
// its one-bit mask covers (the AND half, or the XOR half of a cursor whose AND half is blank). The
// system's cursor height when the cursor's image cannot be read or is not a one-bit mask.
int32_t CursorHeightBelowHotSpot(HCURSOR cursor);

class THintManager {
public:
    // Not active, no window; the control is not owned.
    explicit THintManager(vcl::TControl* AControl);
    ~THintManager();
    THintManager(const THintManager&) = delete;
    THintManager& operator=(const THintManager&) = delete;

    bool Active() const { return FActive; }
    // On: a hint window owned by the control, in HintColor, child of the application's window. Off: the
    // window is freed.
    void SetActive(bool Value);
    void SetHintText(const std::string& Text);
    // Hides a shown window.
    void HideHint();
    // Shows HintText just below the cursor standing at P (screen coordinates), while active; nothing for
    // an empty text.
    void ShowHint(vcl::TPoint P);

    vcl::TControl* Control;
    // Exists only while active; owned (through the control's ownership as well).
    vcl::THintWindow* HintWindow = nullptr;
    std::string HintText;
    vcl::TColor HintColor = vcl::clInfoBk;

private:
    bool FActive = false;
};

} // namespace rebarscope
