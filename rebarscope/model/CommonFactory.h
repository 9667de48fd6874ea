// Routines that several element builders share: the plan contour of a wall strip round a line or arc
// segment, a plain extrusion of a polygon, and a prism between two polygons.
#pragma once

#include <memory>

#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/Edo3DObject.h"

namespace rebarscope {

class TCommonFactory {
public:
    TCommonFactory() = delete;

    // Adds one contour to Solid: the band of Width round Seg with its centre line Offset to the right (all
    // millimetres). A straight Seg gives the band's four corners, an arc the ring sector round the offset
    // arc, a full circle an empty contour.
    static void BuildStripContour(const TWXLine& Seg, glscene::TGLExtrusionSolid& Solid, double Width,
                                  double Offset);
    // Poly (mm) extruded by Height (mm), with both caps; not positioned. A polygon that cannot be
    // converted raises, and the solid is freed.
    static std::unique_ptr<glscene::TGLExtrusionSolid> ExtrudePoly(const TWXPoly& Poly, double Height);
    // The prism from First at Height down to Second at 0 (mm; either may be null, polygons with arcs are
    // ignored); without Second a pyramid.
    static std::unique_ptr<T3DPrism> MakePrism(const TWXPoly* First, const TWXPoly* Second, double Height);
};

} // namespace rebarscope
