// Grid axes as line strips: a straight axis through its two ends, an arc axis as a spline through the arc
// generator's nodes.
#include "rebarscope/model/AxisFactory3D.h"

#include "platform/glscene/GLGeomObjects.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLLines;
using glscene::TVector3;

namespace {
constexpr int32_t AxisColor = 255; // red, as a Windows colour value
} // namespace

SceneObjectPtr T3DAxis_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo&) {
    ComPtr<ILineEDO> line = win32::As<ILineEDO>(Edo);
    TWXLine seg;
    line->GetSeg(seg);
    auto strip = std::make_unique<TGLLines>();
    try {
        const uint8_t kind = seg.Kind;
        if (kind == ekLine) {
            strip->Nodes.AddNode(seg.StartX / 1000, seg.StartY / 1000, 0);
            strip->Nodes.AddNode(seg.EndX / 1000, seg.EndY / 1000, 0);
        } else if (kind != ekCircle) {
            // An axis is drawn with one arc node per step; the spline rounds it off between them.
            strip->SetSplineMode(glscene::lsmCubicSpline);
            const TArcParams p = LineToArcParams(seg);
            strip->Nodes.AddXYArc(p.Radius, p.Radius, p.StartAngle, p.StopAngle, p.Steps,
                                  TVector3{p.Center[0], p.Center[1], p.Center[2]});
        }
        const double width = line->GetWidth();
        if (width != 0) strip->LineWidth = static_cast<float>(width);
        strip->LineColor = glscene::ColorFromWin(AxisColor);
        strip->SetNodesAspect(glscene::lnaInvisible);
    } catch (const std::exception&) {
        return nullptr;
    }
    GetHintText(Edo, strip->Hint);
    return strip;
}

void InitializeAxisFactory3D() {
    if (!FactoryTable[EntType::Axis]) RegisterFactory(EntType::Axis, std::make_unique<T3DAxis_Factory>());
}

} // namespace rebarscope
