// The sample meshes of the desktop, made here rather than taken from anywhere: a plate with a round hole
// under tension along x, with its stresses, and a pipe elbow with the temperature of the fluid cooling on
// its way round the bend.
#pragma once

#include "hosts/field-desktop/PlyMesh.h"

namespace samples {

// The plate spans [-kPlateHalfWidth, kPlateHalfWidth] x [-kPlateHalfHeight, kPlateHalfHeight] in z = 0,
// with a hole of radius kHoleRadius at the origin. Fields: "stress_xx" and "von_mises", in units of the
// applied tension (the stress of a hole in an infinite plate: 3 at the top and bottom of the hole, -1 at
// its sides).
constexpr float kPlateHalfWidth = 2.0f, kPlateHalfHeight = 1.0f, kHoleRadius = 0.35f;
PlyMesh MakePlateWithHole(int around = 96, int outward = 14);

// A quarter bend of radius kBendRadius in the plane z = 0 around the origin, from (kBendRadius, 0) to
// (0, kBendRadius), of pipe radius kPipeRadius. Field: "temperature", 90 at the inlet down to 40 at the
// outlet, a few degrees lower on the outside of the bend.
constexpr float kBendRadius = 2.0f, kPipeRadius = 0.5f;
PlyMesh MakePipeElbow(int around = 32, int along = 40);

} // namespace samples
