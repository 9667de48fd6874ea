// The light settings dialog.
#include "rebarscope/viewer/LightSettingFrm.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/SysUtils.h"
#include "rebarscope/viewer/FormLayout.h"

namespace rebarscope {

// Builds a modal dialog that edits a light in place in Light and draws its helpers straight into
// the main scene. The constructor creates the controls, a small separate scene for the direction
// and a preview that borrows the main scene's first camera, then saves that camera's state. The
// caller fills Light before showing an existing light; FormShow then fixes Radius, which sizes the
// sphere and the marker and is the base for picking. Mouse and control handlers write each edit to
// Light at once, so OK only validates. BeforeDestruction puts the camera back and takes the
// helpers out of the scene, which outlives the dialog.
TLightSetForm* LightSetForm = nullptr;
// The order is part of the data: the list index is stored as LightType, and cbTypeChange tests for
// index 2 to offer a direction. Reordering the names would change the meaning of lights already
// stored.
const char* const LightTypeNames[3] = {"点光源", "整体光源", "平行光源"};

namespace {

using glscene::TVector3;

vcl::TLabel* TitleLabel(vcl::TWinControl* Parent, int32_t Left, int32_t Top, const std::string& Text) {
    auto* l = Place<vcl::TLabel>(Parent, Left, Top, 72, 12);
    l->SetCaption(Text);
    return l;
}

TVector3 PointOf(const std::string& Text) {
    TPoint3 p;
    TextToPoint(Text, p);
    return {p[0], p[1], p[2]};
}

// The coordinates narrow from double to float here, so a position or direction read back from
// Light has single precision only.
std::string TextOf(const TVector3& V) {
    return PointToText({static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z)});
}

glscene::TColorVector ColourOf(int32_t Colour) {
    return glscene::ResolveColor(Colour);
}

const char* const HelpText = "滚动条说明：\r\n"
                             "    右面是整个场景的缩略图。有\r\n"
                             "一个滚动条可以用来调节光源位置\r\n"
                             "半径的大小。\r\n"
                             "鼠标操作说明：\r\n"
                             "    用鼠标左键可以旋转整个建筑\r\n"
                             "物。按住Ctrl键在光源球体上点\r\n"
                             "击，选择光源位置。";

} // namespace

TLightSetForm::TLightSetForm(vcl::TComponent* AOwner, double ABuildingHeight, T3DContainer* AContainer,
                             bool AIsNew)
    : vcl::TForm(AOwner), IsNew(AIsNew), Container(AContainer), BuildingHeight(ABuildingHeight) {
    SetCaption("光源信息");
    Position = vcl::TPosition::poScreenCenter;
    BorderIcons = {vcl::biSystemMenu};
    SetBounds(0, 0, 741, 459);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    plLeft = Place<vcl::TPanel>(this, 0, 0, 265, ClientHeight());
    plLeft->SetAlign(vcl::alLeft);
    plRight = Place<vcl::TPanel>(this, 265, 0, ClientWidth() - 265, ClientHeight());
    plRight->SetAlign(vcl::alClient);

    Label1 = Place<vcl::TLabel>(plLeft, 12, 8, 240, 124);
    Label1->AutoSize = false;
    Label1->WordWrap = true;

    gbBase = Place<vcl::TPanel>(plLeft, 8, 138, 249, 80);
    gbBase->BevelOuter = vcl::TPanelBevel::bvLowered;
    TitleLabel(gbBase, 8, 6, "基本信息");
    lbName = TitleLabel(gbBase, 8, 28, "光源名称：");
    edtName = Place<vcl::TEdit>(gbBase, 80, 24, 160, 20);
    lbColor = TitleLabel(gbBase, 8, 54, "光源颜色：");
    edtColor = Place<vcl::TEdit>(gbBase, 80, 50, 130, 20);
    // Read-only because the box serves as a swatch: its background shows the colour, and
    // btColorClick is the way to change it.
    edtColor->ReadOnly = true;
    btColor = Place<vcl::TButton>(gbBase, 214, 50, 26, 20);
    btColor->SetCaption("...");

    gbType = Place<vcl::TPanel>(plLeft, 8, 226, 249, 96);
    gbType->BevelOuter = vcl::TPanelBevel::bvLowered;
    TitleLabel(gbType, 8, 6, "类型与方位");
    lbType = TitleLabel(gbType, 8, 30, "光源类型：");
    cbType = Place<vcl::TComboBox>(gbType, 80, 26, 160, 20);
    cbType->Style = vcl::TComboBoxStyle::csDropDownList;
    rbPosition = Place<vcl::TRadioButton>(gbType, 8, 54, 120, 17);
    rbPosition->SetCaption("设置光源位置");
    rbDirection = Place<vcl::TRadioButton>(gbType, 8, 74, 120, 17);
    rbDirection->SetCaption("设置光源方向");

    btOk = Place<vcl::TButton>(plLeft, 60, ClientHeight() - 40, 75, 25);
    // No ModalResult is set on this button, unlike on Cancel, because btOkClick must check the
    // input before the dialog may close.
    btOk->SetCaption("确定");
    btOk->Default = true;
    btCancel = Place<vcl::TButton>(plLeft, 150, ClientHeight() - 40, 75, 25);
    btCancel->SetCaption("取消");
    btCancel->Cancel = true;
    btCancel->ModalResult = vcl::mrCancel;

    nbPosAndDirect = Place<vcl::TNotebook>(plRight, 0, 0, plRight->ClientWidth(), plRight->ClientHeight());
    nbPosAndDirect->SetAlign(vcl::alClient);
    // The page names are the keys that SetActivePage uses in the handlers, so a renamed page must
    // be renamed there as well.
    vcl::TPage* position = nbPosAndDirect->AddPage("Position");
    vcl::TPage* direction = nbPosAndDirect->AddPage("Direction");
    tbSphereScale =
        Place<vcl::TTrackBar>(position, position->ClientWidth() - 34, 0, 34, position->ClientHeight());
    tbSphereScale->SetAlign(vcl::alRight);
    tbSphereScale->Orientation = vcl::TTrackBarOrientation::trVertical;
    tbSphereScale->SetRange(-50, 50);
    tbSphereScale->Frequency = 2;
    plView = Place<vcl::TPanel>(position, 0, 0, position->ClientWidth() - 34, position->ClientHeight());
    plView->SetAlign(vcl::alClient);
    plView->BevelOuter = vcl::TPanelBevel::bvNone;

    // The direction page's own small scene: a double-headed arrow seen by a camera that orbits it.
    glsDirection = std::make_unique<glscene::TGLScene>();
    glArrow = glsDirection->Objects()->AddNewChild<glscene::TGLArrowLine>();
    glArrow->SetBottomRadius(0.1);
    glArrow->SetTopRadius(0.1);
    glArrow->SetHeight(1);
    glArrow->SetSlices(20);
    glArrow->SetParts(glscene::alLine | glscene::alTopArrow | glscene::alBottomArrow);
    glArrow->SetTopArrowHeadHeight(0.5);
    glArrow->SetTopArrowHeadRadius(0.2);
    glArrow->SetBottomArrowHeadHeight(0.5);
    glArrow->SetBottomArrowHeadRadius(0.2);
    glArrow->Direction = {0, 1, 0};
    glArrow->Up = {0, 0, -1};
    glArrow->EditMaterial()->FrontProperties.Emission = {0.196f, 0.196f, 0.8f, 1};
    glCamera = glsDirection->Cameras()->AddNewChild<glscene::TGLCamera>();
    glCamera->DepthOfView = 100;
    glCamera->FocalLength = 50;
    glCamera->SetTargetObject(glArrow);
    // The starting distance is the length of (3, 0, 3), about 4.24. rbDirectionClick turns the
    // camera to another side but keeps whatever length Position has by then.
    glCamera->Position = {3, 0, 3};
    glsvSetDirection =
        Place<glscene::TGLSceneViewer>(direction, 0, 0, direction->ClientWidth(), direction->ClientHeight());
    glsvSetDirection->SetAlign(vcl::alClient);
    glsvSetDirection->SetCamera(glCamera);

    // The preview: a viewport of its own collection on plView, showing the main viewport's camera.
    Viewers = std::make_unique<TEdo3DViewers>(plView);
    Viewport = Viewers->AddViewer();
    Viewers->SetActiveViewer(Viewport);
    Viewport->SetAlign(vcl::alClient);
    if (TSmartCamera* shared = SharedCamera()) Viewport->ShareCamera(shared);
    Viewport->SetMode(vmRotateFree);
    // Saved before anything in the dialog can move the camera, since the preview orbits the very
    // camera the main viewport uses. BeforeDestruction writes these values back.
    if (Viewport->Camera) {
        SavedPosition = Viewport->Camera->Position;
        SavedUp = Viewport->Camera->Up;
        SavedDirection = Viewport->Camera->Direction;
        SavedSceneScale = Viewport->Camera->SceneScale;
    }
    // Takes the first light source among the root's direct children as the preview's default
    // light; lights nested deeper are not searched.
    if (Container && Container->Scene) {
        glscene::TGLBaseSceneObject* root = Container->Scene->Objects();
        for (int32_t i = 0; i < root->Count(); ++i)
            if (auto* light = dynamic_cast<glscene::TGLLightSource*>(root->Children(i))) {
                Viewport->SetDefaultLight(light);
                break;
            }
    }

    // Handlers are connected only after the controls, the preview and the small scene exist, so
    // setting up the controls above, such as the track bar's range, cannot run a handler on
    // half-built state.
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    tbSphereScale->OnChange = [this](vcl::TObject* s) { tbSphereScaleChange(s); };
    btColor->OnClick = [this](vcl::TObject* s) { btColorClick(s); };
    cbType->OnChange = [this](vcl::TObject* s) { cbTypeChange(s); };
    btOk->OnClick = [this](vcl::TObject* s) { btOkClick(s); };
    edtName->OnChange = [this](vcl::TObject* s) { edtNameChange(s); };
    glsvSetDirection->OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int32_t x, int32_t y) {
        glsvSetDirectionMouseMove(s, sh, x, y);
    };
    rbPosition->OnClick = [this](vcl::TObject* s) { rbPositionClick(s); };
    rbDirection->OnClick = [this](vcl::TObject* s) { rbDirectionClick(s); };
    // Called by hand once the caption and the pages it changes are in place. Light is not filled
    // yet at this point, so whatever depends on its values waits for FormShow.
    FormCreate(this);
    LightSetForm = this;
}

TLightSetForm::~TLightSetForm() {
    // Clears the global only if it still points here, so destroying an older dialog does not wipe
    // the pointer to a newer one.
    if (LightSetForm == this) LightSetForm = nullptr;
}

// FTornDown makes the cleanup run once even if this is called again; the inherited call runs each
// time. The work is done here rather than in the destructor because the form's components must
// still exist.
void TLightSetForm::BeforeDestruction() {
    if (!FTornDown) {
        FTornDown = true;
        // The shared camera as it was: orbiting in the preview turns its up and direction as well.
        if (TSmartCamera* camera = SharedCamera()) {
            camera->SceneScale = SavedSceneScale;
            camera->Position = SavedPosition;
            camera->Up = SavedUp;
            camera->Direction = SavedDirection;
        }
        // The arrow goes before the marker because it is the marker's child: FreeArrow reads
        // Arrow->Parent(), which must still be alive.
        FreeArrow();
        FreeSphere();
        if (Marker) {
            if (Marker->Parent()) Marker->Parent()->Remove(Marker);
            delete Marker;
            Marker = nullptr;
        }
        // Before the form frees its components: the preview viewport is plView's.
        Viewers.reset();
        Viewport = nullptr;
        // glsDirection is a member and so is destroyed before the TForm base. The viewer has to
        // let go of glCamera while that camera still exists.
        glsvSetDirection->SetCamera(nullptr);
    }
    vcl::TForm::BeforeDestruction();
}

// Looks the camera up afresh on each call instead of caching it. Null means no container, no
// scene, no cameras, or a first camera of another class, so callers test the result.
TSmartCamera* TLightSetForm::SharedCamera() const {
    if (!Container || !Container->Scene || Container->Scene->Cameras()->Count() == 0) return nullptr;
    return dynamic_cast<TSmartCamera*>(Container->Scene->Cameras()->Children(0));
}

TVector3 TLightSetForm::TargetPosition() const {
    TSmartCamera* camera = SharedCamera();
    glscene::TGLBaseSceneObject* target = camera ? camera->TargetObject() : nullptr;
    return target ? target->AbsolutePosition() : TVector3{};
}

void TLightSetForm::FormCreate(vcl::TObject*) {
    // Puts the mode in front of the caption set by the constructor, so 光源信息 becomes 新建光源信息 for a
    // new light. A second call would add the prefix twice.
    SetCaption(std::string(IsNew ? "新建" : "编辑") + Caption());
    Label1->SetCaption(HelpText);
    nbPosAndDirect->SetActivePage("Position");
}

void TLightSetForm::FormShow(vcl::TObject*) {
    if (!IsNew) {
        edtName->SetText(Light.LightDisplayName);
        edtColor->SetColor(Light.LightColor);
    }
    TWRect box;
    if (Container) Container->GetExtent(Viewport->Width(), Viewport->Height(), box);
    Viewport->SetExtent(box);
    // At least a metre each: an empty model has no extent and no height, and the scale below divides by it.
    const double h = std::max(1.0, std::hypot(box.MaxX - box.MinX, box.MaxY - box.MinY) / 2 / 1000);
    // h is half the diagonal of the extent, scaled down by 1000: a box of 6000 by 8000 gives 10000
    // / 2 / 1000 = 5. With a BuildingHeight of 12, Radius becomes 12.
    Radius = std::max({BuildingHeight, h, 1.0});
    const TVector3 target = TargetPosition();
    // An existing light may lie farther out than the building needs. The sphere grows to reach it,
    // so a light 20 from the target raises a Radius of 12 to 20.
    if (!IsNew) Radius = std::max(Radius, glscene::Length(PointOf(Light.LightPosition) - target));
    Sphere = MakeSphere(target, Radius);
    if (TSmartCamera* camera = SharedCamera()) {
        SavedSceneScale = camera->SceneScale;
        // Shrinks the view by the ratio of the building's half diagonal to the sphere: with h = 5
        // and Radius = 12 the scale is multiplied by 5/12. Radius is at least h, so this never
        // enlarges the view.
        camera->SceneScale = SavedSceneScale * h / Radius;
        const TVector3 offset = camera->AbsolutePosition() - target;
        const double distance = glscene::Length(offset);
        if (distance < Radius) {
            // Just outside the sphere, along the way it looks.
            const TVector3 way = distance > 0 ? offset * (1 / distance) : TVector3{0, 0, 1};
            // Pushes the camera out to 1.5 beyond the sphere: at distance 5 with Radius 12 it
            // moves 8.5, to 13.5. A camera exactly on the target has no direction to follow, so it
            // moves along Z.
            camera->Position += way * (Radius - distance + 1.5);
        }
    }
    Viewport->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int32_t x,
                                   int32_t y) { ViewportMouseDown(s, b, sh, x, y); };
    // Must come after Radius is final, because the marker takes its size from it, and before
    // cbTypeChange, which hangs the direction arrow on the marker.
    if (!IsNew) PlaceMarker(PointOf(Light.LightPosition));
    cbType->Items()->Clear();
    for (const char* name : LightTypeNames)
        cbType->Items()->Add(name);
    cbType->SetItemIndex(IsNew ? 0 : Light.LightType);
    // Called directly so that the radio buttons, the active page and the arrow match the initial
    // type from the start.
    cbTypeChange(cbType);
    Redraw();
}

// Ownership stays with this method until AddChild succeeds; an exception on the way deletes the
// solid and yields null. FreeSphere accepts null, so a failed sphere leaves the dialog usable.
glscene::TGLRevolutionSolid* TLightSetForm::MakeSphere(const TVector3& C, double R) {
    if (!Container || !Container->Scene) return nullptr;
    auto* sphere = new glscene::TGLRevolutionSolid();
    try {
        sphere->Up = {0, 0, 1};
        sphere->Direction = {0, -1, 0};
        sphere->SetParts(glscene::rspOutside | glscene::rspInside | glscene::rspStartPolygon |
                         glscene::rspStopPolygon);
        sphere->SetSlices(100);
        sphere->SetNormalDirection(glscene::ndOutside);
        sphere->SetStartAngle(0);
        sphere->SetStopAngle(360);
        // A half circle from the south pole to the north pole, turned about the solid's axis.
        for (int32_t k = 0; k <= 90; ++k) {
            const double a = (-90.0 + 2.0 * k) * M_PI / 180;
            sphere->Nodes.AddNode({R * std::cos(a), R * std::sin(a), 0});
        }
        sphere->Position = C;
        {
            auto material = sphere->EditMaterial();
            material->BlendingMode = glscene::bmTransparency;
            // Both faces get the same low alpha of 0.1, so the building shows through whether the
            // sphere is seen from outside or inside.
            for (glscene::TGLFaceProperties* f : {&material->FrontProperties, &material->BackProperties}) {
                f->Ambient = {0.2f, 0.2f, 0.2f, 0.1f};
                f->Diffuse = {0.8f, 0.8f, 0.8f, 0.1f};
                f->Specular = {0, 0, 0, 0.1f};
                f->Emission = {0, 0, 0, 0.1f};
            }
        }
        Container->Scene->Objects()->AddChild(sphere);
        return sphere;
    } catch (...) {
        delete sphere;
        return nullptr;
    }
}

void TLightSetForm::FreeSphere() {
    if (!Sphere) return;
    // Detached from its parent before deletion, so the main scene is not left with a pointer to a
    // freed object.
    if (Sphere->Parent()) Sphere->Parent()->Remove(Sphere);
    delete Sphere;
    Sphere = nullptr;
}

void TLightSetForm::FreeArrow() {
    if (!Arrow) return;
    if (Arrow->Parent()) Arrow->Parent()->Remove(Arrow);
    delete Arrow;
    Arrow = nullptr;
}

void TLightSetForm::Redraw() {
    if (Viewport) Viewport->Invalidate();
}

void TLightSetForm::tbSphereScaleChange(vcl::TObject*) {
    // A sphere that could not be made has nothing to remove; the new one is tried all the same.
    FreeSphere();
    // The slider runs from -50 to 50 and is read as a percentage: -50 gives 0.5 times Radius, 0
    // gives Radius and 50 gives 1.5 times. Radius itself is not changed, so successive moves do
    // not compound.
    Sphere = MakeSphere(TargetPosition(), (tbSphereScale->Position() / 100.0 + 1) * Radius);
    Redraw();
}

// The first call creates the marker and later calls only move it. Without a scene Marker stays
// null, which callers must allow for.
void TLightSetForm::PlaceMarker(const TVector3& P) {
    if (!Marker && Container && Container->Scene) {
        Marker = Container->Scene->Objects()->AddNewChild<glscene::TGLSphere>();
        // A fiftieth of the sphere with a floor of 0.2: Radius 25 gives 0.5, while Radius 5 would
        // give 0.1 and gets 0.2.
        Marker->SetRadius(std::max(0.2, Radius / 50));
        Marker->EditMaterial()->FrontProperties.Emission = ColourOf(Light.LightColor);
    }
    if (Marker) Marker->Position = P;
}

void TLightSetForm::ViewportMouseDown(vcl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift,
                                      int32_t X, int32_t Y) {
    // The shift state must match exactly: left button plus Ctrl and nothing else. A plain left
    // drag is left to the preview's rotation, and Ctrl with Shift or Alt held picks nothing.
    if (Button != vcl::mbLeft || Shift != vcl::TShiftState{vcl::ssLeft, vcl::ssCtrl}) return;
    TSmartCamera* camera = SharedCamera();
    if (!camera) return;
    // The centre pixel rounded half to even, as the scene library rounds.
    const int32_t cx = static_cast<int32_t>(std::nearbyint(Viewport->Width() / 2.0));
    const int32_t cy = static_cast<int32_t>(std::nearbyint(Viewport->Height() / 2.0));
    const TVector3 v = Viewport->WorldPoint(X, Y) - Viewport->WorldPoint(cx, cy);
    const double length = glscene::Length(v);
    // A click farther from the view centre than Radius misses the sphere. Leaving here also keeps
    // the square root below from getting a negative argument.
    if (length > Radius) return;
    const TVector3 target = TargetPosition();
    const TVector3 n = glscene::Normalized(camera->AbsolutePosition() - target);
    // Lifts the click from the view plane onto the half of the sphere facing the camera. With
    // Radius 5 and a click 3 from the centre, the point moves sqrt(25 - 9) = 4 towards the camera,
    // which puts it 5 from the target.
    const TVector3 p = target + v + n * std::sqrt(Radius * Radius - length * length);
    PlaceMarker(p);
    Light.LightPosition = TextOf(Marker ? Marker->Position : p);
    Redraw();
}

void TLightSetForm::btColorClick(vcl::TObject*) {
    vcl::TColorDialog dialog(nullptr);
    dialog.Color = Light.LightColor;
    // Cancelling the colour dialog leaves Light, the swatch and the arrow as they were.
    if (!dialog.Execute()) return;
    edtColor->SetColor(dialog.Color);
    Light.LightColor = dialog.Color;
    glArrow->EditMaterial()->FrontProperties.Emission = ColourOf(dialog.Color);
}

void TLightSetForm::cbTypeChange(vcl::TObject*) {
    // With nothing selected ItemIndex is -1, which would wrap to 255 in the byte; it is stored as
    // 0 instead.
    Light.LightType = static_cast<uint8_t>(std::max(0, cbType->ItemIndex()));
    if (cbType->ItemIndex() == 2) {
        if (!Arrow && Marker) {
            Arrow = Marker->AddNewChild<glscene::TGLArrowLine>();
            Arrow->SetBottomRadius(0.05);
            Arrow->Position = {0, 0, 0.1};
            Arrow->SetHeight(2);
            Arrow->SetTopArrowHeadHeight(0.8);
            Arrow->SetTopArrowHeadRadius(0.5);
            Arrow->EditMaterial()->FrontProperties.Emission = {1, 0, 0, 1};
            // A stored direction wins; without one the arrow points from the marker to the
            // camera's target. A zero vector cannot be normalised, so the arrow then keeps its
            // default direction.
            const TVector3 way = !vcl::Trim(Light.LightDirection).empty()
                                     ? PointOf(Light.LightDirection)
                                     : TargetPosition() - Marker->Position;
            if (glscene::Length(way) > 0) Arrow->Direction = glscene::Normalized(way);
        }
        rbPosition->SetEnabled(true);
        rbDirection->SetEnabled(true);
    } else {
        // Only the arrow goes; Light.LightDirection keeps its text, so switching back to the
        // parallel type rebuilds the arrow with the same direction. The Position page is forced
        // because the radio buttons that change pages are disabled.
        FreeArrow();
        rbPosition->SetChecked(true);
        rbDirection->SetChecked(false);
        rbPosition->SetEnabled(false);
        rbDirection->SetEnabled(false);
        nbPosAndDirect->SetActivePage("Position");
    }
    Redraw();
}

void TLightSetForm::rbPositionClick(vcl::TObject*) {
    nbPosAndDirect->SetActivePage("Position");
}

void TLightSetForm::rbDirectionClick(vcl::TObject*) {
    // The Direction page places its camera relative to the marker, so a position must exist first.
    // The radio button is set back so that it agrees with the page still showing.
    if (!Marker) {
        vcl::Application->MessageBox("请先设置光源位置。", "提示", MB_OK);
        rbPosition->SetChecked(true);
        return;
    }
    nbPosAndDirect->SetActivePage("Direction");
    const TVector3 way = PointOf(Light.LightDirection);
    if (glscene::Length(way) > 0) glArrow->Direction = glscene::Normalized(way);
    glArrow->EditMaterial()->FrontProperties.Emission = ColourOf(Light.LightColor);
    if (TSmartCamera* camera = SharedCamera()) {
        // Shows the small arrow from the side on which the main camera sees the marker. Only the
        // direction is taken over: an offset of (0, 0, 10) puts glCamera at (0, 0, 4.24) if it is
        // still at its starting distance.
        const TVector3 from = camera->AbsolutePosition() - Marker->Position;
        if (glscene::Length(from) > 0)
            glCamera->Position = glscene::Normalized(from) * glscene::Length(glCamera->Position);
    }
    glsvSetDirection->Invalidate();
}

void TLightSetForm::glsvSetDirectionMouseMove(vcl::TObject*, vcl::TShiftState Shift, int32_t X, int32_t Y) {
    if (Shift == vcl::TShiftState{vcl::ssLeft} && (X != LastX || Y != LastY)) {
        // The light's direction comes from the camera's step, old place minus new, so it points
        // against the movement. Going from (1, 0, 0) to (0.8, 0.6, 0) leaves (0.2, -0.6, 0), which
        // normalises to about (0.316, -0.949, 0).
        const TVector3 a = glscene::Normalized(glCamera->Position);
        glCamera->MoveAroundTarget(LastY - Y, LastX - X);
        const TVector3 b = glscene::Normalized(glCamera->Position);
        // A move that leaves the camera where it was has no direction: the light keeps its own.
        if (glscene::Length(a - b) > 1e-9) {
            const TVector3 way = glscene::Normalized(a - b);
            Light.LightDirection = TextOf(way);
            if (Arrow) Arrow->Direction = way;
            Redraw();
        }
        glsvSetDirection->Invalidate();
    }
    // Updated on every move, with or without the button, so a drag starts from the pointer's
    // current place and does not jump.
    LastX = X;
    LastY = Y;
}

void TLightSetForm::edtNameChange(vcl::TObject*) {
    Light.LightDisplayName = edtName->Text();
}

// Reports only the first missing item and leaves ModalResult alone, which keeps the dialog open. A
// name of blanks counts as missing, though an accepted name is stored untrimmed. Light also holds
// the edits after Cancel, so callers must go by the modal result.
void TLightSetForm::btOkClick(vcl::TObject*) {
    if (vcl::Trim(edtName->Text()).empty()) {
        vcl::Application->MessageBox("请填写光源名称。", "提示", MB_OK);
    } else if (vcl::Trim(Light.LightPosition).empty()) {
        vcl::Application->MessageBox("请设置光源位置。", "提示", MB_OK);
    } else {
        ModalResult = vcl::mrOk;
    }
}

bool TLightSetForm::DoMouseWheel(vcl::TShiftState, int32_t WheelDelta, vcl::TPoint MousePos) {
    if (!Viewport) return true;
    // The wheel position arrives in screen coordinates, while ZoomAt is given the viewport's own.
    // Returning true marks the wheel message as handled, even once the viewport is gone.
    const vcl::TPoint p = Viewport->ScreenToClient(MousePos);
    Viewport->ZoomAt(WheelDelta, p.X, p.Y);
    return true;
}

} // namespace rebarscope
