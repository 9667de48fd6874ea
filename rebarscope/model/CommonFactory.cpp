// Shared builder routines.
#include "rebarscope/model/CommonFactory.h"

#include "rebarscope/model/Factory3D.h"

namespace rebarscope {

void TCommonFactory::BuildStripContour(const TWXLine& Seg, glscene::TGLExtrusionSolid& Solid, double Width,
                                       double Offset) {
    // The extrusion builders' own section of an edge: one ring for the walls, their openings and the
    // strip footings alike, the offset applied to arcs as to straight edges.
    T3DExtend_Factory().BuildSectionFromSeg(Seg, Solid, Width, Offset);
}

std::unique_ptr<glscene::TGLExtrusionSolid> TCommonFactory::ExtrudePoly(const TWXPoly& Poly, double Height) {
    auto solid = std::make_unique<glscene::TGLExtrusionSolid>();
    solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
    PolyToContour(Poly, *solid);
    solid->SetHeight(Height / 1000);
    return solid;
}

std::unique_ptr<T3DPrism> TCommonFactory::MakePrism(const TWXPoly* First, const TWXPoly* Second,
                                                    double Height) {
    auto prism = std::make_unique<T3DPrism>();
    prism->Parts |= glscene::espStartPolygon | glscene::espStopPolygon;
    prism->Height = Height / 1000;
    if (First) prism->AddPolygon(*First);
    if (Second) prism->AddPolygon(*Second);
    prism->Build();
    return prism;
}

} // namespace rebarscope
