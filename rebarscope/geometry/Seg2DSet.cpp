// Polygon measures, containment and relations, the meeting points of edges and carriers with outlines, and
// the polygons made from others: differences, cuts by lines, clean-up and splitting into simple pieces.
#include "rebarscope/geometry/Seg2DSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/EdgeOverlay.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/PlanarCal.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/SearchPoly.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/SegList.h"

namespace rebarscope {

namespace {

// A signed area above this is a clockwise outline.
constexpr double ClockwiseArea = 1e-12;
// A winding sum this close to zero leaves the point outside.
constexpr double WindingTol = 0.001;
// Parallel tangents where an arc meets another edge mean touching, not crossing.
constexpr double TangentTol = 0.001;

TWPoint VertexPoint(const TWXPoly& Poly, size_t i) {
    return {Poly[i].X, Poly[i].Y};
}

TWRect UnionRect(const TWRect& A, const TWRect& B) {
    return {std::min(A.MinX, B.MinX), std::min(A.MinY, B.MinY), std::max(A.MaxX, B.MaxX),
            std::max(A.MaxY, B.MaxY)};
}

bool OutsideBox(const TWRect& R, const TWPoint& P, double Tol) {
    return P.X < R.MinX - Tol || P.X > R.MaxX + Tol || P.Y < R.MinY - Tol || P.Y > R.MaxY + Tol;
}

// The counter-clockwise turn from U to V as seen from P, in (-pi, pi].
// True for two directions more than a hundredth of a radian from parallel, neither within 0.01 of upright
// in x. The angle-based tests call directions parallel within a thousandth of a radian and snap only
// directions within 0.001 of upright, so they never take such a pair as parallel: a pair that passes
// this needs no angles worked out to know that it neither overlaps nor lines up.
bool ClearlyTurning(double AX, double AY, double BX, double BY) {
    if (!(std::fabs(AX) > 0.01) || !(std::fabs(BX) > 0.01)) return false;
    const double c = AX * BY - AY * BX;
    return c * c > 1e-4 * (AX * AX + AY * AY) * (BX * BX + BY * BY);
}

// The square of the distance from P to the segment AB.
double PointSegmentDistance2(double PX, double PY, double AX, double AY, double BX, double BY) {
    const double dx = BX - AX, dy = BY - AY, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((PX - AX) * dx + (PY - AY) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = PX - AX - t * dx, ey = PY - AY - t * dy;
    return ex * ex + ey * ey;
}

// Both ends of the straight edge M lie on one side of L's line, farther from it than the root of Clear2:
// then every point of M lies that far from every point of L.
bool WellAside(const TWXLine& L, const TWXLine& M, double Clear2) {
    const double dx = L.EndX - L.StartX, dy = L.EndY - L.StartY;
    const double a = dx * (M.StartY - L.StartY) - dy * (M.StartX - L.StartX);
    const double b = dx * (M.EndY - L.StartY) - dy * (M.EndX - L.StartX);
    const double q = Clear2 * (dx * dx + dy * dy);
    return ((a > 0 && b > 0) || (a < 0 && b < 0)) && a * a > q && b * b > q;
}

// The square of the margin that WellAside needs to tell edges apart by more than Margin, rounding of
// coordinates up to Scale in size included.
double ClearSquare(double Margin, double Scale) {
    return (Margin + 1e-9 * Scale) * (Margin + 1e-9 * Scale);
}

// False only for two straight edges that lie farther apart than Margin; arcs are always near enough to be
// looked at closely.
bool StraightEdgesNear(const TWXLine& L, const TWXLine& M, double Margin) {
    if (IsArcKind(L) || IsArcKind(M)) return true;
    const double scale =
        std::max({std::fabs(L.StartX), std::fabs(L.StartY), std::fabs(L.EndX), std::fabs(L.EndY),
                  std::fabs(M.StartX), std::fabs(M.StartY), std::fabs(M.EndX), std::fabs(M.EndY)});
    const double clear2 = ClearSquare(Margin, scale);
    if (WellAside(L, M, clear2) || WellAside(M, L, clear2)) return false;
    const auto orient = [](double AX, double AY, double BX, double BY, double CX, double CY) {
        return (BX - AX) * (CY - AY) - (BY - AY) * (CX - AX);
    };
    const double o1 = orient(L.StartX, L.StartY, L.EndX, L.EndY, M.StartX, M.StartY);
    const double o2 = orient(L.StartX, L.StartY, L.EndX, L.EndY, M.EndX, M.EndY);
    const double o3 = orient(M.StartX, M.StartY, M.EndX, M.EndY, L.StartX, L.StartY);
    const double o4 = orient(M.StartX, M.StartY, M.EndX, M.EndY, L.EndX, L.EndY);
    if (((o1 <= 0 && o2 >= 0) || (o1 >= 0 && o2 <= 0)) && ((o3 <= 0 && o4 >= 0) || (o3 >= 0 && o4 <= 0)))
        return true;
    const double d2 =
        std::min(std::min(PointSegmentDistance2(M.StartX, M.StartY, L.StartX, L.StartY, L.EndX, L.EndY),
                          PointSegmentDistance2(M.EndX, M.EndY, L.StartX, L.StartY, L.EndX, L.EndY)),
                 std::min(PointSegmentDistance2(L.StartX, L.StartY, M.StartX, M.StartY, M.EndX, M.EndY),
                          PointSegmentDistance2(L.EndX, L.EndY, M.StartX, M.StartY, M.EndX, M.EndY)));
    return d2 <= Margin * Margin;
}

bool ClearlyTurning(const TWLineSeg& A, const TWLineSeg& B) {
    return ClearlyTurning(A.EndPt.X - A.StartPt.X, A.EndPt.Y - A.StartPt.Y, B.EndPt.X - B.StartPt.X,
                          B.EndPt.Y - B.StartPt.Y);
}

double TurnAt(const TWPoint& P, const TWPoint& U, const TWPoint& V) {
    // From the coordinates themselves: directions snapped to the axes would sweep points just beside an
    // axis-parallel edge round the wrong side of it.
    const double ux = U.X - P.X, uy = U.Y - P.Y, vx = V.X - P.X, vy = V.Y - P.Y;
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// In, On and Out seen so far while one polygon is classified against another.
struct TClassFlags {
    bool In = false;
    bool On = false;
    bool Out = false;

    void Set(PRR R) {
        if (R == PrrIn) In = true;
        if (R == PrrOn) On = true;
        if (R == PrrOut) Out = true;
    }
    bool Mixed() const { return In && Out; }
};

PRR ClassifyPoint(const TWXPoly& Q, const TWRect& QBox, const TWPoint& P, bool OnArcEdge, double Tol) {
    if (OutsideBox(QBox, P, Tol)) return PrrOut;
    if (OnArcEdge && TCSeg2DSet::PointOnBoundaryRadial(Q, P, Tol)) return PrrOn;
    return TCSeg2DSet::PointRelation(Q, P, Tol);
}

// Sets the flags for P's vertices and edges against Q; true when the outlines cross.
bool ClassifyPolygon(const TWXPoly& P, const TWXPoly& Q, const TWRect& QBox, double Tol, TClassFlags& F) {
    const size_t n = P.size();
    std::vector<PRR> prr(n);
    bool allIn = true, allStraight = true;
    for (size_t i = 0; i < n; ++i) {
        prr[i] = ClassifyPoint(Q, QBox, VertexPoint(P, i), false, Tol);
        F.Set(prr[i]);
        if (F.Mixed()) return true;
        allIn = allIn && prr[i] == PrrIn;
        allStraight = allStraight && !IsArcKind(TCSeg2DSet::GetEdge(P, static_cast<int32_t>(i)));
    }
    if (allIn && allStraight) return false;

    const TSegList edgesOfQ = TSegList::CreateFromPoly(Q);
    for (size_t i = 0; i < n; ++i) {
        const size_t next = (i + 1) % n;
        const TWXLine L = TCSeg2DSet::GetEdge(P, static_cast<int32_t>(i));
        // Arc edges may bulge out between two inner vertices; straight edges are looked at only when
        // neither end is strictly inside.
        if (!IsArcKind(L) && (prr[i] == PrrIn || prr[next] == PrrIn)) continue;
        const TCSeg2D E = TCSeg2D::CreateFromWXLine(L, 0);
        const bool onOn = prr[i] == PrrOn && prr[next] == PrrOn;
        TWPointArray touching;
        if (onOn)
            touching = {E.GetStartPoint(), E.GetEndPoint()};
        else if (RectRelation(E.GetBoundRect(), QBox, Tol) == 0)
            continue;

        for (const TCSeg2D* G : edgesOfQ.Items()) {
            TWPoint P1, P2;
            const TSegIntersection r = E.IntersectWith(*G, P1, P2, Tol);
            const auto atEnd = [&](const TWPoint& X) {
                return E.IsEndPoint(X, Tol) || G->IsEndPoint(X, Tol);
            };
            if (r == siOne) {
                bool touches = atEnd(P1);
                if (!touches && (E.IsArc || G->IsArc))
                    touches = SameDirectionHalfTurn(E.TangentAngle(P1), G->TangentAngle(P1), TangentTol);
                if (!touches) return true;
                F.On = true;
                if (onOn) touching.push_back(P1);
            } else if (r == siTwo) {
                if (!atEnd(P1) || !atEnd(P2)) return true;
                F.On = true;
                if (onOn) {
                    touching.push_back(P1);
                    touching.push_back(P2);
                }
            } else if (r == siOverlap) {
                F.On = true;
            }
        }
        if (!onOn) continue;
        if (touching.size() > 2) RemoveDuplicatePoints(touching, DefaultTol);
        if (touching.size() > 2) {
            E.SortPointsAlong(touching);
            for (size_t k = 0; k + 1 < touching.size(); ++k) {
                const double d =
                    (E.SignedDistanceAlong(touching[k]) + E.SignedDistanceAlong(touching[k + 1])) / 2;
                F.Set(ClassifyPoint(Q, QBox, E.PointAtDistance(false, d), E.IsArc, Tol));
                if (F.Mixed()) return true;
            }
        } else {
            F.Set(ClassifyPoint(Q, QBox, E.MidPoint(), E.IsArc, Tol));
            if (F.Mixed()) return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------- measures

TWXLine TCSeg2DSet::GetEdge(const TWXPoly& Poly, int32_t Index) {
    const int32_t n = static_cast<int32_t>(Poly.size());
    if (Index < 0 || Index >= n)
        throw vcl::ERangeError("edge index " + std::to_string(Index) + " out of range");
    return TCSeg2D::LineFromVertices(Poly[static_cast<size_t>(Index)],
                                     Poly[static_cast<size_t>(Index + 1 == n ? 0 : Index + 1)]);
}

TWXLineArray TCSeg2DSet::GetEdges(const TWXPoly& Poly) {
    const size_t n = Poly.size();
    TWXLineArray edges;
    edges.reserve(n);
    for (size_t i = 0; i < n; ++i)
        edges.push_back(TCSeg2D::LineFromVertices(Poly[i], Poly[i + 1 == n ? 0 : i + 1]));
    return edges;
}

double TCSeg2DSet::SignedArea(const TWXPoly& Poly) {
    double sum = 0;
    for (size_t i = 0, n = Poly.size(); i < n; ++i) {
        const TWXPoint &v = Poly[i], &w = Poly[i + 1 == n ? 0 : i + 1];
        // A straight edge's term written out: the trapezoid under it.
        if (v.Kind == ekLine || v.Kind == ekCircle)
            sum += (v.Y + w.Y) * (w.X - v.X) / 2;
        else
            sum += TCSeg2D::SignedAreaTerm(TCSeg2D::LineFromVertices(v, w));
    }
    return sum;
}

double TCSeg2DSet::Area(const TWXPoly& Poly) {
    return std::fabs(SignedArea(Poly));
}

bool TCSeg2DSet::IsClockwise(const TWXPoly& Poly) {
    return SignedArea(Poly) > ClockwiseArea;
}

void TCSeg2DSet::Reverse(TWXPoly& Poly) {
    const size_t n = Poly.size();
    if (n == 0) return;
    const TWXPoly old = Poly;
    for (size_t a = 0; a < n; ++a) {
        // The edge that now leaves vertex a is the old edge that arrived there.
        const TWXPoint& edge = old[a + 1 == n ? n - 1 : n - 2 - a];
        Poly[a] = WXPoint(old[n - 1 - a].X, old[n - 1 - a].Y, edge.R, ReverseKind(edge.Kind));
    }
}

void TCSeg2DSet::GetBoundRect(const TWXPoly& Poly, TWRect& R) {
    const size_t n = Poly.size();
    if (n == 0) return;
    const auto edgeBox = [&Poly, n](size_t I) {
        const TWXPoint &v = Poly[I], &w = Poly[I + 1 >= n ? 0 : I + 1];
        // The vertex record is packed: its fields are read into locals before taking references.
        const double vx = v.X, vy = v.Y, wx = w.X, wy = w.Y;
        if (v.Kind == ekLine || v.Kind == ekCircle)
            return TWRect{std::min(vx, wx), std::min(vy, wy), std::max(vx, wx), std::max(vy, wy)};
        return TCSeg2D::GetBoundRect(TCSeg2D::LineFromVertices(v, w));
    };
    TWRect box = edgeBox(0);
    for (size_t i = 1; i < n; ++i)
        box = UnionRect(box, edgeBox(i));
    R = box;
}

bool TCSeg2DSet::IsAxisRect(const TWXPoly& Poly, TWRect& R) {
    if (Poly.size() != 4) return false;
    for (const TWXPoint& v : Poly)
        if (v.Kind != ekLine) return false;
    const double x0 = Poly[0].X, y0 = Poly[0].Y, x1 = Poly[1].X, y1 = Poly[1].Y;
    const double x2 = Poly[2].X, y2 = Poly[2].Y, x3 = Poly[3].X, y3 = Poly[3].Y;
    const auto eq = [](double A, double B) { return SameValue(A, B); };
    double ax, bx, ay, by;
    if (eq(x1, x0) && eq(x3, x2) && eq(y2, y1) && eq(y3, y0)) {
        ax = x3;
        bx = x0;
        ay = y1;
        by = y0;
    } else if (eq(y1, y0) && eq(y3, y2) && eq(x3, x0) && eq(x2, x1)) {
        ax = x1;
        bx = x0;
        ay = y3;
        by = y0;
    } else {
        return false;
    }
    R = WRect(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    return true;
}

void TCSeg2DSet::Translate(TWXPoly& Poly, double DX, double DY) {
    for (TWXPoint& v : Poly) {
        v.X = v.X + DX;
        v.Y = v.Y + DY;
    }
}

void TCSeg2DSet::MovePoly(TWXPoly& Poly, const TWPoint& From, const TWPoint& To) {
    Translate(Poly, To.X - From.X, To.Y - From.Y);
}

// ---------------------------------------------------------------------------------------------- containment

bool TCSeg2DSet::PointOnBoundary(const TWXPoly& Poly, const TWPoint& P, double Tol) {
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i) {
        const TWXLine L = GetEdge(Poly, i);
        if (IsArcKind(L)) {
            if (TCSeg2D::PointOnSeg(L, P, Tol)) return true;
            continue;
        }
        // A straight edge measures its distance from the coordinates, so a tolerance finer than the
        // snapping of directions still counts.
        const double minX = std::min(L.StartX, L.EndX), maxX = std::max(L.StartX, L.EndX);
        const double minY = std::min(L.StartY, L.EndY), maxY = std::max(L.StartY, L.EndY);
        if (!(minX - Tol < P.X && P.X < maxX + Tol && minY - Tol < P.Y && P.Y < maxY + Tol)) continue;
        const double dx = L.EndX - L.StartX, dy = L.EndY - L.StartY, len = std::hypot(dx, dy);
        const double d = len > 0 ? std::fabs(dx * (P.Y - L.StartY) - dy * (P.X - L.StartX)) / len
                                 : std::hypot(P.X - L.StartX, P.Y - L.StartY);
        if (d < Tol) return true;
    }
    return false;
}

bool TCSeg2DSet::PointOnBoundaryRadial(const TWXPoly& Poly, const TWPoint& P, double Tol) {
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i)
        if (TCSeg2D::PointOnSegRadial(GetEdge(Poly, i), P, Tol)) return true;
    return false;
}

PRR TCSeg2DSet::PointRelation(const TWXPoly& Poly, const TWPoint& P, double Tol) {
    if (PointOnBoundary(Poly, P, Tol)) return PrrOn;
    double sum = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i) {
        const TWXLine L = GetEdge(Poly, i);
        const TWPoint A{L.StartX, L.StartY}, B{L.EndX, L.EndY};
        if (!IsArcKind(L)) {
            sum += TurnAt(P, A, B);
            continue;
        }
        // Through a point of the arc itself, so the sum follows the bulge and not the chord.
        TWPoint Q = TCCircArc2D::EdgeMidPoint(L);
        if (TCLine2D::Distance(TCLine2D::FromWXLine(L), P) > Tol) {
            TWPoint P1, P2;
            int32_t count = 0;
            const TWLine ray = TCLine2D::FromPoints(TCLineSeg2D::MidPoint(L), P);
            if (TCCircArc2D::IntersectLineEdge(L, ray, P1, P2, count) && count == 1) Q = P1;
        }
        sum += TurnAt(P, A, Q) + TurnAt(P, Q, B);
    }
    return std::fabs(sum) <= WindingTol ? PrrOut : PrrIn;
}

bool TCSeg2DSet::IsPointInside(const TWXPoly& Poly, const TWPoint& P, double Tol, bool IncludeBoundary) {
    const PRR r = PointRelation(Poly, P, Tol);
    return r == PrrIn || (IncludeBoundary && r == PrrOn);
}

// ---------------------------------------------------------------------------------------------- relations

TPolyRelation TCSeg2DSet::PolygonRelation(const TWXPoly& A, const TWXPoly& B, double Tol) {
    TWRect boxA, boxB;
    GetBoundRect(A, boxA);
    GetBoundRect(B, boxB);
    return PolygonRelationEx(A, B, Tol, boxA, boxB);
}

TPolyRelation TCSeg2DSet::PolygonRelationEx(const TWXPoly& A, const TWXPoly& B, double Tol,
                                            const TWRect& BoxA, const TWRect& BoxB) {
    // An empty polygon has no box to compare: nothing of an empty A is left over, and an empty B takes
    // nothing away from A.
    if (A.empty()) return prNoVertex;
    if (B.empty()) return prApart;
    if (BoxB.MaxX + Tol < BoxA.MinX || BoxB.MaxY + Tol < BoxA.MinY || BoxA.MaxX + Tol < BoxB.MinX ||
        BoxA.MaxY + Tol < BoxB.MinY)
        return prApart;
    TClassFlags a, b;
    if (ClassifyPolygon(A, B, BoxB, Tol, a)) return prCrossing;
    if (ClassifyPolygon(B, A, BoxA, Tol, b)) return prCrossing;
    if (a.In && b.In) return prCrossing;
    if (a.On || b.On) {
        if (a.Out && b.Out) return prTouching;
        if (a.Out || b.In) return prEnclosesTouching;
        if (b.Out || a.In) return prInsideTouching;
        return prSame;
    }
    if (a.Out && b.Out) return prApart;
    if (a.Out || b.In) return prEncloses;
    if (b.Out || a.In) return prInside;
    return prNoVertex;
}

// ---------------------------------------------------------------------------------------------- meeting
// points

void TCSeg2DSet::LineIntersectionPoints(const TWXPoly& Poly, const TWXLine& Line, double Tol, bool WithEnds,
                                        TWPointArray& Points) {
    Points.clear();
    const TCSeg2D S = TCSeg2D::CreateFromWXLine(Line, 0);
    // A straight edge whose ends both lie well to one side of a straight line cannot meet it, whatever
    // the snapping of directions near upright (which moves a point by less than 0.003) does to the
    // distance tests. The line's own direction must not be snapped for its side to be that of the test.
    const TWLineSeg& s = S.Line;
    const double sx = s.EndPt.X - s.StartPt.X, sy = s.EndPt.Y - s.StartPt.Y, sLength = std::hypot(sx, sy);
    const bool sideTest = !S.IsArc && (std::fabs(sx) > 0.001 || (sx == 0 && std::fabs(sy) > 0.001)) &&
                          std::isfinite(sLength) && Tol >= 0 && std::isfinite(Tol);
    const double sScale = std::max(
        {std::fabs(s.StartPt.X), std::fabs(s.StartPt.Y), std::fabs(s.EndPt.X), std::fabs(s.EndPt.Y)});
    const double sideMargin = 10 * std::max(Tol, DefaultTol) + 0.05;
    TCSeg2D E;
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i) {
        const TWXLine edge = GetEdge(Poly, i);
        if (sideTest && IsLineKind(edge)) {
            const double scale = std::max({sScale, std::fabs(edge.StartX), std::fabs(edge.StartY),
                                           std::fabs(edge.EndX), std::fabs(edge.EndY)});
            const double m = (sideMargin + 1e-9 * scale) * sLength;
            const double c1 = sx * (edge.StartY - s.StartPt.Y) - sy * (edge.StartX - s.StartPt.X);
            const double c2 = sx * (edge.EndY - s.StartPt.Y) - sy * (edge.EndX - s.StartPt.X);
            if ((c1 > m && c2 > m) || (c1 < -m && c2 < -m)) continue;
        }
        E.Assign(edge);
        TWPoint P1, P2;
        const TSegIntersection r = S.IntersectWith(E, P1, P2, Tol);
        if (r == siOne || r == siTwo) Points.push_back(P1);
        if (r == siTwo) Points.push_back(P2);
    }
    if (WithEnds) {
        for (const TWPoint& e : {TWPoint{Line.StartX, Line.StartY}, TWPoint{Line.EndX, Line.EndY}})
            if (IsPointInside(Poly, e, Tol, true)) Points.push_back(e);
    }
    RemoveDuplicatePoints(Points, DefaultTol);
}

void TCSeg2DSet::CarrierPolygonPoints(const TWXPoly& Poly, const TWXLine& Line, double Tol,
                                      TWPointArray& Points) {
    if (Line.Kind == ekLine) {
        InfiniteLinePoints(Poly, TCLine2D::FromWXLine(Line), Tol, Points);
        return;
    }
    // The full circle as two half circles from the start, each a proper arc edge.
    const double half = Pi * Line.R;
    TWXLine first, second;
    TCSeg2D::SubSegment(Line, false, first, 0, half);
    TCSeg2D::SubSegment(Line, false, second, half, 2 * half);
    TWPointArray more;
    LineIntersectionPoints(Poly, first, Tol, false, Points);
    LineIntersectionPoints(Poly, second, Tol, false, more);
    Points.insert(Points.end(), more.begin(), more.end());
    RemoveDuplicatePoints(Points, DefaultTol);
}

void TCSeg2DSet::InfiniteLinePoints(const TWXPoly& Poly, const TWLine& Line, double Tol,
                                    TWPointArray& Points) {
    TWRect box;
    GetBoundRect(Poly, box);
    TWXLine clipped;
    if (SameDirectionHalfTurn(Line.Angle, Pi / 2, DefaultTol)) {
        clipped = WXLine(Line.BasePt.X, box.MinY - 1, Line.BasePt.X, box.MaxY + 1, 0, ekLine);
    } else {
        const double x1 = box.MinX - 1, x2 = box.MaxX + 1;
        clipped = WXLine(x1, TCLine2D::YAt(Line, x1), x2, TCLine2D::YAt(Line, x2), 0, ekLine);
    }
    LineIntersectionPoints(Poly, clipped, Tol, false, Points);
}

// ---------------------------------------------------------------------------------------------- new
// polygons from old ones

namespace {

// Pieces of this area or less are dropped.
constexpr double MinPieceArea = 1;
// Midpoint tolerance when the edges of crossing polygons are sorted into kept and dropped.
constexpr double CrossingMidTol = 0.0005;
// Dead band of the cut line of an enclosed difference, in multiples of the caller's tolerance.
constexpr double CutDeadBand = 50;
// Edges shorter than this vanish in a clean-up.
constexpr double DegenerateLength = 1e-9;
// Sweep bounds of merged arcs.
constexpr double HalfTurnBound = Pi - 0.001;
constexpr double FullTurnBound = TwoPi - 0.001;
constexpr double SweepTol = 0.001;
// The pieces of a difference may miss or exceed the exact area by this much (absolute plus relative
// to A) before the result is taken as failed.
constexpr double AreaSlack = 1;
constexpr double AreaSlackRel = 1e-4;

bool SamePt(const TWPoint& A, const TWPoint& B) {
    return TCPoint2D::SamePoint(A, B, DefaultTol);
}

TWPointArray VertexPoints(const TWXPoly& Poly) {
    TWPointArray pts;
    pts.reserve(Poly.size());
    for (size_t i = 0; i < Poly.size(); ++i)
        pts.push_back(VertexPoint(Poly, i));
    return pts;
}

double TotalArea(const TWXPolyArray& Pieces) {
    double sum = 0;
    for (const TWXPoly& p : Pieces)
        sum += TCSeg2DSet::Area(p);
    return sum;
}

double SlackFor(const TWXPoly& A) {
    return AreaSlack + AreaSlackRel * TCSeg2DSet::Area(A);
}

// The recursive half of SplitToSimple: false when the polygon has no repeated vertex.
bool SplitAtRepeatedVertex(const TWXPoly& Poly, TWXPolyArray& Pieces) {
    const size_t n = Poly.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (!SamePt(VertexPoint(Poly, i), VertexPoint(Poly, j))) continue;
            const TWXPoly loop(Poly.begin() + static_cast<std::ptrdiff_t>(i),
                               Poly.begin() + static_cast<std::ptrdiff_t>(j));
            if (!SplitAtRepeatedVertex(loop, Pieces)) Pieces.push_back(loop);
            TWXPoly rest = Poly;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
                       rest.begin() + static_cast<std::ptrdiff_t>(j));
            if (!SplitAtRepeatedVertex(rest, Pieces)) Pieces.push_back(rest);
            return true;
        }
    }
    return false;
}

// One enclosed-difference piece, or several when it crosses itself, under the conditions every piece
// must meet.
void AddEnclosedPiece(const TWXPoly& Piece, TWXPolyArray& Pieces) {
    // Cleaned up before it is judged: a spike or a doubled edge that the clean-up removes does not make
    // the piece overlap itself.
    const auto take = [&Pieces](TWXPoly p) {
        if (TCSeg2DSet::Area(p) >= MinPieceArea && TCSeg2DSet::Cleanup(p) &&
            TCSeg2DSet::SelfIntersection(p) == 0)
            Pieces.push_back(p);
    };
    TWXPoly cleaned = Piece;
    if (TCSeg2DSet::Cleanup(cleaned) && TCSeg2DSet::SelfIntersection(cleaned) == 0) {
        Pieces.push_back(cleaned);
        return;
    }
    TWXPolyArray parts;
    TCSeg2DSet::SplitToSimple(Piece, parts);
    for (const TWXPoly& p : parts)
        take(p);
}

// Vertices From up to but not including To, wrapping; false when the walk runs past three rounds.
bool WalkVertices(const TWXPoly& Poly, size_t From, size_t To, TWXPoly& Out) {
    const size_t n = Poly.size(), bound = 3 * n;
    size_t steps = 0;
    for (size_t k = From; k != To; k = (k + 1) % n) {
        if (++steps > bound) return false;
        Out.push_back(Poly[k]);
    }
    return true;
}

// A cut open along the line through B's vertex 0 and vertex n div 2. Crossing is set when that line meets
// A on one side of B only: the caller then works the difference out on the edge graph instead.
TDifferenceStatus EnclosedCut(const TWXPoly& A, const TWXPoly& B, TWXPolyArray& Pieces, double Tol,
                              bool& Crossing) {
    Pieces.clear();
    Crossing = false;
    TWPoint P3 = VertexPoint(B, 0), P4 = VertexPoint(B, B.size() / 2);
    if (SamePt(P3, P4)) return dsFailed;
    const TWLine K = TCLine2D::FromPoints(P3, P4);
    TWXPoly B2 = B;
    TWPointArray pts;
    TCSeg2DSet::InfiniteLinePoints(B, K, Tol, pts);
    if (pts.size() > 2) {
        const TWXLine S = WXLineFromPoints(P3, P4, 0, ekLine);
        double lo = 0, hi = TCSeg2D::Length(S);
        for (const TWPoint& p : pts) {
            const double d = TCSeg2D::DistanceAlong(S, p);
            if (d < lo) {
                lo = d;
                P3 = p;
            }
            if (d > hi) {
                hi = d;
                P4 = p;
            }
        }
        TCSeg2DSet::SplitPolyAtPoints(B, {P3, P4}, B2);
    }
    const TWXLine S = WXLineFromPoints(P3, P4, 0, ekLine);
    const double L = TCSeg2D::Length(S), band = CutDeadBand * Tol;
    TCSeg2DSet::InfiniteLinePoints(A, K, Tol, pts);
    double before = -FarDistance, beyond = FarDistance;
    bool haveB = false, haveA = false;
    TWPoint Pb, Pa;
    for (const TWPoint& p : pts) {
        const double d = TCSeg2D::DistanceAlong(S, p);
        if (d <= band) {
            if (d > before) {
                before = d;
                Pb = p;
                haveB = true;
            }
        } else if (d >= L - band && d < beyond) {
            beyond = d;
            Pa = p;
            haveA = true;
        }
    }
    if (!haveB && !haveA) return dsFailed;
    if (!haveB || !haveA) {
        Crossing = true;
        return dsFailed;
    }
    TWXPoly R;
    TCSeg2DSet::SplitPolyAtPoints(A, {Pb, Pa}, R);
    if (TCSeg2DSet::IsClockwise(R) == TCSeg2DSet::IsClockwise(B)) TCSeg2DSet::Reverse(R);
    const TWPointArray rPts = VertexPoints(R), bPts = VertexPoints(B2);
    const int32_t iPb = IndexOfWPoint(rPts, Pb, DefaultTol), iPa = IndexOfWPoint(rPts, Pa, DefaultTol);
    const int32_t i3 = IndexOfWPoint(bPts, P3, DefaultTol), i4 = IndexOfWPoint(bPts, P4, DefaultTol);
    // A cut point that the cut polygons do not show as a vertex leaves nothing to walk from.
    if (iPb < 0 || iPa < 0 || i3 < 0 || i4 < 0) return dsFailed;
    const auto piece = [&](int32_t bFrom, int32_t bTo, const TWPoint& bEnd, int32_t rFrom, int32_t rTo,
                           const TWPoint& rEnd, TWXPoly& Out) {
        Out.clear();
        if (!WalkVertices(B2, static_cast<size_t>(bFrom), static_cast<size_t>(bTo), Out)) return false;
        if (!SamePt(rPts[static_cast<size_t>(rFrom)], bEnd))
            Out.push_back(WXPoint(bEnd.X, bEnd.Y, 0, ekLine));
        if (!WalkVertices(R, static_cast<size_t>(rFrom), static_cast<size_t>(rTo), Out)) return false;
        if (!Out.empty() && SamePt(VertexPoint(Out, Out.size() - 1), rEnd)) Out.pop_back();
        Out.push_back(WXPoint(rEnd.X, rEnd.Y, 0, ekLine));
        return true;
    };
    TWXPoly one, two;
    if (piece(i3, i4, P4, iPa, iPb, Pb, one)) AddEnclosedPiece(one, Pieces);
    if (piece(i4, i3, P3, iPb, iPa, Pa, two)) AddEnclosedPiece(two, Pieces);
    // The ring's area is known exactly: pieces that do not add up to it lost part of A.
    const double expected = TCSeg2DSet::Area(A) - TCSeg2DSet::Area(B);
    if (std::fabs(TotalArea(Pieces) - expected) > SlackFor(A)) {
        Pieces.clear();
        return dsFailed;
    }
    return Pieces.empty() ? dsCovered : dsCut;
}

// What is left of A after the kept boundary was walked into loops: every hole cut open along a line
// through it, and the outcome named by its area. With TryEnclosedCut, a B lying within A is first cut
// out along the line through its own vertices.
TDifferenceStatus OverlayPieces(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Pieces,
                                bool TryEnclosedCut);

TDifferenceStatus DifferenceAt(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Pieces) {
    Pieces.clear();
    // A polygon without an edge takes nothing away (and has no first vertex to cut along).
    if (B.size() < 2) {
        Pieces.push_back(A);
        return dsUnchanged;
    }
    if (A.empty()) return dsCovered;
    TWRect boxA, boxB;
    TCSeg2DSet::GetBoundRect(A, boxA);
    TCSeg2DSet::GetBoundRect(B, boxB);
    if (RectRelation(boxA, boxB, DefaultTol) == 0) {
        Pieces.push_back(A);
        return dsUnchanged;
    }
    // The relation of the outlines is read off the edge graph, which decides alike where they nearly
    // coincide.
    return OverlayPieces(A, B, Tol, Pieces, true);
}

// The hole cut out of the outer outline, trying the cut lines through several vertex pairs of the hole.
bool CutHole(const TWXPoly& Outer, const TWXPoly& Hole, double Tol, TWXPolyArray& Pieces) {
    const size_t n = Hole.size();
    for (size_t k = 0; k < std::min<size_t>(n, 8); ++k) {
        TWXPoly h(Hole.begin() + static_cast<std::ptrdiff_t>(k), Hole.end());
        h.insert(h.end(), Hole.begin(), Hole.begin() + static_cast<std::ptrdiff_t>(k));
        bool crossing = false;
        if (EnclosedCut(Outer, h, Pieces, Tol, crossing) == dsCut) return true;
    }
    return false;
}

// True only when B lies inside A well clear of it: both outlines straight-edged, no edge of one within
// eight tolerances of an edge of the other, a vertex of B inside A and one of A outside B, and A's area
// well above what moving its vertices by a tolerance could take away. The edge graph of such a pair is
// then known without building it: no node of one outline lies near the other, so its loops are A's and
// B's own, at least one of them an outer loop of A, and all of B lies within A.
bool ClearlyEnclosed(const TWXPoly& A, const TWXPoly& B, double Tol) {
    const size_t na = A.size(), nb = B.size();
    if (na < 3 || nb < 2 || !(Tol > 0) || !std::isfinite(Tol)) return false;
    double scale = 0;
    for (const TWXPoly* p : {&A, &B})
        for (const TWXPoint& v : *p) {
            const double x = v.X, y = v.Y;
            if (v.Kind != ekLine || !std::isfinite(x) || !std::isfinite(y)) return false;
            scale = std::max({scale, std::fabs(x), std::fabs(y)});
        }
    // Rounding of coordinates this large is covered as well.
    const double clear = 8 * Tol + 1e-9 * scale;
    const TWXLineArray ea = TCSeg2DSet::GetEdges(A), eb = TCSeg2DSet::GetEdges(B);
    TWRect boxB = TCSeg2D::GetBoundRect(eb[0]);
    for (const TWXLine& e : eb)
        boxB = UnionRect(boxB, TCSeg2D::GetBoundRect(e));
    // Only edges of A that come near B's box are compared with B's edges, within a budget of pairs.
    size_t budget = 4 * (na + nb) + 64;
    for (const TWXLine& e : ea) {
        const TWRect box = TCSeg2D::GetBoundRect(e);
        if (box.MinX - clear > boxB.MaxX || box.MaxX + clear < boxB.MinX || box.MinY - clear > boxB.MaxY ||
            box.MaxY + clear < boxB.MinY)
            continue;
        for (const TWXLine& f : eb) {
            if (budget-- == 0) return false;
            if (StraightEdgesNear(e, f, clear)) return false;
        }
    }
    if (!InsideExact(A, VertexPoint(B, 0)) || InsideExact(B, VertexPoint(A, 0))) return false;
    double perimeter = 0;
    for (const TWXLine& e : ea)
        perimeter += std::hypot(e.EndX - e.StartX, e.EndY - e.StartY);
    return TCSeg2DSet::Area(A) > 4 * Tol * perimeter + MinPieceArea;
}

TDifferenceStatus OverlayPieces(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Pieces,
                                bool TryEnclosedCut) {
    Pieces.clear();
    // B well inside A: the edge graph would find it within A, and the cut decides first.
    bool cutTried = false;
    if (TryEnclosedCut && ClearlyEnclosed(A, B, Tol)) {
        bool crossing = false;
        if (EnclosedCut(A, B, Pieces, Tol, crossing) == dsCut) return dsCut;
        Pieces.clear();
        cutTried = true;
    }
    TWXPolyArray outers, holes;
    bool within = false;
    // Where points lie between one and two tolerances apart, merging decides differently along nearly
    // coincident edges and the kept boundary may not close: a coarser, then a finer merge settles it.
    if (!OverlayDifference(A, B, Tol, outers, holes, within) &&
        !OverlayDifference(A, B, 2.5 * Tol, outers, holes, within) &&
        !OverlayDifference(A, B, 0.4 * Tol, outers, holes, within))
        return dsFailed;
    if (TryEnclosedCut && !cutTried && within && !outers.empty()) {
        bool crossing = false;
        if (EnclosedCut(A, B, Pieces, Tol, crossing) == dsCut) return dsCut;
        Pieces.clear();
    }
    for (TWXPoly& o : outers) {
        // Pieces run clockwise, as the outline search traces them.
        TCSeg2DSet::Reverse(o);
        TWXPolyArray parts{o};
        for (const TWXPoly& h : holes) {
            TWXPolyArray next;
            for (const TWXPoly& part : parts) {
                if (!InsideExact(part, TCSeg2D::MidPoint(TCSeg2DSet::GetEdge(h, 0)))) {
                    next.push_back(part);
                    continue;
                }
                TWXPolyArray cut;
                if (!CutHole(part, h, Tol, cut)) return Pieces.clear(), dsFailed;
                next.insert(next.end(), cut.begin(), cut.end());
            }
            parts = std::move(next);
        }
        for (TWXPoly& p : parts) {
            // The clean-up's alignment test is coarser than a sliver between nearly coincident edges:
            // a piece whose area it would change keeps its outline as walked.
            TWXPoly cleaned = p;
            const double area = TCSeg2DSet::Area(p);
            if (TCSeg2DSet::Cleanup(cleaned) && std::fabs(TCSeg2DSet::Area(cleaned) - area) <= 1e-9 * area)
                Pieces.push_back(std::move(cleaned));
            else if (area > MinPieceArea)
                Pieces.push_back(std::move(p));
        }
    }
    const double areaA = TCSeg2DSet::Area(A), left = TotalArea(Pieces);
    // What is left of A cannot be larger than A.
    if (left > areaA + SlackFor(A)) {
        Pieces.clear();
        return dsFailed;
    }
    if (Pieces.empty()) return dsCovered;
    // A single piece that lost no more than the smallest piece area is A itself.
    if (Pieces.size() == 1 && areaA - left <= MinPieceArea) {
        Pieces.assign(1, A);
        return dsUnchanged;
    }
    return dsCut;
}

} // namespace

TDifferenceStatus TCSeg2DSet::Difference(const TWXPoly& A, const TWXPoly& B, double Tol,
                                         TWXPolyArray& Pieces) {
    return DifferenceAt(A, B, Tol, Pieces);
}

TDifferenceStatus TCSeg2DSet::DifferenceCrossing(const TWXPoly& A, const TWXPoly& B, TWXPolyArray& Pieces,
                                                 double Tol) {
    return OverlayPieces(A, B, Tol, Pieces, false);
}

TDifferenceStatus TCSeg2DSet::DifferenceEnclosed(const TWXPoly& A, const TWXPoly& B, TWXPolyArray& Pieces,
                                                 double Tol) {
    Pieces.clear();
    if (B.size() < 2) {
        Pieces.push_back(A);
        return dsUnchanged;
    }
    bool crossing = false;
    const TDifferenceStatus status = EnclosedCut(A, B, Pieces, Tol, crossing);
    if (status == dsCut) return status;
    // The cut line found A on one side of B only, or its pieces did not add up: the edge graph decides.
    return OverlayPieces(A, B, Tol, Pieces, false);
}

void TCSeg2DSet::SplitPolyAtPoints(const TWXPoly& Poly, const TWPointArray& Points, TWXPoly& Result) {
    TSegList segs = TSegList::CreateFromPoly(Poly);
    segs.SplitAtPoints(Points);
    segs.ToWXPoly(Result);
}

void TCSeg2DSet::PolygonIntersectionPoints(const TWXPoly& A, const TWXPoly& B, double Tol, bool WithVertices,
                                           TWPointArray& Points) {
    Points.clear();
    TCSeg2D SA, SB;
    const TWXLineArray eb = GetEdges(B);
    for (const TWXLine& ea : GetEdges(A)) {
        SA.Assign(ea);
        for (const TWXLine& e : eb) {
            SB.Assign(e);
            TWPoint P1, P2;
            const TSegIntersection r = SA.IntersectWith(SB, P1, P2, Tol);
            if (r == siOne || r == siTwo) Points.push_back(P1);
            if (r == siTwo) Points.push_back(P2);
        }
    }
    if (WithVertices) {
        for (size_t i = 0; i < A.size(); ++i)
            if (IsPointInside(B, VertexPoint(A, i), Tol, true)) Points.push_back(VertexPoint(A, i));
        for (size_t i = 0; i < B.size(); ++i)
            if (IsPointInside(A, VertexPoint(B, i), Tol, true)) Points.push_back(VertexPoint(B, i));
    }
    RemoveDuplicatePoints(Points, DefaultTol);
}

bool TCSeg2DSet::CutByLines(const TWXPoly& Poly, const TWXLineArray& Lines, bool ExtendLines,
                            TWXPolyArray& Pieces, double /*Tol*/) {
    Pieces.clear();
    TExtSearchPoly search;
    for (const TWXLine& e : GetEdges(Poly))
        search.AddXLine(e, -1);
    for (const TWXLine& line : Lines) {
        TWPointArray pts;
        bool wholeCircle = false;
        if (ExtendLines) {
            TCSeg2D::CarrierIntersections(line, Poly, pts);
            const TWPoint s{line.StartX, line.StartY}, e{line.EndX, line.EndY};
            if (IsArcKind(line) && pts.size() < 2 && IsPointInside(Poly, s, DefaultTol, true) &&
                IsPointInside(Poly, e, DefaultTol, true)) {
                pts = {s, e, s};
                wholeCircle = true;
            }
        } else {
            LineIntersectionPoints(Poly, line, DefaultTol, true, pts);
        }
        // A vertex that a straight line (or its carrier) passes within the tolerance is where it meets the
        // outline, even when the line runs along an edge and misses the next edge by a hair.
        const double dx = line.EndX - line.StartX, dy = line.EndY - line.StartY, len = std::hypot(dx, dy);
        if (!IsArcKind(line) && len > 0) {
            for (size_t i = 0; i < Poly.size(); ++i) {
                const double px = Poly[i].X - line.StartX, py = Poly[i].Y - line.StartY;
                const double along = (px * dx + py * dy) / len;
                if (std::fabs(px * dy - py * dx) / len <= DefaultTol &&
                    (ExtendLines || (along >= -DefaultTol && along <= len + DefaultTol)))
                    pts.push_back(VertexPoint(Poly, i));
            }
            RemoveDuplicatePoints(pts, DefaultTol);
        }
        if (!wholeCircle) TCSeg2D::SortPointsAlong(line, pts);
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            TWXLine sub;
            TCSeg2D::SubSegmentBetween(line, pts[k], pts[k + 1], false, sub);
            if (IsPointInside(Poly, TCSeg2D::MidPoint(sub), DefaultTol, false)) search.AddXLine(sub, -1);
        }
    }
    search.SplitAtIntersections();
    search.RemoveOverlaps();
    TIntegerArrayArray tags;
    search.SearchFaces(Pieces, tags);
    const double areaPoly = Area(Poly);
    // Faces that already add up to the polygon leave nothing over; only a shortfall needs the leftovers.
    if (std::fabs(TotalArea(Pieces) - areaPoly) > SlackFor(Poly)) {
        TPlanarCal rest(Poly);
        for (const TWXPoly& face : Pieces)
            rest.Subtract(face);
        const size_t faces = Pieces.size();
        for (int32_t k = 0; k < rest.Pieces.Count(); ++k)
            if (Area(rest.Pieces.GetPoly(k)) > MinPieceArea) Pieces.push_back(rest.Pieces.GetPoly(k));
        // A leftover that could not be cut overlaps the faces; pieces that overlap are no cut of the
        // polygon. The faces alone are kept when they add up to it.
        if (rest.FailedCount > 0 || TotalArea(Pieces) > areaPoly + SlackFor(Poly)) Pieces.resize(faces);
    }
    for (size_t k = Pieces.size(); k-- > 0;)
        if (!Cleanup(Pieces[k])) Pieces.erase(Pieces.begin() + static_cast<std::ptrdiff_t>(k));
    if (Pieces.empty() || std::fabs(TotalArea(Pieces) - areaPoly) > SlackFor(Poly)) {
        Pieces.assign(1, Poly);
        return false;
    }
    return Pieces.size() > 1;
}

bool MergeArcKinds(const TWArc& ArcA, const TWArc& ArcB, double& Radius, uint8_t& Kind) {
    const double SA = ArcSweep(ArcA.Clockwise, ArcA.StartAngle, ArcA.EndAngle);
    const double SB = ArcSweep(ArcB.Clockwise, ArcB.StartAngle, ArcB.EndAngle);
    Radius =
        IsZero(SA + SB) ? (ArcA.Radius + ArcB.Radius) / 2 : (SA * ArcA.Radius + SB * ArcB.Radius) / (SA + SB);
    if (ArcA.Clockwise == ArcB.Clockwise) {
        if (SA + SB > FullTurnBound) return false;
        if (SA + SB <= HalfTurnBound) return true;
        if (Kind == ekMinorArcCCW) Kind = ekMajorArcCCW;
        if (Kind == ekMinorArcCW) Kind = ekMajorArcCW;
        return true;
    }
    const double D = SA - SB;
    const bool ccwSide = Kind == ekMinorArcCCW || Kind == ekMajorArcCCW;
    if (D < -FullTurnBound) return false;
    if (D < -HalfTurnBound) {
        Kind = ccwSide ? ekMajorArcCW : ekMajorArcCCW;
    } else if (D < -SweepTol) {
        Kind = ccwSide ? ekMinorArcCW : ekMinorArcCCW;
    } else if (std::fabs(D) <= SweepTol) {
        return false;
    } else if (D < HalfTurnBound) {
        if (Kind == ekMajorArcCCW) Kind = ekMinorArcCCW;
        if (Kind == ekMajorArcCW) Kind = ekMinorArcCW;
    }
    return true;
}

void MergeSegments(TCSeg2D& Prev, const TCSeg2D& Seg, const TWPoint& StartPt, const TWPoint& EndPt) {
    const int32_t tag = Seg.Tag;
    if (Prev.IsArc && Seg.IsArc) {
        TWXLine rec;
        Prev.ToWXLine(rec);
        uint8_t kind = rec.Kind;
        double radius = 0;
        TWArc arc;
        if (MergeArcKinds(Prev.Arc, Seg.Arc, radius, kind) &&
            TCCircArc2D::FromWXLine(WXLineFromPoints(StartPt, EndPt, radius, kind), arc)) {
            Prev = TCSeg2D::CreateFromArc(arc, tag);
            return;
        }
    }
    Prev = TCSeg2D::CreateLine(StartPt, EndPt, tag);
}

namespace {

// The edges of one outline as segments held by value, for the clean-up, which deletes a few of them and
// should not allocate one by one.
class TSegRun {
public:
    explicit TSegRun(const TWXPoly& Poly) {
        const size_t n = Poly.size();
        FSegs.reserve(n);
        for (size_t i = 0; i < n; ++i)
            FSegs.push_back(TCSeg2D::CreateFromWXLine(
                TCSeg2D::LineFromVertices(Poly[i], Poly[i + 1 == n ? 0 : i + 1]), 0));
    }
    int32_t Count() const { return static_cast<int32_t>(FSegs.size()); }
    TCSeg2D* GetItem(int32_t Index) { return &FSegs[static_cast<size_t>(Index)]; }
    void Delete(int32_t Index) { FSegs.erase(FSegs.begin() + Index); }
    void DeletePair(int32_t IndexA, int32_t IndexB) {
        Delete(std::max(IndexA, IndexB));
        if (IndexA != IndexB) Delete(std::min(IndexA, IndexB));
    }
    void ToWXPoly(TWXPoly& Poly) const {
        Poly.clear();
        for (const TCSeg2D& s : FSegs) {
            TWXLine L;
            s.ToWXLine(L);
            Poly.push_back(WXPoint(L.StartX, L.StartY, L.R, L.Kind));
        }
    }

private:
    std::vector<TCSeg2D> FSegs;
};

} // namespace

bool TCSeg2DSet::Cleanup(TWXPoly& Poly) {
    // Straight edges that each clearly turn from the one before leave nothing to remove or merge: the
    // outline stays as it is, written back as plain straight edges.
    const size_t count = Poly.size();
    bool plain = count >= 3;
    for (size_t i = 0; plain && i < count; ++i) {
        const TWXPoint &u = Poly[i == 0 ? count - 1 : i - 1], &v = Poly[i],
                       &w = Poly[i + 1 == count ? 0 : i + 1];
        plain = u.Kind == ekLine && ClearlyTurning(v.X - u.X, v.Y - u.Y, w.X - v.X, w.Y - v.Y);
    }
    if (plain) {
        for (TWXPoint& v : Poly)
            v.R = 0;
        return Area(Poly) > MinPieceArea;
    }
    TSegRun segs(Poly);
    const int32_t n = static_cast<int32_t>(Poly.size());
    for (int32_t i = 0; i < segs.Count(); ++i)
        segs.GetItem(i)->Tag = i + 1 < n ? i + 1 : 0;
    const auto vertexAt = [&Poly](int32_t Tag) { return VertexPoint(Poly, static_cast<size_t>(Tag)); };
    int32_t a = segs.Count() - 1;
    while (a >= 0 && segs.Count() > 0) {
        a = std::min(a, segs.Count() - 1);
        const int32_t count = segs.Count();
        const int32_t q = a == 0 ? count - 1 : a - 1;
        TCSeg2D* seg = segs.GetItem(a);
        TCSeg2D* prev = segs.GetItem(q);
        if (seg->IsDegenerate(DegenerateLength)) {
            prev->Tag = seg->Tag;
            segs.Delete(a);
            --a;
            continue;
        }
        if (a == q) break;
        const int32_t pp = q == 0 ? count - 1 : q - 1;
        TCSeg2D* before = segs.GetItem(pp);
        if (prev->IsDegenerate(DegenerateLength)) {
            before->Tag = prev->Tag;
            segs.Delete(q);
            if (q < a) --a;
            continue;
        }
        const bool turning = !seg->IsArc && !prev->IsArc && ClearlyTurning(seg->Line, prev->Line);
        if (seg->IsArc == prev->IsArc && !turning && seg->IsAligned(*prev, DefaultTol)) {
            const TWPoint D = vertexAt(before->Tag), E = vertexAt(seg->Tag);
            const bool spike = SamePt(D, E);
            const bool sameDirection = !seg->IsArc || seg->Arc.Clockwise == prev->Arc.Clockwise;
            if (spike && (!seg->IsArc || !sameDirection)) {
                // Out and back along the same line or circle: both edges go.
                before->Tag = seg->Tag;
                segs.DeletePair(a, q);
                a -= 2;
                continue;
            }
            if (!spike) {
                if (seg->IsArc)
                    MergeSegments(*prev, *seg, D, E);
                else
                    *prev = TCSeg2D::CreateLine(D, E, seg->Tag);
                segs.Delete(a);
            }
        }
        --a;
    }
    if (segs.Count() > 1) {
        segs.ToWXPoly(Poly);
        return Area(Poly) > MinPieceArea;
    }
    if (segs.Count() == 1 && segs.GetItem(0)->IsArc) {
        const TWArc& arc = segs.GetItem(0)->Arc;
        const TWPoint end = TCCircArc2D::EndPoint(arc);
        const TWPoint opposite = TCCircArc2D::PointAtAngle(arc, arc.EndAngle + Pi);
        const bool cw = arc.Clockwise;
        Poly = {WXPoint(opposite.X, opposite.Y, arc.Radius, cw ? ekMinorArcCW : ekMinorArcCCW),
                WXPoint(end.X, end.Y, arc.Radius, cw ? ekMajorArcCW : ekMajorArcCCW)};
        return Area(Poly) > MinPieceArea;
    }
    return false;
}

namespace {

// The every-pair rule's verdict on the edge pair I < J: 0 when they neither overlap nor cross.
uint8_t EdgePairHit(const TWXLineArray& Edges, size_t I, size_t J, double Margin) {
    const size_t n = Edges.size();
    const TWXLine &a = Edges[I], &b = Edges[J];
    if (!StraightEdgesNear(a, b, Margin)) return 0;
    const bool neighbours = J - I == 1 || (I == 0 && J == n - 1);
    if (IsLineKind(a) && IsLineKind(b)) {
        // Two straight edges cross only at one point, and only edges that line up can overlap; the
        // overlap test is the one the crossing test starts with, so it is asked once.
        const TWLineSeg s = TCLineSeg2D::ToLineSeg(a), t = TCLineSeg2D::ToLineSeg(b);
        const bool turning =
            ClearlyTurning(a.EndX - a.StartX, a.EndY - a.StartY, b.EndX - b.StartX, b.EndY - b.StartY);
        if (!turning && TCLineSeg2D::IsOverlapped(s, t, DefaultTol)) return 1;
        if (neighbours) return 0;
        TWPoint P;
        return TCLineSeg2D::Intersect(s, t, DefaultTol, P) ? 2 : 0;
    }
    if (TCSeg2D::IsOverlapped(a, b, DefaultTol)) return 1;
    TWPoint P1, P2;
    const TSegIntersection r = TCSeg2D::IntersectWith(a, b, DefaultTol, P1, P2);
    if (r == siOne && !neighbours) return 2;
    if (r == siTwo && n != 2) return 2;
    return 0;
}

// The boxes, each widened by Margin, meet: the near box pairs' own test.
bool BoxesWithin(const TWRect& A, const TWRect& B, double Margin) {
    return !(B.MinX - Margin > A.MaxX + Margin || B.MaxX + Margin < A.MinX - Margin ||
             B.MinY - Margin > A.MaxY + Margin || B.MaxY + Margin < A.MinY - Margin);
}

// Below this many edges every pair of boxes is compared, which is quick enough on its own.
constexpr size_t SweepFromEdges = 200;

// True only when no pair of the straight edges overlaps or crosses, proved without trying every pair of
// near boxes: fans of long edges have boxes that overlap by the hundred. Two edges can only overlap or
// cross when an end of one comes within the margin of the other, or when they cross away from their
// ends. The first kind is found through a grid of the edges' ends, each edge looking only in the cells
// along its course; the second by a sweep in x that keeps the edges it passes in their order from bottom
// to top, where the leftmost crossing shows up between two edges that meet as neighbours in that order.
// Anything suspicious answers false and the caller goes through the pairs as before, so the verdict on a
// polygon that does overlap itself (and which pair decides it) never depends on this.
bool NoEdgePairHits(const TWXLineArray& Edges, double Margin) {
    const size_t n = Edges.size();
    double x0 = Edges[0].StartX, y0 = Edges[0].StartY, x1 = x0, y1 = y0;
    for (const TWXLine& e : Edges) {
        if (!IsLineKind(e) || !std::isfinite(e.StartX) || !std::isfinite(e.StartY) ||
            !std::isfinite(e.EndX) || !std::isfinite(e.EndY))
            return false;
        if (e.StartX == e.EndX && e.StartY == e.EndY) return false;
        x0 = std::min({x0, e.StartX, e.EndX});
        x1 = std::max({x1, e.StartX, e.EndX});
        y0 = std::min({y0, e.StartY, e.EndY});
        y1 = std::max({y1, e.StartY, e.EndY});
    }
    const double w = x1 - x0, h = y1 - y0, nd = static_cast<double>(n);
    const double cell = std::max({std::sqrt(w * h / (2 * nd)), (w + h) / nd, 8 * Margin});
    if (!std::isfinite(cell) || w / cell > 4 * nd || h / cell > 4 * nd) return false;
    const auto nx = static_cast<size_t>(w / cell) + 1, ny = static_cast<size_t>(h / cell) + 1;
    const auto column = [&](double X) {
        return static_cast<size_t>(std::clamp((X - x0) / cell, 0.0, static_cast<double>(nx - 1)));
    };
    const auto row = [&](double Y) {
        return static_cast<size_t>(std::clamp((Y - y0) / cell, 0.0, static_cast<double>(ny - 1)));
    };

    // Every vertex once, by cell (counts, then offsets), with its coordinates at hand: the start of one
    // edge and the end of the one before.
    struct TVertex {
        double X, Y;
        uint32_t Edge;
    };
    for (size_t j = 0; j < n; ++j) {
        const TWXLine &e = Edges[j], &before = Edges[j == 0 ? n - 1 : j - 1];
        if (e.StartX != before.EndX || e.StartY != before.EndY) return false;
    }
    std::vector<uint32_t> start(nx * ny + 1, 0);
    std::vector<TVertex> vertices(n);
    const auto cellOf = [&](size_t J) { return row(Edges[J].StartY) * nx + column(Edges[J].StartX); };
    for (size_t j = 0; j < n; ++j)
        ++start[cellOf(j) + 1];
    for (size_t c = 0; c < nx * ny; ++c)
        start[c + 1] += start[c];
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t j = 0; j < n; ++j)
            vertices[fill[cellOf(j)]++] = {Edges[j].StartX, Edges[j].StartY, static_cast<uint32_t>(j)};
    }
    // Neighbours share an end: each pair is tried once here, and the search below leaves them out.
    for (size_t i = 0; i + 1 < n; ++i)
        if (EdgePairHit(Edges, i, i + 1, Margin) != 0) return false;
    if (EdgePairHit(Edges, 0, n - 1, Margin) != 0) return false;
    const auto adjacent = [n](size_t I, size_t J) {
        return J == I || J + 1 == I || I + 1 == J || (I == 0 && J == n - 1) || (J == 0 && I == n - 1);
    };
    const double reach = 2 * Margin, margin2 = Margin * Margin;
    for (size_t i = 0; i < n; ++i) {
        const TWXLine& e = Edges[i];
        // The edge record is packed: its fields are read into locals before taking references.
        const double sx = e.StartX, sy = e.StartY, tx = e.EndX, ty = e.EndY;
        const double ex0 = std::min(sx, tx), ex1 = std::max(sx, tx);
        const double ey0 = std::min(sy, ty), ey1 = std::max(sy, ty);
        const double dx = tx - sx, dy = ty - sy, length = std::hypot(dx, dy);
        // The distance from the edge's line, a quick and generous first test.
        const double ux = -dy / length, uy = dx / length, uc = ux * sx + uy * sy;
        for (size_t cx = column(ex0 - reach), cxEnd = column(ex1 + reach); cx <= cxEnd; ++cx) {
            // The part of the edge over this column (widened by the reach), then its rows.
            const double ca = std::max(ex0, x0 + static_cast<double>(cx) * cell - reach);
            const double cb = std::min(ex1, x0 + static_cast<double>(cx + 1) * cell + reach);
            double ya = ey0, yb = ey1;
            if (dx != 0 && ca <= cb) {
                const double ta = sy + (ca - sx) * dy / dx, tb = sy + (cb - sx) * dy / dx;
                ya = std::max(ya, std::min(ta, tb));
                yb = std::min(yb, std::max(ta, tb));
            }
            for (size_t cy = row(ya - reach), cyEnd = row(yb + reach); cy <= cyEnd; ++cy) {
                const size_t c = cy * nx + cx;
                for (uint32_t s = start[c]; s < start[c + 1]; ++s) {
                    const TVertex& v = vertices[s];
                    const double px = v.X, py = v.Y;
                    if (px < ex0 - reach || px > ex1 + reach || py < ey0 - reach || py > ey1 + reach ||
                        std::fabs(ux * px + uy * py - uc) > reach)
                        continue;
                    // The vertex ends the edge before j and starts j; the pairs with i's own neighbours
                    // were tried above.
                    const size_t j = v.Edge, before = j == 0 ? n - 1 : j - 1;
                    const bool tryJ = !adjacent(i, j), tryBefore = !adjacent(i, before);
                    if (!tryJ && !tryBefore) continue;
                    if (PointSegmentDistance2(px, py, sx, sy, tx, ty) > margin2) continue;
                    if (tryJ && EdgePairHit(Edges, std::min(i, j), std::max(i, j), Margin) != 0) return false;
                    if (tryBefore &&
                        EdgePairHit(Edges, std::min(i, before), std::max(i, before), Margin) != 0)
                        return false;
                }
            }
        }
    }

    // No end comes near another edge: the sweep looks for edges that cross away from their ends. Each
    // edge runs from its lower (x, then y) end to its upper one; at one point the edges that leave go
    // before the edges that enter.
    struct TEnd {
        double X, Y;
        bool Enters;
        uint32_t Edge;
    };
    std::vector<TEnd> events;
    events.reserve(2 * n);
    const auto lowerFirst = [](const TWXLine& E) {
        return E.StartX < E.EndX || (E.StartX == E.EndX && E.StartY < E.EndY);
    };
    for (size_t i = 0; i < n; ++i) {
        const TWXLine& e = Edges[i];
        const bool forward = lowerFirst(e);
        const auto id = static_cast<uint32_t>(i);
        events.push_back({forward ? e.StartX : e.EndX, forward ? e.StartY : e.EndY, true, id});
        events.push_back({forward ? e.EndX : e.StartX, forward ? e.EndY : e.StartY, false, id});
    }
    std::sort(events.begin(), events.end(), [](const TEnd& A, const TEnd& B) {
        if (A.X != B.X) return A.X < B.X;
        if (A.Y != B.Y) return A.Y < B.Y;
        if (A.Enters != B.Enters) return !A.Enters;
        return A.Edge < B.Edge;
    });
    double atX = 0, atY = 0;
    // Order at the current event: the height over its x, and for edges that enter at the event point
    // itself, their direction.
    const auto below = [&](uint32_t A, uint32_t B) {
        const TWXLine &a = Edges[A], &b = Edges[B];
        const auto height = [&](const TWXLine& E, bool& AtPoint) {
            AtPoint = (E.StartX == atX && E.StartY == atY) || (E.EndX == atX && E.EndY == atY);
            if (AtPoint) return atY;
            if (E.StartX == E.EndX) return E.StartY < E.EndY ? E.StartY : E.EndY;
            return E.StartY + (atX - E.StartX) * (E.EndY - E.StartY) / (E.EndX - E.StartX);
        };
        bool aAt = false, bAt = false;
        const double ya = height(a, aAt), yb = height(b, bAt);
        if (ya != yb) return ya < yb;
        if (aAt && bAt) {
            const double adx = std::fabs(a.EndX - a.StartX), bdx = std::fabs(b.EndX - b.StartX);
            const double ady = lowerFirst(a) ? a.EndY - a.StartY : a.StartY - a.EndY;
            const double bdy = lowerFirst(b) ? b.EndY - b.StartY : b.StartY - b.EndY;
            const double turn = adx * bdy - ady * bdx;
            if (turn != 0) return turn > 0;
        }
        return A < B;
    };
    // The edges the sweep line passes, from bottom to top.
    std::vector<uint32_t> order;
    const auto crossing = [&](uint32_t A, uint32_t B) {
        const size_t i = std::min(A, B), j = std::max(A, B);
        if (j - i == 1 || (i == 0 && j == n - 1)) return false; // neighbours were tried above
        return StraightEdgesNear(Edges[i], Edges[j], Margin);
    };
    for (const TEnd& ev : events) {
        atX = ev.X;
        atY = ev.Y;
        if (ev.Enters) {
            const auto it =
                order.insert(std::lower_bound(order.begin(), order.end(), ev.Edge, below), ev.Edge);
            if (it != order.begin() && crossing(*std::prev(it), ev.Edge)) return false;
            if (std::next(it) != order.end() && crossing(*std::next(it), ev.Edge)) return false;
        } else {
            const auto it = std::find(order.begin(), order.end(), ev.Edge);
            if (it == order.end()) return false;
            const auto after = std::next(it);
            if (it != order.begin() && after != order.end() && crossing(*std::prev(it), *after)) return false;
            order.erase(it);
        }
    }
    return true;
}

} // namespace

uint8_t TCSeg2DSet::SelfIntersection(const TWXPoly& Poly) {
    const size_t n = Poly.size();
    if (n < 2) return 3;
    const TWXLineArray edges = GetEdges(Poly);
    constexpr double Margin = 10 * DefaultTol;
    if (n >= SweepFromEdges && NoEdgePairHits(edges, Margin)) return 0;
    // Only edges whose boxes come near each other can overlap or cross; they are tried in the order of
    // their indexes, so the first pair that overlaps or crosses decides as it would in a scan of all.
    std::vector<TWRect> boxes(n);
    std::vector<char> straight(n);
    bool finite = true;
    double scale = 0;
    for (size_t i = 0; i < n; ++i) {
        const TWRect& b = boxes[i] = TCSeg2D::GetBoundRect(edges[i]);
        finite = finite && std::isfinite(b.MinX) && std::isfinite(b.MaxX) && std::isfinite(b.MinY) &&
                 std::isfinite(b.MaxY);
        scale = std::max({scale, std::fabs(b.MinX), std::fabs(b.MaxX), std::fabs(b.MinY), std::fabs(b.MaxY)});
        straight[i] = !IsArcKind(edges[i]);
    }
    if (n < SweepFromEdges && finite) {
        // Fewer edges: the near box pairs without building cells for them. The boxes are taken in order of
        // their widened left sides, so that the pairs whose widened x ranges meet come out of one scan;
        // among the pairs that hit, the first in order of their indexes decides, as in a scan of all
        // pairs. Straight edges well to one side of each other are passed over as the pair test would.
        const double clear2 = ClearSquare(Margin, scale);
        std::vector<uint32_t> byLeft(n);
        for (size_t i = 0; i < n; ++i)
            byLeft[i] = static_cast<uint32_t>(i);
        const auto left = [&](size_t I) { return boxes[I].MinX - Margin; };
        std::sort(byLeft.begin(), byLeft.end(), [&](uint32_t A, uint32_t B) {
            const double a = left(A), b = left(B);
            return a < b || (a == b && A < B);
        });
        std::pair<size_t, size_t> first{n, n};
        uint8_t firstHit = 0;
        for (size_t a = 0; a < n; ++a) {
            const size_t p = byLeft[a];
            const double right = boxes[p].MaxX + Margin;
            for (size_t b = a + 1; b < n && left(byLeft[b]) <= right; ++b) {
                const size_t q = byLeft[b], i = std::min(p, q), j = std::max(p, q);
                if (std::make_pair(i, j) >= first || !BoxesWithin(boxes[i], boxes[j], Margin)) continue;
                if (straight[i] && straight[j] &&
                    (WellAside(edges[i], edges[j], clear2) || WellAside(edges[j], edges[i], clear2)))
                    continue;
                if (const uint8_t hit = EdgePairHit(edges, i, j, Margin); hit != 0) {
                    first = {i, j};
                    firstHit = hit;
                }
            }
        }
        return firstHit;
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    NearBoxPairs(boxes, Margin, pairs);
    for (const auto& [i, j] : pairs)
        if (const uint8_t hit = EdgePairHit(edges, i, j, Margin); hit != 0) return hit;
    return 0;
}

void TCSeg2DSet::SplitToSimple(const TWXPoly& Poly, TWXPolyArray& Pieces) {
    Pieces.clear();
    TSegList segs = TSegList::CreateFromPoly(Poly);
    TWPointArray pts;
    segs.GetIntersectionPoints(pts);
    segs.SplitAtPoints(pts);
    TWXPoly split;
    segs.ToWXPoly(split);
    if (!SplitAtRepeatedVertex(split, Pieces)) Pieces.push_back(split);
}

// ---------------------------------------------------------------------------------------------- unit
// routines

namespace {

int32_t WrapIndex(const TWXPoly& Poly, int32_t Index) {
    const int32_t n = static_cast<int32_t>(Poly.size());
    if (n == 0 || Index < -n)
        throw vcl::ERangeError("vertex index " + std::to_string(Index) + " out of range");
    if (Index < 0) Index += n;
    return Index % n;
}

} // namespace

TWXLine GetPolyEdge(const TWXPoly& Poly, int32_t Index) {
    return TCSeg2DSet::GetEdge(Poly, WrapIndex(Poly, Index));
}

TWPoint GetPolyVertex(const TWXPoly& Poly, int32_t Index) {
    return VertexPoint(Poly, static_cast<size_t>(WrapIndex(Poly, Index)));
}

TWPoint RectCenter(const TWRect& R) {
    return {(R.MinX + R.MaxX) / 2, (R.MinY + R.MaxY) / 2};
}

} // namespace rebarscope
