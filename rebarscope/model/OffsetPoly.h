// Moving every edge of a polygon sideways by its own distance and rebuilding one clean outline from the
// moved edges: the frame rings of window and door bodies are made this way.
#pragma once

#include <cstdint>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/SegList.h"

namespace rebarscope {

// A moved polygon edge; Tag is the index of the edge it came from.
class TScaleSeg : public TCSeg2D {
public:
    bool HasStartJoin = false;
    TWPoint StartJoin;
    bool HasEndJoin = false;
    TWPoint EndJoin;
    TWPoint OrigStart;
    TWPoint OrigEnd;
};

class TOffsetPoly {
public:
    // The moved edges and, once an offset runs, the connectors between them (Tag -1).
    TSegList Segs;

    // Edge i of Poly moved by Dists[i]; a positive distance moves it outward whatever Poly's orientation.
    // Poly needs at least three vertices and one distance per edge (vcl::Exception otherwise).
    TOffsetPoly(const TWXPoly& Poly, const std::vector<double>& Dists);

    // The outline left when every edge moves by its distance: Map[k] is the input edge that outline edge k
    // came from (-1 for a connector). False when no single clean outline results (or, with OnlyOne, more
    // than one piece would), and then Outline is Poly and Map the identity. Never throws: a failure on the
    // way is shown in the error box.
    static bool Offset(const TWXPoly& Poly, const std::vector<double>& Dists, bool OnlyOne,
                       TIntegerArray& Map, TWXPoly& Outline);
    static bool OffsetUniform(const TWXPoly& Poly, double Dist, bool OnlyOne, TIntegerArray& Map,
                              TWXPoly& Outline);
    // Poly becomes the offset outline when the offset succeeds.
    static bool OffsetPolygon(TWXPoly& Poly, bool OnlyOne, double Dist);

private:
    bool Run(const TWXPoly& Poly, bool OnlyOne, TIntegerArray& Map, TWXPoly& Outline);
    void JoinEdges();
    void BridgeAndCloseGaps();
    void SplitAtCrossings();
    void KeepLoopsOfPolyOrientation(bool Clockwise);
};

} // namespace rebarscope
