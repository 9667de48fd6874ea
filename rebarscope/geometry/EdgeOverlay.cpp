// The edge graph of two polygons: exact edge geometry, node merging through a grid keyed on snapped
// coordinates, edge pairs and nodes on edges found through cells of boxes, the kept boundary of A minus B
// and its loops.
#include "rebarscope/geometry/EdgeOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

namespace {

// Two turns closer than this leave a point in the same direction; their curvature decides.
constexpr double TurnTieTol = 1e-12;
// Two edges between the same nodes are one edge when their middles lie this many tolerances apart or
// less (a flat arc and its chord, two arcs of one circle).
constexpr double SameEdgeFactor = 2;

double Cross(const TWPoint& U, const TWPoint& V) {
    return U.X * V.Y - U.Y * V.X;
}
double Dot(const TWPoint& U, const TWPoint& V) {
    return U.X * V.X + U.Y * V.Y;
}
TWPoint Sub(const TWPoint& A, const TWPoint& B) {
    return {A.X - B.X, A.Y - B.Y};
}
double Dist(const TWPoint& A, const TWPoint& B) {
    return std::hypot(A.X - B.X, A.Y - B.Y);
}
// Into [0, 2 pi).
double Wrap(double A) {
    A = std::fmod(A, TwoPi);
    if (A < 0) A += TwoPi;
    if (A >= TwoPi) A -= TwoPi;
    return A;
}

// An edge as exact geometry: a straight segment, or an arc round C with a signed sweep (positive
// counter-clockwise) from the start angle.
struct TGeo {
    TWPoint S, E;
    bool Arc = false;
    TWPoint C;
    double R = 0;
    double A0 = 0;
    double Sweep = 0;

    static TGeo FromLine(const TWXLine& L) {
        TGeo g;
        g.S = {L.StartX, L.StartY};
        g.E = {L.EndX, L.EndY};
        TWArc arc;
        if (IsArcKind(L) && TCCircArc2D::FromWXLine(L, arc)) {
            g.C = arc.Center;
            g.R = L.R;
            g.A0 = std::atan2(g.S.Y - g.C.Y, g.S.X - g.C.X);
            const double a1 = std::atan2(g.E.Y - g.C.Y, g.E.X - g.C.X);
            const double sweep = arc.Clockwise ? -Wrap(g.A0 - a1) : Wrap(a1 - g.A0);
            if (sweep != 0) {
                g.Arc = true;
                g.Sweep = sweep;
            }
        }
        return g;
    }

    // Where P lies along the edge, 0 at the start and 1 at the end.
    double Param(const TWPoint& P) const {
        if (!Arc) {
            const TWPoint d = Sub(E, S);
            const double l2 = Dot(d, d);
            return l2 > 0 ? Dot(Sub(P, S), d) / l2 : 0;
        }
        const double a = std::atan2(P.Y - C.Y, P.X - C.X);
        double d = Sweep > 0 ? Wrap(a - A0) : Wrap(A0 - a);
        const double s = std::fabs(Sweep);
        // Angles in the gap of the circle belong to the nearer end.
        if (d > s + (TwoPi - s) / 2) d -= TwoPi;
        return d / s;
    }

    TWPoint At(double T) const {
        if (!Arc) return {S.X + T * (E.X - S.X), S.Y + T * (E.Y - S.Y)};
        const double a = A0 + T * Sweep;
        return {C.X + R * std::cos(a), C.Y + R * std::sin(a)};
    }

    // Unit direction of travel at T.
    TWPoint Tangent(double T) const {
        if (!Arc) {
            const TWPoint d = Sub(E, S);
            const double l = std::hypot(d.X, d.Y);
            return l > 0 ? TWPoint{d.X / l, d.Y / l} : TWPoint{1, 0};
        }
        const double a = A0 + T * Sweep;
        return Sweep > 0 ? TWPoint{-std::sin(a), std::cos(a)} : TWPoint{std::sin(a), -std::cos(a)};
    }

    double Curvature() const { return Arc ? (Sweep > 0 ? 1 / R : -1 / R) : 0; }

    // DistanceTo(P) <= Tol, for a straight edge in squares.
    bool Within(const TWPoint& P, double Tol) const {
        if (Arc) return DistanceTo(P) <= Tol;
        const TWPoint d = Sub(E, S), w = Sub(P, S);
        const double l2 = Dot(d, d), t = l2 > 0 ? Dot(w, d) / l2 : 0;
        if (t <= 0) return Dot(w, w) <= Tol * Tol;
        if (t >= 1) {
            const TWPoint v = Sub(P, E);
            return Dot(v, v) <= Tol * Tol;
        }
        const double c = Cross(d, w);
        return c * c <= Tol * Tol * l2;
    }

    double DistanceTo(const TWPoint& P) const {
        const double t = Param(P);
        if (t <= 0) return Dist(P, S);
        if (t >= 1) return Dist(P, E);
        if (Arc) return std::fabs(Dist(P, C) - R);
        const TWPoint d = Sub(E, S);
        return std::fabs(Cross(d, Sub(P, S))) / std::hypot(d.X, d.Y);
    }

    TWRect Box() const {
        if (!Arc) return RectFromPoints(S, E);
        TWRect b = RectFromPoints(S, E);
        // The axis extremes that the sweep passes.
        for (int k = 0; k < 4; ++k) {
            const double a = k * Pi / 2;
            const double d = Sweep > 0 ? Wrap(a - A0) : Wrap(A0 - a);
            if (d > std::fabs(Sweep)) continue;
            const TWPoint p{C.X + R * std::cos(a), C.Y + R * std::sin(a)};
            b.MinX = std::min(b.MinX, p.X);
            b.MaxX = std::max(b.MaxX, p.X);
            b.MinY = std::min(b.MinY, p.Y);
            b.MaxY = std::max(b.MaxY, p.Y);
        }
        return b;
    }

    TWXLine ToLine() const {
        if (!Arc) return WXLineFromPoints(S, E, 0, ekLine);
        const bool major = std::fabs(Sweep) >= MajorArcSweep;
        const uint8_t kind =
            Sweep > 0 ? (major ? ekMajorArcCCW : ekMinorArcCCW) : (major ? ekMajorArcCW : ekMinorArcCW);
        return WXLineFromPoints(S, E, R, kind);
    }

    // The part from T1 to T2 with its ends moved onto the given points.
    TGeo Part(double T1, double T2, const TWPoint& P1, const TWPoint& P2) const {
        TGeo g = *this;
        g.S = P1;
        g.E = P2;
        if (Arc) {
            g.A0 = std::atan2(P1.Y - C.Y, P1.X - C.X);
            g.Sweep = (T2 - T1) * Sweep;
        }
        return g;
    }

    TGeo Reversed() const {
        TGeo g = *this;
        std::swap(g.S, g.E);
        if (Arc) {
            g.A0 = A0 + Sweep;
            g.Sweep = -Sweep;
        }
        return g;
    }
};

std::vector<TGeo> GeoEdges(const TWXPoly& Poly) {
    std::vector<TGeo> out;
    out.reserve(Poly.size());
    for (int32_t i = 0; i < static_cast<int32_t>(Poly.size()); ++i)
        out.push_back(TGeo::FromLine(TCSeg2DSet::GetEdge(Poly, i)));
    return out;
}

bool InsideGeo(const std::vector<TGeo>& Edges, const TWPoint& P) {
    bool inside = false;
    for (const TGeo& g : Edges) {
        if ((g.S.Y > P.Y) != (g.E.Y > P.Y)) {
            const double x = g.S.X + (P.Y - g.S.Y) * (g.E.X - g.S.X) / (g.E.Y - g.S.Y);
            if (P.X < x) inside = !inside;
        }
        if (!g.Arc || Dist(P, g.C) >= g.R) continue;
        // The region between the chord and the arc flips the answer: it is added to the chord polygon
        // when the arc bulges out and taken from it when the arc bulges in.
        const TWPoint chord = Sub(g.E, g.S);
        const double side = Cross(chord, Sub(P, g.S)), arcSide = Cross(chord, Sub(g.At(0.5), g.S));
        if ((side > 0 && arcSide > 0) || (side < 0 && arcSide < 0)) inside = !inside;
    }
    return inside;
}

// Points within the tolerance share one node; the grid cells are the tolerance wide, so a point's
// partners lie in its own cell or the eight around it.
class TNodeGrid {
public:
    explicit TNodeGrid(double Tol) : FTol(Tol > 0 ? Tol : 1e-9) {}

    int32_t NodeOf(const TWPoint& P) {
        const int64_t cx = Cell(P.X), cy = Cell(P.Y);
        int32_t best = -1;
        // Squared distances: the same nearest point without a root per candidate.
        double bestD2 = FTol * FTol;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = FCells.find(Key(cx + dx, cy + dy));
                if (it == FCells.end()) continue;
                for (int32_t n : it->second) {
                    const TWPoint v = Sub(Points[static_cast<size_t>(n)], P);
                    const double d2 = Dot(v, v);
                    if (d2 <= bestD2) {
                        bestD2 = d2;
                        best = n;
                    }
                }
            }
        if (best >= 0) return best;
        Points.push_back(P);
        const int32_t n = static_cast<int32_t>(Points.size()) - 1;
        FCells[Key(cx, cy)].push_back(n);
        return n;
    }

    std::vector<TWPoint> Points;

private:
    int64_t Cell(double V) const { return static_cast<int64_t>(std::floor(V / FTol)); }
    static uint64_t Key(int64_t X, int64_t Y) {
        return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(Y);
    }

    double FTol;
    std::unordered_map<uint64_t, std::vector<int32_t>> FCells;
};

// Boxes bucketed in square cells of about an edge's size, so that the boxes near a given one are found by
// looking at the few cells it covers. A box over very many cells is kept aside and always looked at.
class TBoxCells {
public:
    TBoxCells(const std::vector<TWRect>& Boxes, double Size, double Tol)
        : FSize(Size), FTol(Tol), FBoxes(Boxes), FStamp(Boxes.size(), 0) {
        struct TEntry {
            int64_t X, Y;
            int32_t Id;
        };
        std::vector<TEntry> entries;
        int64_t minX = 0, maxX = -1, minY = 0, maxY = -1;
        for (size_t i = 0; i < Boxes.size(); ++i) {
            const TWRect& b = Boxes[i];
            const int64_t x0 = Cell(b.MinX - Tol), x1 = Cell(b.MaxX + Tol);
            const int64_t y0 = Cell(b.MinY - Tol), y1 = Cell(b.MaxY + Tol);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > MaxCells) {
                FBig.push_back(static_cast<int32_t>(i));
                continue;
            }
            if (maxX < minX) minX = x0, maxX = x1, minY = y0, maxY = y1;
            minX = std::min(minX, x0), maxX = std::max(maxX, x1);
            minY = std::min(minY, y0), maxY = std::max(maxY, y1);
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    entries.push_back({x, y, static_cast<int32_t>(i)});
        }
        // A table of every cell when the boxes fill their extent well enough, looked up directly; a sorted
        // list of the occupied cells otherwise (a few boxes far apart).
        const double nx = static_cast<double>(maxX - minX + 1), ny = static_cast<double>(maxY - minY + 1);
        if (!entries.empty() && nx * ny <= 4.0 * static_cast<double>(entries.size()) + 4096) {
            FDense = true;
            FX0 = minX, FY0 = minY, FNX = maxX - minX + 1, FNY = maxY - minY + 1;
            FStart.assign(static_cast<size_t>(FNX * FNY) + 1, 0);
            for (const TEntry& e : entries)
                ++FStart[static_cast<size_t>(Index(e.X, e.Y)) + 1];
            for (size_t k = 1; k < FStart.size(); ++k)
                FStart[k] += FStart[k - 1];
            FItems.resize(entries.size());
            std::vector<int32_t> fill(FStart.begin(), FStart.end() - 1);
            for (const TEntry& e : entries)
                FItems[static_cast<size_t>(fill[static_cast<size_t>(Index(e.X, e.Y))]++)] = e.Id;
        } else {
            FEntries.reserve(entries.size());
            for (const TEntry& e : entries)
                FEntries.push_back({Key(e.X, e.Y), e.Id});
            std::sort(FEntries.begin(), FEntries.end());
        }
    }

    // Every box that meets Box, widened by the tolerance, once; only boxes numbered above After when it is
    // not negative (each cell lists its boxes in order, so the others are skipped without a look).
    template <typename F> void ForBoxesNear(const TWRect& Box, F&& Visit, int32_t After = -1) {
        ++FRound;
        const auto visit = [&](int32_t i) {
            if (FStamp[static_cast<size_t>(i)] == FRound) return;
            FStamp[static_cast<size_t>(i)] = FRound;
            const TWRect& o = FBoxes[static_cast<size_t>(i)];
            if (o.MinX - FTol > Box.MaxX + FTol || o.MaxX + FTol < Box.MinX - FTol ||
                o.MinY - FTol > Box.MaxY + FTol || o.MaxY + FTol < Box.MinY - FTol)
                return;
            Visit(i);
        };
        for (int32_t i : FBig)
            if (i > After) visit(i);
        const int64_t x0 = Cell(Box.MinX - FTol), x1 = Cell(Box.MaxX + FTol);
        const int64_t y0 = Cell(Box.MinY - FTol), y1 = Cell(Box.MaxY + FTol);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > MaxCells) {
            for (size_t i = static_cast<size_t>(After + 1); i < FBoxes.size(); ++i)
                visit(static_cast<int32_t>(i));
            return;
        }
        if (FDense) {
            for (int64_t x = std::max(x0, FX0); x <= std::min(x1, FX0 + FNX - 1); ++x)
                for (int64_t y = std::max(y0, FY0); y <= std::min(y1, FY0 + FNY - 1); ++y) {
                    const auto k = static_cast<size_t>(Index(x, y));
                    const auto first = FItems.begin() + FStart[k], last = FItems.begin() + FStart[k + 1];
                    for (auto it = After < 0 ? first : std::upper_bound(first, last, After); it != last; ++it)
                        visit(*it);
                }
            return;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y) {
                const uint64_t k = Key(x, y);
                auto it = std::lower_bound(FEntries.begin(), FEntries.end(),
                                           std::pair<uint64_t, int32_t>{k, std::max(After + 1, -1)});
                for (; it != FEntries.end() && it->first == k; ++it)
                    visit(it->second);
            }
    }

private:
    static constexpr int64_t MaxCells = 64;

    int64_t Cell(double V) const { return static_cast<int64_t>(std::floor(V / FSize)); }
    static uint64_t Key(int64_t X, int64_t Y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(X)) << 32) | static_cast<uint32_t>(Y);
    }
    int64_t Index(int64_t X, int64_t Y) const { return (X - FX0) * FNY + (Y - FY0); }

    double FSize, FTol;
    const std::vector<TWRect>& FBoxes;
    bool FDense = false;
    int64_t FX0 = 0, FY0 = 0, FNX = 0, FNY = 0;
    std::vector<int32_t> FStart, FItems;
    std::vector<std::pair<uint64_t, int32_t>> FEntries;
    std::vector<int32_t> FBig;
    std::vector<uint32_t> FStamp;
    uint32_t FRound = 0;
};

// The cell size for a set of boxes: about the mean of their sides.
double CellSize(const std::vector<TWRect>& A, const std::vector<TWRect>& B, double Tol) {
    double total = 0;
    for (const std::vector<TWRect>* set : {&A, &B})
        for (const TWRect& b : *set)
            total += (b.MaxX - b.MinX) + (b.MaxY - b.MinY);
    const double n = static_cast<double>(2 * (A.size() + B.size()));
    return std::max(16 * Tol, n > 0 ? total / n : 1.0);
}

struct TSplit {
    double T;
    int32_t Node;
};

// Crossing points of two straight segments, worked out without snapping their directions.
void CrossLines(const TGeo& G, const TGeo& H, std::vector<TWPoint>& Out) {
    const TWPoint d1 = Sub(G.E, G.S), d2 = Sub(H.E, H.S);
    const double den = Cross(d1, d2);
    // Parallel within 1e-15 of the lengths' product, compared in squares.
    const double q1 = Dot(d1, d1), q2 = Dot(d2, d2);
    if (q1 == 0 || q2 == 0 || den * den <= 1e-30 * q1 * q2) return;
    const TWPoint w = Sub(H.S, G.S);
    const double t = Cross(w, d2) / den, u = Cross(w, d1) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return;
    Out.push_back({G.S.X + t * d1.X, G.S.Y + t * d1.Y});
}

void CrossEdges(const TGeo& G, const TGeo& H, double Tol, std::vector<TWPoint>& Out) {
    if (!G.Arc && !H.Arc) {
        CrossLines(G, H, Out);
        return;
    }
    TWPoint P1, P2;
    const TSegIntersection r = TCSeg2D::IntersectWith(G.ToLine(), H.ToLine(), Tol, P1, P2);
    if (r == siOne || r == siTwo) Out.push_back(P1);
    if (r == siTwo) Out.push_back(P2);
}

struct TEdge {
    TGeo G;
    int32_t From, To;
};

uint64_t PairKey(int32_t A, int32_t B) {
    if (A > B) std::swap(A, B);
    return (static_cast<uint64_t>(static_cast<uint32_t>(A)) << 32) | static_cast<uint32_t>(B);
}

// Cuts every edge at its split points and ties its ends to nodes.
std::vector<TEdge> CutEdges(const std::vector<TGeo>& Geo, std::vector<std::vector<TSplit>>& Splits,
                            const std::vector<int32_t>& StartNode, const std::vector<int32_t>& EndNode,
                            const std::vector<TWPoint>& Nodes) {
    std::vector<TEdge> out;
    for (size_t i = 0; i < Geo.size(); ++i) {
        std::vector<TSplit>& s = Splits[i];
        s.push_back({0, StartNode[i]});
        s.push_back({1, EndNode[i]});
        std::sort(s.begin(), s.end(), [](const TSplit& L, const TSplit& R) { return L.T < R.T; });
        // The ends stay the ends whatever the parameters of points near them.
        TSplit first = {0, StartNode[i]}, last = {1, EndNode[i]};
        std::vector<TSplit> chain = {first};
        for (const TSplit& p : s) {
            if (p.Node == first.Node || p.Node == last.Node) continue;
            if (p.T <= 0 || p.T >= 1) continue;
            // A node met twice along one edge (points merged from both sides of another) is kept once.
            if (std::none_of(chain.begin(), chain.end(), [&](const TSplit& c) { return c.Node == p.Node; }))
                chain.push_back(p);
        }
        chain.push_back(last);
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            const TSplit &a = chain[k], &b = chain[k + 1];
            if (a.Node == b.Node) continue;
            out.push_back({Geo[i].Part(a.T, b.T, Nodes[static_cast<size_t>(a.Node)],
                                       Nodes[static_cast<size_t>(b.Node)]),
                           a.Node, b.Node});
        }
    }
    return out;
}

// The counter-clockwise turn from direction U to V, with a turn straight back counting as the sharpest
// right turn.
double TurnAngle(const TWPoint& U, const TWPoint& V) {
    const double a = std::atan2(Cross(U, V), Dot(U, V));
    return a >= Pi - TurnTieTol ? -Pi : a;
}

TWXPoly LoopPoly(const std::vector<TEdge>& Edges, const std::vector<int32_t>& Loop) {
    TWXPoly p;
    p.reserve(Loop.size());
    for (int32_t e : Loop) {
        const TWXLine L = Edges[static_cast<size_t>(e)].G.ToLine();
        p.push_back(WXPoint(L.StartX, L.StartY, L.R, L.Kind));
    }
    return p;
}

// Which of the unmatched edges of one outline lie inside the other. Every crossing is a node, so an
// edge lies wholly on one side: at a node where the other outline passes, the side follows from the
// directions there (inside the other's corner, which lies left of it); at a node the other outline does
// not reach, it is that of the edge before; the rest, and every edge whose direction is too close to the
// other's to tell, are tested from their middle point.
std::vector<char> SidesOf(const std::vector<TEdge>& Own, const std::vector<bool>& Matched,
                          const std::vector<TEdge>& Other, const std::vector<TGeo>& OtherGeo,
                          size_t NodeCount) {
    // The other outline's corners at each node: the direction it leaves in and the one it came from.
    struct TCorner {
        double Out, Back;
    };
    std::vector<int32_t> first(NodeCount, -1);
    std::vector<std::pair<int32_t, TCorner>> corners; // next index in the node's list, corner
    const size_t m = Other.size();
    for (size_t k = 0; k < m; ++k) {
        const TEdge& in = Other[k];
        const TEdge& out = Other[(k + 1) % m];
        if (in.To != out.From) continue;
        const TWPoint t0 = out.G.Tangent(0), t1 = in.G.Tangent(1);
        const TCorner c{std::atan2(t0.Y, t0.X), std::atan2(-t1.Y, -t1.X)};
        const size_t v = static_cast<size_t>(out.From);
        corners.push_back({first[v], c});
        first[v] = static_cast<int32_t>(corners.size()) - 1;
    }
    std::vector<bool> touched(NodeCount, false);
    for (const TEdge& e : Other) {
        touched[static_cast<size_t>(e.From)] = true;
        touched[static_cast<size_t>(e.To)] = true;
    }
    // Corners closer than this to the edge's direction leave the side to the middle point.
    constexpr double ClearAngle = 1e-6;
    std::vector<char> inside(Own.size(), 0);
    int prev = -1; // side of the edge before: -1 unknown
    for (size_t i = 0; i < Own.size(); ++i) {
        const TEdge& e = Own[i];
        const size_t v = static_cast<size_t>(e.From);
        const bool chained = i > 0 && Own[i - 1].To == e.From;
        int side = -1;
        if (Matched[i]) {
            prev = -1;
            continue;
        }
        if (!touched[v]) {
            if (chained) side = prev;
        } else if (first[v] >= 0) {
            const TWPoint d = e.G.Tangent(0);
            const double a = std::atan2(d.Y, d.X);
            bool clear = true, in = false;
            for (int32_t c = first[v]; c >= 0; c = corners[static_cast<size_t>(c)].first) {
                const TCorner& k = corners[static_cast<size_t>(c)].second;
                const double toDir = Wrap(a - k.Out), toBack = Wrap(k.Back - k.Out);
                if (toDir < ClearAngle || TwoPi - toDir < ClearAngle ||
                    std::fabs(toDir - toBack) < ClearAngle)
                    clear = false;
                if (toDir < toBack) in = true;
            }
            if (clear) side = in ? 1 : 0;
        }
        if (side < 0) side = InsideGeo(OtherGeo, e.G.At(0.5)) ? 1 : 0;
        inside[i] = static_cast<char>(side);
        prev = side;
    }
    return inside;
}

} // namespace

void NearBoxPairs(const std::vector<TWRect>& Boxes, double Tol,
                  std::vector<std::pair<size_t, size_t>>& Pairs) {
    Pairs.clear();
    TBoxCells cells(Boxes, CellSize(Boxes, {}, Tol), Tol);
    // Each box's partners sorted on their own, which leaves the whole list sorted.
    std::vector<size_t> partners;
    for (size_t i = 0; i < Boxes.size(); ++i) {
        partners.clear();
        cells.ForBoxesNear(
            Boxes[i], [&](int32_t j) { partners.push_back(static_cast<size_t>(j)); },
            static_cast<int32_t>(i));
        std::sort(partners.begin(), partners.end());
        for (size_t j : partners)
            Pairs.push_back({i, j});
    }
}

bool InsideExact(const TWXPoly& Poly, const TWPoint& P) {
    return InsideGeo(GeoEdges(Poly), P);
}

double BoundaryDistance(const TWXPoly& Poly, const TWPoint& P) {
    double best = FarDistance;
    for (const TGeo& g : GeoEdges(Poly))
        best = std::min(best, g.DistanceTo(P));
    return best;
}

bool OverlayDifference(const TWXPoly& A, const TWXPoly& B, double Tol, TWXPolyArray& Outers,
                       TWXPolyArray& Holes, bool& BWithinA) {
    Outers.clear();
    Holes.clear();
    BWithinA = false;
    // Both counter-clockwise, so that the inside lies left of every edge.
    TWXPoly a = A, b = B;
    if (TCSeg2DSet::IsClockwise(a)) TCSeg2DSet::Reverse(a);
    if (TCSeg2DSet::IsClockwise(b)) TCSeg2DSet::Reverse(b);
    const std::vector<TGeo> ga = GeoEdges(a), gb = GeoEdges(b);
    const size_t na = ga.size(), nb = gb.size();

    // Nodes: A's vertices first, so that they keep their coordinates, then B's, then the crossings.
    TNodeGrid grid(Tol);
    std::vector<int32_t> startA(na), endA(na), startB(nb), endB(nb);
    for (size_t i = 0; i < na; ++i)
        startA[i] = grid.NodeOf(ga[i].S);
    for (size_t i = 0; i < na; ++i)
        endA[i] = startA[(i + 1) % na];
    for (size_t i = 0; i < nb; ++i)
        startB[i] = grid.NodeOf(gb[i].S);
    for (size_t i = 0; i < nb; ++i)
        endB[i] = startB[(i + 1) % nb];

    std::vector<TWRect> boxA(na), boxB(nb);
    for (size_t i = 0; i < na; ++i)
        boxA[i] = ga[i].Box();
    for (size_t i = 0; i < nb; ++i)
        boxB[i] = gb[i].Box();
    std::vector<std::vector<TSplit>> splitA(na), splitB(nb);
    std::vector<TWPoint> pts;
    const double cellSize = CellSize(boxA, boxB, Tol);
    TBoxCells cellsB(boxB, cellSize, Tol);
    const auto forBoxPairs = [&](auto&& Visit) {
        for (size_t i = 0; i < na; ++i)
            cellsB.ForBoxesNear(boxA[i], [&](int32_t j) { Visit(static_cast<int32_t>(i), j); });
    };
    std::vector<int32_t> crossings;
    forBoxPairs([&](int32_t i, int32_t j) {
        const TGeo &g = ga[static_cast<size_t>(i)], &h = gb[static_cast<size_t>(j)];
        pts.clear();
        CrossEdges(g, h, Tol, pts);
        for (const TWPoint& p : pts) {
            const int32_t n = grid.NodeOf(p);
            crossings.push_back(n);
            splitA[static_cast<size_t>(i)].push_back({g.Param(p), n});
            splitB[static_cast<size_t>(j)].push_back({h.Param(p), n});
        }
    });

    // Every edge is cut at every node lying on it within the tolerance: end points of the other outline
    // and crossings found on neighbouring edges alike. An outline's own vertices are already its nodes.
    const std::vector<TWPoint>& nodes = grid.Points;
    enum : uint8_t { OfA = 1, OfB = 2, OfCrossing = 4 };
    std::vector<uint8_t> origin(nodes.size(), 0);
    for (int32_t n : startA)
        origin[static_cast<size_t>(n)] |= OfA;
    for (int32_t n : startB)
        origin[static_cast<size_t>(n)] |= OfB;
    for (int32_t n : crossings)
        origin[static_cast<size_t>(n)] |= OfCrossing;
    const auto cutAtNodes = [&](const std::vector<TGeo>& Geo, const std::vector<TWRect>& Boxes,
                                uint8_t Foreign, std::vector<std::vector<TSplit>>& Splits) {
        std::vector<int32_t> ids;
        std::vector<TWRect> nodeBoxes;
        for (size_t n = 0; n < nodes.size(); ++n)
            if (origin[n] & Foreign) {
                ids.push_back(static_cast<int32_t>(n));
                nodeBoxes.push_back(RectFromPoints(nodes[n], nodes[n]));
            }
        TBoxCells cells(nodeBoxes, cellSize, Tol);
        for (size_t i = 0; i < Geo.size(); ++i) {
            const TGeo& g = Geo[i];
            cells.ForBoxesNear(Boxes[i], [&](int32_t k) {
                const int32_t n = ids[static_cast<size_t>(k)];
                const TWPoint& p = nodes[static_cast<size_t>(n)];
                if (g.Within(p, Tol)) Splits[i].push_back({g.Param(p), n});
            });
        }
    };
    cutAtNodes(ga, boxA, OfB | OfCrossing, splitA);
    cutAtNodes(gb, boxB, OfA | OfCrossing, splitB);
    const std::vector<TEdge> ea = CutEdges(ga, splitA, startA, endA, nodes);
    const std::vector<TEdge> eb = CutEdges(gb, splitB, startB, endB, nodes);

    // Edges of A and B between the same two nodes along the same course are one edge: kept once when the
    // insides lie on either side of it, dropped when B's inside lies on A's side.
    std::unordered_multimap<uint64_t, int32_t> byNodes;
    byNodes.reserve(eb.size());
    for (size_t j = 0; j < eb.size(); ++j)
        byNodes.emplace(PairKey(eb[j].From, eb[j].To), static_cast<int32_t>(j));
    // The sides are judged against the edges as the graph has them, moved onto their nodes, so that
    // every judgement agrees with the loops walked from them.
    std::vector<TGeo> snappedA, snappedB;
    snappedA.reserve(ea.size());
    snappedB.reserve(eb.size());
    for (const TEdge& e : ea)
        snappedA.push_back(e.G);
    for (const TEdge& e : eb)
        snappedB.push_back(e.G);
    std::vector<bool> aMatched(ea.size(), false), bMatched(eb.size(), false);
    std::vector<TEdge> kept;
    for (size_t i = 0; i < ea.size(); ++i) {
        const TEdge& e = ea[i];
        const TWPoint mid = e.G.At(0.5);
        const auto range = byNodes.equal_range(PairKey(e.From, e.To));
        for (auto it = range.first; it != range.second; ++it) {
            const size_t j = static_cast<size_t>(it->second);
            if (bMatched[j] || Dist(eb[j].G.At(0.5), mid) > SameEdgeFactor * Tol) continue;
            aMatched[i] = bMatched[j] = true;
            if (eb[j].From != e.From) kept.push_back(e);
            break;
        }
    }
    const std::vector<char> aInB = SidesOf(ea, aMatched, eb, snappedB, nodes.size());
    const std::vector<char> bInA = SidesOf(eb, bMatched, ea, snappedA, nodes.size());
    BWithinA = true;
    for (size_t i = 0; i < ea.size(); ++i)
        if (!aMatched[i] && !aInB[i]) kept.push_back(ea[i]);
    for (size_t j = 0; j < eb.size(); ++j) {
        if (bMatched[j]) continue;
        if (bInA[j])
            kept.push_back({eb[j].G.Reversed(), eb[j].To, eb[j].From});
        else
            BWithinA = false;
    }

    // An edge kept in both directions bounds nothing on either side (a spike where both outlines end in
    // nearly the same point): both go.
    {
        std::unordered_multimap<uint64_t, int32_t> keptByNodes;
        keptByNodes.reserve(kept.size());
        std::vector<bool> gone(kept.size(), false);
        for (size_t k = 0; k < kept.size(); ++k) {
            const uint64_t key = PairKey(kept[k].From, kept[k].To);
            const TWPoint mid = kept[k].G.At(0.5);
            bool cancelled = false;
            const auto range = keptByNodes.equal_range(key);
            for (auto it = range.first; it != range.second; ++it) {
                const size_t j = static_cast<size_t>(it->second);
                if (gone[j] || kept[j].From != kept[k].To) continue;
                if (Dist(kept[j].G.At(0.5), mid) > SameEdgeFactor * Tol) continue;
                gone[j] = gone[k] = true;
                cancelled = true;
                break;
            }
            if (!cancelled) keptByNodes.emplace(key, static_cast<int32_t>(k));
        }
        size_t m = 0;
        for (size_t k = 0; k < kept.size(); ++k)
            if (!gone[k]) kept[m++] = kept[k];
        kept.resize(m);
    }

    // Loops: at every node the walk takes the sharpest left turn, which keeps the inside on its left and
    // parts outlines that only touch at a point.
    std::unordered_multimap<int32_t, int32_t> outgoing;
    outgoing.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        outgoing.emplace(kept[k].From, static_cast<int32_t>(k));
    std::vector<bool> used(kept.size(), false);
    for (size_t k0 = 0; k0 < kept.size(); ++k0) {
        if (used[k0]) continue;
        std::vector<int32_t> loop = {static_cast<int32_t>(k0)};
        used[k0] = true;
        const int32_t home = kept[k0].From;
        int32_t cur = static_cast<int32_t>(k0);
        while (kept[static_cast<size_t>(cur)].To != home) {
            const TEdge& c = kept[static_cast<size_t>(cur)];
            const TWPoint din = c.G.Tangent(1);
            int32_t best = -1;
            double bestTurn = 0, bestCurv = 0;
            const auto range = outgoing.equal_range(c.To);
            for (auto it = range.first; it != range.second; ++it) {
                const size_t k = static_cast<size_t>(it->second);
                if (used[k]) continue;
                const double turn = TurnAngle(din, kept[k].G.Tangent(0));
                const double curv = kept[k].G.Curvature();
                if (best < 0 || turn > bestTurn + TurnTieTol ||
                    (turn > bestTurn - TurnTieTol && curv > bestCurv)) {
                    best = it->second;
                    bestTurn = turn;
                    bestCurv = curv;
                }
            }
            if (best < 0) return false;
            used[static_cast<size_t>(best)] = true;
            loop.push_back(best);
            cur = best;
        }
        TWXPoly p = LoopPoly(kept, loop);
        const double s = TCSeg2DSet::SignedArea(p);
        if (s < 0)
            Outers.push_back(std::move(p));
        else if (s > 0)
            Holes.push_back(std::move(p));
    }
    return true;
}

} // namespace rebarscope
