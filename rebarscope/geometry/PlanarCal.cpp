// Planar subtraction over a list of boxed pieces.
#include "rebarscope/geometry/PlanarCal.h"

#include <string>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2DSet.h"

namespace rebarscope {

// Keeps a region as a list of polygon pieces, each stored with its box, and cuts further polygons
// out of it. The TPlanarCal constructor enters the starting polygon as the first piece. Subtract
// works out the box of the polygon to remove and passes both to SubtractWithRect, which swaps a
// cut piece for its remains. Index checks throw before the vector is touched.
void TPolyRectList::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw vcl::ERangeError("piece index " + std::to_string(Index) + " out of range");
}

void TPolyRectList::Add(const TWXPoly& Poly) {
    TWRect box;
    TCSeg2DSet::GetBoundRect(Poly, box);
    AddWithRect(Poly, box);
}

void TPolyRectList::AddWithRect(const TWXPoly& Poly, const TWRect& Rect) {
    FItems.push_back({Poly, Rect});
}

void TPolyRectList::Delete(int32_t Index) {
    CheckIndex(Index);
    FItems.erase(FItems.begin() + Index);
}

const TWXPoly& TPolyRectList::GetPoly(int32_t Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].Poly;
}

TWRect TPolyRectList::GetRect(int32_t Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)].Rect;
}

TPlanarCal::TPlanarCal(const TWXPoly& Poly) {
    Pieces.Add(Poly);
}

void TPlanarCal::Subtract(const TWXPoly& Poly) {
    if (Poly.empty()) return;
    TWRect box;
    TCSeg2DSet::GetBoundRect(Poly, box);
    SubtractWithRect(Poly, box);
}

void TPlanarCal::SubtractWithRect(const TWXPoly& Poly, const TWRect& Rect) {
    // Runs from the end because a cut piece is erased and its remains are appended: with pieces A,
    // B, C, cutting B at k = 1 leaves A, C, B1, B2, and k = 0 still finds A.
    for (int32_t k = Pieces.Count() - 1; k >= 0; --k) {
        const int32_t C = RectRelation(Rect, Pieces.GetRect(k), DefaultTol);
        if (C == 0 || C == 4) continue;
        TWXPolyArray rest;
        if (TCSeg2DSet::Difference(Pieces.GetPoly(k), Poly, DefaultTol, rest) == dsFailed) {
            // An empty result would delete the piece: keep it whole instead of losing it.
            ++FailedCount;
            continue;
        }
        Pieces.Delete(k);
        for (const TWXPoly& p : rest)
            Pieces.Add(p);
    }
}

} // namespace rebarscope
