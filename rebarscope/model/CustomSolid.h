// Wall openings and the extrusion solids that show them in curved walls. An arc wall body is extruded
// upward from its plan ring, so its openings lie in the curved side faces and cannot be contours: the arc
// solid draws its outside faces itself, as vertical strips that leave the openings out, with a sill strip
// under and a lintel strip over each opening. Lengths are metres, Z up, unless a field says millimetres.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/glscene/GLExtrusion.h"
#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

// One wall opening, copied whole by value.
struct TWallHoleData {
    int32_t ID = 0;      // drawing-object id of the opening
    double Height = 0;   // m
    double Width = 0;    // m, along the wall
    double Bottom = 0;   // m above the host floor elevation
    double Dist = 0;     // m: the centre's distance along the wall axis (along its own segment for a body)
    TWXPoly Outline;     // mm: the front outline, X along the wall, Y up
    bool IsRect = false; // the outline is an axis-aligned rectangle (set when the opening is added)
    double FaceDist = 0; // m: the solid's working copy of Dist
    bool Reserved1 = false;
    bool Reserved2 = false;
    bool Reserved3 = false;
    bool HasFrame = false; // windows and doors get a frame body, wall holes do not
    TWXPolyline PlanLine;  // mm: the opening's plan line along its host wall
};

// One opening split over several consecutive wall segments: item i belongs to segment FirstSegIndex + i.
class TPolyLineWallHole {
public:
    int32_t FirstSegIndex = 0;

    void Add(TWallHoleData Hole) { FItems.push_back(std::move(Hole)); }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // An index below 0 gives the first item, one past the end the last; an empty list raises
    // vcl::ERangeError.
    const TWallHoleData& Items(int32_t Index) const;

private:
    std::vector<TWallHoleData> FItems;
};

// One opening as it lies on one side face of an arc body.
struct TArcHoleData {
    double Height = 0;
    double FaceWidth = 0; // the opening width scaled to the face
    double Bottom = 0;
    double FaceDist = 0; // the centre's distance along the face from the face's start
    TWXLine FaceArc;     // the stretch of the face arc the opening covers
};
using TArcHoleDataArr = std::vector<TArcHoleData>;

// One side strip to draw: from P1 to P2 (Z ignored), between two heights above the body's base.
struct TArcHoleDrawData {
    std::array<float, 3> P1{0, 0, 0};
    std::array<float, 3> P2{0, 0, 0};
    bool Invert = false;
    float S1 = 0; // texture S of the outline edge at its first and second node
    float S2 = 0;
    float Bottom = 0;
    float Top = 0;
};
using TArcHoleDrawDataArr = std::vector<TArcHoleDrawData>;

// The base of the solids with openings in their side faces: the opening list, the side-strip drawing and
// the hooks that the arc solid fills. Made through Create, which runs the hooks once the object is whole.
class TLineExtrusionSolid : public glscene::TGLExtrusionSolid {
public:
    // The two side lines of the body (for an arc body its faces, outer first when it runs with the axis).
    TWXLine SideLine1;
    TWXLine SideLine2;
    double Width = 0;
    TWXPoly Outline; // mm: the plan strip the body was made from
    bool HasHoles = false;
    // Sorted by Dist.
    std::vector<TWallHoleData> Holes;
    TWXLine Seg; // m: the axis segment
    double SegLength = 0;
    // Added to every opening's Bottom when the openings are laid on the faces.
    double BaseOffset = 0;

    // Seg and Width in millimetres. A body whose set-up fails is freed before the exception leaves.
    template <class T>
    static std::unique_ptr<T> Create(const TWXLine& Seg, double Width, const TWXPoly& Outline,
                                     double BaseOffset) {
        auto solid = std::make_unique<T>();
        solid->Init(Seg, Width, Outline, BaseOffset);
        return solid;
    }

    void AddHole(const TWallHoleData& Hole);
    void BuildList(glscene::TGLRenderContextInfo& rci) override;

    // 0 not on the axis's circle, 1 runs with the axis, 2 runs against it.
    virtual uint8_t FaceDirection(const TWXLine& Face) const;
    // One side strip from P1 to P2 between Bottom and Top with texture S from SA to SB; Invert exchanges
    // the points (a face seen from the other side).
    virtual void DrawSideStrip(glscene::TGLEmitter& e, const glscene::TVector3& P1,
                               const glscene::TVector3& P2, float Top, float Bottom, float SA, float SB,
                               bool Invert);
    virtual void UpdateHoleDrawing();
    virtual void FindFaces();

protected:
    // The strips drawn in place of the outside faces once an opening is cut.
    virtual const TArcHoleDrawDataArr& SideStrips() const;

private:
    void Init(const TWXLine& SegMM, double WidthMM, const TWXPoly& Outline, double BaseOffset);
};

class TArcExtrusionSolid : public TLineExtrusionSolid {
public:
    TWXLine OuterFace; // m: the arc edges of Outline with the larger and the smaller radius
    TWXLine InnerFace;
    TArcHoleDataArr OuterHoles;
    TArcHoleDataArr InnerHoles;
    TArcHoleDrawDataArr DrawData;
    bool OuterRunsWithAxis = false;
    // Face radius over axis radius: how far an opening's width and distance stretch on each face.
    double OuterRatio = 1;
    double InnerRatio = 1;
    bool InnerFirst = false;

    uint8_t FaceDirection(const TWXLine& Face) const override;
    void UpdateHoleDrawing() override;
    void FindFaces() override;

protected:
    const TArcHoleDrawDataArr& SideStrips() const override { return DrawData; }

private:
    TArcHoleData LayHole(const TWallHoleData& Hole, bool Outer) const;
    void RebuildDrawData();
    void AddFaceEdgeStrips(const TWXLine& Face, const TArcHoleDataArr& FaceHoles, const TWPoint& A,
                           const TWPoint& B, const TArcHoleDrawData& Edge);
};

} // namespace rebarscope
