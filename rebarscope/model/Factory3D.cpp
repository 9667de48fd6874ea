// The factory table, the extrusion and revolution build sequences and the outline-to-contour conversion.
#include "rebarscope/model/Factory3D.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CircArc2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/EntTypeMemo.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/StandardFloor.h"

namespace rebarscope {

using glscene::TGLExtrusionSolid;
using glscene::TGLNodes;
using glscene::TGLRevolutionSolid;
using glscene::TVector3;

// One slot for each value of a byte, so an entity type cannot index past the end. The table owns
// the builders; a slot with none registered is null.
std::array<std::unique_ptr<T3DFactory>, 256> FactoryTable;

namespace {

constexpr double MinArcRadius = 0.001; // millimetres: an arc edge below it makes the outline unusable
// 0.01 mm. It serves both for pulling a centre onto an axis and for deciding that an arc's chord
// is horizontal or vertical.
constexpr double CentreSnap = 1e-5;    // metres
// 0.1 mm: how near an arc's first node must lie to its vertex to count as starting there.
constexpr double VertexOnArc = 1e-4;   // metres
constexpr double FullCircleSteps = 36; // 180 segments round a full circle, as a 360-degree arc gets

double RadToDeg(double a) {
    return a * 180 / std::numbers::pi;
}

// Everything below reads the kind byte only after this check.
void CheckKind(uint8_t Kind) {
    if (Kind > ekCircle) throw EOutlineError("轮廓的边类型无效: " + std::to_string(Kind));
}

// The range test depends on the arc kinds being numbered without a gap, with line and circle
// outside them.
bool IsArcKind(uint8_t Kind) {
    return Kind >= ekMinorArcCCW && Kind <= ekMajorArcCW;
}

bool IsClockwiseKind(uint8_t Kind) {
    return Kind == ekMinorArcCW || Kind == ekMajorArcCW;
}

std::string EntNameOf(const ComPtr<IEntDrawObj>& Edo) {
    std::string name;
    EntityOf(Edo)->GetName(name);
    return name;
}

// The nodes of one arc as the scene library's generator makes them.
TGLNodes ArcNodes(double Radius, double From, double To, int32_t Steps, const std::array<float, 3>& Centre) {
    // A step stands for about ten degrees and gets five segments: a quarter circle has 9 steps,
    // hence 45 segments. From may be greater than To, which runs the arc backwards.
    TGLNodes nodes;
    nodes.AddXYArc(Radius, Radius, From, To, 5 * Steps, TVector3{Centre[0], Centre[1], Centre[2]});
    return nodes;
}

} // namespace

// --- reading the host's values ---

double StrictPropFloat(const ComPtr<IEntDrawObj>& Edo, int32_t Code) {
    std::string text;
    Edo->GetPropText(Code, text);
    return vcl::StrToFloat(text);
}

double LenientPropFloat(const ComPtr<IEntDrawObj>& Edo, int32_t Code) {
    std::string text;
    Edo->GetPropText(Code, text);
    return StrToFloatOrZero(text);
}

// On a miss the type is read through EntityOf, which keeps the entity as well, so a later sub-kind
// or name for the same object needs no new entity from the host.
uint8_t EntTypeOf(const ComPtr<IEntDrawObj>& Edo) {
    return TEntTypeMemo::Of(Edo.get(), [&] { return EntityOf(Edo)->GetEntTypeID(); });
}

ComPtr<IEntity> EntityOf(const ComPtr<IEntDrawObj>& Edo) {
    return TEntTypeMemo::EntityOf(Edo.get(), [&] {
        ComPtr<IEntity> entity;
        Edo->GetEntity(entity);
        return entity;
    });
}

uint8_t SubKindOf(const ComPtr<IEntDrawObj>& Edo) {
    return EntityOf(Edo)->GetSubKind();
}

// The answer is kept under the child. The parent is not the memo's object while the child is being
// built, so the inner EntTypeOf goes to the host.
int32_t ParentEntTypeOrNone(const ComPtr<IEntDrawObj>& Edo) {
    return TEntTypeMemo::ParentOf(Edo.get(), [&]() -> int32_t {
        ComPtr<IEntDrawObj> parent;
        Edo->GetParent(parent);
        return parent ? EntTypeOf(parent) : -1;
    });
}

// No parent becomes 0 here and cannot be told from a parent of type 0. Callers that need the
// difference use ParentEntTypeOrNone.
uint8_t ParentEntTypeOf(const ComPtr<IEntDrawObj>& Edo) {
    const int32_t type = ParentEntTypeOrNone(Edo);
    return type < 0 ? 0 : static_cast<uint8_t>(type);
}

// --- T3DFactory ---

double T3DFactory::GetElevation() {
    // FloorInfo is set at the start of CreateObject, so this and GetStdFloorOffset answer for the
    // floor of the latest build.
    return FloorInfo.Elevation;
}

void T3DFactory::GetHintText(const ComPtr<IEntDrawObj>& Edo, std::string& Text) {
    ComPtr<IEDOContainer> edos;
    GlobalAppInfo->GetEDOContainer(edos);
    edos->GetHintText(Edo->GetID(), Text);
}

// The present hint goes in as the starting text. CreateObject has put the entity's name there, so
// the name stays if the host leaves the text alone.
void T3DFactory::GetHintText(const ComPtr<IEntDrawObj>& Edo, glscene::TGLObjectText& Text) {
    std::string text(Text.View());
    GetHintText(Edo, text);
    Text = text;
}

double T3DFactory::GetStdFloorOffset() {
    return WholeBuildingStdFloors->GetOffset(FloorInfo.FloorNo);
}

// --- T3DExtend_Factory ---

SceneObjectPtr T3DExtend_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    // The builder keeps its floor, height and bottom as members between calls, so the floor must
    // be set before any hook runs, and one builder cannot make two objects at the same time.
    FloorInfo = Floor;
    std::unique_ptr<TGLExtrusionSolid> solid = NewSolid(Edo);
    // The end caps are added to whatever parts NewSolid chose, not put in their place.
    solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
    try {
        // Height and bottom come before the section, so that an overriding BuildSection can
        // already read them.
        Height = static_cast<float>(GetHeight(Edo));
        Bottom = static_cast<float>(GetBottom(Edo));
        BuildSection(Edo, *solid);
        solid->SetHeight(Height);
        // Bottom is an absolute level. The base GetBottom gives 0, so a type named below without
        // its own override is placed at level 0, not at the floor's elevation.
        const uint8_t type = EntTypeOf(Edo);
        // Axes, strip-like elements, columns and strip footings stand on their own bottom; everything else
        // on the floor.
        if (type == 0 || type == 8 || type == EntType::Column || type == EntType::StripFooting)
            solid->Translate(0, 0, Bottom);
        else
            solid->Translate(0, 0, FloorInfo.Elevation);
        solid->Hint = EntNameOf(Edo);
        AfterCreate(Edo, Floor, *solid);
    } catch (const std::exception&) {
        // The half-built solid is freed and the caller gets null, so callers must expect an
        // element without an object.
        return nullptr;
    }
    // This stands outside the try: a failure to get the hint goes to the caller and does not turn
    // into a null object.
    GetHintText(Edo, solid->Hint);
    return solid;
}

void T3DExtend_Factory::BuildSectionFromSeg(const TWXLine& Seg, TGLExtrusionSolid& Solid, double Width,
                                            double Offset) {
    // The contour is added before the edge is examined. A circle, or a strip or offset that cannot
    // be made, leaves it in the solid without nodes.
    glscene::TGLContour* contour = Solid.Contours().Add();
    const uint8_t kind = Seg.Kind;
    CheckKind(kind);
    if (kind == ekLine) {
        TWXPoly strip;
        // Seg, Width and Offset are all in millimetres, so the strip is made first and scaled
        // afterwards.
        if (!TCSeg2D::MakeStrip(Seg, strip, Width, Offset)) return;
        ScalePolyToMetres(strip);
        for (const TWXPoint& v : strip) {
            const double x = v.X, y = v.Y;
            contour->Nodes.AddNode(x, y, 0);
        }
        return;
    }
    if (kind == ekCircle) return;
    // The arc's centre line is shifted like the straight strip's, so that the ring, the element's own
    // outline and its openings' frames lie on the same curve.
    TWXLine line = Seg;
    if (Offset != 0 && !TCSeg2D::OffsetLine(line, Offset)) return;
    // Half the width, turned from millimetres to metres in the same division: 200 gives 0.1. With
    // a radius of 3000 the ring runs from 2.9 to 3.1.
    const double half = Width / 2000;
    const TArcParams p = LineToArcParams(line);
    const TGLNodes outer = ArcNodes(p.Radius + half, p.StartAngle, p.StopAngle, p.Steps, p.Center);
    // Start and stop are exchanged, so the inner arc runs back from where the outer one ended and
    // the two lists make one closed ring.
    const TGLNodes inner = ArcNodes(p.Radius - half, p.StopAngle, p.StartAngle, p.Steps, p.Center);
    for (const TVector3& n : outer.Items())
        contour->Nodes.AddNode(n);
    for (const TVector3& n : inner.Items())
        contour->Nodes.AddNode(n);
}

void T3DExtend_Factory::BuildContour(const TWXPoly& Poly, TGLExtrusionSolid& Solid) {
    PolyToContour(Poly, Solid);
}

// The section of elements given by an axis line with a width. Builders with another kind of
// outline override it, as TCustomFace_Factory does.
void T3DExtend_Factory::BuildSection(const ComPtr<IEntDrawObj>& Edo, TGLExtrusionSolid& Solid) {
    ComPtr<ILineEDO> line = win32::As<ILineEDO>(Edo);
    TWXLine seg;
    line->GetSeg(seg);
    BuildSectionFromSeg(seg, Solid, line->GetWidth(), line->GetOffset());
}

// Without an override the extrusion has no height.
double T3DExtend_Factory::GetHeight(const ComPtr<IEntDrawObj>&) {
    return 0;
}

void T3DExtend_Factory::AfterCreate(const ComPtr<IEntDrawObj>&, const T3DFloorInfo&, TGLExtrusionSolid&) {}

// Runs before the try in CreateObject, so an exception from an override reaches the caller.
std::unique_ptr<TGLExtrusionSolid> T3DExtend_Factory::NewSolid(const ComPtr<IEntDrawObj>&) {
    return std::make_unique<TGLExtrusionSolid>();
}

double T3DExtend_Factory::GetBottom(const ComPtr<IEntDrawObj>&) {
    return 0;
}

// --- TExtendPath_Factroy ---

SceneObjectPtr TExtendPath_Factroy::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    auto solid = std::make_unique<TGLRevolutionSolid>();
    // The profile's height axis (local Y) points up, its radius axis (local X) along world X.
    solid->Up = {0, 0, 1};
    // Up x Direction is (1, 0, 0), the radius axis named above. Changing either vector alone turns
    // the profile.
    solid->Direction = {0, -1, 0};
    solid->SetParts(glscene::rspOutside | glscene::rspInside | glscene::rspStartPolygon |
                    glscene::rspStopPolygon);
    solid->SetSlices(100);
    solid->SetNormalDirection(glscene::ndOutside);
    try {
        // False means that this element is to have no object. The caller sees the same null as
        // after a failure.
        if (!PrepareSolid(Edo, *solid)) return nullptr;
        BuildProfile(Edo, *solid);
        // The profile's heights are relative to this elevation, which is the floor's unless a
        // builder overrides GetElevation.
        solid->Translate(0, 0, GetElevation());
        AfterCreate(Edo, Floor, *solid);
        solid->Hint = EntNameOf(Edo);
    } catch (const std::exception&) {
        return nullptr;
    }
    GetHintText(Edo, solid->Hint);
    return solid;
}

void TExtendPath_Factroy::BuildProfile(const ComPtr<IEntDrawObj>&, TGLRevolutionSolid&) {}

// A full turn by default. An override can set a smaller sweep, or return false to build nothing.
bool TExtendPath_Factroy::PrepareSolid(const ComPtr<IEntDrawObj>&, TGLRevolutionSolid& Solid) {
    Solid.SetStartAngle(0);
    Solid.SetStopAngle(360);
    return true;
}

void TExtendPath_Factroy::AfterCreate(const ComPtr<IEntDrawObj>&, const T3DFloorInfo&, TGLRevolutionSolid&) {}

// --- the table ---

void RegisterFactory(uint8_t EntType, std::unique_ptr<T3DFactory> Factory) {
    // A builder already registered for the type is freed here, and a null Factory empties the
    // slot.
    FactoryTable[EntType] = std::move(Factory);
}

// Raw pointers taken from the table dangle after this. The slots themselves remain and can be
// registered again.
void FreeAllFactories() {
    for (auto& slot : FactoryTable)
        slot.reset();
}

void FinalizeFactory3D() {
    FreeAllFactories();
}

// --- outlines ---

void PolyToContour(const TWXPoly& Poly, TGLExtrusionSolid& Solid) {
    // Every kind is checked before a contour is added, so an invalid one throws with the solid
    // unchanged.
    for (const TWXPoint& v : Poly)
        CheckKind(v.Kind);
    for (const TWXPoint& v : Poly) {
        // R is in millimetres and is also tested for circles. One edge that is too small drops the
        // whole outline without an exception and without a contour.
        const double r = v.R;
        if (v.Kind != ekLine && r < MinArcRadius) return;
    }
    glscene::TGLContour* contour = Solid.Contours().Add();
    // Most outlines come counter-clockwise already: only the others are copied to be turned round.
    TWXPoly reversed;
    const bool clockwise = TCSeg2DSet::IsClockwise(Poly);
    if (clockwise) {
        reversed = Poly;
        TCSeg2DSet::Reverse(reversed);
    }
    const TWXPoly& poly = clockwise ? reversed : Poly;
    const size_t n = poly.size();
    // The nodes are gathered apart and handed over at once: the contour tells its solid of every change.
    std::vector<TVector3> nodes;
    nodes.reserve(n);
    try {
        for (size_t i = 0; i < n; ++i) {
            // A vertex describes the edge that leaves it: Kind and R belong to the stretch from
            // here to the next vertex.
            const TWXPoint v = poly[i];
            const double x = v.X / 1000, y = v.Y / 1000;
            if (v.Kind == ekLine) {
                nodes.emplace_back(x, y, 0);
            } else if (v.Kind == ekCircle) {
                // The vertex is the circle's centre and R its radius: a whole round contour.
                TGLNodes circle;
                circle.AddXYArc(v.R / 1000, v.R / 1000, 0, 360, static_cast<int32_t>(5 * FullCircleSteps),
                                TVector3{x, y, 0});
                nodes.insert(nodes.end(), circle.Items().begin(), circle.Items().end());
            } else {
                // The index wraps round, so the last edge closes the outline: with four vertices,
                // i = 3 leads to vertex 0.
                const TWXPoint next = poly[(i + 1) % n];
                const TArcParams p = LineToArcParams(WXLine(v.X, v.Y, next.X, next.Y, v.R, v.Kind));
                const TGLNodes arc = ArcNodes(p.Radius, p.StartAngle, p.StopAngle, p.Steps, p.Center);
                const std::vector<TVector3>& items = arc.Items();
                if (items.empty()) continue;
                // LineToArcParams gives rising angles even for a clockwise edge, so the nodes may
                // start at the far end. A clockwise half circle of radius 1 m from (-1, 0) to (1,
                // 0) gets 0 to 180; its first node is (1, 0), not the vertex, so the nodes go in
                // backwards.
                const bool forward = std::abs(items.front().X - x) <= VertexOnArc &&
                                     std::abs(items.front().Y - y) <= VertexOnArc;
                if (forward)
                    nodes.insert(nodes.end(), items.begin(), items.end());
                else
                    nodes.insert(nodes.end(), items.rbegin(), items.rend());
            }
        }
    } catch (...) {
        // An edge that cannot be drawn leaves the contour with the nodes made before it.
        contour->Nodes.Assign(std::move(nodes));
        throw;
    }
    contour->Nodes.Assign(std::move(nodes));
}

// Takes an edge in millimetres and returns metres and degrees, with StartAngle not above StopAngle
// whatever the edge's direction. Callers that need the edge's own direction must restore it, as
// PolyToContour does.
TArcParams LineToArcParams(const TWXLine& Edge) {
    const uint8_t kind = Edge.Kind;
    CheckKind(kind);
    TWArc arc;
    // A straight edge or a full circle is refused as well, so callers sort those out first.
    if (!IsArcKind(kind) || !TCCircArc2D::FromWXLine(Edge, arc)) throw EOutlineError("圆弧边无法构成圆弧");
    const double startDeg = RadToDeg(arc.StartAngle), endDeg = RadToDeg(arc.EndAngle);

    TArcParams p;
    const double cx = arc.Center.X / 1000, cy = arc.Center.Y / 1000;
    p.Center = {static_cast<float>(std::abs(cx) <= CentreSnap ? 0 : cx),
                static_cast<float>(std::abs(cy) <= CentreSnap ? 0 : cy), 0};
    // The ends are taken relative to the unsnapped centre.
    const double sx = Edge.StartX / 1000 - cx, sy = Edge.StartY / 1000 - cy;
    const double ex = Edge.EndX / 1000 - cx, ey = Edge.EndY / 1000 - cy;

    const bool clockwise = IsClockwiseKind(kind);
    const bool horizontal = std::abs(sy - ey) <= CentreSnap;
    const bool vertical = std::abs(sx - ex) <= CentreSnap;
    // Whole degrees absorb small errors in the angles. Both 0 to 180 and 0 to -180 pass, so the
    // side of the half circle is chosen below from the end points.
    const bool half = std::abs(vcl::Round(startDeg) - vcl::Round(endDeg)) == 180;
    if ((horizontal || vertical) && half) {
        if (horizontal) {
            // Counter-clockwise from (1, 0) to (-1, 0) has sx > ex, hence the upper half, 0 to
            // 180. Clockwise from (-1, 0) to (1, 0) covers the same half and gets the same angles.
            const bool up = clockwise ? sx < ex : !(sx < ex);
            p.StartAngle = up ? 0 : -180;
            p.StopAngle = up ? 180 : 0;
        } else {
            // Counter-clockwise from (0, 1) to (0, -1) passes through (-1, 0): the left half, 90
            // to 270.
            const bool left = clockwise ? sy < ey : !(sy < ey);
            p.StartAngle = left ? 90 : -90;
            p.StopAngle = left ? 270 : 90;
        }
    } else {
        // Negative angles are raised by a full turn first. An arc from -10 to 20 becomes 350 to
        // 20, and the last step of this branch brings it back to -10 to 20, a sweep of 30 and not
        // 330.
        p.StartAngle = startDeg < 0 ? startDeg + 360 : startDeg;
        p.StopAngle = endDeg < 0 ? endDeg + 360 : endDeg;
        // Clockwise from 90 to 0 becomes 0 to 90. This must come before the comparison below,
        // which would otherwise make it -270 to 0, the other part of the circle.
        if (clockwise) std::swap(p.StartAngle, p.StopAngle);
        if (p.StartAngle > p.StopAngle) p.StartAngle -= 360;
    }
    p.Radius = Edge.R / 1000;
    // A sweep of 90 degrees gives 9 steps. One of 4 degrees rounds to 0 and is given 3, so that a
    // short arc still has segments.
    p.Steps = static_cast<int32_t>(vcl::Round(std::abs(p.StartAngle - p.StopAngle) / 10));
    if (p.Steps == 0) p.Steps = 3;
    return p;
}

// Works in place and leaves Kind alone. Nothing marks the outline as scaled, so a second call
// would divide again.
void ScalePolyToMetres(TWXPoly& Poly) {
    for (TWXPoint& v : Poly) {
        v.X = v.X / 1000;
        v.Y = v.Y / 1000;
        v.R = v.R / 1000;
    }
}

void ScaleLineToMetres(TWXLine& Edge) {
    Edge.StartX = Edge.StartX / 1000;
    Edge.StartY = Edge.StartY / 1000;
    Edge.EndX = Edge.EndX / 1000;
    Edge.EndY = Edge.EndY / 1000;
    Edge.R = Edge.R / 1000;
}

// The inverse of ScaleLineToMetres, up to floating-point rounding, so compare a line that went
// both ways with a tolerance.
void ScaleLineToMM(TWXLine& Edge) {
    Edge.StartX = Edge.StartX * 1000;
    Edge.StartY = Edge.StartY * 1000;
    Edge.EndX = Edge.EndX * 1000;
    Edge.EndY = Edge.EndY * 1000;
    Edge.R = Edge.R * 1000;
}

} // namespace rebarscope
