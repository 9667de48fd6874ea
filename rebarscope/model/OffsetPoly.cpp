// Polygon offset: move the edges, join neighbours at their new corners, bridge what cannot be joined
// through the old corner, cut the result at its crossings and keep the largest loop that runs like the
// input.
#include "rebarscope/model/OffsetPoly.h"

#include <cmath>
#include <memory>
#include <numeric>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/SearchPoly.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/UIUtils.h"

namespace rebarscope {

namespace {

// Serves both as a distance, when points are compared or segments cut, and as the smallest area
// that still counts as a loop.
constexpr double Tol = 0.001;

std::unique_ptr<TCSeg2D> Connector(const TWPoint& From, const TWPoint& To) {
    return std::make_unique<TCSeg2D>(TCSeg2D::CreateLine(From, To, -1));
}

bool Same(const TWPoint& A, const TWPoint& B) {
    return TCPoint2D::SamePoint(A, B, Tol);
}

// The run of segments as a polygon, one vertex per segment.
TWXPoly RunPoly(const std::vector<std::unique_ptr<TCSeg2D>>& Run) {
    // Each segment gives only its start, with its radius and kind. Its end is taken to be the next
    // start, so the result is meaningful only for a closed run.
    TWXPoly poly;
    for (const auto& seg : Run) {
        TWXLine l;
        seg->ToWXLine(l);
        poly.push_back(WXPoint(l.StartX, l.StartY, l.R, l.Kind));
    }
    return poly;
}

} // namespace

TOffsetPoly::TOffsetPoly(const TWXPoly& Poly, const std::vector<double>& Dists) {
    const size_t n = Poly.size();
    if (n < 3) throw vcl::Exception("offset of a polygon with fewer than three vertices");
    if (Dists.size() != n) throw vcl::Exception("offset needs one distance per polygon edge");
    // The outside lies on opposite sides of the walking direction for the two orientations, so the
    // sign flips to keep a positive distance outward.
    const double s = TCSeg2DSet::IsClockwise(Poly) ? -1.0 : 1.0;
    for (size_t i = 0; i < n; ++i) {
        const TWXPoint& v1 = Poly[i];
        const TWXPoint& v2 = Poly[(i + 1) % n];
        TWXLine line = TCSeg2D::LineFromVertices(v1, v2);
        TCSeg2D::OffsetLine(line, s * Dists[i]);
        auto seg = std::make_unique<TScaleSeg>();
        seg->Assign(line);
        seg->Tag = static_cast<int32_t>(i);
        // The input corners are kept because JoinEdges passes them to the join test and
        // BridgeAndCloseGaps leads the outline back through them.
        seg->OrigStart = WXPointToWPoint(v1);
        seg->OrigEnd = WXPointToWPoint(v2);
        Segs.Add(std::move(seg));
    }
}

// Must run while Segs holds nothing but the constructor's TScaleSeg objects: the casts rely on it,
// and BridgeAndCloseGaps later adds plain segments. Edge i shares its end corner with the start of
// edge i + 1, the last edge with the first.
void TOffsetPoly::JoinEdges() {
    const int32_t n = Segs.Count();
    std::vector<TScaleSeg*> edges;
    for (int32_t i = 0; i < n; ++i)
        edges.push_back(static_cast<TScaleSeg*>(Segs.GetItem(i)));
    for (int32_t i = 0; i < n; ++i) {
        TScaleSeg* a = edges[static_cast<size_t>(i)];
        TScaleSeg* b = edges[static_cast<size_t>((i + 1) % n)];
        TWPoint p;
        if (a->GetJoinPoint(*b, a->OrigEnd, p)) {
            a->HasEndJoin = b->HasStartJoin = true;
            a->EndJoin = b->StartJoin = p;
        } else {
            a->HasEndJoin = b->HasStartJoin = false;
        }
    }
    // Ends are changed only after every corner is known, so that each join is worked out from the
    // moved edges as they were, not from ones already trimmed.
    for (TScaleSeg* e : edges) {
        if (e->HasStartJoin) e->SetStartPoint(e->StartJoin);
        if (e->HasEndJoin) e->SetEndPoint(e->EndJoin);
    }
}

void TOffsetPoly::BridgeAndCloseGaps() {
    // Where two moved edges found no corner, the outline runs back through the input corner.
    std::vector<std::unique_ptr<TCSeg2D>> out;
    for (auto& seg : Segs.ExtractAll()) {
        auto* e = static_cast<TScaleSeg*>(seg.get());
        // Collinear edges (0, 0)-(10, 0) and (10, 0)-(20, 0) moved down by 1 and 3 are parallel
        // and have no corner. The outline then runs (10, -1), (10, 0), (10, -3): one connector
        // from the first edge's end, one to the second's start.
        if (!e->HasStartJoin && !Same(e->GetStartPoint(), e->OrigStart))
            out.push_back(Connector(e->OrigStart, e->GetStartPoint()));
        const bool bridgeEnd = !e->HasEndJoin && !Same(e->GetEndPoint(), e->OrigEnd);
        const TWPoint end = e->GetEndPoint(), origEnd = e->OrigEnd;
        out.push_back(std::move(seg));
        if (bridgeEnd) out.push_back(Connector(end, origEnd));
    }
    // Whatever still does not meet its successor is closed by a straight piece.
    const size_t n = out.size();
    // The starts are copied first because the loop moves the segments out of the list, and the
    // last one still needs the start of the first.
    std::vector<TWPoint> starts;
    for (const auto& seg : out)
        starts.push_back(seg->GetStartPoint());
    for (size_t i = 0; i < n; ++i) {
        const TWPoint end = out[i]->GetEndPoint();
        const TWPoint next = starts[(i + 1) % n];
        Segs.Add(std::move(out[i]));
        if (!Same(end, next)) Segs.Add(Connector(end, next));
    }
}

// Collects the cut points of every pair before cutting anything, so the indices and segments stay
// unchanged during the search. Afterwards, loops that crossed each other meet at segment ends,
// which is what the next step looks for.
void TOffsetPoly::SplitAtCrossings() {
    TWPointArray points;
    const int32_t n = Segs.Count();
    for (int32_t i = 0; i < n; ++i) {
        const TCSeg2D* a = Segs.GetItem(i);
        for (int32_t j = i + 1; j < n; ++j) {
            const TCSeg2D* b = Segs.GetItem(j);
            TWPoint p1, p2;
            const TSegIntersection r = a->IntersectWith(*b, p1, p2, Tol);
            if (r == siOne || r == siTwo) points.push_back(p1);
            if (r == siTwo) points.push_back(p2);
            // An end resting inside the other segment is a cut point too, as where collinear
            // segments overlap.
            for (const TWPoint& p : {b->GetStartPoint(), b->GetEndPoint()})
                if (a->IsInnerPoint(p, Tol)) points.push_back(p);
            for (const TWPoint& p : {a->GetStartPoint(), a->GetEndPoint()})
                if (b->IsInnerPoint(p, Tol)) points.push_back(p);
        }
    }
    // One point can be found several times, for instance by each pair of three segments crossing
    // there.
    RemoveDuplicatePoints(points, Tol);
    Segs.SplitAtPoints(points);
}

// Takes closed runs out of Segs one at a time and keeps those that turn like the input. A loop
// turning the other way comes from edges that passed each other: a 10 x 4 rectangle moved inward
// by 3 has its long sides swapped, at 3 and 1, so its 4 x 2 loop runs backwards and is dropped.
// When Segs is used up, the kept segments go back into it.
void TOffsetPoly::KeepLoopsOfPolyOrientation(bool Clockwise) {
    std::vector<std::unique_ptr<TCSeg2D>> kept;
    while (Segs.Count() > 0) {
        // The first closed run: the smallest b whose end meets the start of some i < b (the smallest).
        int32_t first = -1, last = -1;
        for (int32_t b = 1; b < Segs.Count() && last < 0; ++b) {
            const TWPoint end = Segs.GetItem(b)->GetEndPoint();
            for (int32_t i = 0; i < b; ++i)
                if (Same(end, Segs.GetItem(i)->GetStartPoint())) {
                    first = i;
                    last = b;
                    break;
                }
        }
        if (last < 0) return; // the rest closes nothing: it is all the search gets
        std::vector<std::unique_ptr<TCSeg2D>> run;
        // Each extraction shifts the following segments down, so the index stays at first. The run
        // ends where it began, so the segments around the hole still meet.
        for (int32_t k = first; k <= last; ++k)
            run.push_back(Segs.Extract(first));
        const double area = TCSeg2DSet::SignedArea(RunPoly(run));
        // The signed area is positive for a clockwise run. The size test drops slivers and runs
        // that go out and back along the same line.
        const bool keep = std::fabs(area) > Tol && (area > 0) == Clockwise;
        if (keep)
            for (auto& seg : run)
                kept.push_back(std::move(seg));
    }
    for (auto& seg : kept)
        Segs.Add(std::move(seg));
}

// The order matters: gaps are closed before cutting because connectors can cross edges too, and
// loops are sorted out only after cutting because they are recognised by shared ends.
bool TOffsetPoly::Run(const TWXPoly& Poly, bool OnlyOne, TIntegerArray& Map, TWXPoly& Outline) {
    JoinEdges();
    BridgeAndCloseGaps();
    SplitAtCrossings();
    KeepLoopsOfPolyOrientation(TCSeg2DSet::IsClockwise(Poly));
    TIntegerArrayArray tags;
    TWXPolyArray outlines;
    if (!TSearchPoly::SearchLoops(Segs, tags, outlines) || outlines.empty()) return false;
    if (OnlyOne && outlines.size() > 1) return false;
    size_t best = 0;
    // Ties go to the loop found first.
    for (size_t k = 1; k < outlines.size(); ++k)
        if (TCSeg2DSet::Area(outlines[k]) > TCSeg2DSet::Area(outlines[best])) best = k;
    Outline = outlines[best];
    Map = tags[best];
    return true;
}

// Works on local results and writes Map and Outline only at the end, so a failure halfway leaves
// no partial outline behind.
bool TOffsetPoly::Offset(const TWXPoly& Poly, const std::vector<double>& Dists, bool OnlyOne,
                         TIntegerArray& Map, TWXPoly& Outline) {
    bool ok = false;
    TIntegerArray map;
    TWXPoly outline;
    // Too few vertices, a distance missing or nothing to enclose: refused without a report.
    const bool degenerate = Poly.size() < 3 || Dists.size() != Poly.size() || TCSeg2DSet::Area(Poly) <= Tol;
    if (!degenerate) try {
            TOffsetPoly offset(Poly, Dists);
            ok = offset.Run(Poly, OnlyOne, map, outline);
        } catch (const std::exception& e) {
            ok = false;
            // The box is only a report: an offset never lets an exception out.
            try {
                ShowErrorBox(e.what());
            } catch (...) {
            }
        }
    if (ok) {
        Map = std::move(map);
        Outline = std::move(outline);
        return true;
    }
    // After a refusal the outputs are still usable: a four-sided Poly comes back as it was, with
    // Map 0, 1, 2, 3.
    Outline = Poly;
    Map.resize(Poly.size());
    std::iota(Map.begin(), Map.end(), 0);
    return false;
}

bool TOffsetPoly::OffsetUniform(const TWXPoly& Poly, double Dist, bool OnlyOne, TIntegerArray& Map,
                                TWXPoly& Outline) {
    return Offset(Poly, std::vector<double>(Poly.size(), Dist), OnlyOne, Map, Outline);
}

bool TOffsetPoly::OffsetPolygon(TWXPoly& Poly, bool OnlyOne, double Dist) {
    TIntegerArray map;
    TWXPoly outline;
    // On failure outline is just a copy of Poly, so Poly is left alone. The edge map is dropped
    // here; callers needing it use OffsetUniform.
    if (!OffsetUniform(Poly, Dist, OnlyOne, map, outline)) return false;
    Poly = std::move(outline);
    return true;
}

} // namespace rebarscope
