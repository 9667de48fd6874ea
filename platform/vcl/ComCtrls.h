// The track bar, the progress bar and the month calendar.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/ControlMessages.h"

namespace vcl {

enum class TTrackBarOrientation { trHorizontal, trVertical };

// A slider between Min and Max. The arrows move it by LineSize, Page Up/Down by PageSize, a click on the
// channel moves it to the clicked place. Every change of Position raises OnChange.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);

    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    void SetMin(int32_t v);
    void SetMax(int32_t v);
    void SetRange(int32_t min, int32_t max);
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t v);
    TTrackBarOrientation Orientation = TTrackBarOrientation::trHorizontal;
    int32_t Frequency = 1;
    int32_t LineSize = 1;
    int32_t PageSize = 2;
    TNotifyEvent OnChange;

    // The channel's extent along the slider, in client pixels (margins at both ends).
    static constexpr int32_t ChannelMargin = 8;
    int32_t PositionToPixel(int32_t position) const;

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void PaintWindow(HDC dc) override;

private:
    void MoveTo(int32_t x, int32_t y);
    int32_t FMin = 0;
    int32_t FMax = 10;
    int32_t FPosition = 0;
};

// A bar that fills from Min to Position.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);

    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    void SetMin(int32_t v);
    void SetMax(int32_t v);
    int32_t Position() const { return FPosition; }
    // Clamped to [Min, Max].
    void SetPosition(int32_t v);
    int32_t Step = 10;
    void StepIt() { SetPosition(FPosition + Step); }
    void StepBy(int32_t delta) { SetPosition(FPosition + delta); }

protected:
    void CreateParams(TCreateParams& params) override;
    void PaintWindow(HDC dc) override;

private:
    int32_t FMin = 0;
    int32_t FMax = 100;
    int32_t FPosition = 0;
};

// A month calendar: one month page with a title (month and year between a previous and a next button), a
// row of day names and six weeks of days from the Sunday on or before the 1st. The selected date is
// filled in the highlight colour and today is framed. A click on a title button turns the page; a click on
// a day selects it (a day of the month before or after also turns the page to it).
class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);

    TDateTime Date() const { return FDate; }
    // Shows the date's month.
    void SetDate(TDateTime date);
    // The month on show.
    int32_t ViewYear() const { return FViewYear; }
    int32_t ViewMonth() const { return FViewMonth; }
    void SetView(int32_t year, int32_t month);

    // The parts of the page in client coordinates.
    TRect TitleRect();
    TRect PrevButtonRect();
    TRect NextButtonRect();
    TRect DayNamesRect();
    // Week 0..5, day 0 (Sunday) .. 6.
    TRect DayCellRect(int32_t week, int32_t day);
    // The date in a cell of the page on show.
    TDateTime CellDate(int32_t week, int32_t day) const;
    // The size the page needs.
    TRect MinReqRect();
    // A MCHT_* code for a client point; `date` gets the day for day codes.
    UINT HitTest(TPoint p, TDateTime* date = nullptr);

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void Paint() override;

private:
    struct Metrics {
        int32_t CellWidth, CellHeight, TitleHeight, Margin;
    };
    Metrics Measure();
    TDateTime FirstCell() const;

    TDateTime FDate = 0;
    int32_t FViewYear = 2000;
    int32_t FViewMonth = 1;
};

} // namespace vcl
