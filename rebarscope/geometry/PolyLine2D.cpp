// Measuring open polylines and cutting stretches out of them.
#include "rebarscope/geometry/PolyLine2D.h"

#include <utility>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2D.h"

namespace rebarscope {

namespace {

// Measures open polylines by distance along their segments and cuts stretches out of them.
// TCPolyLine2D converts between points and distances by walking the segments from the start.
// TAprPolyline is a buffer of fixed capacity with a count of the vertices in use; its cuts fill a
// head and a tail buffer. SubPolyline cuts twice: first at the start distance, keeping the tail,
// then cuts that tail at the end distance, keeping the head.
int32_t VertexCount(const TWXPolyline& Polyline) {
    return static_cast<int32_t>(Polyline.size());
}

TWXLine SegmentOf(const TWXPolyline& Polyline, int32_t Index) {
    TWXLine L;
    GetPolylineSegment(Polyline, Index, L);
    return L;
}

bool IsMajorArc(uint8_t Kind) {
    return Kind == ekMajorArcCCW || Kind == ekMajorArcCW;
}

// The minor kind that turns the same way as a major one.
uint8_t MinorOf(uint8_t Kind) {
    return Kind == ekMajorArcCCW ? ekMinorArcCCW : ekMinorArcCW;
}

bool IsStraightEdge(const TWXLine& L) {
    return !IsArcKind(L);
}

void MoveVertex(TWXPoint& V, const TWPoint& P) {
    V.X = P.X;
    V.Y = P.Y;
}

} // namespace

void GetPolylineSegment(const TWXPolyline& Polyline, int32_t Index, TWXLine& Line) {
    const int32_t n = VertexCount(Polyline);
    if (n < 2) throw vcl::ERangeError("polyline segment of a polyline with fewer than 2 vertices");
    // Negative indices count from the end: with 4 vertices, and so 3 segments, -1 gives segment 2
    // and -3 gives segment 0, while -4 is out of range and raises.
    if (Index < 0) Index += n - 1;
    if (Index < 0) throw vcl::ERangeError("polyline segment index out of range");
    // An index past the end is not an error but yields the last segment.
    if (Index > n - 2) Index = n - 2;
    Line = TCSeg2D::LineFromVertices(Polyline[Index], Polyline[Index + 1]);
}

double TCPolyLine2D::Length(const TWXPolyline& Polyline) {
    double total = 0;
    for (int32_t i = 0; i + 1 < VertexCount(Polyline); ++i)
        total += TCSeg2D::Length(SegmentOf(Polyline, i));
    return total;
}

double TCPolyLine2D::SegmentLength(const TWXPolyline& Polyline, int32_t Index) {
    // Must be tested before SegmentOf, which would answer with a segment counted from the end or
    // with the last one instead of failing.
    if (Index < 0 || Index > VertexCount(Polyline) - 2) return 0;
    return TCSeg2D::Length(SegmentOf(Polyline, Index));
}

// The first match wins, so a vertex shared by two segments is reported on the earlier one.
int32_t TCPolyLine2D::SegmentIndexOf(const TWXPolyline& Polyline, const TWPoint& P, double Tol) {
    for (int32_t i = 0; i + 1 < VertexCount(Polyline); ++i)
        if (TCSeg2D::PointOnSeg(SegmentOf(Polyline, i), P, Tol)) return i;
    return -1;
}

// Of equally near segments the first is kept. Without any segment Nearest is left untouched, so
// the caller should set it beforehand.
void TCPolyLine2D::NearestPoint(const TWXPolyline& Polyline, const TWPoint& P, TWPoint& Nearest) {
    double best = FarDistance;
    for (int32_t i = 0; i + 1 < VertexCount(Polyline); ++i) {
        // A segment's distance from P is P's distance from the segment's nearest point: that point is
        // made once for both.
        const TWPoint onSegment = TCSeg2D::NearestPoint(SegmentOf(Polyline, i), P, DefaultTol, true);
        const double d = TCPoint2D::Distance(P, onSegment);
        if (d < best) {
            best = d;
            Nearest = onSegment;
        }
        if (best < DefaultTol) break;
    }
}

double TCPolyLine2D::DistanceOfPoint(const TWXPolyline& Polyline, const TWPoint& P) {
    TWPoint nearest = P;
    NearestPoint(Polyline, P, nearest);
    const int32_t k = SegmentIndexOf(Polyline, nearest, DefaultTol);
    if (k < 0) return -1.0;
    double dist = 0;
    for (int32_t i = 0; i < k; ++i)
        dist += TCSeg2D::Length(SegmentOf(Polyline, i));
    // The last part is measured for P itself, not for its nearest point, on the segment where that
    // nearest point lies.
    return dist + TCSeg2D::SignedDistanceAlong(SegmentOf(Polyline, k), P);
}

void TCPolyLine2D::PointAtDistance(const TWXPolyline& Polyline, bool Clamp, TWPoint& Point, double Dist) {
    const int32_t last = VertexCount(Polyline) - 2;
    if (last < 0) throw vcl::ERangeError("point on a polyline with fewer than 2 vertices");
    if (Dist < 0) {
        Point = TCSeg2D::PointAtDistance(SegmentOf(Polyline, 0), Clamp, Dist);
        return;
    }
    const double total = Length(Polyline);
    if (Dist > total) {
        const TWXLine L = SegmentOf(Polyline, last);
        // Turns the excess into a distance on the last segment: with segments of 10 and 5 and Dist
        // = 17, it is 17 - 15 + 5 = 7 from that segment's start.
        Point = TCSeg2D::PointAtDistance(L, Clamp, Dist - total + TCSeg2D::Length(L));
        return;
    }
    double acc = 0;
    int32_t i = 0;
    // Stops short of the last segment, so a Dist equal to the total still finds a segment even
    // when rounding leaves a small remainder.
    for (; i < last; ++i) {
        const double len = TCSeg2D::Length(SegmentOf(Polyline, i));
        // Strict, so a distance that falls exactly on a vertex goes to the start of the following
        // segment.
        if (Dist - acc - len < 0) break;
        acc += len;
    }
    Point = TCSeg2D::PointAtDistance(SegmentOf(Polyline, i), false, Dist - acc);
}

void TCPolyLine2D::SubPolyline(const TWXPolyline& Polyline, double FromDist, double ToDist,
                               TWXPolyline& Result) {
    // Result is assigned only when the cut succeeds, so it is unchanged when this throws.
    if (!TAprPolyline::SubPolyline(Polyline, Result, FromDist, ToDist)) throw ESubPolylineError();
}

TAprPolyline::TAprPolyline(const TWXPolyline& Polyline) : Vertices(Polyline), Count(VertexCount(Polyline)) {}

TAprPolyline::TAprPolyline(int32_t Capacity) : Vertices(Capacity > 0 ? Capacity : 0), Count(0) {}

TAprPolyline TAprPolyline::CreateEmpty(int32_t Capacity) {
    return TAprPolyline(Capacity);
}

// Refuses a vertex when the buffer is full or when it coincides with the previous one, which keeps
// segments of zero length out.
bool TAprPolyline::AddVertex(const TWXPoint& V) {
    if (Count >= VertexCount(Vertices)) return false;
    if (Count > 0 &&
        TCPoint2D::SamePoint(WXPointToWPoint(Vertices[Count - 1]), WXPointToWPoint(V), DefaultTol))
        return false;
    Vertices[Count++] = V;
    return true;
}

TWXPoint TAprPolyline::GetVertex(int32_t Index) const {
    if (Index < 0 || Index >= Count) throw vcl::ERangeError("vertex index out of range");
    return Vertices[Index];
}

TWXLine TAprPolyline::GetSegment(int32_t Index) const {
    return SegmentOf(InUse(), Index);
}

// Copies only the vertices in use; the rest of the buffer is spare capacity and must not be
// measured or searched.
TWXPolyline TAprPolyline::InUse() const {
    return TWXPolyline(Vertices.begin(), Vertices.begin() + Count);
}

void TAprPolyline::ToPolyline(TWXPolyline& Result) const {
    Result = InUse();
}

bool TAprPolyline::CutAt(const TWPoint& P, TAprPolyline& Head, TAprPolyline& Tail) const {
    // A point off the polyline has no segment to cut; answering false beats reading past the buffer.
    const int32_t n = TCPolyLine2D::SegmentIndexOf(InUse(), P, DefaultTol);
    if (n < 0) return false;
    return CutAtSegment(n, P, Head, Tail);
}

// Needs N and N + 1 to be vertices in use. Both parts receive the cut point, so Head ends where
// Tail begins.
bool TAprPolyline::CutAtSegment(int32_t N, const TWPoint& P, TAprPolyline& Head, TAprPolyline& Tail) const {
    bool last = false;
    for (int32_t i = 0; i < N; ++i)
        last = Head.AddVertex(Vertices[i]);
    const TWXPoint vn = Vertices[N];
    const TWXPoint vnext = Vertices[N + 1];
    if (TCPoint2D::SamePoint(P, WXPointToWPoint(vn), DefaultTol)) {
        last = Head.AddVertex(vn);
        last = Tail.AddVertex(vn);
    } else if (TCPoint2D::SamePoint(P, WXPointToWPoint(vnext), DefaultTol)) {
        last = Head.AddVertex(vn);
        // Tail gets vnext from the loop below, so it is not added here.
        last = Head.AddVertex(vnext);
    } else {
        const TWXLine seg = TCSeg2D::LineFromVertices(vn, vnext);
        const double len = TCSeg2D::Length(seg);
        const double d0 = TCSeg2D::DistanceAlong(seg, P);
        const double r = vn.R;
        // Either part of a major arc may sweep less than half a turn, and its kind must say so.
        TWXPoint head = vn;
        // Pi * r is the length of half a turn. With r = 100, about 314, a major arc of length 400
        // cut at 100 leaves parts of 100 and 300, both now minor; cut at 350, the head stays major
        // and only the tail of 50 becomes minor.
        if (IsMajorArc(vn.Kind) && Pi * r > d0) head.Kind = MinorOf(vn.Kind);
        last = Head.AddVertex(head);
        // The kind at a vertex describes the edge that starts there. No edge leaves the cut point
        // in Head, so it is a plain line vertex, while its copy in Tail carries on the arc.
        last = Head.AddVertex(WXPoint(P.X, P.Y, 0, ekLine));
        uint8_t tailKind = vn.Kind;
        if (IsMajorArc(vn.Kind) && Pi * r > len - d0) tailKind = MinorOf(vn.Kind);
        last = Tail.AddVertex(WXPoint(P.X, P.Y, r, tailKind));
    }
    for (int32_t i = N + 1; i < Count; ++i)
        last = Tail.AddVertex(Vertices[i]);
    return last;
}

bool TAprPolyline::SubPolyline(const TWXPolyline& Polyline, TWXPolyline& Result, double FromDist,
                               double ToDist) {
    if (SameValue(FromDist, ToDist, DefaultTol)) return false;
    const double total = TCPolyLine2D::Length(Polyline);
    if (total < 2 * DefaultTol || SameValue(total, 0, DefaultTol)) return false;
    if (FromDist > ToDist) std::swap(FromDist, ToDist);
    // Only s and e are limited to the polyline; FromDist and ToDist keep their values for
    // lengthening the ends further down.
    const double s = FromDist < 0 ? 0 : FromDist;
    const double e = ToDist > total ? total : ToDist;
    if (s > e || SameValue(s, e, DefaultTol)) return false;

    // Enough for either part: a cut inside segment N gives Head N + 2 vertices and Tail at most as
    // many as the source has.
    const int32_t capacity = VertexCount(Polyline);
    TAprPolyline source(Polyline);
    TAprPolyline head = CreateEmpty(capacity);
    TAprPolyline tail = CreateEmpty(capacity);

    TWPoint p1;
    TCPolyLine2D::PointAtDistance(Polyline, false, p1, s);
    int32_t n = TCPolyLine2D::SegmentIndexOf(source.InUse(), p1, DefaultTol);
    if (n < 0) return false;
    source.CutAtSegment(n, p1, head, tail);
    // The tail is the new source; the old source's buffer, of the same capacity, serves as the next tail.
    std::swap(source, tail);
    // Head holds the unwanted stretch before s and the other buffer the old source; both must be
    // empty before the second cut fills them.
    head.Reset();
    tail.Reset();

    TWPoint p2;
    // Measured on the original polyline, because e counts from its start and not from the start of
    // the remaining tail.
    TCPolyLine2D::PointAtDistance(Polyline, false, p2, e);
    n = TCPolyLine2D::SegmentIndexOf(source.InUse(), p2, DefaultTol);
    if (n < 0) return false;
    source.CutAtSegment(n, p2, head, tail);
    TWXPolyline piece;
    head.ToPolyline(piece);
    if (piece.size() < 2) return false;

    const TWXLine first = SegmentOf(Polyline, 0);
    // Only straight ends are lengthened; an arc stays at the polyline's own end. For a total of
    // 100 and distances -20 to 130, the cut covers 0 to 100, then the front moves back by 20 and
    // the back moves on by 30.
    if (FromDist < 0 && IsStraightEdge(first))
        MoveVertex(piece.front(), TCSeg2D::PointAtDistance(first, false, FromDist));
    const TWXLine lastSeg = SegmentOf(Polyline, -1);
    if (ToDist > total && IsStraightEdge(lastSeg))
        MoveVertex(piece.back(),
                   TCSeg2D::PointAtDistance(lastSeg, false, TCSeg2D::Length(lastSeg) + ToDist - total));
    // Written last, after the final read of Polyline, so a failed call leaves Result as it was.
    Result = std::move(piece);
    return true;
}

} // namespace rebarscope
