// Outlines and flattened reference geometry for the polygon tests: small builders of rectangles,
// polygons and discs, and the plain straight-edge rings their results are checked against.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope::fixtures {

inline TWXPoly Rect(double x1, double y1, double x2, double y2) {
    return {WXPoint(x1, y1, 0, ekLine), WXPoint(x2, y1, 0, ekLine), WXPoint(x2, y2, 0, ekLine),
            WXPoint(x1, y2, 0, ekLine)};
}

inline TWXPoly Poly(std::initializer_list<std::pair<double, double>> pts) {
    TWXPoly p;
    for (const auto& [x, y] : pts)
        p.push_back(WXPoint(x, y, 0, ekLine));
    return p;
}

// A circle of radius r round (cx, cy) as two counter-clockwise half arcs.
inline TWXPoly Disc(double cx, double cy, double r) {
    return {WXPoint(cx + r, cy, r, ekMinorArcCCW), WXPoint(cx - r, cy, r, ekMinorArcCCW)};
}

// The outline as a ring of points: every arc edge cut into perArc chords.
inline std::vector<TWPoint> Flatten(const TWXPoly& P, int perArc) {
    std::vector<TWPoint> out;
    for (const TWXLine& L : TCSeg2DSet::GetEdges(P)) {
        const int steps = IsArcKind(L) ? perArc : 1;
        const double len = TCSeg2D::Length(L);
        for (int k = 0; k < steps; ++k)
            out.push_back(TCSeg2D::PointAtDistance(L, true, len * k / steps));
    }
    return out;
}

// The open segments a-b and c-d cross at a point inside both.
inline bool SegmentsCross(const TWPoint& a, const TWPoint& b, const TWPoint& c, const TWPoint& d) {
    const auto orient = [](const TWPoint& p, const TWPoint& q, const TWPoint& r) {
        return (q.X - p.X) * (r.Y - p.Y) - (q.Y - p.Y) * (r.X - p.X);
    };
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

} // namespace rebarscope::fixtures
