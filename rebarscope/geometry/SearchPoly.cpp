// Closed-loop search: segments with cached boxes, the turning rule, the outline search and the face search.
#include "rebarscope/geometry/SearchPoly.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/EdgeOverlay.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

namespace {

// Edges shorter than this never join a search: they would make points without a direction.
constexpr double MinEdgeLength = 1e-9;
// Resolution of turn keys.
constexpr double TurnKeyTol = 1e-6;
// Arc keys closer than this count as equal.
constexpr double ArcKeyTol = 0.001;
// A probe this close to an edge cannot tell which side it is on.
constexpr double ProbeTol = 0.002;
// A found outline takes with it the segments whose middle lies within it, at this tolerance.
constexpr double InsideTol = 0.01;
// Loops of less area are slivers; faces need more than this.
constexpr double MinLoopArea = 1;

TWPoint StartOf(const TWXLine& L) {
    return {L.StartX, L.StartY};
}
TWPoint EndOf(const TWXLine& L) {
    return {L.EndX, L.EndY};
}

// Gives the rules below a value copy to reverse or split, so the segment in the list stays as it
// is.
TWXLine ToXLine(const TCSeg2D& S) {
    TWXLine L;
    S.ToWXLine(L);
    return L;
}

const TWRect& BoxOfSeg(const TCSeg2D* S) {
    // Every member of a search's list is a TExtSeg2D: the list admits no other class.
    return static_cast<const TExtSeg2D*>(S)->BoundRect;
}

bool Same(const TWPoint& A, const TWPoint& B) {
    return TCPoint2D::SamePoint(A, B, DefaultTol);
}

// Takes the pointer out of a working list without deleting the segment, and keeps the order of the
// rest. A pointer that is not in the list is ignored.
void RemoveFrom(std::vector<TCSeg2D*>& Items, const TCSeg2D* S) {
    const auto it = std::find(Items.begin(), Items.end(), S);
    if (it != Items.end()) Items.erase(it);
}

} // namespace

// ---------------------------------------------------------------------------------------------- segments

bool TExtSeg2D::SplitAt(const TWPoint& P, std::unique_ptr<TCSeg2D>& NewSeg) {
    // The base class hands back a plain segment, which must not reach a search's list: the casts
    // there assume TExtSeg2D. It is therefore rewrapped below.
    std::unique_ptr<TCSeg2D> plain;
    if (!TCSeg2D::SplitAt(P, plain)) {
        NewSeg.reset();
        return false;
    }
    NewSeg = std::make_unique<TExtSeg2D>(*plain);
    // This segment has just been shortened by the split, so its old box would be too large.
    UpdateBoundRect();
    return true;
}

void TExtSeg2D::UpdateBoundRect() {
    BoundRect = GetBoundRect();
}

// Takes the box from the segment as it is now; a later change to the segment needs
// UpdateBoundRect.
int32_t TExtSegList::Add(std::unique_ptr<TExtSeg2D> Seg) {
    Seg->UpdateBoundRect();
    return TSegList::Add(std::move(Seg));
}

// Stores the caller's box unchecked. It must enclose the segment, because the ray search rejects
// by box before it looks at the geometry.
int32_t TExtSegList::AddWithRect(std::unique_ptr<TExtSeg2D> Seg, const TWRect& Box) {
    Seg->BoundRect = Box;
    return TSegList::Add(std::move(Seg));
}

void TExtSegList::Insert(int32_t Index, std::unique_ptr<TExtSeg2D> Seg) {
    Seg->UpdateBoundRect();
    TSegList::Insert(Index, std::move(Seg));
}

// The cast relies on the list holding nothing but TExtSeg2D. Ownership passes to the caller.
std::unique_ptr<TExtSeg2D> TExtSegList::ExtractExt(int32_t Index) {
    return std::unique_ptr<TExtSeg2D>(static_cast<TExtSeg2D*>(Extract(Index).release()));
}

void TExtSegList::UpdateBoundRects() {
    for (TCSeg2D* s : Items())
        static_cast<TExtSeg2D*>(s)->UpdateBoundRect();
}

// ---------------------------------------------------------------------------------------------- rules

double ArcKey(const TWXLine& L) {
    // Orders edges that leave a point in the same direction by how they bend. While radii stay
    // below FarDistance, tight counterclockwise arcs come lowest, then wide ones, lines at 0, wide
    // clockwise arcs and tight clockwise ones. Clockwise radii of 1000 and 100 give FarDistance -
    // 1000 and FarDistance - 100, so the tighter arc has the larger key.
    if (L.Kind == ekLine) return 0;
    if (L.Kind == ekMinorArcCW || L.Kind == ekMajorArcCW) return FarDistance - L.R;
    return L.R - FarDistance;
}

// Measures how far one must turn clockwise from direction RA to reach X as it leaves P. With RA =
// Pi (west), an edge going north gives Pi/2, one going east Pi and one going south 3*Pi/2. X must
// already start at P.
double TurnKey(const TWXLine& X, const TWPoint& P, double RA, double RK) {
    double K = RA - TCSeg2D::TangentAngle(X, P);
    NormalizeAngle(K, 0);
    const double key = ArcKey(X);
    // An edge that leaves along RA itself could come out as 0 or as nearly a full turn through
    // rounding. Its bend decides: bending further clockwise than the reference makes it the first
    // one met, anything else the last. A repeat of the edge just walked thus ranks last.
    if (K > TwoPi - TurnKeyTol && key > RK + ArcKeyTol) K = 0;
    if (K < TurnKeyTol && key < RK + ArcKeyTol) K = TwoPi;
    return K;
}

// Tells whether A is met before B when turning clockwise about P from RA. Both edges must have an
// end at P; they are copied and turned round where needed so that they leave it. Two edges that
// are the same line give true in either order, so this is not a strict ordering and must not be
// handed to a sort.
bool TurnRule(const TWXLine& A, const TWXLine& B, const TWPoint& P, double RA, double RK) {
    if (TCSeg2D::IsSameLine(A, B, DefaultTol, true)) return true;
    TWXLine a = A, b = B;
    if (Same(EndOf(a), P)) TCSeg2D::Reverse(a);
    if (Same(EndOf(b), P)) TCSeg2D::Reverse(b);
    const double kA = TurnKey(a, P, RA, RK), kB = TurnKey(b, P, RA, RK);
    if (kB - TurnKeyTol > kA) return true;
    if (kA >= kB + TurnKeyTol) return false;
    // Equal directions: the edge with the lower arc key is met first, since a counterclockwise
    // bend lies on the side the turn comes from. Keys within ArcKeyTol give false both ways.
    return ArcKey(b) - ArcKeyTol > ArcKey(a);
}

// Cheap rejection for a ray running from Q towards larger X: a box that ends left of Q, or lies
// above or below it, cannot be hit.
bool RayBoxTest(const TWRect& Box, const TWPoint& Q) {
    return Box.MinY - DefaultTol < Q.Y && Q.Y < Box.MaxY + DefaultTol && Q.X < Box.MaxX - DefaultTol;
}

// Finds the smallest X at which the ray to the right of Q meets the segment. X is left unset when
// the result is false.
bool RayHit(const TCSeg2D& Seg, const TWPoint& Q, double& X) {
    const TWPoint s = Seg.GetStartPoint(), e = Seg.GetEndPoint();
    // Both ends at the ray's height are settled here by the left end, without an intersection.
    if (SameValue(s.Y, Q.Y, DefaultTol) && SameValue(e.Y, Q.Y, DefaultTol)) {
        X = std::min(s.X, e.X);
        return true;
    }
    const TCSeg2D ray = TCSeg2D::CreateLine(Q, WPoint(FarDistance, Q.Y), 0);
    TWPoint P1, P2;
    switch (ray.IntersectWith(Seg, P1, P2, DefaultTol)) {
    case siOne:
        X = P1.X;
        return true;
    case siTwo:
        X = std::min(P1.X, P2.X);
        return true;
    case siOverlap:
        X = std::min(s.X, e.X);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------- search

struct TSearchPoly::TEndPointGrid {
    // What the grid was made from: the segments and their end points, so that a changed list or a segment
    // moved in place makes a new one.
    std::vector<TCSeg2D*> Segs;
    // Two entries for each segment: its start at 2 * i and its end at 2 * i + 1.
    std::vector<TWPoint> Ends;
    std::unordered_map<uint64_t, std::vector<int32_t>> Cells;

    static int64_t Cell(double V) { return static_cast<int64_t>(std::floor(V / DefaultTol)); }
    // Different cells may share a key. That only adds candidates, because the walk checks each one
    // against the real coordinates before using it.
    static uint64_t Key(int64_t X, int64_t Y) {
        return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(Y);
    }

    // The remembered pointers are compared, never followed, so they may belong to segments deleted
    // since. A new segment at a reused address passes only with exactly the same ends, and then
    // the cells are still right, as they depend on nothing else. Order counts too, because the
    // cells hold list positions.
    bool Matches(const std::vector<TCSeg2D*>& S) const {
        if (S != Segs) return false;
        for (size_t i = 0; i < S.size(); ++i)
            if (!SameEnds(*S[i], Ends[2 * i], Ends[2 * i + 1])) return false;
        return true;
    }
    static bool SameEnds(const TCSeg2D& S, const TWPoint& A, const TWPoint& B) {
        const TWPoint s = S.GetStartPoint(), e = S.GetEndPoint();
        return s.X == A.X && s.Y == A.Y && e.X == B.X && e.Y == B.Y;
    }

    void Build(const std::vector<TCSeg2D*>& S) {
        Segs = S;
        Ends.clear();
        Cells.clear();
        for (size_t i = 0; i < S.size(); ++i) {
            Ends.push_back(S[i]->GetStartPoint());
            Ends.push_back(S[i]->GetEndPoint());
            for (const TWPoint& p : {Ends[2 * i], Ends[2 * i + 1]}) {
                std::vector<int32_t>& cell = Cells[Key(Cell(p.X), Cell(p.Y))];
                // Both ends of a very short segment can fall into one cell; the segment is entered
                // there once.
                if (cell.empty() || cell.back() != static_cast<int32_t>(i))
                    cell.push_back(static_cast<int32_t>(i));
            }
        }
    }

    // The segments with an end point in the cells round P, in list order; a point within the tolerance
    // of P lies in one of them.
    void Near(const TWPoint& P, std::vector<int32_t>& Out) const {
        Out.clear();
        const int64_t cx = Cell(P.X), cy = Cell(P.Y);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = Cells.find(Key(cx + dx, cy + dy));
                if (it != Cells.end()) Out.insert(Out.end(), it->second.begin(), it->second.end());
            }
        // The cells were visited in grid order. Sorting restores list order, which settles ties
        // between equal edges, and brings together the repeats of a segment with ends in two
        // neighbouring cells.
        std::sort(Out.begin(), Out.end());
        Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
    }
};

// Defined after TEndPointGrid is complete, because destroying the owned grid needs its full
// definition.
TSearchPoly::TSearchPoly() = default;
TSearchPoly::~TSearchPoly() = default;

// Keeps one grid for the list traced last, so repeated traces over unchanged segments do not
// rebuild it. The grid is rebuilt in place: the reference describes Segs only until a call with
// another list. Since const methods write it, concurrent traces on one object need a lock.
const TSearchPoly::TEndPointGrid& TSearchPoly::EndPointsOf(const std::vector<TCSeg2D*>& Segs) const {
    if (!FEnds) FEnds = std::make_unique<TEndPointGrid>();
    if (!FEnds->Matches(Segs)) FEnds->Build(Segs);
    return *FEnds;
}

// Works on copies, so that splitting, deleting and extracting leave the source list alone.
TSearchPoly::TSearchPoly(const TSegListBase& Segs) {
    for (const TCSeg2D* s : Segs.Items())
        List.Add(std::make_unique<TExtSeg2D>(TCSeg2D::CreateCopy(*s)));
}

// A new segment may itself dangle, so the next search has to look for loose ends again.
void TSearchPoly::Changed() {
    DanglingRemoved = false;
}

void TSearchPoly::Clear() {
    List.Clear();
}

void TSearchPoly::AddXLineWithRect(const TWXLine& L, const TWRect& Box, int32_t Tag) {
    // An edge whose ends coincide is dropped without notice, an arc that closes on itself
    // included.
    if (TCPoint2D::SamePoint(StartOf(L), EndOf(L), MinEdgeLength)) return;
    List.AddWithRect(std::make_unique<TExtSeg2D>(TCSeg2D::CreateFromWXLine(L, Tag)), Box);
    Changed();
}

void TSearchPoly::AddXLine(const TWXLine& L, int32_t Tag) {
    AddXLineWithRect(L, TCSeg2D::GetBoundRect(L), Tag);
}

// The result is null when FreeIt is set; otherwise the caller owns the segment.
std::unique_ptr<TExtSeg2D> TSearchPoly::DeleteSeg(int32_t Index, bool FreeIt) {
    std::unique_ptr<TExtSeg2D> seg = List.ExtractExt(Index);
    if (FreeIt) seg.reset();
    return seg;
}

bool TSearchPoly::TraceLoop(int32_t Start, bool Reversed, bool Mode, TIntegerArray& Indexes,
                            TWXPoly& Loop) const {
    return TraceLoopIn(List.Items(), Start, Reversed, Mode, Indexes, Loop);
}

bool TSearchPoly::TraceFromProbe(const TWPoint& Q, TIntegerArray& Indexes, TWXPoly& Loop) const {
    return TraceFromProbeIn(List.Items(), Q, Indexes, Loop);
}

// Walks from segment Start, at each end point taking the first edge clockwise from the way back
// (Mode true, the leftmost turn) or the last one (Mode false, the rightmost), until it meets its
// own path. On success Loop[k] starts the edge that came from Segs[Indexes[k]]. On failure Loop is
// empty and Indexes holds the whole path walked, or nothing for a Start out of range.
bool TSearchPoly::TraceLoopIn(const std::vector<TCSeg2D*>& Segs, int32_t Start, bool Reversed, bool Mode,
                              TIntegerArray& Indexes, TWXPoly& Loop) const {
    struct Entry {
        TWXLine Edge;
        int32_t Index;
    };
    Indexes.clear();
    Loop.clear();
    if (Start < 0 || Start >= static_cast<int32_t>(Segs.size())) return false;
    std::vector<Entry> path;
    TWXLine first = ToXLine(*Segs[Start]);
    if (Reversed) TCSeg2D::Reverse(first);
    path.push_back({first, Start});
    // A closed walk passes every end point at most once before it meets itself; a path longer than the
    // number of end points is drifting through tolerances and is given up.
    const size_t limit = 2 * Segs.size() + 2;
    const TEndPointGrid& ends = EndPointsOf(Segs);
    std::vector<int32_t> near;
    // The path's start points in cells the tolerance wide: the walk closes at the latest earlier entry
    // that starts where it now stands, found without going back over the whole path.
    std::unordered_map<uint64_t, std::vector<size_t>> starts;
    const auto keyOf = [](const TWPoint& P) {
        return TEndPointGrid::Key(TEndPointGrid::Cell(P.X), TEndPointGrid::Cell(P.Y));
    };
    const auto startAt = [&](const TWPoint& P) {
        int64_t best = -1;
        const int64_t cx = TEndPointGrid::Cell(P.X), cy = TEndPointGrid::Cell(P.Y);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = starts.find(TEndPointGrid::Key(cx + dx, cy + dy));
                if (it == starts.end()) continue;
                // The path's last entry is left out, or an edge shorter than the tolerance would
                // close on itself. Taking the latest match gives the shortest loop.
                for (size_t k : it->second)
                    if (k + 1 < path.size() && static_cast<int64_t>(k) > best &&
                        Same(StartOf(path[k].Edge), P))
                        best = static_cast<int64_t>(k);
            }
        return best;
    };
    for (;;) {
        const Entry last = path.back();
        starts[keyOf(StartOf(last.Edge))].push_back(path.size() - 1);
        const TWPoint P = EndOf(last.Edge);
        if (const int64_t found = startAt(P); found >= 0) {
            const auto k = static_cast<size_t>(found);
            // The loop begins where the path met itself. Edges walked before that point are a tail
            // and are left out, so the loop need not contain Start.
            for (size_t m = k; m < path.size(); ++m) {
                const TWXLine& e = path[m].Edge;
                Loop.push_back(WXPoint(e.StartX, e.StartY, e.R, e.Kind));
                Indexes.push_back(path[m].Index);
            }
            return true;
        }
        const auto give_up = [&] {
            for (const Entry& e : path)
                Indexes.push_back(e.Index);
            return false;
        };
        if (path.size() >= limit) return give_up();
        // The turn is measured from the direction back along the edge just walked. Arriving
        // eastwards gives RA = Pi, so a branch north has key Pi/2 and one south 3*Pi/2: Mode true
        // goes north, Mode false south.
        const double RA = TCSeg2D::TangentAngle(last.Edge, P) + Pi;
        TWXLine back = last.Edge;
        // The bend has to be judged as seen leaving P, the way the candidates are judged.
        TCSeg2D::Reverse(back);
        const double RK = ArcKey(back);
        int32_t best = -1;
        TWXLine bestEdge;
        ends.Near(P, near);
        for (const int32_t i : near) {
            // The walk never turns straight back on the same segment, and the grid's candidates
            // may still lie outside the tolerance.
            if (i == last.Index || !Segs[i]->IsEndPoint(P, DefaultTol)) continue;
            const TWXLine L = ToXLine(*Segs[i]);
            // For two edges that are the same line TurnRule is true, so Mode true ends with the
            // later one in the list and Mode false keeps the earlier.
            if (best < 0 || TurnRule(L, bestEdge, P, RA, RK) == Mode) {
                best = i;
                bestEdge = L;
            }
        }
        if (best < 0) return give_up();
        // Entries in the path always run in walking direction, so the chosen edge must leave P.
        if (Same(EndOf(bestEdge), P)) TCSeg2D::Reverse(bestEdge);
        path.push_back({bestEdge, best});
    }
}

// Sends a ray from Q to the right, starts at the nearest edge it hits and walks with Q on the
// left, taking leftmost turns. From outside this follows the outer boundary clockwise; from inside
// a face it follows that face counterclockwise. It fails if Q lies on an edge the ray could hit or
// if nothing is hit.
bool TSearchPoly::TraceFromProbeIn(const std::vector<TCSeg2D*>& Segs, const TWPoint& Q,
                                   TIntegerArray& Indexes, TWXPoly& Loop) const {
    Indexes.clear();
    Loop.clear();
    int32_t best = -1;
    double bestX = FarDistance;
    // Edges at the hit point are ranked from the direction back to Q, along a ray that is straight
    // and so has arc key 0.
    const double RA = Pi, RK = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(Segs.size()); ++i) {
        const TCSeg2D& seg = *Segs[i];
        if (!RayBoxTest(BoxOfSeg(&seg), Q)) continue;
        if (seg.PointOnSeg(Q, ProbeTol)) return false;
        double X;
        if (!RayHit(seg, Q, X)) continue;
        if (X < bestX - DefaultTol) {
            best = i;
            bestX = X;
        } else if (SameValue(X, bestX, DefaultTol)) {
            const TWPoint H = WPoint(bestX, Q.Y);
            const TCSeg2D& b = *Segs[best];
            const TWPoint bs = b.GetStartPoint(), be = b.GetEndPoint();
            // Hits at the same X usually mean the ray passes through a vertex. Edges that share an
            // end there are ranked by turn, not by rounding in X.
            const bool ss = seg.IsEndPoint(bs, DefaultTol), se = seg.IsEndPoint(be, DefaultTol);
            const TWPoint* shared = nullptr;
            if (ss && se)
                shared = Same(bs, H) ? &bs : Same(be, H) ? &be : nullptr;
            else if (ss)
                shared = &bs;
            else if (se)
                shared = &be;
            // Without a shared end at the hit, the smaller X wins even inside the tolerance.
            if (shared) {
                if (TurnRule(ToXLine(seg), ToXLine(b), *shared, RA, RK)) best = i;
            } else if (X < bestX) {
                best = i;
                bestX = X;
            }
        }
    }
    if (best < 0) return false;
    const TWPoint H = WPoint(bestX, Q.Y);
    const TWXLine edge = ToXLine(*Segs[best]);
    bool reversed;
    // The walk must leave the hit point, so an edge that ends there is followed backwards.
    if (Same(EndOf(edge), H)) {
        reversed = true;
    } else if (Same(StartOf(edge), H)) {
        reversed = false;
    } else {
        TWXLine firstPart = edge, secondPart;
        // A hit within the edge: its two halves compete as if they met at a vertex. For a left
        // side from (0,0) to (0,10) hit at (0,5), the half going down has key 3*Pi/2 and the half
        // going up Pi/2, so the edge is not reversed and the walk goes up.
        if (TCSeg2D::IsInnerPoint(edge, H, DefaultTol) && TCSeg2D::SplitAt(firstPart, secondPart, H)) {
            reversed = TurnRule(firstPart, secondPart, H, Pi, 0);
        } else {
            // Where the edge cannot be split at the hit, the walk starts from the end nearer to
            // it.
            const TWPoint s = StartOf(edge), e = EndOf(edge);
            reversed =
                std::fabs(s.X - H.X) + std::fabs(s.Y - H.Y) > std::fabs(e.X - H.X) + std::fabs(e.Y - H.Y);
        }
    }
    return TraceLoopIn(Segs, best, reversed, true, Indexes, Loop);
}

// Peels off outer outlines one at a time: clear loose ends, probe from the far left, trace, then
// take the outline and what lies within it out of the working list. Each pass removes at least one
// segment or stops, so the loop ends. Segments within an outline appear in neither result but stay
// in List. On false, the outlines found so far are kept.
bool TSearchPoly::SearchOutlines(TIntegerArrayArray& Tags, TWXPolyArray& Outlines, TSegList& Leftovers) {
    Tags.clear();
    Outlines.clear();
    Leftovers.Clear();
    // The search unlinks segments from a working copy of the member list; List itself loses only the
    // leftovers, which change owner at the end.
    std::vector<TCSeg2D*> work = List.Items();
    std::vector<TCSeg2D*> leftovers;
    const auto toLeftovers = [&](TCSeg2D* s) {
        RemoveFrom(work, s);
        leftovers.push_back(s);
    };
    bool ok = true;
    bool firstPass = true;
    while (!work.empty()) {
        // Taking out an outline can leave the edges that were attached to it loose, so later
        // passes clear again even if the flag was set at the start.
        if (!firstPass || !DanglingRemoved) {
            TSegView view;
            for (TCSeg2D* s : work)
                view.Add(s);
            TIntegerArray dangling;
            // The indexes refer to the view, which does not shrink while segments leave the
            // working list.
            view.GetDanglingSegments(dangling);
            for (int32_t k : dangling)
                toLeftovers(view.GetItem(k));
        }
        firstPass = false;
        DanglingRemoved = true;
        if (work.empty()) break;
        const TCSeg2D& s0 = *work.front();
        // At the mean height of the first segment's ends the ray meets that segment or one further
        // left, so the probe comes from outside everything.
        const TWPoint Q = WPoint(-FarDistance, (s0.GetStartPoint().Y + s0.GetEndPoint().Y) / 2);
        TIntegerArray indexes;
        TWXPoly loop;
        if (!TraceFromProbeIn(work, Q, indexes, loop)) {
            ok = false;
            break;
        }
        // Members are kept as pointers, because the indexes go stale once the working list
        // shrinks.
        std::vector<TCSeg2D*> members;
        for (int32_t k : indexes)
            if (std::find(members.begin(), members.end(), work[k]) == members.end())
                members.push_back(work[k]);
        if (TCSeg2DSet::Area(loop) < MinLoopArea) {
            // Two copies of one edge, for example, enclose no area. Giving up one segment breaks
            // the sliver, and the others get another chance in the next pass. An arc goes first,
            // so a straight edge beside a flat arc survives.
            TCSeg2D* drop = members.front();
            for (TCSeg2D* s : members)
                if (s->IsArc) {
                    drop = s;
                    break;
                }
            toLeftovers(drop);
            continue;
        }
        // Taken from the indexes, not the members, so that tag k belongs to the edge starting at
        // vertex k.
        TIntegerArray tags;
        for (int32_t k : indexes)
            tags.push_back(work[k]->Tag);
        Outlines.push_back(loop);
        Tags.push_back(tags);
        for (TCSeg2D* s : members)
            RemoveFrom(work, s);
        if (work.empty()) break;
        TWRect box;
        TCSeg2DSet::GetBoundRect(loop, box);
        // Collected first and removed afterwards, because removal changes the list being looped
        // over.
        std::vector<TCSeg2D*> within;
        for (TCSeg2D* s : work)
            if (RectRelation(BoxOfSeg(s), box, DefaultTol) != 0 &&
                TCSeg2DSet::IsPointInside(loop, s->MidPoint(), InsideTol, true))
                within.push_back(s);
        for (TCSeg2D* s : within)
            RemoveFrom(work, s);
    }
    // Here the leftovers leave List and change owner; until now only pointers were moved.
    for (TCSeg2D* s : leftovers)
        Leftovers.Add(List.ExtractSeg(s));
    return ok;
}

// The leftovers are destroyed on return, so the search has lost its loose and sliver segments
// afterwards.
bool TSearchPoly::SearchOutlinesTagged(TIntegerArrayArray& Tags, TWXPolyArray& Outlines) {
    TSegList leftovers;
    return SearchOutlines(Tags, Outlines, leftovers);
}

bool TSearchPoly::SearchOutlinePolys(TWXPolyArray& Outlines) {
    TIntegerArrayArray tags;
    return SearchOutlinesTagged(tags, Outlines);
}

// Searches copies; Segs itself is unchanged.
bool TSearchPoly::SearchLoops(const TSegListBase& Segs, TIntegerArrayArray& Tags, TWXPolyArray& Outlines) {
    TSearchPoly search(Segs);
    return search.SearchOutlinesTagged(Tags, Outlines);
}

// ---------------------------------------------------------------------------------------------- faces

void TExtSearchPoly::Changed() {
    // New segments may also cross existing ones, so the split has to be done again as well.
    TSearchPoly::Changed();
    SplitDone = false;
}

// Cuts the segments where they meet. Tracing turns only at end points, so a crossing inside two
// segments would otherwise be walked straight through.
void TExtSearchPoly::SplitAtIntersections() {
    if (SplitDone) return;
    TWPointArray points;
    List.GetIntersectionPoints(points);
    List.SplitAtPoints(points);
    // The later steps filter by cached box, so the boxes must fit the pieces.
    List.UpdateBoundRects();
    SplitDone = true;
}

void TExtSearchPoly::RemoveOverlaps() {
    const int32_t count = List.Count();
    if (count < 2) return;
    // Only segments whose boxes come near each other can repeat one another: each one's earlier partners,
    // in list order.
    std::vector<TWRect> boxes(static_cast<size_t>(count));
    std::vector<TCSeg2D*> segs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        boxes[static_cast<size_t>(i)] = BoxOf(i);
        segs[static_cast<size_t>(i)] = List.GetItem(i);
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    NearBoxPairs(boxes, DefaultTol, pairs);
    std::vector<std::vector<int32_t>> earlier(static_cast<size_t>(count));
    for (const auto& [i, j] : pairs)
        earlier[j].push_back(static_cast<int32_t>(i));
    // From the last segment down: the first earlier one that repeats it goes (it, when its box holds the
    // other's), and a segment whose earlier repeat went is looked at again.
    std::vector<bool> gone(static_cast<size_t>(count), false);
    // The nearest earlier segment that is still there, or -1.
    const auto before = [&gone](int32_t X) {
        for (int32_t k = X - 1; k >= 0; --k)
            if (!gone[static_cast<size_t>(k)]) return k;
        return -1;
    };
    for (int32_t x = count - 1; x >= 0 && before(x) >= 0;) {
        int32_t drop = -1;
        for (const int32_t i : earlier[static_cast<size_t>(x)]) {
            if (gone[static_cast<size_t>(i)]) continue;
            const int32_t R =
                RectRelation(boxes[static_cast<size_t>(x)], boxes[static_cast<size_t>(i)], DefaultTol);
            int32_t candidate;
            if (R == 1 || R == 4 || R == 5)
                candidate = x;
            else if (R == 2)
                candidate = i;
            else
                continue;
            if (segs[static_cast<size_t>(x)]->IsSameSeg(*segs[static_cast<size_t>(i)], DefaultTol, true)) {
                drop = candidate;
                break;
            }
        }
        // Segments are only marked here, so that the positions in boxes, segs and earlier stay
        // valid. If x repeats 0 and 0 goes, x stays put and is next compared with 1; if x itself
        // goes, or nothing repeats it, the search moves down.
        if (drop >= 0) gone[static_cast<size_t>(drop)] = true;
        if (drop < 0 || drop == x) x = before(x);
    }
    // From the top down, so that the positions still to be deleted do not shift.
    for (int32_t i = count - 1; i >= 0; --i)
        if (gone[static_cast<size_t>(i)]) List.Delete(i);
}

void TExtSearchPoly::RemoveDangling() {
    if (DanglingRemoved) return;
    TIntegerArray dangling;
    List.GetDanglingSegments(dangling);
    // Backwards, so that with ascending indexes a deletion does not shift those still to come.
    for (auto it = dangling.rbegin(); it != dangling.rend(); ++it)
        List.Delete(*it);
    DanglingRemoved = true;
}

// Traces from both sides of each segment and keeps loops that hold no other segment, turn the
// right way and exceed MinLoopArea. Crossings must have been split and repeats removed beforehand;
// only loose ends are cleared here.
void TExtSearchPoly::SearchFaces(TWXPolyArray& Faces, TIntegerArrayArray& Tags) {
    Faces.clear();
    Tags.clear();
    RemoveDangling();
    const int32_t n = List.Count();
    TEdgeSideInfoArray info(static_cast<size_t>(n), esiNone);
    // Where each segment stands in the loop just traced (its first place), -1 for segments not in it.
    std::vector<int32_t> place(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        for (const TEdgeSideInfo side : {esiLeft, esiRight}) {
            // This side was already covered by a loop traced from an earlier segment.
            if (info[i] == esiBoth || info[i] == side) continue;
            TIntegerArray indexes;
            TWXPoly loop;
            if (!TraceLoop(i, false, side == esiLeft, indexes, loop)) continue;
            // Running backwards lets the first place of a repeated segment be written last and so
            // remain.
            for (size_t k = indexes.size(); k-- > 0;)
                place[static_cast<size_t>(indexes[k])] = static_cast<int32_t>(k);
            TWRect box;
            TCSeg2DSet::GetBoundRect(loop, box);
            bool empty = true;
            for (int32_t j = 0; j < n && empty; ++j) {
                // The loop's own segments lie on its boundary, never inside it.
                if (place[static_cast<size_t>(j)] >= 0) continue;
                const int32_t R = RectRelation(box, BoxOf(j), DefaultTol);
                if ((R == 2 || R == 5) &&
                    TCSeg2DSet::IsPointInside(loop, List.GetItem(j)->MidPoint(), DefaultTol, false))
                    empty = false;
            }
            // A face on the left is walked counterclockwise, one on the right clockwise; the space
            // outside comes out the other way round. For a lone 10 by 10 square drawn
            // counterclockwise, the left trace gives a face of area 100, while the right trace
            // walks the same loop and is rejected.
            if (empty && TCSeg2DSet::IsClockwise(loop) == (side == esiRight) &&
                TCSeg2DSet::Area(loop) > MinLoopArea) {
                TIntegerArray tags;
                for (int32_t k : indexes)
                    tags.push_back(TagOf(k));
                Faces.push_back(loop);
                Tags.push_back(tags);
            }
            // Rejected loops are marked too, so that they are not traced again from their other
            // segments. The same pass resets place for the next loop.
            for (const int32_t j : indexes) {
                const int32_t pos = place[static_cast<size_t>(j)];
                if (pos < 0) continue; // a segment met twice is marked at its first place only
                place[static_cast<size_t>(j)] = -1;
                // Both sides of earlier segments have already been tried.
                if (j < i || info[j] == esiBoth) continue;
                const TWXPoint& v = loop[static_cast<size_t>(pos)];
                const bool forward = Same(List.GetItem(j)->GetStartPoint(), WPoint(v.X, v.Y));
                // The loop's side is turned into the segment's own: walked forwards it is the same
                // side, walked backwards the opposite one. A left loop running against the segment
                // covers its right.
                const TEdgeSideInfo s = forward == (side == esiLeft) ? esiLeft : esiRight;
                // The sides combine as bits: left and right together make esiBoth.
                if (info[j] != s) info[j] = static_cast<TEdgeSideInfo>(info[j] | s);
            }
        }
    }
}

} // namespace rebarscope
