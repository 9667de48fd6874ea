// The track bar and the progress bar.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"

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

} // namespace vcl
