// Finding the closed loops that a loose set of straight and arc segments forms: the outline search (the
// outermost boundaries, traced from a ray shot from far left) and the face search (the smallest faces on
// both sides of every segment). Both walk from segment to segment through shared end points and choose
// the continuation by a turning rule.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/SegList.h"

namespace rebarscope {

// A segment that keeps its bounding box, so that ray, containment and duplicate tests can compare boxes
// before any exact test.
class TExtSeg2D : public TCSeg2D {
public:
    TWRect BoundRect;

    TExtSeg2D() = default;
    explicit TExtSeg2D(const TCSeg2D& Seg) : TCSeg2D(Seg) { UpdateBoundRect(); }

    // The part split off is a TExtSeg2D as well; both parts get their own box.
    bool SplitAt(const TWPoint& P, std::unique_ptr<TCSeg2D>& NewSeg) override;
    virtual void UpdateBoundRect();
};

// An owning list whose members are all TExtSeg2D: the adding operations take only that class, and they
// hide the base class's so a plain segment cannot slip in.
class TExtSegList : public TSegList {
public:
    // The box is worked out from the segment.
    int32_t Add(std::unique_ptr<TExtSeg2D> Seg);
    int32_t AddWithRect(std::unique_ptr<TExtSeg2D> Seg, const TWRect& Box);
    void Insert(int32_t Index, std::unique_ptr<TExtSeg2D> Seg);
    TExtSeg2D* GetExtItem(int32_t Index) const { return static_cast<TExtSeg2D*>(GetItem(Index)); }
    std::unique_ptr<TExtSeg2D> ExtractExt(int32_t Index);
    void UpdateBoundRects();
};

// Which sides of a segment the face search has traced; left + right = both.
enum TEdgeSideInfo : uint8_t { esiNone = 0, esiLeft = 1, esiRight = 2, esiBoth = 3 };
using TEdgeSideInfoArray = std::vector<TEdgeSideInfo>;

// The order of edges leaving a point in the same direction: clockwise arcs high, straight edges 0,
// counter-clockwise arcs low, tighter curves farther out.
double ArcKey(const TWXLine& L);
// How far X, leaving P, turns from the reference direction RA: pi straight on, less for a left turn.
double TurnKey(const TWXLine& X, const TWPoint& P, double RA, double RK);
// True when A comes before B at P: the sharper left turn, or on a tie the lower arc key.
bool TurnRule(const TWXLine& A, const TWXLine& B, const TWPoint& P, double RA, double RK);
// The box can be met by the horizontal ray from Q towards +X.
bool RayBoxTest(const TWRect& Box, const TWPoint& Q);
// Where the horizontal ray from Q towards +X first meets the edge.
bool RayHit(const TCSeg2D& Seg, const TWPoint& Q, double& X);

class TSearchPoly {
public:
    // Owns its segments.
    TExtSegList List;
    // The dangling segments are already out of List.
    bool DanglingRemoved = false;

    TSearchPoly();
    // Copies of Segs' segments, with their Tags and boxes; Segs is not changed.
    explicit TSearchPoly(const TSegListBase& Segs);
    TSearchPoly(const TSearchPoly&) = delete;
    TSearchPoly& operator=(const TSearchPoly&) = delete;
    virtual ~TSearchPoly();

    virtual void Changed();
    virtual void Clear();

    // An edge whose ends lie within 1e-9 of each other is ignored.
    void AddXLineWithRect(const TWXLine& L, const TWRect& Box, int32_t Tag);
    void AddXLine(const TWXLine& L, int32_t Tag);

    int32_t Count() const { return List.Count(); }
    int32_t TagOf(int32_t Index) const { return List.GetItem(Index)->Tag; }
    TExtSeg2D* ItemOf(int32_t Index) const { return List.GetExtItem(Index); }
    TWRect BoxOf(int32_t Index) const { return List.GetExtItem(Index)->BoundRect; }
    // Removes the segment; with FreeIt it is freed, otherwise the caller receives it.
    std::unique_ptr<TExtSeg2D> DeleteSeg(int32_t Index, bool FreeIt);

    // Walks from segment Start (backwards when Reversed) choosing at each point the sharpest left turn
    // (Mode true) or right turn (Mode false) until the path returns to a point it passed. Indexes are
    // positions in List. A walk longer than twice the number of segments fails, whatever the input.
    bool TraceLoop(int32_t Start, bool Reversed, bool Mode, TIntegerArray& Indexes, TWXPoly& Loop) const;
    // Traces the outline that the horizontal ray from Q towards +X meets first.
    bool TraceFromProbe(const TWPoint& Q, TIntegerArray& Indexes, TWXPoly& Loop) const;

    // Finds the outermost loops one after the other. The segments that can lie on no outline (dangling
    // ones, one segment of every loop of area below 1) leave List for Leftovers, which owns them from then
    // on: Leftovers is emptied first, and after the search List holds every other segment. So a second
    // search on the same object is safe. False when a trace failed; the outlines found before stay.
    bool SearchOutlines(TIntegerArrayArray& Tags, TWXPolyArray& Outlines, TSegList& Leftovers);
    // The same, freeing the leftovers.
    bool SearchOutlinesTagged(TIntegerArrayArray& Tags, TWXPolyArray& Outlines);
    bool SearchOutlinePolys(TWXPolyArray& Outlines);
    static bool SearchLoops(const TSegListBase& Segs, TIntegerArrayArray& Tags, TWXPolyArray& Outlines);

protected:
    // The end points of the segments a walk chooses from, in cells of the point tolerance, so that the
    // segments ending at a point are found without looking at all of them. Kept between walks over the
    // same segments.
    struct TEndPointGrid;
    const TEndPointGrid& EndPointsOf(const std::vector<TCSeg2D*>& Segs) const;
    mutable std::unique_ptr<TEndPointGrid> FEnds;

    bool TraceLoopIn(const std::vector<TCSeg2D*>& Segs, int32_t Start, bool Reversed, bool Mode,
                     TIntegerArray& Indexes, TWXPoly& Loop) const;
    bool TraceFromProbeIn(const std::vector<TCSeg2D*>& Segs, const TWPoint& Q, TIntegerArray& Indexes,
                          TWXPoly& Loop) const;
};

class TExtSearchPoly : public TSearchPoly {
public:
    bool SplitDone = false;

    using TSearchPoly::TSearchPoly;

    void Changed() override;
    // Once per set: cuts every segment at the points where it meets the others.
    void SplitAtIntersections();
    // Removes and frees every segment that repeats an earlier one (either direction).
    void RemoveOverlaps();
    // Once per set: removes and frees every segment that lies on no closed chain.
    void RemoveDangling();
    // The smallest faces on both sides of every segment: counter-clockwise on the left, clockwise on the
    // right, of area above 1 and with no segment inside.
    void SearchFaces(TWXPolyArray& Faces, TIntegerArrayArray& Tags);
};

} // namespace rebarscope
