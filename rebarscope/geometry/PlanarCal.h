// Planar subtraction: a polygon kept as a growing set of hole-free pieces, from which further polygons are
// subtracted one after the other. Each piece carries its box, so only the pieces that a subtracted
// polygon's box meets are cut.
#pragma once

#include <cstdint>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

struct TPolyRect {
    TWXPoly Poly; // an independent copy
    TWRect Rect;  // its box, arc bulges included
};

class TPolyRectList {
public:
    // Appends a copy of Poly with its box.
    void Add(const TWXPoly& Poly);
    void AddWithRect(const TWXPoly& Poly, const TWRect& Rect);
    // Later records move down. An Index outside the list raises vcl::ERangeError.
    void Delete(int32_t Index);
    void Clear() { FItems.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The stored polygon itself, valid until the list changes.
    const TWXPoly& GetPoly(int32_t Index) const;
    TWRect GetRect(int32_t Index) const;

private:
    void CheckIndex(int32_t Index) const;

    std::vector<TPolyRect> FItems;
};

class TPlanarCal {
public:
    TPolyRectList Pieces;
    // Subtractions whose difference could not be worked out: the piece concerned was kept whole.
    int32_t FailedCount = 0;

    explicit TPlanarCal(const TWXPoly& Poly);

    // A polygon without vertices subtracts nothing.
    void Subtract(const TWXPoly& Poly);
    // Cuts Poly from every piece that Rect overlaps (touching is not enough). The remains of a cut piece
    // go to the end of the list and are not cut again by the same call.
    void SubtractWithRect(const TWXPoly& Poly, const TWRect& Rect);
};

} // namespace rebarscope
