// The track bar and the progress bar.
#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <cmath>

namespace vcl {

// ---- TTrackBar -------------------------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    // Only defaults are set here: 150 by 45 pixels, reachable by Tab, button-face background.
    SetBoundsFields(0, 0, 150, 45);
    TabStop = true;
    FColor = clBtnFace;
}

void TTrackBar::CreateParams(TCreateParams& params) {
    // The base fills the structure first, so the class name written below it is the one that
    // stands.
    TWinControl::CreateParams(params);
    params.WinClassName = "TTrackBar";
}

// A minimum above the current maximum pulls the maximum up with it: on a range of 0..10,
// SetMin(20) gives 20..20. SetMax does the same downwards, so neither of them ever hands SetRange
// a reversed pair.
void TTrackBar::SetMin(int32_t v) {
    SetRange(v, std::max(v, FMax));
}
void TTrackBar::SetMax(int32_t v) {
    SetRange(std::min(v, FMin), v);
}

void TTrackBar::SetRange(int32_t min, int32_t max) {
    // Reversed arguments are swapped rather than refused. FMin <= FMax must hold from here on,
    // because std::clamp in SetPosition is undefined for reversed bounds.
    if (max < min) std::swap(min, max);
    FMin = min;
    FMax = max;
    // Setting the position to itself clamps it into the new range, so OnChange fires only when the
    // old position no longer fits. The bounds must already be stored at this point.
    SetPosition(FPosition);
    // Needed even after SetPosition, which returns without repainting when the position is
    // unchanged, while the ticks and the thumb still move with the range.
    Invalidate();
}

void TTrackBar::SetPosition(int32_t v) {
    v = std::clamp(v, FMin, FMax);
    // Stopping on an equal value keeps OnChange to real changes, and also ends the recursion when
    // a handler sets the same position again.
    if (v == FPosition) return;
    FPosition = v;
    Invalidate();
    // Raised for changes made by code as well as by keyboard or mouse. FPosition is already
    // updated, so the handler reads the new value.
    if (OnChange) OnChange(this);
}

// Maps a position linearly onto the channel, which starts and ends ChannelMargin pixels inside the
// client area. With 130 usable pixels and a range of 0..10, position 5 lands 65 pixels past the
// margin.
int32_t TTrackBar::PositionToPixel(int32_t position) const {
    const TRect c = ClientRect();
    const int32_t length =
        (Orientation == TTrackBarOrientation::trHorizontal ? c.Width() : c.Height()) - 2 * ChannelMargin;
    // An empty range would divide by zero, and a control smaller than its two margins has no
    // channel; both put everything at the margin.
    if (FMax == FMin || length <= 0) return ChannelMargin;
    // The product is taken in 64 bits: 20,000,000 positions times 130 pixels no longer fits in 32.
    return ChannelMargin +
           static_cast<int32_t>(static_cast<int64_t>(position - FMin) * length / (FMax - FMin));
}

// The inverse of PositionToPixel, moving the thumb to the position nearest the mouse.
void TTrackBar::MoveTo(int32_t x, int32_t y) {
    const TRect c = ClientRect();
    const bool horizontal = Orientation == TTrackBarOrientation::trHorizontal;
    const int32_t length = (horizontal ? c.Width() : c.Height()) - 2 * ChannelMargin;
    // Without a channel there is nothing to map, and the clamp and the division below both need a
    // positive length.
    if (length <= 0) return;
    // A pointer dragged past either end counts as being at that end.
    const int32_t at = std::clamp((horizontal ? x : y) - ChannelMargin, 0, length);
    const int64_t span = static_cast<int64_t>(FMax) - FMin;
    // Adding half the length rounds to the nearest position instead of down. With 130 pixels and a
    // range of 0..10, pixel 72 gives (720 + 65) / 130 = 6, where plain division would give 5.
    SetPosition(FMin + static_cast<int32_t>((at * span + length / 2) / length));
}

void TTrackBar::KeyDown(uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // The key is passed by reference, so the switch acts on whatever the base call left in it. The
    // steps may overshoot the range, since SetPosition clamps them.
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
    // Zero marks the key as used, even when the thumb was already at the end and did not move.
    // Other keys leave through the default case untouched.
    key = 0;
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (CanFocus() && !Focused()) SetFocus();
    // The thumb moves before the inherited handling, so OnChange comes ahead of whatever the base
    // does with the click.
    if (button == mbLeft) MoveTo(x, y);
    TWinControl::MouseDown(button, shift, x, y);
}

void TTrackBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    // The held button alone is not enough: the control must also have the mouse capture, so a drag
    // that began elsewhere does not move the thumb in passing.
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
    // The extent at right angles to the slider; the groove and the thumb are centred on its half.
    const int32_t across = horizontal ? client.Height() : client.Width();
    // Both ends of the channel in pixels. The groove runs to hi + 1 because the far edge of a
    // rectangle is exclusive.
    const int32_t lo = PositionToPixel(FMin), hi = PositionToPixel(FMax);
    // The channel: a sunken groove along the slider.
    TRect groove = horizontal ? TRect{lo, across / 2 - 2, hi + 1, across / 2 + 2}
                              : TRect{across / 2 - 2, lo, across / 2 + 2, hi + 1};
    DrawBorder(&canvas, groove, true, true);
    // Ticks every Frequency positions on the far side of the channel.
    canvas.Pen()->SetColor(clWindowText);
    // A Frequency of zero or less would keep the loop below from advancing, so the step is at
    // least 1. Ticks count from FMin: a range of 0..10 with a step of 3 marks 0, 3, 6 and 9, and
    // leaves the maximum unmarked.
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
    // The thumb covers 11 pixels along the slider, five on each side of the position's own pixel,
    // and 18 across it.
    RECT thumb = horizontal ? RECT{at - 5, across / 2 - 9, at + 6, across / 2 + 9}
                            : RECT{across / 2 - 9, at - 5, across / 2 + 9, at + 6};
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | (FEnabled ? 0u : DFCS_INACTIVE));
    // The canvas only borrows the caller's device context, so it is detached before the local
    // canvas goes out of scope.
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
    // The other bound follows before the position is clamped, keeping FMin <= FMax: on 0..100,
    // SetMin(150) gives 150..150 and moves the position to 150.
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

// Unlike the track bar's, this setter raises no event; it clamps and repaints only on a real
// change.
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
    // The filled part is proportional and rounded down: at 146 pixels wide and a range of 0..100,
    // position 50 fills 73. An empty range shows an empty bar instead of dividing by zero.
    const int32_t filled =
        range > 0 ? static_cast<int32_t>(static_cast<int64_t>(r.Width()) * (FPosition - FMin) / range) : 0;
    if (filled > 0) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.FillRect({r.Left, r.Top, r.Left + filled, r.Bottom});
    }
    canvas.SetHandle(nullptr);
}

} // namespace vcl

namespace vcl {

// ---- TMonthCalendar --------------------------------------------------------------------------------------

namespace {

// Sunday comes first, matching column 0 of the grid that FirstCell lays out.
const char* const kDayNames[7] = {"日", "一", "二", "三", "四", "五", "六"};

RECT ToRECT(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

SYSTEMTIME ToSystemTime(TDateTime d) {
    int32_t y, m, day;
    DecodeDate(d, y, m, day);
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(day);
    // DayOfWeek counts from 1 for Sunday, while SYSTEMTIME counts from 0.
    t.wDayOfWeek = static_cast<WORD>(DayOfWeek(d) - 1);
    return t;
}

} // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
    TabStop = true;
    FColor = clWindow;
    ControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque};
    SetDate(vcl::Date());
    // The initial size comes from the font's measurements, so a whole month fits without further
    // sizing.
    const TRect r = MinReqRect();
    SetBoundsFields(0, 0, r.Width(), r.Height());
}

void TMonthCalendar::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.WinClassName = "TMonthCalendar";
}

void TMonthCalendar::SetDate(TDateTime date) {
    // The time of day is dropped because Paint finds the selected cell by comparing whole dates
    // for equality.
    FDate = std::floor(date);
    int32_t d;
    // The year and month are decoded straight into the view, so selecting a date also turns the
    // page to its month.
    DecodeDate(FDate, FViewYear, FViewMonth, d);
    Invalidate();
}

void TMonthCalendar::SetView(int32_t year, int32_t month) {
    // Months beyond the year's ends move into the next or previous year.
    year += (month - 1) >= 0 ? (month - 1) / 12 : (month - 12) / 12;
    // The inner + 12 is there because % keeps the sign of a negative number. For month 0 of 2024
    // the year becomes 2023 and the month (-1 + 12) % 12 + 1 = 12; month 13 becomes January 2025.
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Paging past the supported years leaves the view where it was. FDate is not touched by paging
    // at all, so the selection may lie outside the month shown.
    if (year < 1 || year > 9999) return;
    FViewYear = year;
    FViewMonth = month;
    Invalidate();
}

// The layout rectangles all start from these numbers. They are measured from the font on each call
// and not kept, so painting and hit testing agree after a font change.
TMonthCalendar::Metrics TMonthCalendar::Measure() {
    const int32_t fh = MeasureText(&FFont, "0").cy;
    const int32_t cw = std::max(MeasureText(&FFont, "00").cx, MeasureText(&FFont, kDayNames[0]).cx) + 8;
    return {cw, fh + 4, fh + 12, 4};
}

TRect TMonthCalendar::TitleRect() {
    const Metrics m = Measure();
    return Rect(0, 0, 2 * m.Margin + 7 * m.CellWidth, m.TitleHeight);
}

TRect TMonthCalendar::PrevButtonRect() {
    const Metrics m = Measure();
    // A square: four pixels off the top and bottom of the title band leave TitleHeight - 8, which
    // is also used as the width.
    return Rect(m.Margin, 4, m.Margin + m.TitleHeight - 8, m.TitleHeight - 4);
}

TRect TMonthCalendar::NextButtonRect() {
    const Metrics m = Measure();
    const int32_t right = m.Margin + 7 * m.CellWidth;
    return Rect(right - (m.TitleHeight - 8), 4, right, m.TitleHeight - 4);
}

TRect TMonthCalendar::DayNamesRect() {
    const Metrics m = Measure();
    return Rect(m.Margin, m.TitleHeight, m.Margin + 7 * m.CellWidth, m.TitleHeight + m.CellHeight);
}

TRect TMonthCalendar::DayCellRect(int32_t week, int32_t day) {
    const Metrics m = Measure();
    // The extra 2 pixels leave room for the line Paint draws under the day names.
    const int32_t top = m.TitleHeight + m.CellHeight + 2 + week * m.CellHeight;
    const int32_t left = m.Margin + day * m.CellWidth;
    return Rect(left, top, left + m.CellWidth, top + m.CellHeight);
}

TRect TMonthCalendar::MinReqRect() {
    const Metrics m = Measure();
    // Six weeks are needed in the worst case: a 31-day month starting on a Saturday takes 6 + 31 =
    // 37 cells, more than five rows hold. The size is therefore the same for every month.
    return Rect(0, 0, 2 * m.Margin + 7 * m.CellWidth,
                m.TitleHeight + m.CellHeight + 2 + 6 * m.CellHeight + m.Margin);
}

TDateTime TMonthCalendar::FirstCell() const {
    const TDateTime first = EncodeDate(FViewYear, FViewMonth, 1);
    // One day is 1.0 in a TDateTime. 1 May 2024 is a Wednesday, DayOfWeek 4, so the grid starts
    // three days earlier, on 28 April.
    return first - (DayOfWeek(first) - 1); // the Sunday on or before the 1st
}

TDateTime TMonthCalendar::CellDate(int32_t week, int32_t day) const {
    return FirstCell() + week * 7 + day;
}

UINT TMonthCalendar::HitTest(TPoint p, TDateTime* date) {
    // The buttons lie inside the title band, so they must be tested before it.
    if (PrevButtonRect().Contains(p)) return MCHT_TITLEBTNPREV;
    if (NextButtonRect().Contains(p)) return MCHT_TITLEBTNNEXT;
    if (TitleRect().Contains(p)) return MCHT_TITLE;
    if (DayNamesRect().Contains(p)) return MCHT_CALENDARDAY;
    // The outer corners of the first and last cells bound the whole grid, which keeps the week
    // below within 0..5 and the day within 0..6.
    const TRect first = DayCellRect(0, 0), last = DayCellRect(5, 6);
    if (p.X >= first.Left && p.X < last.Right && p.Y >= first.Top && p.Y < last.Bottom) {
        const int32_t week = (p.Y - first.Top) / first.Height(), day = (p.X - first.Left) / first.Width();
        const TDateTime d = CellDate(week, day);
        // The date is written only for a hit on a day cell; for other hits the caller's value
        // stays.
        if (date) *date = d;
        int32_t y, m, dd;
        DecodeDate(d, y, m, dd);
        // Year times 12 plus month gives one number that orders correctly across New Year:
        // December 2023 is 24288 and January 2024 is 24289.
        if (y * 12 + m < FViewYear * 12 + FViewMonth) return MCHT_CALENDARDATEPREV;
        if (y * 12 + m > FViewYear * 12 + FViewMonth) return MCHT_CALENDARDATENEXT;
        return MCHT_CALENDARDATE;
    }
    return MCHT_NOWHERE;
}

void TMonthCalendar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        TDateTime d = 0;
        const UINT hit = HitTest({x, y}, &d);
        if (hit == MCHT_TITLEBTNPREV) {
            SetView(FViewYear, FViewMonth - 1);
        } else if (hit == MCHT_TITLEBTNNEXT) {
            SetView(FViewYear, FViewMonth + 1);
        } else if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE) {
            // The hit codes for days of the neighbouring months include the MCHT_CALENDARDATE
            // bits, so clicking a grey day selects it too and turns the page. The date is set
            // before Click, so its handler sees the new selection.
            SetDate(d);
            Click();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TMonthCalendar::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    int32_t step = 0;
    switch (key) {
    case VK_LEFT:
        step = -1;
        break;
    case VK_RIGHT:
        step = 1;
        break;
    case VK_UP:
        step = -7;
        break;
    case VK_DOWN:
        step = 7;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        int32_t y, m, d;
        // The month keys start from the selected date, not from the month on view, so they return
        // to the selection after paging with the buttons.
        DecodeDate(FDate, y, m, d);
        m += key == VK_PRIOR ? -1 : 1;
        if (m < 1) --y, m = 12;
        if (m > 12) ++y, m = 1;
        TDateTime moved;
        // The day is cut to the length of the new month: 31 January 2024 goes to 29 February, and
        // back from there to 29 January. If the date cannot be encoded, the selection stays but
        // the key still counts as used.
        if (TryEncodeDate(y, m, std::min(d, DaysInAMonth(y, m)), moved)) SetDate(moved);
        key = 0;
        return;
    }
    default:
        return;
    }
    SetDate(FDate + step);
    key = 0;
}

// Answers the native month calendar's messages from this control's own state. The cases handled
// here return without reaching the base; everything else is passed on.
void TMonthCalendar::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case MCM_HITTEST: {
        auto* info = reinterpret_cast<MCHITTESTINFO*>(m.LParam);
        if (!info) return;
        TDateTime d = 0;
        info->uHit = HitTest({info->pt.x, info->pt.y}, &d);
        if (info->uHit & MCHT_CALENDARDATE) info->st = ToSystemTime(d);
        m.Result = static_cast<LRESULT>(info->uHit);
        return;
    }
    case MCM_GETMINREQRECT:
        if (auto* r = reinterpret_cast<RECT*>(m.LParam)) {
            const TRect t = MinReqRect();
            *r = {t.Left, t.Top, t.Right, t.Bottom};
            m.Result = TRUE;
        }
        return;
    case MCM_GETCURSEL:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(m.LParam)) {
            *t = ToSystemTime(FDate);
            m.Result = TRUE;
        }
        return;
    case MCM_SETCURSEL:
        if (const auto* t = reinterpret_cast<const SYSTEMTIME*>(m.LParam)) {
            TDateTime d;
            // An impossible date such as 30 February is refused, leaving the selection and
            // m.Result unchanged. Only the date parts of the structure are read.
            if (TryEncodeDate(t->wYear, t->wMonth, t->wDay, d)) {
                SetDate(d);
                m.Result = TRUE;
            }
        }
        return;
    case MCM_GETTODAY:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(m.LParam)) {
            *t = ToSystemTime(vcl::Date());
            m.Result = TRUE;
        }
        return;
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave the arrow keys to this control, where KeyDown moves the
        // date, instead of using them to move the focus.
        m.Result = DLGC_WANTARROWS;
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

void TMonthCalendar::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FColor);
    c->FillRect(ClientRect());
    // The title band: month and year between the buttons.
    const TRect title = TitleRect();
    c->Brush()->SetColor(clActiveCaption);
    c->FillRect(title);
    RECT prev = ToRECT(PrevButtonRect()), next = ToRECT(NextButtonRect());
    DrawFrameControl(c->Handle(), &prev, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(c->Handle(), &next, DFC_SCROLL, DFCS_SCROLLRIGHT);
    // Text is drawn with a clear brush so that it does not paint over the band or cell behind it.
    // The solid fills below switch the style and restore it.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clCaptionText);
    TRect text = title;
    c->DrawText(text, IntToStr(FViewYear) + "年" + IntToStr(FViewMonth) + "月",
                DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    // Day names over a line.
    c->Font()->SetColor(clActiveCaption);
    const TRect names = DayNamesRect();
    for (int32_t d = 0; d < 7; ++d) {
        TRect cell = DayCellRect(0, d);
        // Columns come from the day cells and rows from the names band, so each name stands
        // exactly above its days.
        cell = Rect(cell.Left, names.Top, cell.Right, names.Bottom);
        c->DrawText(cell, kDayNames[d], DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(names.Left, names.Bottom);
    c->LineTo(names.Right, names.Bottom);
    // The six weeks.
    const TDateTime today = vcl::Date();
    for (int32_t w = 0; w < 6; ++w)
        for (int32_t d = 0; d < 7; ++d) {
            const TDateTime date = CellDate(w, d);
            int32_t y, m, day;
            DecodeDate(date, y, m, day);
            TRect cell = DayCellRect(w, d);
            // Exact comparison works because both sides are whole days: SetDate floors FDate, and
            // the cells are whole steps from the first of the month.
            const bool selected = date == FDate;
            if (selected) {
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(clHighlight);
                c->FillRect(cell);
                c->Brush()->SetStyle(bsClear);
            }
            // Drawn after the highlight, so today's red frame stays visible when today is also
            // selected.
            if (date == today) {
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(clRed);
                c->FrameRect(cell);
                c->Brush()->SetStyle(bsClear);
            }
            const bool inMonth = m == FViewMonth && y == FViewYear;
            // Selection takes precedence over the grey of neighbouring months, which matters when
            // paging has left the selected date in a leading or trailing cell.
            c->Font()->SetColor(selected ? clHighlightText : inMonth ? clWindowText : clGrayText);
            c->DrawText(cell, IntToStr(day), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
}

} // namespace vcl
