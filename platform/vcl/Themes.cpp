// Themed faces drawn with the window system's drawing functions.
#include "platform/vcl/Themes.h"

#include <algorithm>

#include "platform/win32/Gdi.h"
#include "platform/win32/System.h"

namespace vcl {

namespace {

// Paints flat push buttons, drop-down buttons and check boxes from fixed colours with plain
// brushes and pens. A caller turns a state into element details, which hold the element kind and
// the state as a number, and passes them to DrawElement, which casts the number back and picks the
// helper. The service keeps no state, and DrawElement does not ask whether themes are on; that
// choice is the caller's.
struct Face {
    COLORREF Border;
    COLORREF Fill;
    COLORREF Glyph;
};

// The fill covers the whole rectangle and the one-pixel frame goes over its edge, so the fill has
// to come first.
void Box(HDC dc, const RECT& r, COLORREF border, COLORREF fill) {
    const HBRUSH inside = CreateSolidBrush(fill);
    FillRect(dc, &r, inside);
    DeleteObject(inside);
    const HBRUSH frame = CreateSolidBrush(border);
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
}

Face PushFace(TThemedButton b) {
    switch (b) {
    case TThemedButton::tbPushButtonHot:
        return {RGB(0x3C, 0x7F, 0xB1), RGB(0xE5, 0xF1, 0xFB), 0};
    case TThemedButton::tbPushButtonPressed:
        return {RGB(0x2C, 0x62, 0x8B), RGB(0xC4, 0xE5, 0xF6), 0};
    case TThemedButton::tbPushButtonDisabled:
        return {RGB(0xBF, 0xBF, 0xBF), RGB(0xF4, 0xF4, 0xF4), 0};
    default:
        return {RGB(0xAD, 0xAD, 0xAD), RGB(0xE1, 0xE1, 0xE1), 0};
    }
}

// The normal and disabled faces share one colour for border and fill, so no frame shows and only
// the chevron tells them apart.
Face ComboFace(TThemedComboBox c) {
    switch (c) {
    case TThemedComboBox::tcDropDownButtonHot:
        return {RGB(0x7E, 0xB4, 0xEA), RGB(0xE5, 0xF1, 0xFB), RGB(0x40, 0x40, 0x40)};
    case TThemedComboBox::tcDropDownButtonPressed:
        return {RGB(0x56, 0x9D, 0xE5), RGB(0xCC, 0xE4, 0xF7), RGB(0x20, 0x20, 0x20)};
    case TThemedComboBox::tcDropDownButtonDisabled:
        return {RGB(0xF0, 0xF0, 0xF0), RGB(0xF0, 0xF0, 0xF0), RGB(0xBF, 0xBF, 0xBF)};
    default:
        return {RGB(0xF0, 0xF0, 0xF0), RGB(0xF0, 0xF0, 0xF0), RGB(0x60, 0x60, 0x60)};
    }
}

void DrawComboButton(HDC dc, const RECT& r, TThemedComboBox c) {
    const Face f = ComboFace(c);
    Box(dc, r, f.Border, f.Fill);
    // A flat chevron pointing down in the middle.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const HPEN pen = CreatePen(PS_SOLID, 1, f.Glyph);
    const HGDIOBJ old = SelectObject(dc, pen);
    // Two strokes one pixel apart make the chevron two pixels thick. LineTo leaves out its end
    // point, so the right arm aims one pixel further: for a button from 50 to 67 and 0 to 20 the
    // middle is (58, 10), and the first stroke runs from (54, 8) through (58, 12) to (62, 8).
    for (int row = 0; row < 2; ++row) {
        MoveToEx(dc, cx - 4, cy - 2 + row, nullptr);
        LineTo(dc, cx, cy + 2 + row);
        LineTo(dc, cx + 5, cy - 3 + row);
    }
    // A pen cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawCheckBox(HDC dc, const RECT& r, TThemedButton b) {
    constexpr int side = 13;
    // Centres the box: in a rectangle 16 wide starting at 80 the offset is (16 - 13) / 2 = 1, so
    // it spans 81 to 94.
    const int l = r.left + (r.right - r.left - side) / 2, t = r.top + (r.bottom - r.top - side) / 2;
    const RECT box{l, t, l + side, t + side};
    const bool disabled = b == TThemedButton::tbCheckBoxUncheckedDisabled ||
                          b == TThemedButton::tbCheckBoxCheckedDisabled ||
                          b == TThemedButton::tbCheckBoxMixedDisabled;
    const COLORREF ink = disabled ? RGB(0xBC, 0xBC, 0xBC) : RGB(0x33, 0x33, 0x33);
    Box(dc, box, ink, disabled ? RGB(0xF0, 0xF0, 0xF0) : RGB(0xFF, 0xFF, 0xFF));
    if (b == TThemedButton::tbCheckBoxCheckedNormal || b == TThemedButton::tbCheckBoxCheckedDisabled) {
        // A two-pixel tick.
        const HPEN pen = CreatePen(PS_SOLID, 1, ink);
        const HGDIOBJ old = SelectObject(dc, pen);
        for (int k = 0; k < 2; ++k) {
            MoveToEx(dc, l + 3, t + 6 + k, nullptr);
            LineTo(dc, l + 5, t + 8 + k);
            LineTo(dc, l + 10, t + 3 + k);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    } else if (b == TThemedButton::tbCheckBoxMixedNormal || b == TThemedButton::tbCheckBoxMixedDisabled) {
        const RECT mark{l + 3, t + 3, l + side - 3, t + side - 3};
        const HBRUSH brush = CreateSolidBrush(ink);
        FillRect(dc, &mark, brush);
        DeleteObject(brush);
    }
}

} // namespace

bool TThemeServices::ThemesEnabled() const {
    return win32::VisualStylesOn();
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedButton detail) const {
    return {TThemedElement::teButton, static_cast<int32_t>(detail)};
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedComboBox detail) const {
    return {TThemedElement::teComboBox, static_cast<int32_t>(detail)};
}

void TThemeServices::DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& r,
                                 const TRect* clip) const {
    if (!dc || r.Width() <= 0 || r.Height() <= 0) return;
    // Saving the context lets the caller's clip region come back after the narrowing below.
    const int saved = SaveDC(dc);
    if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
    const RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    if (details.Element == TThemedElement::teComboBox) {
        DrawComboButton(dc, rc, static_cast<TThemedComboBox>(details.Part));
    } else {
        const auto b = static_cast<TThemedButton>(details.Part);
        // Relies on the enum's order: the push button states come first. A push button state
        // declared after tbPushButtonDisabled would be drawn as a check box.
        if (b <= TThemedButton::tbPushButtonDisabled) {
            const Face f = PushFace(b);
            Box(dc, rc, f.Border, f.Fill);
        } else {
            DrawCheckBox(dc, rc, b);
        }
    }
    RestoreDC(dc, saved);
}

TThemeServices* ThemeServices() {
    static TThemeServices services;
    return &services;
}

} // namespace vcl
