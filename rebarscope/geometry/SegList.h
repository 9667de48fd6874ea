// Ordered lists of segment objects, as the loop search and the polygon routines work on them: built from
// polygons or edge arrays, cut up at points, stripped of segments that cannot lie on a closed loop, and
// written back as polygons.
//
// Ownership is in the type. A TSegList owns its segments: it frees them when they are deleted or when the
// list goes, and hands one out only by giving up its ownership (Extract). A TSegView holds references to
// segments that some TSegList owns; it never frees them, and it must not outlive that owner. Set
// operations between lists (Assign) exist only on views, so no segment ever has two owners.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/geometry/Seg2D.h"

namespace rebarscope {

// How TSegView::Assign combines the view (the destination) with the source's references.
enum TListAssignOp : uint8_t {
    laCopy = 0,      // the source's references, in its order
    laAnd = 1,       // the destination's references that the source also holds
    laOr = 2,        // the destination's, then the source's that it lacked
    laXor = 3,       // the destination's that the source lacks, then the source's that the destination lacked
    laSrcUnique = 4, // the source's references that the destination lacked
    laDestUnique = 5, // the destination's references that the source lacks
};

// What both kinds of list can do without changing who owns what.
class TSegListBase {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // An Index outside 0 .. Count - 1 raises vcl::ERangeError.
    TCSeg2D* GetItem(int32_t Index) const;
    int32_t IndexOf(const TCSeg2D* Seg) const;
    const std::vector<TCSeg2D*>& Items() const { return FItems; }

    // Indexes, ascending, of the segments that cannot lie on a closed loop: chains that end in a free end,
    // followed as long as each joint they pass has exactly one other segment.
    void GetDanglingSegments(TIntegerArray& Indexes) const;
    // Every crossing and touching point of two segments of the list, including the ends of shared stretches
    // and of T-junctions; no point repeats another within 0.001.
    void GetIntersectionPoints(TWPointArray& Points) const;
    // One vertex per segment, its start with its R and Kind: the list must already be a chain in order.
    void ToWXPoly(TWXPoly& Poly) const;

protected:
    TSegListBase() = default;
    ~TSegListBase() = default;
    void CheckIndex(int32_t Index, int32_t Limit) const;

    std::vector<TCSeg2D*> FItems;
};

class TSegList : public TSegListBase {
public:
    TSegList() = default;
    // One segment per edge, Tag 0.
    explicit TSegList(const TWXLineArray& Lines);
    TSegList(const TSegList&) = delete;
    TSegList& operator=(const TSegList&) = delete;
    ~TSegList();

    static TSegList CreateFromLines(const TWXLineArray& Lines);
    // Edge i runs from vertex i to vertex i + 1, the last one back to vertex 0.
    static TSegList CreateFromPoly(const TWXPoly& Poly);

    int32_t Add(std::unique_ptr<TCSeg2D> Seg);
    // Before Index, 0 .. Count.
    void Insert(int32_t Index, std::unique_ptr<TCSeg2D> Seg);
    // Removes and frees.
    void Delete(int32_t Index);
    // Removes without freeing: the caller becomes the owner.
    std::unique_ptr<TCSeg2D> Extract(int32_t Index);
    // Delete of the segment's index; nothing when the list does not hold it.
    void Remove(const TCSeg2D* Seg);
    // Extract of the segment's index; empty when the list does not hold it.
    std::unique_ptr<TCSeg2D> ExtractSeg(const TCSeg2D* Seg);
    // Deletes both, the higher index first; one deletion when they are equal.
    void DeletePair(int32_t IndexA, int32_t IndexB);
    void Clear();
    // Empties the list and hands every segment, in order, to the caller.
    std::vector<std::unique_ptr<TCSeg2D>> ExtractAll();

    // Cuts every segment that has P as an inner point; the second part follows the first.
    void SplitAtPoint(const TWPoint& P);
    void SplitAtPoints(const TWPointArray& Points);
};

class TSegView : public TSegListBase {
public:
    TSegView() = default;
    explicit TSegView(const TSegListBase& Source) { FItems = Source.Items(); }

    int32_t Add(TCSeg2D* Seg);
    void Insert(int32_t Index, TCSeg2D* Seg);
    // These unlink; the segments stay with their owner.
    void Delete(int32_t Index);
    void Remove(const TCSeg2D* Seg);
    void Clear() { FItems.clear(); }
    void Assign(const TSegListBase& Source, TListAssignOp Op);
};

} // namespace rebarscope
