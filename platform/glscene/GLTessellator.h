// Filling outlines with triangles through GLU's tessellator: one or more contours taken together with the odd
// winding rule, so that a contour inside another is a hole whatever the direction of either.
#pragma once

#include <vector>

#include "platform/glscene/GLEmitter.h"
#include "platform/glscene/GLVectorGeometry.h"

namespace glscene {

// Emits the filled area of the contours as GL_TRIANGLES through emitter, every triangle counter-clockwise
// seen from the side normal points to, with normal as the vertex normal and (X, Y) as texture coordinates.
// Contours with fewer than three points are ignored.
void TessellateContours(TGLEmitter& emitter, const std::vector<std::vector<TVector3>>& contours,
                        const TVector3& normal);

// The normal of a planar (or nearly planar) polygon by Newell's method: unit length, zero for a polygon
// without area.
TVector3 NewellNormal(const std::vector<TVector3>& points);

} // namespace glscene
