// The plan view-transform record.
#include "rebarscope/geometry/CoordTrans.h"

#include <algorithm>

namespace rebarscope {

// Keeps a plan view as a scale plus a screen point and the world point shown there, and tells
// listeners once the new values are stored. FitScale computes a scale, SetScale limits it around
// BaseScale, and SetViewToRect combines the two. SetScale and SetViewToRect stay silent, so a
// caller that needs listeners told must call NotifyListeners.
void TCoordTrans::SetCenters(TScreenPoint Screen, const TWPoint& World) {
    ScreenCenter = Screen;
    WorldCenter = World;
    NotifyListeners();
}

void TCoordTrans::SetView(TScreenPoint Screen, const TWPoint& World, double NewScale) {
    ScreenCenter = Screen;
    WorldCenter = World;
    Scale = NewScale;
    NotifyListeners();
}

double TCoordTrans::FitScale(int32_t Width, int32_t Height, const TWRect& R) const {
    const double fy = R.MinY != R.MaxY ? Height / (R.MaxY - R.MinY) : 1;
    const double fx = R.MinX != R.MaxX ? Width / (R.MaxX - R.MinX) : 1;
    // The smaller ratio lets both axes fit: 400 x 100 in 800 x 600 gives 2 and 6, so 2.
    return std::min(fy, fx);
}

void TCoordTrans::SetScale(double S) {
    Scale = S;
    if (S > BaseScale * 100) Scale = BaseScale * 100;
    if (BaseScale * 0.01 > Scale) Scale = BaseScale * 0.01;
}

void TCoordTrans::SetViewToRect(int32_t Width, int32_t Height, const TWRect& R) {
    SetScale(FitScale(Width, Height, R));
    WorldCenter = {(R.MinX + R.MaxX) / 2, (R.MinY + R.MaxY) / 2};
    ScreenCenter = {Width / 2, Height / 2};
}

void TCoordTrans::ZoomToRect(int32_t Width, int32_t Height, const TWRect& R) {
    // Must precede SetViewToRect, whose clamp uses it: with an old base of 1, a fit of 200 would
    // be cut to 100.
    BaseScale = FitScale(Width, Height, R);
    SetViewToRect(Width, Height, R);
    NotifyListeners();
}

void TCoordTrans::NotifyListeners() {
    // A copy: a listener may change the list while it is told.
    const auto listeners = Listeners;
    for (const auto& l : listeners)
        if (l) l->CoordTransChanged();
}

} // namespace rebarscope
