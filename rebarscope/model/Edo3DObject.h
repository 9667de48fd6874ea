// Scene objects that the element builders make beyond plain extrusions: the frame ring of an opening in a
// straight wall, the four-member frame of an opening in an arc wall, the slab body that remembers its
// slope, and the prism or frustum between two plan polygons. Scene lengths are metres with Z up; the
// host's outlines are millimetres.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLScene.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/CustomSolid.h"

namespace rebarscope {

// The frame that a window or door shows in a straight wall segment: the opening's front outline with a
// 100 mm ring, extruded through the wall and 0.1 m beyond its right face.
class TWindowEx : public glscene::TGLExtrusionSolid {
public:
    TWXLine Seg;           // m: the wall segment the opening lies in
    double WallWidth = 0;  // m
    double WallOffset = 0; // m: the wall's centre-line offset, positive to the right of the axis

    // All in metres.
    void Setup(const TWXLine& Seg, const TWallHoleData& Hole, double WallWidth, double WallOffset);
};

// The frame of a window or door in an arc wall segment: head, sill and two jambs, each an extruded child
// standing 100 mm proud of both wall faces.
class TWindowObj : public glscene::TGLSceneObject {
public:
    enum : uint8_t { wpHead = 1, wpSill = 2, wpStartJamb = 4, wpEndJamb = 8 };

    TWallHoleData Hole;
    TWXLine Seg; // mm: the arc wall segment
    double FrameSize = 0.1;
    double PlanWidth = 0;  // mm: the wall width plus 200
    double WallOffset = 0; // mm
    uint8_t Parts = wpHead | wpSill | wpStartJamb | wpEndJamb;

    // Seg and widths in millimetres.
    void Setup(const TWXLine& Seg, const TWallHoleData& Hole, double WallWidth, double WallOffset);
    void Build();
};

// A slab body with the slope it is tilted by and the edge it turns about.
class T3DBoard : public glscene::TGLExtrusionSolid {
public:
    double Slope = 0; // radians
    TWXLine RefEdge;  // mm

    // The start of RefEdge (mm) and its direction (radians).
    TWPoint GetOrigin() const;
    double GetAngle() const;
};

// A prism or frustum between two plan polygons: the first at Height, the second at 0; without a second
// polygon a pyramid with its apex under the first polygon's vertex average. Every face is wound so that it
// faces out of the body.
class T3DPrism : public glscene::TGLSceneObject {
public:
    glscene::TExtrusionSolidParts Parts = glscene::espOutside | glscene::espInside;
    TWXPoly FirstPoly;  // mm
    TWXPoly SecondPoly; // mm
    // The faces of the last build, children of the prism.
    std::vector<glscene::TGLPolygon*> Faces;
    double Height = 0; // m

    // A polygon with an arc edge is ignored. The first two calls give FirstPoly and SecondPoly; later ones
    // shift SecondPoly into FirstPoly.
    void AddPolygon(const TWXPoly& Poly);
    void Build();
    // Takes the faces out of the children and frees them.
    void ClearFaces();

private:
    glscene::TGLPolygon* NewFace();
};

} // namespace rebarscope
