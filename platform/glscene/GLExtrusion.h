// Swept solids of the scene library: the extrusion solid (plan contours pushed along local Z, with side
// faces, caps and holes) and the revolution solid (a profile turned about local Y).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/glscene/GLNodes.h"
#include "platform/glscene/GLScene.h"

namespace glscene {

enum TNormalDirection { ndInside, ndOutside };

// One closed outline of an extrusion: nodes in local XY (Z ignored), joined back to the first node.
class TGLContour {
public:
    TGLNodes Nodes;
    TLineSplineMode SplineMode() const { return FSplineMode; }
    void SetSplineMode(TLineSplineMode mode);
    int32_t Division() const { return FDivision; }
    void SetDivision(int32_t division);

private:
    friend class TGLContours;
    TLineSplineMode FSplineMode = lsmLines;
    int32_t FDivision = 10;
};

class TGLContours {
public:
    explicit TGLContours(std::function<void()> onChange) : FOnChange(std::move(onChange)) {}
    // Appends an empty contour and returns it; the list owns it.
    TGLContour* Add();
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Throws std::out_of_range for a bad index.
    TGLContour* Items(int32_t index) const;
    TGLContour* operator[](int32_t index) const { return Items(index); }
    void Delete(int32_t index);
    void Clear();

private:
    std::function<void()> FOnChange;
    std::vector<std::unique_ptr<TGLContour>> FItems;
};

// Parts of an extrusion solid; a set is an or-ed combination.
enum TExtrusionSolidPart : uint8_t {
    espOutside = 1,      // side faces seen from outside the contours
    espInside = 2,       // side faces seen from inside (a hollow body)
    espStartPolygon = 4, // the cap at z = 0
    espStopPolygon = 8,  // the cap at z = Height
};
using TExtrusionSolidParts = uint8_t;

// Contours are counter-clockwise outlines; a contour inside another is a hole (odd winding). Sides run from
// z = 0 to z = Height (which may be negative) in Stacks rows. Side normals of neighbouring faces are
// averaged where they differ by less than MinSmoothAngle degrees, so curves look round and corners stay
// sharp. Repeated nodes (a zero-length edge) are skipped.
class TGLExtrusionSolid : public TGLCustomSceneObject {
public:
    TGLExtrusionSolid();

    TGLContours& Contours() { return FContours; }
    const TGLContours& Contours() const { return FContours; }
    TExtrusionSolidParts Parts() const { return FParts; }
    void SetParts(TExtrusionSolidParts parts);
    double Height() const { return FHeight; }
    void SetHeight(double height);
    int32_t Stacks() const { return FStacks; }
    void SetStacks(int32_t stacks);
    TNormalDirection NormalDirection() const { return FNormalDirection; }
    void SetNormalDirection(TNormalDirection direction);
    double MinSmoothAngle() const { return FMinSmoothAngle; }
    void SetMinSmoothAngle(double degrees);

    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

protected:
    // The outline of contour index as it is drawn: spline applied, repeated consecutive nodes and a closing
    // node equal to the first dropped, Z set to 0.
    std::vector<TVector3> ContourOutline(int32_t index) const;
    // The caps that Parts asks for: the start cap at z = 0 facing away from the body, the stop cap at
    // z = Height facing away from it; every contour together, odd winding.
    void DrawCaps(TGLRenderContextInfo& rci);
    // One cap of all contours at height z, facing +Z, or -Z with invertNormal.
    void DrawCap(TGLRenderContextInfo& rci, double z, bool invertNormal);
    // The side faces of every contour, seen from outside (or from inside with inside).
    void DrawSides(TGLRenderContextInfo& rci, bool inside);
    // One side face between outline points p1 and p2 (Z ignored) from bottom to top in Stacks rows, with
    // texture S from s1 to s2 and T = row / Stacks. invert exchanges the points (a face seen from the other
    // side). The face normal is (p2.Y - p1.Y, p1.X - p2.X, 0), negated for a negative Height; the edge at
    // p1 is smoothed with the previous stripe's normal when they differ by less than MinSmoothAngle.
    // A zero-length face draws nothing and keeps the previous normal. ResetSideStripes forgets it.
    void DrawSideStripe(TGLEmitter& e, const TVector3& p1, const TVector3& p2, double top, double bottom,
                        double s1, double s2, bool invert);
    void ResetSideStripes() { FHasPrevNormal = false; }
    // A side face with explicit normals for its two vertical edges.
    void EmitStripe(TGLEmitter& e, const TVector3& p1, const TVector3& p2, const TVector3& n1,
                    const TVector3& n2, double top, double bottom, double s1, double s2) const;
    bool Smooths(const TVector3& a, const TVector3& b) const;

private:
    // Widest first: a large scene holds many of these.
    TGLContours FContours;
    double FHeight = 1;
    double FMinSmoothAngle = 5;
    TVector3 FPrevNormal;
    int32_t FStacks = 1;
    TNormalDirection FNormalDirection = ndOutside;
    TExtrusionSolidParts FParts = espOutside;
    bool FHasPrevNormal = false;
};

enum TRevolutionSolidPart : uint8_t {
    rspOutside = 1,      // the swept surface seen from outside
    rspInside = 2,       // the swept surface seen from inside
    rspStartPolygon = 4, // the profile face at StartAngle (only for a sweep under 360 degrees)
    rspStopPolygon = 8,  // the profile face at StopAngle
};
using TRevolutionSolidParts = uint8_t;

// A profile of nodes (X = radius, Y = height, Z ignored) turned about local Y from StartAngle to StopAngle
// (degrees) in Slices steps. A profile running upwards at a positive radius has its outside facing away from
// the axis. The start and stop faces close the profile against the axis.
class TGLRevolutionSolid : public TGLCustomSceneObject {
public:
    TGLRevolutionSolid();

    TGLNodes Nodes;
    TRevolutionSolidParts Parts() const { return FParts; }
    void SetParts(TRevolutionSolidParts parts);
    int32_t Slices() const { return FSlices; }
    void SetSlices(int32_t slices);
    double StartAngle() const { return FStartAngle; }
    void SetStartAngle(double degrees);
    double StopAngle() const { return FStopAngle; }
    void SetStopAngle(double degrees);
    TNormalDirection NormalDirection() const { return FNormalDirection; }
    void SetNormalDirection(TNormalDirection direction);
    TLineSplineMode SplineMode() const { return FSplineMode; }
    void SetSplineMode(TLineSplineMode mode);

    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    TRevolutionSolidParts FParts = rspOutside;
    int32_t FSlices = 16;
    double FStartAngle = 0;
    double FStopAngle = 360;
    TNormalDirection FNormalDirection = ndOutside;
    TLineSplineMode FSplineMode = lsmLines;
};

// Emits a triangle with its vertex normals, ordered so that it is counter-clockwise seen from the side its
// normals point to.
void EmitOrientedTriangle(TGLEmitter& e, const TVector3& p0, const TVector3& p1, const TVector3& p2,
                          const TVector3& n0, const TVector3& n1, const TVector3& n2);

} // namespace glscene
