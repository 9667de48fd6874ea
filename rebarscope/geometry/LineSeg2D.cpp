// Line segments.
#include "rebarscope/geometry/LineSeg2D.h"

#include <algorithm>

#include "rebarscope/geometry/Point2D.h"

namespace rebarscope {

bool TCLineSeg2D::PointOnLineSeg(const TWLineSeg& S, const TWPoint& P, double Tol) {
    const double minX = std::min(S.StartPt.X, S.EndPt.X), maxX = std::max(S.StartPt.X, S.EndPt.X);
    const double minY = std::min(S.StartPt.Y, S.EndPt.Y), maxY = std::max(S.StartPt.Y, S.EndPt.Y);
    if (!(minX - Tol < P.X && P.X < maxX + Tol && minY - Tol < P.Y && P.Y < maxY + Tol)) return false;
    return TCLine2D::ContainsPoint(TCLine2D::FromLineSeg(S), P, Tol);
}

} // namespace rebarscope
