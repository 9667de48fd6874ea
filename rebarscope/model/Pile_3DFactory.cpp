// Piles: the kind chooses the sub-builder; shape numbers come from the pile's shape text.
#include "rebarscope/model/Pile_3DFactory.h"

#include <cmath>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/CommonFactory.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLRevolutionSolid;
using glscene::TVector3;

namespace {

// How close to the origin, on both axes, an arc's first node must be to count as the pile's tip.
constexpr double ArcStartSnap = 1e-5; // metres

// The top elevation in metres, with the standard-floor offset of the builder passed in; the
// floor's own elevation is not part of it.
double PileTop(T3DFactory& F, const ComPtr<IEntDrawObj>& Edo) {
    return LenientPropFloat(Edo, PropCode::PileTop) / 1000 + F.GetStdFloorOffset();
}

TWPoint InsertPoint(const ComPtr<IEntDrawObj>& Edo) {
    TWPoint p;
    win32::As<ISectionEDO>(Edo)->GetInsertPoint(p);
    return p;
}

} // namespace

// The result has exactly Count entries, so callers may index up to Count - 1 without a check.
// Fields are counted from 1: "600;10000;500" read with Count 6 gives 600, 10000, 500, 0, 0, 0.
std::vector<double> PileShapeNumbers(const ComPtr<IEntDrawObj>& Edo, size_t Count) {
    std::string text;
    Edo->GetPropText(PropCode::PileParams, text);
    std::vector<double> p(Count);
    for (size_t i = 0; i < Count; ++i)
        p[i] = StrToFloatOrZero(ExtractField(text, ';', static_cast<int32_t>(i + 1)));
    return p;
}

// --- TPile_FactroyManager ---

SceneObjectPtr TPile_FactroyManager::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    // Cleared before the kind is read, so an unknown or unreadable kind does not leave the
    // previous pile's sub-builder in place.
    SubFactory.reset();
    std::string text;
    Edo->GetPropText(PropCode::PileKind, text);
    // The conversion is strict: a text such as "43.0" throws vcl::EConvertError, which passes on
    // to the caller, while an integer outside the listed kinds quietly gives null.
    switch (vcl::StrToInt(text)) {
    case PileKind::Rectangular:
        SubFactory = std::make_unique<TRectPile_Factory>();
        break;
    case PileKind::Circular:
        SubFactory = std::make_unique<TCirclePile_Factory>();
        break;
    case PileKind::BoredEnlarged:
        SubFactory = std::make_unique<TWellPile_Factory1>();
        break;
    case PileKind::BoredEnlarged2:
        SubFactory = std::make_unique<TWellPile_Factory2>();
        break;
    case PileKind::CircularArcTip:
        SubFactory = std::make_unique<TCirclePile_Factory2>();
        break;
    default:
        return nullptr;
    }
    SceneObjectPtr obj = SubFactory->CreateObject(Edo, Floor);
    if (obj) TagSceneObject(obj.get(), Edo, FloorInfo);
    return obj;
}

// --- the rectangular kind ---

// Not guarded and not moved to the floor's elevation: the pile hangs from its own top.
SceneObjectPtr TRectPile_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    std::unique_ptr<glscene::TGLExtrusionSolid> holder = NewSolid(Edo);
    if (!holder) return nullptr;
    const TWPoint at = InsertPoint(Edo);
    // Shaft and tip are children of the holder, so this one move places both. The holder's origin
    // is the centre of the pile's top.
    holder->Translate(at.X / 1000, at.Y / 1000, PileTop(*this, Edo));
    TagSceneObject(holder.get(), Edo, FloorInfo);
    GetHintText(Edo, holder->Hint);
    return holder;
}

std::unique_ptr<glscene::TGLExtrusionSolid> TRectPile_Factory::NewSolid(const ComPtr<IEntDrawObj>& Edo) {
    auto holder = std::make_unique<glscene::TGLExtrusionSolid>();
    const std::vector<double> p = PileShapeNumbers(Edo, 4);
    // The section sizes a and b are used only for shifts and are turned into metres here. The
    // lengths l and t stay in millimetres, as the common builders take them, and are divided only
    // in the shifts below.
    const double a = p[0] / 1000, b = p[1] / 1000, l = p[2], t = p[3];
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    TWXPoly section;
    values->GetPoly(PropCode::PileSectionPoly, section);
    std::unique_ptr<glscene::TGLExtrusionSolid> shaft = TCommonFactory::ExtrudePoly(section, l);
    // Centres the section on the insertion point and hangs the shaft below the holder's origin.
    // With 400 x 400 and a length of 8000 the shift is (-0.2, -0.2, -8), so the shaft spans -8 to
    // 0.
    shaft->Translate(-a / 2, -b / 2, -l / 1000);
    std::unique_ptr<T3DPrism> tip = TCommonFactory::MakePrism(&section, nullptr, t);
    // The tip is shifted by both lengths so that it ends where the shaft begins: with l = 8000 and
    // t = 500 it spans -8.5 to -8.
    tip->Translate(-a / 2, -b / 2, -(l + t) / 1000);
    holder->AddChild(std::move(shaft));
    holder->AddChild(std::move(tip));
    return holder;
}

// --- the circular kinds ---

void TCirclePile_Factory::BuildProfile(const ComPtr<IEntDrawObj>& Edo, TGLRevolutionSolid& Solid) {
    // Six numbers are read for every circular kind because the enlarged-base profiles index up to
    // P[5]; the kinds with three numbers ignore the rest. AddProfile is virtual, so each kind
    // supplies its own nodes here.
    AddProfile(PileShapeNumbers(Edo, 6), Solid);
    const TWPoint at = InsertPoint(Edo);
    Solid.Translate(at.X / 1000, at.Y / 1000, 0);
}

void TCirclePile_Factory::AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo&,
                                      TGLRevolutionSolid& Solid) {
    // The profile starts at the tip, so the body is lowered by its whole length to bring its top
    // to PileTop. This needs PileLength, so BuildProfile must have run before. The elevation is
    // subtracted to cancel the one the base builder adds: top -1.5, length 10.5 and elevation 3
    // give -15 here and a tip at -12 in the end.
    Solid.Translate(0, 0, PileTop(*this, Edo) - PileLength - GetElevation());
}

// The numbers 600;10000;500 give (0, 0), (0.3, 0.5), (0.3, 10.5), (0, 10.5). The first and last
// nodes lie on the axis, which closes the body at both ends.
void TCirclePile_Factory::AddProfile(const std::vector<double>& P, TGLRevolutionSolid& Solid) {
    const double d = P[0] / 1000, l = P[1] / 1000, t = P[2] / 1000;
    Solid.Nodes.AddNode(0, 0, 0);
    Solid.Nodes.AddNode(d / 2, t, 0);
    Solid.Nodes.AddNode(d / 2, t + l, 0);
    Solid.Nodes.AddNode(0, t + l, 0);
    PileLength = l + t;
}

// Heights add up from the tip, so the numbers are used from last to first. With
// 800;1400;8000;400;600;300 the nodes are (0, 0), (0.7, 0.3), (0.7, 0.9), (0.4, 1.3), (0.4, 9.3),
// (0, 9.3).
void TWellPile_Factory1::AddProfile(const std::vector<double>& P, TGLRevolutionSolid& Solid) {
    const double d1 = P[0] / 1000, d2 = P[1] / 1000, l1 = P[2] / 1000, l2 = P[3] / 1000, l3 = P[4] / 1000,
                 l4 = P[5] / 1000;
    Solid.Nodes.AddNode(0, 0, 0);
    Solid.Nodes.AddNode(d2 / 2, l4, 0);
    Solid.Nodes.AddNode(d2 / 2, l4 + l3, 0);
    Solid.Nodes.AddNode(d1 / 2, l4 + l3 + l2, 0);
    Solid.Nodes.AddNode(d1 / 2, l4 + l3 + l2 + l1, 0);
    Solid.Nodes.AddNode(0, l4 + l3 + l2 + l1, 0);
    PileLength = l1 + l2 + l3 + l4;
}

void TWellPile_Factory2::AddProfile(const std::vector<double>& P, TGLRevolutionSolid& Solid) {
    const double d1 = P[0] / 1000, d2 = P[1] / 1000, l1 = P[2] / 1000, l2 = P[3] / 1000, l3 = P[4] / 1000,
                 l4 = P[5] / 1000;
    Solid.Nodes.AddNode(0, 0, 0);
    // This second node at height 0 makes the bottom flat; from it the base widens to d2 over the
    // height l4. With 800;1400 and l4 = 300 it runs from (0.4, 0) to (0.7, 0.3).
    Solid.Nodes.AddNode(d1 / 2, 0, 0);
    Solid.Nodes.AddNode(d2 / 2, l4, 0);
    Solid.Nodes.AddNode(d2 / 2, l4 + l3, 0);
    Solid.Nodes.AddNode(d1 / 2, l4 + l3 + l2, 0);
    Solid.Nodes.AddNode(d1 / 2, l4 + l3 + l2 + l1, 0);
    Solid.Nodes.AddNode(0, l4 + l3 + l2 + l1, 0);
    PileLength = l1 + l2 + l3 + l4;
}

void TCirclePile_Factory2::AddProfile(const std::vector<double>& P, TGLRevolutionSolid& Solid) {
    const double d = P[0], l = P[1], t = P[2]; // millimetres
    Solid.Nodes.AddNode(0, 0, 0);
    // The arc of radius d / 2 runs from the tip to the shaft's edge at height t. It is a quarter
    // circle when t equals d / 2, as with 600;10000;300. The line is given in millimetres; the
    // resulting radius and centre are in metres.
    const TArcParams a = LineToArcParams(WXLine(0, 0, d / 2, t, d / 2, ekMinorArcCCW));
    glscene::TGLNodes arc;
    // Five times the arc's own step count gives the tip a finer outline.
    arc.AddXYArc(a.Radius, a.Radius, a.StartAngle, a.StopAngle, 5 * a.Steps,
                 TVector3{a.Center[0], a.Center[1], a.Center[2]});
    const std::vector<TVector3>& items = arc.Items();
    // The profile must climb from the tip to the shaft. If the arc's first node is not at the
    // origin, the nodes are added from last to first. The arc's end at the tip repeats the (0, 0)
    // node added above.
    const bool forward = !items.empty() && std::abs(items.front().X) <= ArcStartSnap &&
                         std::abs(items.front().Y) <= ArcStartSnap;
    if (forward)
        for (const TVector3& n : items)
            Solid.Nodes.AddNode(n);
    else
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            Solid.Nodes.AddNode(*it);
    // Dividing by 2000 halves the diameter and turns it into metres at once: 600 gives 0.3.
    Solid.Nodes.AddNode(d / 2000, (t + l) / 1000, 0);
    Solid.Nodes.AddNode(0, (t + l) / 1000, 0);
    PileLength = (l + t) / 1000;
}

void InitializePile_3DFactory() {
    if (!FactoryTable[EntType::Pile])
        RegisterFactory(EntType::Pile, std::make_unique<TPile_FactroyManager>());
}

} // namespace rebarscope
