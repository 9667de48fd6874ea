// Slabs: the choice of slab kind, the hinge-relative section of an inclined slab, its tilt and its top
// elevation.
#include "rebarscope/model/BoardFactory3D.h"

#include <cmath>
#include <numbers>

#include "rebarscope/geometry/LineSeg2D.h"
#include "rebarscope/geometry/Point2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;

namespace {

// Slopes are rise over run, so this limit is 0.01 mm per metre; anything at or below it counts as
// flat.
constexpr double FlatSlope = 1e-5;
// Guards the division by the cosine, which gets this small only at slopes of about 10000 and more.
constexpr double FlatCosine = 1e-4;
constexpr double OnHinge = 0.001; // millimetres

double RadToDeg(double a) {
    return a * 180 / std::numbers::pi;
}

bool SameVertex(const TWXPoint& V, double X, double Y) {
    // The tolerance applies to X and Y separately, not to the distance between the points.
    const double vx = V.X, vy = V.Y;
    return std::abs(vx - X) <= OnHinge && std::abs(vy - Y) <= OnHinge;
}

// Poly turned about the start of its edge EdgeIndex so that the edge runs along +X from the origin.
void LayOnHinge(TWXPoly& Poly, int32_t EdgeIndex) {
    // The edge is read before the polygon changes. Turning about its start leaves that point in
    // place, so it can also serve as the origin of the move. An edge from (6000, 4500) to (6000,
    // 9000) ends up from (0, 0) to (4500, 0), and the vertex (0, 4500) lands on (0, 6000).
    const TWXLine edge = TCSeg2DSet::GetEdge(Poly, EdgeIndex);
    const TWPoint start = WPoint(edge.StartX, edge.StartY);
    TCPoint2D::RotatePoly(Poly, start, -TCLineSeg2D::Angle(edge));
    TCSeg2DSet::MovePoly(Poly, start, WPoint(0, 0));
}

// The slab's top face at its top elevation, the body Height below it, wherever the sequence placed it.
void PlaceTop(T3DExtend_Factory& F, const ComPtr<IEntDrawObj>& Edo, TGLExtrusionSolid& Solid) {
    // The top is read leniently, so unreadable text counts as 0 and the slab is still built; an
    // unreadable thickness gives no slab.
    const double top = LenientPropFloat(Edo, PropCode::SlabTop) / 1000 + F.GetStdFloorOffset();
    // The shift is relative, so the elevation at which the body already stands is taken off. With
    // a top of 3.6 m and a thickness of 0.12 m the underside ends at 3.48 m.
    Solid.Translate(0, 0, top - F.Height - F.GetElevation());
}

// Tilt (degrees) and hinge of an inclined slab; false for a flat one.
template <class Intf> bool Incline(const ComPtr<Intf>& Board, double& Tilt, TWXLine& Edge) {
    const double slope = Board->GetSlope();
    // Tilt and Edge are left untouched for a flat slab, so callers may use them only after true.
    if (std::abs(slope) <= FlatSlope) return false;
    Tilt = RadToDeg(std::atan(slope));
    TWXPoly outline;
    Board->GetOutline(outline);
    // This edge stays in plan millimetres, unlike the outline that BuildSection lays on the hinge.
    Edge = TCSeg2DSet::GetEdge(outline, Board->GetSlopeEdge());
    // Seen along the hinge, a counter-clockwise outline lies to its left and a clockwise one to
    // its right, so the sign must flip for both to rise away from the hinge.
    if (TCSeg2DSet::IsClockwise(outline)) Tilt = -Tilt;
    return true;
}

} // namespace

// --- TBoard_FactoryManager ---

SceneObjectPtr TBoard_FactoryManager::CreateObject(const ComPtr<IEntDrawObj>& Edo,
                                                   const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    std::unique_ptr<T3DFactory> builder;
    // The order decides for an object that answers both interfaces: it is built as the second
    // kind.
    if (win32::Supports<IYZBoardEDO>(Edo))
        builder = std::make_unique<T3DYZBoard_Factory>();
    else if (win32::Supports<IXJBoardEDO>(Edo))
        builder = std::make_unique<T3DXJBoard_Factory>();
    else
        return nullptr;
    // The builder lives for one call, so nothing it stores for one slab carries over to the next.
    return builder->CreateObject(Edo, Floor);
}

// --- T3DXJBoard_Factory ---

void T3DXJBoard_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, TGLExtrusionSolid& Solid) {
    ComPtr<IXJBoardEDO> board = win32::As<IXJBoardEDO>(Edo);
    TWXPoly poly;
    board->GetOutline(poly);
    const double slope = board->GetSlope();
    if (std::abs(slope) > FlatSlope) {
        const int32_t index = board->GetSlopeEdge();
        LayOnHinge(poly, index);
        // The edge is fetched again because the turn and move gave it new coordinates.
        const TWXLine edge = TCSeg2DSet::GetEdge(poly, index);
        // Tilting shortens the plan width by this cosine, so dividing by it first restores the
        // width. At slope 0.3 it is about 0.958, and 4500 mm becomes about 4698 mm. The hinge's
        // own ends are skipped and stay exactly where they are.
        const double c = std::cos(std::abs(std::atan(slope)));
        if (std::abs(c) > FlatCosine)
            for (TWXPoint& v : poly)
                if (!SameVertex(v, edge.StartX, edge.StartY) && !SameVertex(v, edge.EndX, edge.EndY))
                    v.Y = v.Y / c;
    }
    BuildContour(poly, Solid);
}

double T3DXJBoard_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    return StrictPropFloat(Edo, PropCode::SlabThickness) / 1000;
}

void T3DXJBoard_Factory::AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo&,
                                     TGLExtrusionSolid& Solid) {
    ComPtr<IXJBoardEDO> board = win32::As<IXJBoardEDO>(Edo);
    double tilt = 0;
    TWXLine edge;
    if (Incline(board, tilt, edge)) {
        // Incline reverses the sign for clockwise outlines; this kind tilts the other way round.
        tilt = -tilt;
        // The order matters: the body is turned to the hinge's plan direction, then tilted about
        // that line, and only then moved to the hinge's start.
        Solid.Roll(-RadToDeg(TCLineSeg2D::Angle(edge)));
        Solid.Pitch(tilt);
        Solid.Translate(edge.StartX / 1000, edge.StartY / 1000, 0);
        auto& body = dynamic_cast<T3DBoard&>(Solid);
        // Stored in radians, as the opening builder takes its cosine directly.
        body.Slope = tilt * std::numbers::pi / 180;
        body.RefEdge = edge;
    }
    // For an inclined slab this sets the height at the hinge, not at the highest point.
    PlaceTop(*this, Edo, Solid);
}

std::unique_ptr<TGLExtrusionSolid> T3DXJBoard_Factory::NewSolid(const ComPtr<IEntDrawObj>&) {
    return std::make_unique<T3DBoard>();
}

// --- T3DYZBoard_Factory ---

void T3DYZBoard_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, TGLExtrusionSolid& Solid) {
    ComPtr<IYZBoardEDO> board = win32::As<IYZBoardEDO>(Edo);
    TWXPoly poly;
    board->GetOutline(poly);
    // The outline keeps its size, so the tilted slab covers less plan: 6 m across the hinge at
    // slope 0.2 covers about 5.88 m.
    if (std::abs(board->GetSlope()) > FlatSlope) LayOnHinge(poly, board->GetSlopeEdge());
    BuildContour(poly, Solid);
}

double T3DYZBoard_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    return StrictPropFloat(Edo, PropCode::SlabThickness) / 1000;
}

void T3DYZBoard_Factory::AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo&,
                                     TGLExtrusionSolid& Solid) {
    ComPtr<IYZBoardEDO> board = win32::As<IYZBoardEDO>(Edo);
    double tilt = 0;
    TWXLine edge;
    if (Incline(board, tilt, edge)) {
        // The tilt comes first here and the turn about the vertical follows, so the tilt is still
        // about the X axis along which the hinge was laid.
        Solid.Pitch(-tilt);
        Solid.RotateAbsolute(0, 0, 3, -RadToDeg(TCLineSeg2D::Angle(edge)));
        Solid.Translate(edge.StartX / 1000, edge.StartY / 1000, 0);
        // Kept as for the first kind, so that the slab's openings follow it.
        auto& body = dynamic_cast<T3DBoard&>(Solid);
        // The sign is opposite to the one the first kind stores for the same incline; the cosine
        // taken for openings is the same either way.
        body.Slope = tilt * std::numbers::pi / 180;
        body.RefEdge = edge;
    }
    PlaceTop(*this, Edo, Solid);
}

std::unique_ptr<TGLExtrusionSolid> T3DYZBoard_Factory::NewSolid(const ComPtr<IEntDrawObj>&) {
    // The separate type is what tells the opening builder not to stretch.
    return std::make_unique<T3DYZBoard>();
}

void InitializeBoardFactory3D() {
    if (!FactoryTable[EntType::Slab])
        RegisterFactory(EntType::Slab, std::make_unique<TBoard_FactoryManager>());
}

} // namespace rebarscope
