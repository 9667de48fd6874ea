// The track bar and the progress bar.
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

namespace vcl {

// ---- TTrackBar -------------------------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 150, 45);
    TabStop = true;
    FColor = clBtnFace;
}

void TTrackBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WinClassName = "TTrackBar";
}

void TTrackBar::SetMin(int32_t v) {
    SetRange(v, std::max(v, FMax));
}
void TTrackBar::SetMax(int32_t v) {
    SetRange(std::min(v, FMin), v);
}

void TTrackBar::SetRange(int32_t min, int32_t max) {
    if (max < min) std::swap(min, max);
    FMin = min;
    FMax = max;
    SetPosition(FPosition);
    Invalidate();
}

void TTrackBar::SetPosition(int32_t v) {
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition) return;
    FPosition = v;
    Invalidate();
    if (OnChange) OnChange(this);
}

int32_t TTrackBar::PositionToPixel(int32_t position) const {
    const TRect c = ClientRect();
    const int32_t length =
        (Orientation == TTrackBarOrientation::trHorizontal ? c.Width() : c.Height()) - 2 * ChannelMargin;
    if (FMax == FMin || length <= 0) return ChannelMargin;
    return ChannelMargin +
           static_cast<int32_t>(static_cast<int64_t>(position - FMin) * length / (FMax - FMin));
}

void TTrackBar::MoveTo(int32_t x, int32_t y) {
    const TRect c = ClientRect();
    const bool horizontal = Orientation == TTrackBarOrientation::trHorizontal;
    const int32_t length = (horizontal ? c.Width() : c.Height()) - 2 * ChannelMargin;
    if (length <= 0) return;
    const int32_t at = std::clamp((horizontal ? x : y) - ChannelMargin, 0, length);
    const int64_t span = static_cast<int64_t>(FMax) - FMin;
    SetPosition(FMin + static_cast<int32_t>((at * span + length / 2) / length));
}

void TTrackBar::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    switch (key) {
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(FPosition + LineSize);
        break;
    case VK_LEFT:
    case VK_UP:
        SetPosition(FPosition - LineSize);
        break;
    case VK_NEXT:
        SetPosition(FPosition + PageSize);
        break;
    case VK_PRIOR:
        SetPosition(FPosition - PageSize);
        break;
    case VK_HOME:
        SetPosition(FMin);
        break;
    case VK_END:
        SetPosition(FMax);
        break;
    default:
        return;
    }
    key = 0;
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (button == mbLeft) MoveTo(x, y);
    TWinControl::MouseDown(button, shift, x, y);
}

void TTrackBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    if (shift.Contains(ssLeft) && MouseCapture()) MoveTo(x, y);
    TWinControl::MouseMove(shift, x, y);
}

void TTrackBar::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    const TRect client = ClientRect();
    canvas.Brush()->SetColor(FColor);
    canvas.FillRect(client);
    const bool horizontal = Orientation == TTrackBarOrientation::trHorizontal;
    const int32_t across = horizontal ? client.Height() : client.Width();
    const int32_t lo = PositionToPixel(FMin), hi = PositionToPixel(FMax);
    // The channel: a sunken groove along the slider.
    TRect groove = horizontal ? TRect{lo, across / 2 - 2, hi + 1, across / 2 + 2}
                              : TRect{across / 2 - 2, lo, across / 2 + 2, hi + 1};
    DrawBorder(&canvas, groove, true, true);
    // Ticks every Frequency positions on the far side of the channel.
    canvas.Pen()->SetColor(clWindowText);
    const int32_t step = std::max<int32_t>(Frequency, 1);
    for (int32_t p = FMin; p <= FMax; p += step) {
        const int32_t at = PositionToPixel(p);
        if (horizontal) {
            canvas.MoveTo(at, across - 4);
            canvas.LineTo(at, across - 1);
        } else {
            canvas.MoveTo(across - 4, at);
            canvas.LineTo(across - 1, at);
        }
    }
    const int32_t at = PositionToPixel(FPosition);
    RECT thumb = horizontal ? RECT{at - 5, across / 2 - 9, at + 6, across / 2 + 9}
                            : RECT{across / 2 - 9, at - 5, across / 2 + 9, at + 6};
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | (FEnabled ? 0u : DFCS_INACTIVE));
    canvas.SetHandle(nullptr);
}

// ---- TProgressBar ----------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetBoundsFields(0, 0, 150, 16);
    FColor = clBtnFace;
}

void TProgressBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.WinClassName = "TProgressBar";
}

void TProgressBar::SetMin(int32_t v) {
    FMin = v;
    if (FMax < FMin) FMax = FMin;
    SetPosition(FPosition);
    Invalidate();
}

void TProgressBar::SetMax(int32_t v) {
    FMax = v;
    if (FMin > FMax) FMin = FMax;
    SetPosition(FPosition);
    Invalidate();
}

void TProgressBar::SetPosition(int32_t v) {
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition) return;
    FPosition = v;
    Invalidate();
}

void TProgressBar::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    TRect r = ClientRect();
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(r);
    DrawBorder(&canvas, r, true, false);
    const int64_t range = static_cast<int64_t>(FMax) - FMin;
    const int32_t filled =
        range > 0 ? static_cast<int32_t>(static_cast<int64_t>(r.Width()) * (FPosition - FMin) / range) : 0;
    if (filled > 0) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.FillRect({r.Left, r.Top, r.Left + filled, r.Bottom});
    }
    canvas.SetHandle(nullptr);
}

} // namespace vcl
