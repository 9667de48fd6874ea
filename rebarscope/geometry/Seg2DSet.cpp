// Polygon measures, containment and relations, and the meeting points of edges and carriers with outlines.
#include "rebarscope/geometry/Seg2DSet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"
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
double TurnAt(const TWPoint& P, const TWPoint& U, const TWPoint& V) {
    double a = ArcSweep(false, TCVector2D::DirectionAngle(P, U), TCVector2D::DirectionAngle(P, V));
    if (a > Pi) a -= TwoPi;
    return a;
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
    TWXLineArray edges;
    edges.reserve(Poly.size());
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i)
        edges.push_back(GetEdge(Poly, i));
    return edges;
}

double TCSeg2DSet::SignedArea(const TWXPoly& Poly) {
    double sum = 0;
    for (const TWXLine& L : GetEdges(Poly))
        sum += TCSeg2D::SignedAreaTerm(L);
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
    if (Poly.empty()) return;
    TWRect box = TCSeg2D::GetBoundRect(GetEdge(Poly, 0));
    for (int32_t i = 1; i < static_cast<int32_t>(Poly.size()); ++i)
        box = UnionRect(box, TCSeg2D::GetBoundRect(GetEdge(Poly, i)));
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
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i)
        if (TCSeg2D::PointOnSeg(GetEdge(Poly, i), P, Tol)) return true;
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
    TCSeg2D E;
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i) {
        E.Assign(GetEdge(Poly, i));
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
