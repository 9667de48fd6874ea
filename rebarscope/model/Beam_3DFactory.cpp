// Beams (entity type 15).
#include "rebarscope/model/Beam_3DFactory.h"

#include "rebarscope/geometry/Seg2D.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"
#include "rebarscope/model/PropValuesIntf.h"

namespace rebarscope {

std::unique_ptr<glscene::TGLExtrusionSolid> T3DBeam_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    ComPtr<IBeamEDO> beam = As<IBeamEDO>(Edo);
    TWXPolyline axis;
    beam->GetAxis(axis);
    const double w = beam->GetWidth(), e = beam->GetOffset();
    ComPtr<IObliqueElevIntf> ob;
    beam->GetOblique(ob);
    const uint8_t kind = SubKindOf(Edo);
    // Two kinds of body leave this method. Sub-kinds 1 and 2 need a section polygon and a straight
    // axis; the rest need neither and may follow an arc.
    if (kind == 1 || kind == 2) {
        // A section cannot be pushed round an arc: such a beam has no body.
        if (HasArcSegment(axis)) return nullptr;
        ComPtr<IPropValues> values;
        beam->GetPropValues(values);
        TWXPoly section;
        values->GetPoly(PropCode::BeamSectionPoly, section);
        auto solid = std::make_unique<TPolyLineBtmEx3DEDO>();
        // Without an oblique elevation the points come from the flat floor top instead.
        if (!ob) solid->OnObliquePoints = FlatPoints(solid->Axis, FloorTopMM());
        // GetHeight gives the depth in metres, whereas SetupWhole below takes the same property
        // undivided, in millimetres.
        solid->Setup(axis, section, ob, w, e, FloorInfo.GivenElevation, GetHeight(Edo));
        return solid;
    }
    ComPtr<IBeamSpans> spans;
    beam->GetSpans(spans);
    auto solid = std::make_unique<TPolyLineSideExBeamEDO>();
    solid->FlatTopMM = FloorTopMM();
    // No span list at all is a beam without spans: it is built whole.
    if (spans && spans->GetCount() > 0) {
        solid->SetupSpans(axis, spans, ob, w, e, GivenElevationMM());
    } else {
        // The beam has a single depth property, so the same value fills both depth arguments.
        const double h = PropNumber(Edo, PropCode::BeamDepth);
        solid->SetupWhole(axis, ob, w, e, GivenElevationMM(), h, h);
    }
    return solid;
}

double T3DBeam_Factory::GetHeight(const ComPtr<IEntDrawObj>& Edo) {
    return PropNumber(Edo, PropCode::BeamDepth) / 1000;
}

bool T3DBeam_Factory::HasArcSegment(const TWXPolyline& Axis) {
    // The axis is an open line: three vertices give the segments 0-1 and 1-2, and the last is not
    // joined to the first. Writing i + 1 < size keeps an empty axis from wrapping the unsigned
    // count.
    for (size_t i = 0; i + 1 < Axis.size(); ++i)
        if (TCSeg2D::LineFromVertices(Axis[i], Axis[i + 1]).Kind != ekLine) return true;
    return false;
}

void InitializeBeam_3DFactory() {
    // A slot that is already filled is left alone, so a repeated call does not replace the
    // builder.
    if (!FactoryTable[EntType::Beam]) RegisterFactory(EntType::Beam, std::make_unique<T3DBeam_Factory>());
}

} // namespace rebarscope
