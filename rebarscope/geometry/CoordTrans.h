// The state of a 2D plan view: scale, the base scale that fits the whole plan, the world point at the
// view's centre and where it is shown. The scene container fits it to a floor's extent and hands it to
// the host, which reads the view state from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// Told whenever the view of a TCoordTrans changes.
class ICoordTransListener {
public:
    static constexpr const char* IID = "{78B40497-777C-48A8-A7FA-0D5B139FF659}";
    virtual ~ICoordTransListener() = default;
    virtual void CoordTransChanged() = 0;
};

struct TScreenPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

class TCoordTrans {
public:
    double Scale = 1.0;     // screen units per world unit
    double BaseScale = 1.0; // the scale that fits the whole extent; zoom limits are relative to it
    TWPoint WorldCenter;
    TScreenPoint ScreenCenter;
    // Filled by the owner; the record keeps its listeners alive. The list only holds listeners, so a
    // notification can never meet an entry of the wrong kind.
    std::vector<std::shared_ptr<ICoordTransListener>> Listeners;

    void SetCenters(TScreenPoint Screen, const TWPoint& World);
    // Stores the scale as given, outside the zoom limits too, and notifies once.
    void SetView(TScreenPoint Screen, const TWPoint& World, double NewScale);
    // The scale that fits R into Width x Height; an axis of no extent contributes 1.
    double FitScale(int32_t Width, int32_t Height, const TWRect& R) const;
    // Stores S limited to [BaseScale * 0.01, BaseScale * 100].
    void SetScale(double S);
    // Fits and centres the view on R without notifying.
    void SetViewToRect(int32_t Width, int32_t Height, const TWRect& R);
    // Makes R's fitting scale the base scale, fits the view to R and notifies.
    void ZoomToRect(int32_t Width, int32_t Height, const TWRect& R);
    void NotifyListeners();
};

} // namespace rebarscope
