// Windows (entity type 3), doors (type 2) and wall holes (type 5).
#include "rebarscope/model/Hole_3DFactory.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DObject.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/EntityIntf.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/PropValuesIntf.h"

namespace rebarscope {

namespace {

constexpr double PlanTol = 0.001; // mm

double PropMetres(const ComPtr<IEntDrawObj>& Edo, int32_t Code) {
    std::string text;
    Edo->GetPropText(Code, text);
    return StrToFloatOrZero(text) / 1000;
}

TWPoint PointOf(const TWXPoint& P) {
    return WPoint(P.X, P.Y);
}

// Metres beyond which no opening reaches: the scene's own bound on where a building lies.
constexpr double MaxOpeningMetres = 1e6;

bool Within(double Metres) {
    return std::isfinite(Metres) && std::fabs(Metres) <= MaxOpeningMetres;
}

bool WithinPoints(const TWXPolyline& Points) { // millimetres
    for (const TWXPoint& p : Points)
        if (!Within(p.X / 1000) || !Within(p.Y / 1000) || !Within(p.R / 1000)) return false;
    return true;
}

bool OpeningInScene(const TWallHoleData& Hole) {
    for (double v : {Hole.Height, Hole.Width, Hole.Bottom, Hole.Dist})
        if (!Within(v)) return false;
    return WithinPoints(Hole.Outline) && WithinPoints(Hole.PlanLine);
}

int32_t SegmentCount(const TWXPolyline& Polyline) {
    return std::max(0, static_cast<int32_t>(Polyline.size()) - 1);
}

TWXLine SegmentOf(const TWXPolyline& Polyline, int32_t Index) {
    TWXLine L;
    GetPolylineSegment(Polyline, Index, L);
    return L;
}

// The axis segment that holds the stretch A-B of a plan line. A stretch flush against an inner vertex
// of the axis touches the neighbouring segment at that vertex too, so the segment is the one holding
// both ends; when no segment holds both (the stretch passes a vertex), or several do, the one nearest
// the stretch's middle. -1 when neither end lies on the axis.
int32_t SegmentOfStretch(const TWXPolyline& Axis, const TWXLine& Stretch) {
    const TWPoint a = WPoint(Stretch.StartX, Stretch.StartY), b = WPoint(Stretch.EndX, Stretch.EndY);
    std::vector<int32_t> atA, atB, both;
    for (int32_t i = 0; i < SegmentCount(Axis); ++i) {
        const TWXLine seg = SegmentOf(Axis, i);
        const bool onA = TCSeg2D::PointOnSeg(seg, a, PlanTol), onB = TCSeg2D::PointOnSeg(seg, b, PlanTol);
        if (onA) atA.push_back(i);
        if (onB) atB.push_back(i);
        if (onA && onB) both.push_back(i);
    }
    if (both.size() == 1) return both.front();
    std::vector<int32_t> pool = both;
    if (pool.empty()) {
        pool = atA;
        pool.insert(pool.end(), atB.begin(), atB.end());
    }
    if (pool.empty()) return -1;
    const TWPoint mid = TCSeg2D::MidPoint(Stretch);
    int32_t best = pool.front();
    double nearest = TCSeg2D::DistanceTo(SegmentOf(Axis, best), mid, true);
    for (int32_t i : pool) {
        const double d = TCSeg2D::DistanceTo(SegmentOf(Axis, i), mid, true);
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

// The same plan line drawn the other way, each edge keeping its own arc.
TWXPolyline ReversedLine(const TWXPolyline& Line) {
    TWXPolyline r(Line.rbegin(), Line.rend());
    for (size_t j = 0; j + 1 < r.size(); ++j) {
        const TWXPoint& edgeStart = Line[Line.size() - 2 - j];
        r[j].R = edgeStart.R;
        r[j].Kind = ReverseKind(edgeStart.Kind);
    }
    r.back().R = 0;
    r.back().Kind = ekLine;
    return r;
}

struct TAlongTheAxis {
    std::optional<TWallHoleData> Reversed; // nothing: the opening runs with the axis as it is given
    int32_t FirstStretchSeg = -1;          // the segment of the given plan line's first stretch
    bool FirstStretchFound = false;        // FirstStretchSeg was looked for (a plan line of 2 points or more)
};

// The opening as seen with its plan line running with the axis: the plan line reversed when it runs
// against it, and the front outline, measured from the plan line's first point, mirrored with it. The
// segment its first stretch lies on is kept: the split asks for it again when nothing is reversed.
TAlongTheAxis AlongTheAxis(const TWXPolyline& Axis, const TWallHoleData& Hole) {
    TAlongTheAxis result;
    if (Hole.PlanLine.size() < 2) return result;
    const TWXLine first = SegmentOf(Hole.PlanLine, 0);
    const int32_t seg = SegmentOfStretch(Axis, first);
    result.FirstStretchSeg = seg;
    result.FirstStretchFound = true;
    if (seg < 0) return result;
    const TWXLine on = SegmentOf(Axis, seg);
    const double from = TCSeg2D::SignedDistanceAlong(on, WPoint(first.StartX, first.StartY));
    const double to = TCSeg2D::SignedDistanceAlong(on, WPoint(first.EndX, first.EndY));
    if (to >= from) return result;
    TWallHoleData& along = result.Reversed.emplace(Hole);
    along.PlanLine = ReversedLine(Hole.PlanLine);
    const double length = TCPolyLine2D::Length(Hole.PlanLine);
    for (TWXPoint& v : along.Outline) {
        v.X = length - v.X;
        v.Kind = ReverseKind(v.Kind);
    }
    TCSeg2DSet::Reverse(along.Outline);
    return result;
}

} // namespace

SceneObjectPtr T3DHole_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    auto group = std::make_unique<glscene::TGLCustomSceneObject>();
    glscene::TGLBaseSceneObject* host =
        ObjRelations->FindObject(Floor.FloorNo, Edo->GetParentID(), ParentEntTypeOf(Edo));
    if (!host) return group;
    ComPtr<IEDOContainer> edos;
    GlobalAppInfo->GetEDOContainer(edos);
    if (!edos) return group;
    ComPtr<IEntDrawObj> wallEdo;
    edos->FindDrawObj(Edo->GetParentID(), wallEdo);
    ComPtr<IPolylineEDO> wallPoly;
    if (!wallEdo || !win32::Supports(wallEdo, wallPoly)) return group;

    TWXPolyline axis;
    wallPoly->GetAxis(axis);
    std::string hint;
    GetHintText(Edo, hint);
    TWallHoleData hole;
    FillHoleData(Edo, hole);
    // The hole is cut into the wall's bodies, which are already built: a size or outline that is not
    // finite, or reaches thousands of kilometres, would spoil the wall itself, so the opening is refused
    // before anything is cut.
    if (!OpeningInScene(hole)) throw EGeoError("洞口尺寸超出范围");
    if (auto* wall = dynamic_cast<TPolyLineSideEx3DEDO*>(host)) {
        if (hole.PlanLine.empty()) return nullptr;
        const int32_t startSeg = TCPolyLine2D::SegmentIndexOf(axis, PointOf(hole.PlanLine.front()), PlanTol);
        if (startSeg < 0) return nullptr;
        const TPolyLineWallHole split = SplitHoleAt(axis, hole, startSeg);
        for (int32_t i = 0; i < split.Count(); ++i) {
            const int32_t seg = split.FirstSegIndex + i;
            CutHole(*wall, split.Items(i), seg);
            if (split.Items(i).HasFrame)
                if (SceneObjectPtr body = MakeOpeningBody(*wall, split.Items(i), seg))
                    group->AddChild(std::move(body));
        }
        group->Position = {0, 0, GetElevation()};
        group->Hint = hint;
    }
    TagSceneObject(group.get(), Edo, FloorInfo);
    return group;
}

void T3DHole_Factory::FillHoleData(const ComPtr<IEntDrawObj>&, TWallHoleData&) {}

TPolyLineWallHole T3DHole_Factory::SplitHole(const TWXPolyline& Axis, const TWallHoleData& Given) {
    if (Given.PlanLine.empty()) throw EGeoError("洞口没有平面线");
    return SplitHoleAt(Axis, Given,
                       TCPolyLine2D::SegmentIndexOf(Axis, PointOf(Given.PlanLine.front()), PlanTol));
}

TPolyLineWallHole T3DHole_Factory::SplitHoleAt(const TWXPolyline& Axis, const TWallHoleData& Given,
                                               int32_t StartSeg) {
    TPolyLineWallHole split;
    if (StartSeg < 0) throw EGeoError("洞口不在墙上");
    const TAlongTheAxis along = AlongTheAxis(Axis, Given);
    const TWallHoleData& Hole = along.Reversed ? *along.Reversed : Given;
    const int32_t segments = SegmentCount(Hole.PlanLine);
    // The plan line's first point lies on StartSeg unless it was turned round, when it has at least two
    // points and the stretches decide.
    int32_t i0 = StartSeg, i1 = i0;
    if (segments > 0) {
        i0 = !along.Reversed && along.FirstStretchFound ? along.FirstStretchSeg
                                                        : SegmentOfStretch(Axis, SegmentOf(Hole.PlanLine, 0));
        i1 = segments == 1 ? i0 : SegmentOfStretch(Axis, SegmentOf(Hole.PlanLine, segments - 1));
    }
    if (i0 < 0) throw EGeoError("洞口不在墙上");
    // A last stretch off the axis, or on a segment before the first, leaves the opening on its first
    // segment alone.
    if (i1 < i0) i1 = i0;
    split.FirstSegIndex = i0;
    double s0 = 0;
    for (int32_t k = 0; k < i0; ++k)
        s0 += TCPolyLine2D::SegmentLength(Axis, k);
    if (i1 == i0 || Hole.PlanLine.size() < 3) {
        TWallHoleData item = Hole;
        item.Dist -= s0 / 1000;
        split.Add(std::move(item));
        return split;
    }

    // Across a corner: the front outline is cut where the plan line turns, and each piece goes to its
    // own segment.
    TWXLineArray cuts;
    double x = 0;
    for (int32_t k = 0; k + 1 < segments; ++k) {
        x += TCPolyLine2D::SegmentLength(Hole.PlanLine, k);
        TWXLine line;
        line.StartX = x;
        line.StartY = 0;
        line.EndX = x;
        line.EndY = 1;
        cuts.push_back(line);
    }
    TWXPolyArray pieces;
    TCSeg2DSet::CutByLines(Hole.Outline, cuts, true, pieces, PlanTol);
    if (pieces.empty()) pieces.push_back(Hole.Outline);
    // The pieces come back in no promised order: they follow the wall by their place along it.
    std::stable_sort(pieces.begin(), pieces.end(), [](const TWXPoly& a, const TWXPoly& b) {
        TWRect ra, rb;
        TCSeg2DSet::GetBoundRect(a, ra);
        TCSeg2DSet::GetBoundRect(b, rb);
        return ra.MinX < rb.MinX;
    });
    // How far into its segment the plan line starts.
    const double start = TCSeg2D::SignedDistanceAlong(SegmentOf(Axis, i0), PointOf(Hole.PlanLine.front()));
    for (int32_t k = 0; k < static_cast<int32_t>(pieces.size()) && k < segments; ++k) {
        TWallHoleData item = Hole;
        item.Outline = std::move(pieces[static_cast<size_t>(k)]);
        const double len = TCPolyLine2D::SegmentLength(Hole.PlanLine, k);
        item.Dist = (k == 0 ? start + len / 2 : len / 2) / 1000;
        // Each piece is as wide as its own stretch of the plan line.
        item.Width = len / 1000;
        split.Add(std::move(item));
    }
    return split;
}

void T3DHole_Factory::CutHole(TPolyLineSideEx3DEDO& Wall, const TWallHoleData& Hole, int32_t SegIndex) {
    TWallHoleData h = Hole;
    h.Bottom += GetElevation() - Wall.Position.Z;
    Wall.AddHole(h, SegIndex);
    Wall.StructureChanged();
}

SceneObjectPtr T3DHole_Factory::MakeOpeningBody(TPolyLineSideEx3DEDO& Wall, const TWallHoleData& Hole,
                                                int32_t SegIndex) {
    TWXLine seg;
    GetPolylineSegment(Wall.Axis, SegIndex, seg);
    if (seg.Kind == ekLine) {
        auto frame = std::make_unique<TWindowEx>();
        frame->Setup(seg, Hole, Wall.Width, Wall.Offset);
        return frame;
    }
    ScaleLineToMM(seg);
    auto frame = std::make_unique<TWindowObj>();
    if (auto* window = dynamic_cast<T3DWindow_Factory*>(this)) window->AddFrame(*frame);
    frame->Setup(seg, Hole, Wall.Width * 1000, Wall.Offset * 1000);
    return frame;
}

void T3DWindow_Factory::FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) {
    ComPtr<IHoleEDO> h = win32::As<IHoleEDO>(Edo);
    Hole.ID = Edo->GetID();
    Hole.Height = PropMetres(Edo, PropCode::OpeningHeight);
    Hole.Width = PropMetres(Edo, PropCode::OpeningWidth);
    Hole.Bottom = PropMetres(Edo, PropCode::OpeningSill);
    Hole.Dist = h->GetPosition() / 1000;
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    values->GetPoly(PropCode::OpeningOutlinePoly, Hole.Outline);
    // An opening given no front outline is the plain rectangle of its width and height.
    if (Hole.Outline.size() < 3) {
        const double w = Hole.Width * 1000, ht = Hole.Height * 1000;
        Hole.Outline = {WXPoint(0, 0, 0, 0), WXPoint(w, 0, 0, 0), WXPoint(w, ht, 0, 0), WXPoint(0, ht, 0, 0)};
    }
    Hole.HasFrame = true;
    h->GetPlanLine(Hole.PlanLine);
}

void T3DWindow_Factory::AddFrame(TWindowObj&) {}

void T3DDoor_Factory::FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) {
    T3DWindow_Factory::FillHoleData(Edo, Hole);
    Hole.Bottom = GetBottom(Edo) - FloorInfo.GivenElevation;
}

void T3DDoor_Factory::AddFrame(TWindowObj& Frame) {
    Frame.Parts &= static_cast<uint8_t>(~TWindowObj::wpSill);
}

double T3DDoor_Factory::GetBottom(const ComPtr<IEntDrawObj>& Edo) {
    std::string text;
    Edo->GetPropText(PropCode::DoorBottom, text);
    double bottom;
    if (!text.empty()) {
        bottom = StrToFloatOrZero(text) / 1000;
    } else {
        ComPtr<IEntity> entity;
        Edo->GetEntity(entity);
        ComPtr<IPropValues> values;
        entity->GetPropValues(values);
        bottom = values->GetFloat(PropCode::DoorBottomFloat) / 1000;
    }
    // A door given no elevation stands on its host floor, so that it stays in its wall on every storey
    // of a standard-floor group.
    return IsZero(bottom) ? FloorInfo.GivenElevation : bottom;
}

void T3DWallHole_Factory::FillHoleData(const ComPtr<IEntDrawObj>& Edo, TWallHoleData& Hole) {
    T3DWindow_Factory window;
    window.FloorInfo = FloorInfo;
    window.FillHoleData(Edo, Hole);
    Hole.HasFrame = false;
}

void InitializeHole_3DFactory() {
    if (!FactoryTable[EntType::Window])
        RegisterFactory(EntType::Window, std::make_unique<T3DWindow_Factory>());
    if (!FactoryTable[EntType::Door]) RegisterFactory(EntType::Door, std::make_unique<T3DDoor_Factory>());
    if (!FactoryTable[EntType::WallHole])
        RegisterFactory(EntType::WallHole, std::make_unique<T3DWallHole_Factory>());
}

} // namespace rebarscope
