// Straight line segments: stateless class-level operations on TWLineSeg and on the chords of TWXLine edges.
#pragma once

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

class TCLineSeg2D {
public:
    TCLineSeg2D() = delete;

    // Strict box test widened by Tol, then the carrier line strictly within Tol.
    static bool PointOnLineSeg(const TWLineSeg& S, const TWPoint& P, double Tol);
};

} // namespace rebarscope
