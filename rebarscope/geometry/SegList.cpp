// Segment lists: the owning list, views, and the chain, split and intersection routines they share.
#include "rebarscope/geometry/SegList.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/EdgeOverlay.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

namespace {

// Segments and points farther apart than this cannot meet within the default tolerance, whichever of
// the tolerance tests of lines and arcs decides.
constexpr double NearMargin = 10 * DefaultTol;

// Compares pointers, so two separate segments with equal geometry count as different.
bool Holds(const std::vector<TCSeg2D*>& Items, const TCSeg2D* Seg) {
    return std::find(Items.begin(), Items.end(), Seg) != Items.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------- shared

void TSegListBase::CheckIndex(int32_t Index, int32_t Limit) const {
    // Limit is exclusive: callers pass Count() to address an existing segment and Count() + 1 for
    // an insertion, where the position behind the last one is also allowed.
    if (Index < 0 || Index >= Limit)
        throw vcl::ERangeError("segment index " + std::to_string(Index) + " out of range");
}

TCSeg2D* TSegListBase::GetItem(int32_t Index) const {
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)];
}

int32_t TSegListBase::IndexOf(const TCSeg2D* Seg) const {
    // Matches by identity, not geometry. When a view holds the same segment twice, the first
    // position is returned; -1 means not held.
    const auto it = std::find(FItems.begin(), FItems.end(), Seg);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

// Works in three steps: find which segments touch at each end, peel off segments with an untouched
// end until the peeling stops, then collect the marked ones.
void TSegListBase::GetDanglingSegments(TIntegerArray& Indexes) const {
    struct Node {
        // AtStart and AtEnd hold the indexes of the segments touching that end. Peeling shrinks
        // them, so an empty list means the end is free now, not that it was free at the outset.
        bool Marked = false;
        std::vector<int32_t> AtStart;
        std::vector<int32_t> AtEnd;
    };
    const int32_t n = Count();
    std::vector<Node> nodes(static_cast<size_t>(n));
    std::vector<TWPoint> starts, ends;
    for (const TCSeg2D* s : FItems) {
        starts.push_back(s->GetStartPoint());
        ends.push_back(s->GetEndPoint());
    }
    const auto same = [](const TWPoint& A, const TWPoint& B) {
        return TCPoint2D::SamePoint(A, B, DefaultTol);
    };
    // Segments meet only where end points lie within the tolerance: each one's partners come from the
    // cells, the tolerance wide, round its two ends, in list order as a scan of every pair would meet them.
    const auto cell = [](double V) { return static_cast<int64_t>(std::floor(V / DefaultTol)); };
    // Unsigned arithmetic wraps, so two distant cells may share a key. That only adds candidates,
    // which the same() tests below reject.
    const auto key = [](int64_t X, int64_t Y) {
        return (static_cast<uint64_t>(X) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(Y);
    };
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    for (int32_t i = 0; i < n; ++i)
        for (const TWPoint& p : {starts[static_cast<size_t>(i)], ends[static_cast<size_t>(i)]}) {
            std::vector<int32_t>& list = cells[key(cell(p.X), cell(p.Y))];
            // Indexes arrive in ascending order, so checking the last entry is enough to keep a
            // segment with both ends in one cell from being listed twice.
            if (list.empty() || list.back() != i) list.push_back(i);
        }
    std::vector<int32_t> partners;
    for (int32_t i = 0; i < n; ++i) {
        partners.clear();
        for (const TWPoint& p : {starts[static_cast<size_t>(i)], ends[static_cast<size_t>(i)]}) {
            const int64_t cx = cell(p.X), cy = cell(p.Y);
            // Two ends within the tolerance can fall on either side of a cell border: at 2.9 and
            // 3.1 tolerances they lie in cells 2 and 3. Hence the neighbours are searched too.
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    const auto it = cells.find(key(cx + dx, cy + dy));
                    if (it == cells.end()) continue;
                    // Taking only higher indexes handles each pair once, with both nodes filled in
                    // together, and keeps a segment from partnering itself.
                    for (int32_t j : it->second)
                        if (j > i) partners.push_back(j);
                }
        }
        // The same partner can turn up through several cells or both ends. Sorting restores list
        // order and brings the repeats together for unique.
        std::sort(partners.begin(), partners.end());
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (const int32_t j : partners) {
            Node &a = nodes[i], &b = nodes[j];
            // Each end of i records j at most once, even if both ends of j lie there. The two ends
            // are tested separately, so two segments closing a loop between them appear in both
            // lists of each other.
            if (same(starts[i], ends[j])) {
                a.AtStart.push_back(j);
                b.AtEnd.push_back(i);
            } else if (same(starts[i], starts[j])) {
                a.AtStart.push_back(j);
                b.AtStart.push_back(i);
            }
            if (same(ends[i], starts[j])) {
                a.AtEnd.push_back(j);
                b.AtStart.push_back(i);
            } else if (same(ends[i], ends[j])) {
                a.AtEnd.push_back(j);
                b.AtEnd.push_back(i);
            }
        }
    }
    const auto erase = [](std::vector<int32_t>& List, int32_t Value) {
        List.erase(std::remove(List.begin(), List.end(), Value), List.end());
    };
    for (int32_t k = 0; k < n; ++k) {
        int32_t current = k;
        // Each pass marks one more segment, so the walk ends. For an open chain 0-1-2, marking 0
        // frees an end of 1, marking 1 frees an end of 2, and all three are marked from k = 0.
        while (!nodes[current].Marked && (nodes[current].AtStart.empty() || nodes[current].AtEnd.empty())) {
            Node& node = nodes[current];
            node.Marked = true;
            // At least one list is empty here, so this takes the end that may still be connected.
            // For an isolated segment both are empty and the walk stops after marking it.
            const std::vector<int32_t> touching = node.AtStart.empty() ? node.AtEnd : node.AtStart;
            for (int32_t m : touching) {
                if (nodes[m].Marked) continue;
                // Removed from both lists, since the two may touch at either end. This is what can
                // leave m with a free end and make it the next to go.
                erase(nodes[m].AtStart, current);
                erase(nodes[m].AtEnd, current);
            }
            // At a branch there is no single way on. A tail meeting a corner of a square has two
            // partners there: only the tail is marked, and the square's two sides still hold each
            // other.
            if (touching.size() != 1) break;
            current = touching.front();
        }
    }
    Indexes.clear();
    // Marks are set in walking order, so a pass over the nodes gives the indexes in ascending
    // order.
    for (int32_t k = 0; k < n; ++k)
        if (nodes[k].Marked) Indexes.push_back(k);
}

void TSegListBase::GetIntersectionPoints(TWPointArray& Points) const {
    Points.clear();
    // Only segments whose boxes come near each other can meet; they are tried in the order a scan of
    // every pair would take.
    std::vector<TWRect> boxes;
    boxes.reserve(FItems.size());
    for (const TCSeg2D* s : FItems)
        boxes.push_back(s->GetBoundRect());
    std::vector<std::pair<size_t, size_t>> pairs;
    NearBoxPairs(boxes, NearMargin, pairs);
    for (const auto& [i, j] : pairs) {
        const TCSeg2D& A = *FItems[i];
        const TCSeg2D& B = *FItems[j];
        TWPoint P1, P2;
        const TSegIntersection r = A.IntersectWith(B, P1, P2, DefaultTol);
        // P1 and P2 are read only as far as the result says they were set; other results add no
        // point here.
        if (r == siOne || r == siTwo) Points.push_back(P1);
        if (r == siTwo) Points.push_back(P2);
        // Ends lying inside the other segment: the ends of shared stretches and of T-junctions.
        for (const TWPoint& e : {B.GetStartPoint(), B.GetEndPoint()})
            if (A.IsInnerPoint(e, DefaultTol)) Points.push_back(e);
        for (const TWPoint& e : {A.GetStartPoint(), A.GetEndPoint()})
            if (B.IsInnerPoint(e, DefaultTol)) Points.push_back(e);
    }
    // One meeting can be reported several times, as a crossing and as an inner end, or by several
    // pairs sharing a joint.
    RemoveDuplicatePoints(Points, DefaultTol);
}

void TSegListBase::ToWXPoly(TWXPoly& Poly) const {
    Poly.clear();
    for (const TCSeg2D* s : FItems) {
        TWXLine L;
        s->ToWXLine(L);
        // Only starts are written, so each end is implied by the next vertex. A gap between
        // neighbours would vanish into an edge that joins their starts.
        Poly.push_back(WXPoint(L.StartX, L.StartY, L.R, L.Kind));
    }
}

// ---------------------------------------------------------------------------------------------- owning

TSegList::TSegList(const TWXLineArray& Lines) {
    FItems.reserve(Lines.size());
    for (const TWXLine& L : Lines)
        Add(std::make_unique<TCSeg2D>(TCSeg2D::CreateFromWXLine(L, 0)));
}

TSegList::~TSegList() {
    // The base holds plain pointers, so its vector would go without freeing the segments.
    Clear();
}

TSegList TSegList::CreateFromLines(const TWXLineArray& Lines) {
    // The class cannot be copied; the returned temporary is built directly in the caller's object.
    return TSegList(Lines);
}

TSegList TSegList::CreateFromPoly(const TWXPoly& Poly) {
    return TSegList(TCSeg2DSet::GetEdges(Poly));
}

int32_t TSegList::Add(std::unique_ptr<TCSeg2D> Seg) {
    // Ownership is released only after the pointer is stored: if push_back throws, Seg still frees
    // the segment.
    FItems.push_back(Seg.get());
    Seg.release();
    return Count() - 1;
}

void TSegList::Insert(int32_t Index, std::unique_ptr<TCSeg2D> Seg) {
    // If the index is refused, Seg still owns the segment and frees it on the way out.
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Seg.get());
    Seg.release();
}

void TSegList::Delete(int32_t Index) {
    Extract(Index).reset();
}

std::unique_ptr<TCSeg2D> TSegList::Extract(int32_t Index) {
    CheckIndex(Index, Count());
    std::unique_ptr<TCSeg2D> seg(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return seg;
}

void TSegList::Remove(const TCSeg2D* Seg) {
    // For a segment not held, ExtractSeg returns an empty pointer and reset does nothing.
    // Otherwise Seg dangles after this call.
    ExtractSeg(Seg).reset();
}

std::unique_ptr<TCSeg2D> TSegList::ExtractSeg(const TCSeg2D* Seg) {
    const int32_t i = IndexOf(Seg);
    if (i < 0) return nullptr;
    return Extract(i);
}

void TSegList::DeletePair(int32_t IndexA, int32_t IndexB) {
    // Both indexes are checked before anything is deleted, so a bad one leaves the list unchanged.
    // With 2 and 5, deleting 2 first would move the other segment to 4.
    CheckIndex(IndexA, Count());
    CheckIndex(IndexB, Count());
    Delete(std::max(IndexA, IndexB));
    if (IndexA != IndexB) Delete(std::min(IndexA, IndexB));
}

void TSegList::Clear() {
    std::vector<TCSeg2D*> items;
    // The list is emptied before the first delete, so it never holds pointers to freed segments.
    items.swap(FItems);
    for (TCSeg2D* s : items)
        delete s;
}

std::vector<std::unique_ptr<TCSeg2D>> TSegList::ExtractAll() {
    std::vector<std::unique_ptr<TCSeg2D>> out;
    // Reserving first means no reallocation can fail midway, when some segments would belong to
    // both out and the list.
    out.reserve(FItems.size());
    for (TCSeg2D* s : FItems)
        out.emplace_back(s);
    FItems.clear();
    return out;
}

void TSegList::SplitAtPoint(const TWPoint& P) {
    SplitAtPoints({P});
}

void TSegList::SplitAtPoints(const TWPointArray& Points) {
    // The segments' boxes, kept as segments split: a point away from a segment's box cannot lie on it.
    std::vector<TWRect> boxes;
    boxes.reserve(FItems.size());
    for (const TCSeg2D* s : FItems)
        boxes.push_back(s->GetBoundRect());
    for (const TWPoint& P : Points) {
        // Downwards, so the indexes still to be visited stay valid as second parts go in.
        for (int32_t n = Count() - 1; n >= 0; --n) {
            const TWRect& box = boxes[static_cast<size_t>(n)];
            if (P.X < box.MinX - NearMargin || P.X > box.MaxX + NearMargin || P.Y < box.MinY - NearMargin ||
                P.Y > box.MaxY + NearMargin)
                continue;
            std::unique_ptr<TCSeg2D> second;
            if (!FItems[static_cast<size_t>(n)]->SplitAt(P, second)) continue;
            // Taken before the move below, which leaves second empty. boxes must stay parallel to
            // FItems: the shortened first part gets a new box and the second part's box goes in at
            // the same place as the segment.
            const TWRect secondBox = second->GetBoundRect();
            Insert(n + 1, std::move(second));
            boxes[static_cast<size_t>(n)] = FItems[static_cast<size_t>(n)]->GetBoundRect();
            boxes.insert(boxes.begin() + n + 1, secondBox);
        }
    }
}

// ---------------------------------------------------------------------------------------------- views

int32_t TSegView::Add(TCSeg2D* Seg) {
    FItems.push_back(Seg);
    return Count() - 1;
}

void TSegView::Insert(int32_t Index, TCSeg2D* Seg) {
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, Seg);
}

void TSegView::Delete(int32_t Index) {
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

void TSegView::Remove(const TCSeg2D* Seg) {
    // Unlinks the first occurrence only; a view may hold the same segment more than once.
    const int32_t i = IndexOf(Seg);
    if (i >= 0) Delete(i);
}

void TSegView::Assign(const TSegListBase& Source, TListAssignOp Op) {
    const std::vector<TCSeg2D*>& src = Source.Items();
    const std::vector<TCSeg2D*> dest = FItems;
    // The result is built aside and stored at the end, so Source may be this view itself, and an
    // unknown operation leaves the view as it was.
    std::vector<TCSeg2D*> out;
    const auto destOnly = [&] {
        for (TCSeg2D* s : dest)
            if (!Holds(src, s)) out.push_back(s);
    };
    const auto srcOnly = [&] {
        for (TCSeg2D* s : src)
            if (!Holds(dest, s)) out.push_back(s);
    };
    // With view {a, b} and source {b, c}: laAnd gives {b}, laOr {a, b, c}, laXor {a, c},
    // laSrcUnique {c} and laDestUnique {a}. Repeats within one list are kept, not merged.
    switch (Op) {
    case laCopy:
        out = src;
        break;
    case laAnd:
        for (TCSeg2D* s : dest)
            if (Holds(src, s)) out.push_back(s);
        break;
    case laOr:
        out = dest;
        srcOnly();
        break;
    case laXor:
        destOnly();
        srcOnly();
        break;
    case laSrcUnique:
        srcOnly();
        break;
    case laDestUnique:
        destOnly();
        break;
    default:
        throw vcl::ERangeError("unknown list operation " + std::to_string(Op));
    }
    FItems = std::move(out);
}

} // namespace rebarscope
