// The theme service of the class library: whether controls draw the desktop's visual style, and the
// themed faces of the elements the controls use (push button, the drop-down button of a combo box, the
// check box). Themed faces are flat: a thin border around a plain face, no three-dimensional edges.
// Without visual styles callers draw the classic faces (DrawFrameControl, DrawEdge) themselves.
#pragma once

#include <cstdint>

#include "platform/vcl/Classes.h"
#include "platform/win32/WinTypes.h"

namespace vcl {

enum class TThemedElement { teButton, teComboBox };

enum class TThemedButton {
    tbPushButtonNormal,
    tbPushButtonHot,
    tbPushButtonPressed,
    tbPushButtonDisabled,
    tbCheckBoxUncheckedNormal,
    tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal,
    tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal,
    tbCheckBoxMixedDisabled,
};
constexpr auto tbPushButtonNormal = TThemedButton::tbPushButtonNormal;
constexpr auto tbPushButtonHot = TThemedButton::tbPushButtonHot;
constexpr auto tbPushButtonPressed = TThemedButton::tbPushButtonPressed;
constexpr auto tbPushButtonDisabled = TThemedButton::tbPushButtonDisabled;
constexpr auto tbCheckBoxUncheckedNormal = TThemedButton::tbCheckBoxUncheckedNormal;
constexpr auto tbCheckBoxUncheckedDisabled = TThemedButton::tbCheckBoxUncheckedDisabled;
constexpr auto tbCheckBoxCheckedNormal = TThemedButton::tbCheckBoxCheckedNormal;
constexpr auto tbCheckBoxCheckedDisabled = TThemedButton::tbCheckBoxCheckedDisabled;
constexpr auto tbCheckBoxMixedNormal = TThemedButton::tbCheckBoxMixedNormal;
constexpr auto tbCheckBoxMixedDisabled = TThemedButton::tbCheckBoxMixedDisabled;

enum class TThemedComboBox {
    tcDropDownButtonNormal,
    tcDropDownButtonHot,
    tcDropDownButtonPressed,
    tcDropDownButtonDisabled,
};
constexpr auto tcDropDownButtonNormal = TThemedComboBox::tcDropDownButtonNormal;
constexpr auto tcDropDownButtonHot = TThemedComboBox::tcDropDownButtonHot;
constexpr auto tcDropDownButtonPressed = TThemedComboBox::tcDropDownButtonPressed;
constexpr auto tcDropDownButtonDisabled = TThemedComboBox::tcDropDownButtonDisabled;

// One element in one state.
struct TThemedElementDetails {
    TThemedElement Element = TThemedElement::teButton;
    int32_t Part = 0; // the TThemedButton or TThemedComboBox value
};

class TThemeServices {
public:
    // Follows the desktop's visual styles (win32::SetVisualStyles).
    bool ThemesEnabled() const;
    TThemedElementDetails GetElementDetails(TThemedButton detail) const;
    TThemedElementDetails GetElementDetails(TThemedComboBox detail) const;
    // Draws the element into r, clipped to clip when one is given. A push button or drop-down button
    // fills r; a check box is a 13-pixel box in r's middle.
    void DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& r,
                     const TRect* clip = nullptr) const;
};

TThemeServices* ThemeServices();

} // namespace vcl
