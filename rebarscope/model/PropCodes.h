// The entity type bytes of the elements the scene builds, and the property codes by which the builders
// read each element's values from the host (as property texts, or as typed values where the name says so).
#pragma once

#include <cstdint>

namespace rebarscope {

// Entity type bytes: they select the builder, the per-floor object list, the colour row and the material row.
namespace EntType {
inline constexpr uint8_t LineElement = 0; // an element given by one edge; no builder of its own
inline constexpr uint8_t Door = 2;
inline constexpr uint8_t Window = 3;
inline constexpr uint8_t WallHole = 5;
inline constexpr uint8_t LinkBeamAlt = 7; // built by the link-beam builder
inline constexpr uint8_t Column = 14;
inline constexpr uint8_t Beam = 15;
inline constexpr uint8_t Slab = 16;
inline constexpr uint8_t SlabHole = 17;
inline constexpr uint8_t StripFooting = 23;
inline constexpr uint8_t IsolatedFooting = 24;
inline constexpr uint8_t Raft = 25;
inline constexpr uint8_t Pile = 27;
inline constexpr uint8_t PileCap = 28;
inline constexpr uint8_t Axis = 42;
inline constexpr uint8_t Sump = 48;
inline constexpr uint8_t Wall = 60;
inline constexpr uint8_t LinkBeam = 61;
inline constexpr uint8_t EmbeddedBeam = 62;
inline constexpr uint8_t Background = 65; // colour table only: the (65, 1) row is the background
inline constexpr uint8_t RingBeam = 67;
} // namespace EntType

// Pile kinds, the values of PropCode::PileKind.
namespace PileKind {
inline constexpr int32_t Rectangular = 42;
inline constexpr int32_t Circular = 43;
inline constexpr int32_t BoredEnlarged = 44;
inline constexpr int32_t BoredEnlarged2 = 45;
inline constexpr int32_t CircularArcTip = 46;
} // namespace PileKind

// Property codes. Lengths and element elevations are millimetres.
namespace PropCode {
// 14 column
inline constexpr int32_t ColumnHeight = 12;
inline constexpr int32_t ColumnBottom = 13;
// 16 slab (flat and both inclined kinds)
inline constexpr int32_t SlabThickness = 7;
inline constexpr int32_t SlabTop = 11;
// 23 strip footing
inline constexpr int32_t StripFootingBottom = 1;
inline constexpr int32_t StripFootingHeightFloat = 2; // IPropValues.GetFloat
// 24 isolated footing
inline constexpr int32_t IsolatedFootingAtFloorBool =
    1; // IPropValues.GetBoolean: bottom at the floor elevation
inline constexpr int32_t IsolatedFootingBottom = 1;
inline constexpr int32_t IsolatedFootingShapeInteger = 6; // IPropValues.GetInteger: 1, 2, 3, 4, 5, 24
inline constexpr int32_t IsolatedFootingParamsText = 7;   // IPropValues.GetText: integers separated by ";"
inline constexpr int32_t IsolatedFootingHeightFloat = 4;  // IPropValues.GetFloat, footing given by outline
inline constexpr int32_t IsolatedFootingOutlinePoly = 8;  // IPropValues.GetPoly
// 25 raft
inline constexpr int32_t RaftBottom = 1;
inline constexpr int32_t RaftThickness = 2;
// 27 pile
inline constexpr int32_t PileKind = 4;
inline constexpr int32_t PileTop = 1;
inline constexpr int32_t PileParams = 5;      // through ISectionEDO: numbers separated by ";"
inline constexpr int32_t PileSectionPoly = 2; // IPropValues.GetPoly, rectangular pile
// 28 pile cap
inline constexpr int32_t PileCapBottom = 1;
inline constexpr int32_t PileCapHeightFloat = 10; // IPropValues.GetFloat
// 60 wall
inline constexpr int32_t WallBottom = 6;
// 15 beam, 67 ring beam, 61 link beam
inline constexpr int32_t BeamDepth = 9;
inline constexpr int32_t BeamSectionPoly = 4;   // IPropValues.GetPoly, beam
inline constexpr int32_t LinkBeamStartTop = 40; // link beam of sub-kind 1
inline constexpr int32_t LinkBeamEndTop = 41;
// 62 embedded beam (its parent wall's WallBottom gives the wall's bottom)
inline constexpr int32_t EmbeddedBeamDepth = 1;
// 3 window, 5 wall opening, 2 door
inline constexpr int32_t OpeningWidth = 3;
inline constexpr int32_t OpeningHeight = 4;
inline constexpr int32_t OpeningSill = 5;        // windows and wall openings: sill above the floor
inline constexpr int32_t OpeningOutlinePoly = 1; // IPropValues.GetPoly
inline constexpr int32_t DoorBottom = 15;        // when empty: IPropValues.GetFloat 15 of the entity's values
inline constexpr int32_t DoorBottomFloat = 15;
} // namespace PropCode

} // namespace rebarscope
