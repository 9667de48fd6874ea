// Link beams (entity type 61; the container hands type 7 to the same builder).
#include "rebarscope/model/LinkBeam_3DFactory.h"

#include "rebarscope/geometry/PolyLine2D.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

// The beam's figures go into members of this factory, and the callbacks given to the solid read
// them back through it. The factory must therefore outlive their use, and another call changes
// what an earlier solid's callbacks would see.
std::unique_ptr<glscene::TGLExtrusionSolid> T3DLinkBeam_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    ComPtr<IPolylineEDO> poly = As<IPolylineEDO>(Edo);
    TWXPolyline axis;
    poly->GetAxis(axis);
    const double w = poly->GetWidth(), e = poly->GetOffset();
    Depth = PropNumber(Edo, PropCode::BeamDepth);
    auto solid = std::make_unique<TPolyLineSideEx3DEDO>();
    ComPtr<IObliqueElevIntf> ob;
    if (SubKindOf(Edo) == 1) {
        Axis = axis;
        // LinkBeamPoints measures segment ends against this copy in metres, while Setup below
        // still gets the unscaled axis.
        ScalePolyToMetres(Axis);
        StartTop = PropNumber(Edo, PropCode::LinkBeamStartTop);
        EndTop = PropNumber(Edo, PropCode::LinkBeamEndTop);
        solid->OnObliquePoints = [this](const TWXLine& Seg, TKObqPArray& Points) {
            LinkBeamPoints(Seg, Points);
        };
    } else {
        poly->GetOblique(ob);
        if (!ob) solid->OnObliquePoints = FlatPoints(solid->Axis, FloorTopMM());
    }
    solid->OnElevation = [this](bool IsTop, bool NotSegmentEnd, double Value) {
        return LinkBeamElevation(IsTop, NotSegmentEnd, Value);
    };
    solid->Setup(axis, ob, w, e);
    return solid;
}

double T3DLinkBeam_Factory::LinkBeamElevation(bool IsTop, bool, double Value) const {
    // With Value 3600, a given elevation of 3000 and Depth 500, the top is 600 and the bottom 100.
    const double top = Value - GivenElevationMM();
    return IsTop ? top : top - Depth;
}

void T3DLinkBeam_Factory::LinkBeamPoints(const TWXLine& Seg, TKObqPArray& Points) const {
    const double d0 = TCPolyLine2D::DistanceOfPoint(Axis, {Seg.StartX, Seg.StartY});
    const double d1 = TCPolyLine2D::DistanceOfPoint(Axis, {Seg.EndX, Seg.EndY});
    Points.assign(2, TKObqP{});
    // Only the sides facing into the segment are filled; the outer ValueBefore and ValueAfter stay
    // 0.
    Points[0].Dist = d0;
    Points[0].ValueAfter = TopAt(d0);
    Points[1].Dist = d1;
    Points[1].ValueBefore = TopAt(d1);
}

double T3DLinkBeam_Factory::TopAt(double Dist) const {
    if (StartTop == EndTop) return StartTop;
    const double l = TCPolyLine2D::Length(Axis);
    if (l <= 0) return StartTop;
    // Dist and l are both metres, so the tops stay millimetres: from 3000 to 3600 over 6 m, Dist 2
    // gives 3200.
    return StartTop + (EndTop - StartTop) * Dist / l;
}

void InitializeLinkBeam_3DFactory() {
    if (!FactoryTable[EntType::LinkBeam])
        RegisterFactory(EntType::LinkBeam, std::make_unique<T3DLinkBeam_Factory>());
}

} // namespace rebarscope
