// Record builders of the geometry library.
#include "rebarscope/geometry/CoordTypes.h"

#include <algorithm>

namespace rebarscope {

// Fills the geometry records from loose values or points and converts between them. Values are
// stored unchecked, so WRect keeps swapped bounds, while RectFromPoints sorts each axis and
// accepts opposite corners in either order. ReverseKind works on the kind byte alone.
TWPoint WPoint(double X, double Y) {
    return {X, Y};
}

TWRect WRect(double MinX, double MinY, double MaxX, double MaxY) {
    return {MinX, MinY, MaxX, MaxY};
}

TWLineSeg WLineSeg(const TWPoint& StartPt, const TWPoint& EndPt) {
    return {StartPt, EndPt};
}

TWXLine WXLine(double StartX, double StartY, double EndX, double EndY, double R, uint8_t Kind) {
    return {StartX, StartY, EndX, EndY, R, Kind};
}

TWXLine WXLineFromPoints(const TWPoint& StartPt, const TWPoint& EndPt, double R, uint8_t Kind) {
    return WXLine(StartPt.X, StartPt.Y, EndPt.X, EndPt.Y, R, Kind);
}

TWRect RectFromPoints(const TWPoint& P1, const TWPoint& P2) {
    return {std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
}

TWXPoint WXPoint(double X, double Y, double R, uint8_t Kind) {
    return {X, Y, R, Kind};
}

// An arc walked from its other end turns the other way but sweeps the same angle, so kinds swap
// only within the minor or major pair.
uint8_t ReverseKind(uint8_t Kind) {
    switch (Kind) {
    case ekMinorArcCCW:
        return ekMinorArcCW;
    case ekMinorArcCW:
        return ekMinorArcCCW;
    case ekMajorArcCCW:
        return ekMajorArcCW;
    case ekMajorArcCW:
        return ekMajorArcCCW;
    // Lines, circles and unknown values have no direction to swap: 9 stays 9.
    default:
        return Kind;
    }
}

TWPoint WXPointToWPoint(const TWXPoint& V) {
    return {V.X, V.Y};
}

ESubPolylineError::ESubPolylineError() : EPolylineError("创建子线段失败!") {}

} // namespace rebarscope
