// Isolated footings: parameter texts, the parametric shapes' parts and the placing of the footing's group.
#include "rebarscope/model/IFD_3DFactory.h"

#include <numbers>

#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/CommonFactory.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {

using glscene::TGLBaseSceneObject;
using glscene::TGLExtrusionSolid;

namespace {

// Sub-kinds that CreateObject tells apart; a value other than these two takes its outline from the
// footing's own property.
constexpr uint8_t Parametric = 1;
constexpr uint8_t ByFace = 3;

// The part stands at Z; Z moves to its top.
void Stack(TGLBaseSceneObject& Group, std::unique_ptr<TGLBaseSceneObject> Part, double Height, double& Z) {
    // Z is read here before it grows, so each part lands on the top of the one before; the order
    // of calls is the order from the ground up.
    Part->Translate(0, 0, Z);
    Z += Height;
    Group.AddChild(std::move(Part));
}

} // namespace

// Centred on the origin so that stacked parts share one axis and the group can be turned about it:
// W 2000 and L 1000 give corners from (-1000, -500) to (1000, 500).
TWXPoly MakeCenteredRect(double W, double L) {
    TWXPoly r = {WXPoint(0, 0, 0, 0), WXPoint(W, 0, 0, 0), WXPoint(W, L, 0, 0), WXPoint(0, L, 0, 0)};
    TCSeg2DSet::Translate(r, -W / 2, -L / 2);
    return r;
}

// --- T3DIFDParam ---

void T3DIFDParam::Parse(const std::string& Text) {
    Params.clear();
    std::string rest = Text;
    // With a closing separator on the last field the loop needs no special case: "2000;1500"
    // becomes "2000;1500;" and gives two values. An empty text becomes ";" and still gives one
    // value.
    if (rest.empty() || rest.back() != ';') rest += ';';
    for (size_t at = rest.find(';'); at != std::string::npos; at = rest.find(';')) {
        Params.push_back(StrToIntOrZero(rest.substr(0, at)));
        rest.erase(0, at + 1);
    }
}

// A shape that does not override this adds no part and leaves Z as it was.
void T3DIFDParam::MakeParts(TGLBaseSceneObject&, double&) const {}

void T3DIFDParam::Block(TGLBaseSceneObject& Group, double& Z, double W, double L, double H) {
    std::unique_ptr<TGLExtrusionSolid> block = TCommonFactory::ExtrudePoly(MakeCenteredRect(W, L), H);
    // Read before the block is handed over, and from the solid rather than from H, so that Z
    // advances in the solid's own unit.
    const double height = block->Height();
    Stack(Group, std::move(block), height, Z);
}

void T3DIFDParam::Frustum(TGLBaseSceneObject& Group, double& Z, double W1, double L1, double W2, double L2,
                          double H) {
    // W1 and L1 size the foot, W2 and L2 the head; MakePrism takes the head first.
    const TWXPoly head = MakeCenteredRect(W2, L2), foot = MakeCenteredRect(W1, L1);
    std::unique_ptr<T3DPrism> frustum = TCommonFactory::MakePrism(&head, &foot, H);
    const double height = frustum->Height;
    Stack(Group, std::move(frustum), height, Z);
}

// Gives null for a number not listed; CreateObject then adds no part but still places and returns
// the group.
std::unique_ptr<T3DIFDParam> T3DIFDParam::ForShape(int32_t Shape) {
    switch (Shape) {
    case 1:
        return std::make_unique<T3DIFDParamForPrism>();
    case 2:
        return std::make_unique<T3DIFDParamForCup>();
    case 3:
        return std::make_unique<T3DIFDParamFor3Stairs>();
    case 4:
        return std::make_unique<T3DIFDParamFor3StairsWithCup>();
    case 5:
        return std::make_unique<T3DIFDParamFor2StairsWithGradient>();
    case 24:
        return std::make_unique<T3DIFDParamForPrismWithColumn>();
    default:
        return nullptr;
    }
}

void T3DIFDParamForPrism::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    // The text "3000;2000;600;500;300;200" gives a 3000 by 2000 block 300 high, then a frustum
    // narrowing to 600 by 500 over 200.
    Block(G, Z, P(0), P(1), P(4));
    Frustum(G, Z, P(0), P(1), P(2), P(3), P(5));
}

void T3DIFDParamForCup::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    // The heights start at index 8; values 4 to 7 are not used for these parts.
    Block(G, Z, P(0), P(1), P(8));
    Frustum(G, Z, P(0), P(1), P(2), P(3), P(9));
    Block(G, Z, P(2), P(3), P(10));
}

// Each pair of this shape gives Y first and X second.
void T3DIFDParamFor3Stairs::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    Block(G, Z, P(1), P(0), P(6));
    Block(G, Z, P(3), P(2), P(7));
    Block(G, Z, P(5), P(4), P(8));
}

void T3DIFDParamFor3StairsWithCup::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    Block(G, Z, P(0), P(1), P(11));
    Block(G, Z, P(2), P(3), P(12));
    Block(G, Z, P(4), P(5), P(13));
}

void T3DIFDParamFor2StairsWithGradient::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    // The frustum starts from its own pair, P(2) and P(3), not from the block's size, so a smaller
    // foot leaves a step around it.
    Block(G, Z, P(0), P(1), P(6));
    Frustum(G, Z, P(2), P(3), P(4), P(5), P(7));
}

void T3DIFDParamForPrismWithColumn::MakeParts(TGLBaseSceneObject& G, double& Z) const {
    Block(G, Z, P(0), P(1), P(4));
    Frustum(G, Z, P(0), P(1), P(2), P(3), P(5));
    Block(G, Z, P(2), P(3), P(6));
}

// --- T3DIFD_Factory ---

SceneObjectPtr T3DIFD_Factory::CreateObject(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo& Floor) {
    FloorInfo = Floor;
    auto group = std::make_unique<glscene::TGLDummyCube>();
    double z = 0;
    try {
        ComPtr<IPropValues> values;
        Edo->GetPropValues(values);
        const uint8_t subKind = SubKindOf(Edo);
        if (subKind == Parametric) {
            std::string text;
            values->GetText(PropCode::IsolatedFootingParamsText, text);
            if (std::unique_ptr<T3DIFDParam> param =
                    T3DIFDParam::ForShape(values->GetInteger(PropCode::IsolatedFootingShapeInteger))) {
                param->Parse(text);
                param->MakeParts(*group, z);
            }
        } else {
            auto solid = std::make_unique<TGLExtrusionSolid>();
            solid->SetParts(solid->Parts() | glscene::espStartPolygon | glscene::espStopPolygon);
            const double height = values->GetFloat(PropCode::IsolatedFootingHeightFloat) / 1000;
            TWXPoly poly;
            if (subKind == ByFace) {
                // The face outline stays at its plan coordinates, which is why AfterCreate sets
                // only the height for a face.
                win32::As<IFaceEDO>(Edo)->GetOutline(poly);
            } else {
                values->GetPoly(PropCode::IsolatedFootingOutlinePoly, poly);
                TWRect box;
                TCSeg2DSet::GetBoundRect(poly, box);
                // The outline is brought to the origin because AfterCreate moves the group to the
                // section's centre; left in place, it would be shifted twice. A box from (1000,
                // 500) to (3000, 1500) moves by (-2000, -1000).
                TCSeg2DSet::MovePoly(poly, RectCenter(box), WPoint(0, 0));
            }
            BuildContour(poly, *solid);
            solid->SetHeight(height);
            GetHintText(Edo, solid->Hint);
            Stack(*group, std::move(solid), height, z);
        }
        AfterCreate(Edo, Floor, *group);
    } catch (const std::exception&) {
        // A failure while reading, building or placing drops the whole footing, including parts
        // already stacked, instead of returning half of it.
        return nullptr;
    }
    GetHintText(Edo, group->Hint);
    return group;
}

void T3DIFD_Factory::AfterCreate(const ComPtr<IEntDrawObj>& Edo, const T3DFloorInfo&,
                                 TGLBaseSceneObject& Group) {
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    // The floor flag wins over the footing's own bottom value, which is read only when the flag is
    // off.
    const double bottom = values->GetBoolean(PropCode::IsolatedFootingAtFloorBool)
                              ? GetElevation()
                              : LenientPropFloat(Edo, PropCode::IsolatedFootingBottom) / 1000;
    ComPtr<ISectionEDO> section;
    ComPtr<IFaceEDO> face;
    // The section is tried first, so an object offering both interfaces is placed as a section;
    // one offering neither leaves the group where it was built.
    if (win32::Supports(Edo, section)) {
        TWXPoly poly;
        section->GetOutline(poly);
        TWRect box;
        TCSeg2DSet::GetBoundRect(poly, box);
        const TWPoint centre = RectCenter(box);
        // The angle goes from radians to degrees with its sign turned: pi / 2 becomes -90. The
        // parts are centred on the group's origin, so the footing turns about its own middle.
        Group.Roll(-section->GetAngle() * 180 / std::numbers::pi);
        Group.Translate(centre.X / 1000, centre.Y / 1000, bottom);
    } else if (win32::Supports(Edo, face)) {
        Group.Position.Z = bottom;
    }
}

void InitializeIFD_3DFactory() {
    // A builder already in the table is kept, so calling this again changes nothing.
    if (!FactoryTable[EntType::IsolatedFooting])
        RegisterFactory(EntType::IsolatedFooting, std::make_unique<T3DIFD_Factory>());
}

} // namespace rebarscope
