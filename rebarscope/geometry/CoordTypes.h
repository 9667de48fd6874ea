// The plain records in which the 2D geometry library and the scene builders exchange points, edges,
// polygons and boxes, the edge-kind byte, and the library's exception family. Coordinates are the host's
// millimetres, Y up, angles in radians counter-clockwise from +X.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace rebarscope {

struct TWPoint {
    double X = 0;
    double Y = 0;
};

// The host hands vertices and edges over in this packed layout: no gap before Kind, none between elements.
// Their doubles are not aligned: copy a field out, never bind a reference or pointer to it.
#pragma pack(push, 1)
// A polygon or polyline vertex; R and Kind describe the edge from this vertex to the next one.
struct TWXPoint {
    double X = 0;
    double Y = 0;
    double R = 0;
    uint8_t Kind = 0;
};

// One edge on its own, with the same R and Kind meaning as TWXPoint.
struct TWXLine {
    double StartX = 0;
    double StartY = 0;
    double EndX = 0;
    double EndY = 0;
    double R = 0;
    uint8_t Kind = 0;
};
#pragma pack(pop)

struct TWRect {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

struct TWLineSeg {
    TWPoint StartPt;
    TWPoint EndPt;
};

// An infinite line: a base point and a direction angle.
struct TWLine {
    TWPoint BasePt;
    double Angle = 0;
};

struct TWCircle {
    TWPoint Center;
    double Radius = 0;
};

// The worked-out form of an arc edge: angles of the end points seen from the centre, and the direction
// of travel from StartAngle to EndAngle.
struct TWArc {
    TWPoint Center;
    double StartAngle = 0;
    double EndAngle = 0;
    bool Clockwise = false;
    double Radius = 0;
};

static_assert(sizeof(TWPoint) == 16);
static_assert(sizeof(TWRect) == 32);
static_assert(sizeof(TWXPoint) == 25);
static_assert(sizeof(TWXLine) == 41);

using TWPointArray = std::vector<TWPoint>;
using TWXPoly = std::vector<TWXPoint>;     // closed polygon, edges may be arcs, no holes
using TWXPolyline = std::vector<TWXPoint>; // open polyline; the last vertex's R and Kind are not used
using TWXPolyArray = std::vector<TWXPoly>;
using TWXLineArray = std::vector<TWXLine>;
using TIntegerArray = std::vector<int32_t>;
using TIntegerArrayArray = std::vector<TIntegerArray>;

// Relation of a point to a region.
enum PRR : int32_t { PrrIn = 0, PrrOn = 1, PrrOut = 2, PrrError = 3 };

// The Kind byte of TWXPoint and TWXLine.
enum TWEdgeKind : uint8_t {
    ekLine = 0,        // straight edge from start to end
    ekMinorArcCCW = 1, // sweep below pi + 0.001, counter-clockwise; centre left of the chord
    ekMinorArcCW = 2,  // sweep below pi + 0.001, clockwise; centre right of the chord
    ekMajorArcCCW = 3, // sweep of pi + 0.001 or more, counter-clockwise; centre right of the chord
    ekMajorArcCW = 4,  // sweep of pi + 0.001 or more, clockwise; centre left of the chord
    ekCircle = 5,      // full circle: the start point is the centre, R the radius, the end is unused
};

TWPoint WPoint(double X, double Y);
TWRect WRect(double MinX, double MinY, double MaxX, double MaxY);
TWLineSeg WLineSeg(const TWPoint& StartPt, const TWPoint& EndPt);
TWXLine WXLine(double StartX, double StartY, double EndX, double EndY, double R, uint8_t Kind);
TWXLine WXLineFromPoints(const TWPoint& StartPt, const TWPoint& EndPt, double R, uint8_t Kind);
TWRect RectFromPoints(const TWPoint& P1, const TWPoint& P2);
TWXPoint WXPoint(double X, double Y, double R, uint8_t Kind);
uint8_t ReverseKind(uint8_t Kind);
TWPoint WXPointToWPoint(const TWXPoint& V);

// Base of all geometry errors; never raised itself.
class EGeoError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

class EPolylineError : public EGeoError {
public:
    using EGeoError::EGeoError;
};

// A sub-polyline could not be made.
class ESubPolylineError : public EPolylineError {
public:
    ESubPolylineError();
};

} // namespace rebarscope
