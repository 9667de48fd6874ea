// Geometry objects of the scene library besides the swept solids: lines through nodes, the arrow line, the
// sphere and the flat polygon.
#pragma once

#include <cstdint>

#include "platform/glscene/GLNodes.h"
#include "platform/glscene/GLScene.h"

namespace glscene {

// How a line shows its nodes.
enum TLineNodesAspect {
    lnaInvisible, // not at all
    lnaAxes,      // three short axis lines through each node
    lnaCube,      // a small cube of NodeSize round each node
};

// A polyline (or a cubic spline) through its nodes, drawn unlit in LineColor.
class TGLLines : public TGLCustomSceneObject {
public:
    TGLLines();

    TGLNodes Nodes;
    TColorVector LineColor{1, 1, 1, 1};
    float LineWidth = 1;
    TLineNodesAspect NodesAspect() const { return FNodesAspect; }
    void SetNodesAspect(TLineNodesAspect aspect);
    double NodeSize() const { return FNodeSize; }
    void SetNodeSize(double size);
    TLineSplineMode SplineMode() const { return FSplineMode; }
    void SetSplineMode(TLineSplineMode mode);
    // Points per segment of the spline.
    int32_t Division() const { return FDivision; }
    void SetDivision(int32_t division);

    // The points the drawn line passes, spline applied.
    std::vector<TVector3> LinePoints() const;
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    TLineNodesAspect FNodesAspect = lnaAxes;
    double FNodeSize = 0.1;
    TLineSplineMode FSplineMode = lsmLines;
    int32_t FDivision = 10;
};

enum TArrowLinePart : uint8_t { alLine = 1, alTopArrow = 2, alBottomArrow = 4 };
using TArrowLineParts = uint8_t;

// An arrow along local Z, centred on the origin: a shaft from BottomRadius to TopRadius with cone heads.
// The whole arrow spans Height; a head takes its own height off the shaft's end.
class TGLArrowLine : public TGLCustomSceneObject {
public:
    double Height() const { return FHeight; }
    void SetHeight(double v) { Set(FHeight, v); }
    double BottomRadius() const { return FBottomRadius; }
    void SetBottomRadius(double v) { Set(FBottomRadius, v); }
    double TopRadius() const { return FTopRadius; }
    void SetTopRadius(double v) { Set(FTopRadius, v); }
    double TopArrowHeadHeight() const { return FTopArrowHeadHeight; }
    void SetTopArrowHeadHeight(double v) { Set(FTopArrowHeadHeight, v); }
    double TopArrowHeadRadius() const { return FTopArrowHeadRadius; }
    void SetTopArrowHeadRadius(double v) { Set(FTopArrowHeadRadius, v); }
    double BottomArrowHeadHeight() const { return FBottomArrowHeadHeight; }
    void SetBottomArrowHeadHeight(double v) { Set(FBottomArrowHeadHeight, v); }
    double BottomArrowHeadRadius() const { return FBottomArrowHeadRadius; }
    void SetBottomArrowHeadRadius(double v) { Set(FBottomArrowHeadRadius, v); }
    int32_t Slices() const { return FSlices; }
    void SetSlices(int32_t v) {
        FSlices = v;
        StructureChanged();
    }
    TArrowLineParts Parts() const { return FParts; }
    void SetParts(TArrowLineParts v) {
        FParts = v;
        StructureChanged();
    }

    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    void Set(double& field, double v) {
        field = v;
        StructureChanged();
    }
    double FHeight = 1, FBottomRadius = 0.1, FTopRadius = 0.1;
    double FTopArrowHeadHeight = 0.5, FTopArrowHeadRadius = 0.2;
    double FBottomArrowHeadHeight = 0.5, FBottomArrowHeadRadius = 0.2;
    int32_t FSlices = 16;
    TArrowLineParts FParts = alLine | alTopArrow;
};

class TGLSphere : public TGLCustomSceneObject {
public:
    double Radius() const { return FRadius; }
    void SetRadius(double v) {
        FRadius = v;
        StructureChanged();
    }
    int32_t Slices() const { return FSlices; }
    void SetSlices(int32_t v) {
        FSlices = v;
        StructureChanged();
    }
    int32_t Stacks() const { return FStacks; }
    void SetStacks(int32_t v) {
        FStacks = v;
        StructureChanged();
    }
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    double FRadius = 0.5;
    int32_t FSlices = 16, FStacks = 16;
};

// A flat face through its 3D nodes, filled by the tessellator (odd winding) and facing its Newell normal.
class TGLPolygon : public TGLCustomSceneObject {
public:
    TGLPolygon();
    TGLNodes Nodes;
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }
};

// A rectangle of Width x Height centred on the origin in the object's XY plane, facing +Z, with texture
// coordinates from (0, 0) at its (-x, -y) corner to (1, 1) at its (+x, +y) corner.
class TGLPlane : public TGLCustomSceneObject {
public:
    double Width() const { return FWidth; }
    void SetWidth(double v) {
        FWidth = v;
        StructureChanged();
    }
    double Height() const { return FHeight; }
    void SetHeight(double v) {
        FHeight = v;
        StructureChanged();
    }
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    double FWidth = 1, FHeight = 1;
};

// A box of the given size centred on the origin, the simplest solid for tests and markers.
class TGLCube : public TGLCustomSceneObject {
public:
    TVector3 Size() const { return FSize; }
    void SetSize(const TVector3& size) {
        FSize = size;
        StructureChanged();
    }
    void BuildList(TGLRenderContextInfo& rci) override;
    bool HasGeometry() const override { return true; }

private:
    TVector3 FSize{1, 1, 1};
};

} // namespace glscene
