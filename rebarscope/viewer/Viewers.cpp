// The viewports, their smart camera and the mouse modes.
#include "rebarscope/viewer/Viewers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Resource.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/viewer/AnimationModel.h"
#include "rebarscope/viewer/CameraPathHeightSetFrm.h"

namespace rebarscope {

using glscene::TVector3;

// The position in this list is the view number that SetStandardView, ViewOffset and ViewUp take,
// so the order must match theirs. Entry 0 looks down from above, 2 to 5 look from -X, +X, -Y and
// +Y, and 6 to 9 are the raised corner views.
const char* const StandardViewNames[10] = {"俯视图", "仰视图",   "左视图",   "右视图",   "前视图",
                                           "后视图", "西南视图", "东南视图", "东北视图", "西北视图"};

namespace {

// One step of zoom. A wheel notch scales by this factor, and the free zoom raises it to a fraction
// of the dragged pixels.
constexpr double ZoomFactor = 1.1;
const glscene::TColorVector HoverRed{1, 0, 0, 1};
const glscene::TColorVector SelectionYellow{1, 1, 0, 1};

// The library's own cursors: a magnifier for the free zoom and a circling arrow for the free rotation.
void RegisterViewerCursors() {
    // Each viewer's constructor calls this function, so the flag keeps the registration to one per
    // process.
    static std::once_flag once;
    std::call_once(once, [] {
        win32::RegisterCursorResource("ZOOMRUNTIME", 6, 6,
                                      {"   #####", "  #ooooo#", " #ooooooo#", "#ooo#oooo#", "#ooo#oooo#",
                                       "#o#####oo#", "#ooo#oooo#", "#ooo#oooo#", " #ooooooo#", "  #ooooo##",
                                       "   #####ooo#", "         #ooo#", "          #ooo#",
                                       "           #ooo#", "            #oo#", "             ##"});
        win32::RegisterCursorResource("ROTATEFREE", 7, 7,
                                      {"    #####", "  ##ooooo##", " #oo#####oo#", " #o#     #o#",
                                       "#o#       #o#", "#o#       #o#", "#o#   #   #o#", "#o#  #o#  #o#",
                                       "#o#   #   #o#", "#o#      ###o###", " #o#      #ooo#",
                                       " #o#       #o#", "  ##o#     #", "    ##"});
    });
}

// The single-precision rotations of the scene library's vector geometry.
void RotateAboutY(float& x, float& z, float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float nx = x * c + z * s, nz = z * c - x * s;
    x = nx, z = nz;
}
void RotateAboutX(float& y, float& z, float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float ny = y * c + z * s, nz = z * c - y * s;
    y = ny, z = nz;
}

const char* const RoamingCaption = "提示";
const char* const RoamingInstructions =
    "请设置照相机的路径，单击鼠标左键设置路径， \r\n单击鼠标右键开始运动或者取消设置。";
const char* const AskEndRoaming = "是否结束漫游？";
const char* const AskNoPathYet =
    "还没有设定路径,是否结继续？\r\n\r\n  点是--继续设定路径...\r\n  点否--退出漫游功能。";
// The text explains the three buttons, so it must agree with the branches in RoamingQuestion: yes
// starts the walk, no returns to path setting, cancel ends roaming.
const char* const AskEndPathSetting =
    "是否结束设定路径？\r\n\r\n  点是--进入漫游状态...\r\n  点否--继续设定路径..."
    "\r\n  点取消--退出漫游功能。";
const char* const AskOnceMore = "再来一次？";
// The arrow that walks when there is no walker model.
constexpr int32_t ArrowColor = 0x800000;

// Frees the speed dialog however the roaming start ends.
struct SpeedDialog {
    vcl::TOwnedPtr<TCameraPathHeightSetForm> Form = vcl::CreateOwned<TCameraPathHeightSetForm>(nullptr);
};

// Restores emission colours at the end of a scope, so a failing message box leaves no object yellow.
struct EmissionRestore {
    std::vector<std::pair<glscene::TGLCustomSceneObject*, glscene::TColorVector>> Kept;
    // The old colour is saved before it is overwritten. Paint an object once per scope: the
    // destructor restores in painting order, so a second entry for the same object would hold the
    // highlight colour and be written last.
    void Paint(glscene::TGLCustomSceneObject* obj, const glscene::TColorVector& c) {
        Kept.emplace_back(obj, obj->Material().FrontProperties.Emission);
        obj->EditMaterial()->FrontProperties.Emission = c;
    }
    ~EmissionRestore() {
        for (auto& [obj, c] : Kept)
            obj->EditMaterial()->FrontProperties.Emission = c;
    }
};

// The relation store's object of the element a scene object was built for, or null.
glscene::TGLBaseSceneObject* ElementOf(const glscene::TGLBaseSceneObject* obj) {
    // The cast gives null for a missing tag and for a tag of another class, so untagged scene
    // objects end here as "no element" and callers fall back to the object itself.
    auto* tag = dynamic_cast<TViewTag*>(obj->TagObject);
    return tag && ObjRelations ? ObjRelations->FindObject(tag->FloorNo, tag->EdoID, tag->EntType) : nullptr;
}

} // namespace

// ---- TSmartCamera -----------------------------------------------------------------------------------------

TSmartCamera::TSmartCamera() {
    // SetStandardView puts the camera at a 3000th of this depth from its target, about 333 units
    // with this start value. SetExtent raises it for larger extents.
    DepthOfView = 1000000;
    CameraStyle = glscene::csOrthogonal;
    TargetCube = new glscene::TGLDummyCube();
    TargetCube->Name = "TargetObject";
    SetTargetObject(TargetCube);
    // Registered here and erased again in the destructor. The two must stay paired, or the list
    // would keep a pointer to a deleted cube.
    if (KeptObjects) KeptObjects->push_back(TargetCube);
    // The walker of the model folder walks in front of the roaming camera; without one, an arrow does.
    if (std::unique_ptr<TQuartoModel> model = LoadWalkerModel()) {
        // Hidden until StartWalk shows it and hidden again by EndRoaming. The cube takes ownership
        // through AddChild, and Walker is just a plain pointer into it.
        model->Visible = false;
        model->Name = "Trovak";
        Walker = TargetCube->AddChild(std::move(model));
        HasModel = true;
    } else {
        Arrow = TargetCube->AddNewChild<glscene::TGLArrowLine>();
        Arrow->Name = "QuartoArrow";
        Arrow->Visible = false;
        HasModel = false;
    }
}

TSmartCamera::~TSmartCamera() {
    // The list must forget the cube before the delete below, as it holds plain pointers.
    if (KeptObjects) std::erase(*KeptObjects, static_cast<glscene::TGLBaseSceneObject*>(TargetCube));
    // A camera freed in the middle of a walk is not freed a second time with its target.
    if (Parent() == TargetCube) TargetCube->Remove(this);
    delete TargetCube;
}

// Gives the pixels per world unit at scene scale 1, by converting both ends of the top pixel row
// to world points. A viewport 800 pixels wide that spans 400 units gives 2. It leaves SceneScale
// at 1 as a side effect, so a caller has to set its own scale afterwards. Without a usable
// viewport it returns 1 and leaves the scale alone.
double TSmartCamera::GetUnitScale() {
    if (!Viewer || !Viewer->HasBuffer() || Viewer->Width() <= 0) return 1;
    // The screen-to-world conversion is camera and viewport arithmetic alone, so the scale is read without
    // drawing a frame at scale 1: on a large building that frame cost a full raster the next paint hides.
    SceneScale = 1;
    const TVector3 a = Viewer->WorldPoint(0, 0), b = Viewer->WorldPoint(Viewer->Width(), 0);
    const double d = glscene::Length(b - a);
    if (d <= 0) return 1;
    return Viewer->Width() / d / SceneScale;
}

// Centres camera and target on the viewer's extent and picks the scale that fits it. Extent values
// are a thousand times the scene units, hence the divisions by 1000. An extent of 20000 by 10000
// in a viewport of 800 by 600 gives 800/20 = 40 and 600/10 = 60 pixels per unit; the smaller, 40,
// fits both sides. With a unit scale of 2 the scene scale becomes 20.
void TSmartCamera::FitToExtent() {
    if (!Viewer) return;
    const TWRect& e = Viewer->Extent;
    const double cx = (e.MinX + e.MaxX) / 2 / 1000, cy = (e.MinY + e.MaxY) / 2 / 1000;
    // Stays in force when there is no buffer yet or when the extent has no size.
    double scale = 0.05;
    if (Viewer->HasBuffer()) {
        const double w = std::abs(e.MaxX - e.MinX) / 1000, h = std::abs(e.MaxY - e.MinY) / 1000;
        // A zero side cannot be fitted: the other decides, and with neither the scale stays.
        double fit = -1;
        if (w > 0) fit = Viewer->Width() / w;
        if (h > 0) fit = fit < 0 ? Viewer->Height() / h : std::min(fit, Viewer->Height() / h);
        // GetUnitScale overwrites SceneScale, so the result is held in a local and assigned after
        // the call.
        if (fit > 0) scale = fit / GetUnitScale();
    }
    SceneScale = scale;
    const T3DContainer* container = Viewer->Owner ? Viewer->Owner->Container() : nullptr;
    Position = {cx, cy, DepthOfView};
    // The target sits at the container's average elevation, so later rotations turn about the
    // middle of the building's height instead of its base. Without a container it sits at 0.
    if (TargetCube) TargetCube->Position = {cx, cy, container ? container->GetAverageElevation() : 0.0};
    Up = {0, 1, 0};
    Direction = {0, 0, -1};
}

// Unit vector from the target to the camera for view k. Numbers outside 0 to 9 give the view from
// above.
TVector3 TSmartCamera::ViewOffset(int32_t k) {
    static const TVector3 axes[6] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    if (k >= 0 && k < 6) return axes[k];
    // Values 0 to 5 have already returned, so the first test catches negative numbers.
    if (k < 6 || k > 9) return {0, 0, 1};
    constexpr float quarter = static_cast<float>(M_PI / 4), threeQuarters = static_cast<float>(3 * M_PI / 4);
    // The corner views start from (0, 0, -1) and are turned twice. For k = 6 the turn about Y by
    // 45 degrees gives (-0.707, 0, -0.707), and the turn about X by 135 degrees gives (-0.707,
    // -0.5, 0.5): south-west and above. The signs of the two angles select the other three
    // corners, and the length stays 1.
    float x = 0, y = 0, z = -1;
    RotateAboutY(x, z, (k == 6 || k == 9) ? quarter : -quarter);
    RotateAboutX(y, z, (k == 6 || k == 7) ? threeQuarters : -threeQuarters);
    return {x, y, z};
}

TVector3 TSmartCamera::ViewUp(int32_t k) {
    // Views 0 and 1 look along Z, so Z cannot serve as their up vector and Y takes its place.
    return k <= 1 ? TVector3{0, 1, 0} : TVector3{0, 0, 1};
}

// Numbers outside 0 to 9 are ignored and leave the camera as it is.
void TSmartCamera::SetStandardView(int32_t k) {
    if (k < 0 || k > 9) return;
    // Has to come first: it sets the target and the scale, and also a position and an up vector
    // for the top view, which the lines below replace for view k.
    FitToExtent();
    const TVector3 target = TargetCube ? TargetCube->Position : TVector3{};
    Position = target + ViewOffset(k) * (DepthOfView / 3000);
    Up = ViewUp(k);
    if (Viewer) Viewer->Invalidate();
}

// ---- TEdo3DViewer -----------------------------------------------------------------------------------------

TEdo3DViewer::TEdo3DViewer(TEdo3DViewers* AOwner)
    : TGLSceneViewer(AOwner ? AOwner->Form : nullptr), Owner(AOwner) {
    BeforeRender = [](vcl::TObject*) {};
    PostRender = [](vcl::TObject*) {};
    if (Owner && Owner->Form) SetParent(Owner->Form);
    SetBackgroundColor(static_cast<int32_t>(0xFF000001));
    SetAlign(vcl::alClient);
    VSync = true;
    Camera = std::make_unique<TSmartCamera>();
    Camera->Viewer = this;
    SetCamera(Camera.get());
    // A second pointer to the camera's target, kept so that the destructor can take the cube out
    // of the scene. ShareCamera and ResetTarget keep it in step.
    TargetObject = Camera->TargetObject();
    Camera->ShowAxes = true;
    FOwnLight = std::make_unique<glscene::TGLLightSource>();
    FOwnLight->Diffuse = {0, 0, 0, 0};
    FOwnLight->Position = {0, 0, 0};
    FOwnLight->LightStyle = glscene::lsOmni;
    FOwnLight->Shining = true;
    FOwnLight->ConstAttenuation = 1;
    // A plain pointer that starts at the viewport's own light. SetDefaultLight may point it at
    // another one, whose lifetime is then the caller's concern.
    DefaultLight = FOwnLight.get();
    Mode = vmSelect;
    RegisterViewerCursors();
    vcl::Screen->SetCursors(crZoomRuntime, LoadCursor(vcl::HInstance, "ZOOMRUNTIME"));
    vcl::Screen->SetCursors(crRotateFree, LoadCursor(vcl::HInstance, "ROTATEFREE"));
    DoubleBuffered = true;
    Cadencer = vcl::CreateOwned<glscene::TGLCadencer>(nullptr);
    Cadencer->TimeReference = glscene::cmRTC;
    HintManager = std::make_unique<THintManager>(this);
    // ApplyBaseAngles puts the target cube back to these angles. The roll of -180 is the half turn
    // that StartWalk relies on to get the camera behind the cube.
    BasePitch = 0, BaseRoll = -180, BaseTurn = 0;
    Walking = false;
    Movement = nullptr;
}

void TEdo3DViewer::BeforeDestruction() {
    // Dropped while the viewer is still whole. The reset in the destructor then finds an empty
    // pointer and does nothing.
    HintManager.reset();
    TGLSceneViewer::BeforeDestruction();
}

TEdo3DViewer::~TEdo3DViewer() {
    // A borrowed camera is released without being deleted. Camera and TargetObject are null from
    // here on, so the removal steps further down skip the lender's objects.
    if (FSharesCamera) {
        // Another viewport's: it stays in the scene with its target.
        SetCamera(nullptr);
        (void)Camera.release();
        TargetObject = nullptr;
    }
    HintManager.reset();
    // The clock stops before anything it drives is taken apart, and the movement's callbacks are
    // cleared next because the one set in StartWalk captures this viewer.
    Cadencer->SetEnabled(false);
    if (Movement) {
        Movement->OnAllPathTravelledOver = nullptr;
        for (int32_t i = 0; i < Movement->PathCount(); ++i) {
            Movement->Paths(i)->OnTravellingStart = nullptr;
            Movement->Paths(i)->OnTravellingStop = nullptr;
        }
        Movement->AutoStartNextPath = false;
    }
    Cadencer.reset();
    MaterialProp.reset();
    LightManager.reset();
    FOwnLight.reset();
    // The target is removed just when it hangs directly under the scene's root, which also covers
    // a viewer that was never put into a scene.
    if (Owner && Owner->Container() && Owner->Container()->Scene && TargetObject &&
        TargetObject->Parent() == Owner->Container()->Scene->Objects())
        Owner->Container()->Scene->Objects()->Remove(TargetObject);
    // The base viewer lets go of the camera before it is deleted. Deleting it also deletes its
    // target cube, in the camera's destructor.
    SetCamera(nullptr);
    if (Camera && Camera->Parent()) Camera->Parent()->Remove(Camera.get());
    Camera.reset();
}

// Switches the mouse mode and its cursor, and prepares what the mode needs. Zoom in, zoom out and
// zoom all are one-shot modes: they act at once and call SetMode again with vmSelect, so when
// control returns here Mode is vmSelect while AMode still names the request.
void TEdo3DViewer::SetMode(uint8_t AMode) {
    Mode = AMode;
    vcl::TCursor cursor = vcl::crDefault;
    switch (AMode) {
    case vmRoll:
        cursor = vcl::crSizeWE;
        break;
    case vmTurn:
        cursor = vcl::crSizeNESW;
        break;
    case vmPitch:
        cursor = vcl::crSizeNS;
        break;
    case vmPan:
        cursor = vcl::crHandPoint;
        break;
    case vmZoomFree:
        cursor = crZoomRuntime;
        break;
    case vmRotateFree:
        cursor = crRotateFree;
        break;
    default:
        break;
    }
    vcl::Screen->SetCursor(cursor);
    if (AMode == vmZoomIn || AMode == vmZoomOut) ZoomStep(AMode);
    // View 0 refits the extent, so this discards pans, rotations and scaling done so far.
    if (AMode == vmZoomAll) {
        Camera->SetStandardView(0);
        SetMode(vmSelect);
    }
    // The rotation axis is taken from the screen as it stands on entering the mode and is not
    // updated during the drag. Roll uses the direction from the top left corner to the bottom
    // left, pitch the direction from left to right along the top edge, and turn the line from
    // target to camera. MouseMove depends on these directions for the sign of the up vector.
    if (AMode == vmRoll)
        RotationAxis = WorldPoint(0, Height()) - WorldPoint(0, 0);
    else if (AMode == vmTurn && Camera->TargetObject())
        RotationAxis = Camera->Position - Camera->TargetObject()->Position;
    else if (AMode == vmPitch)
        RotationAxis = WorldPoint(Width(), 0) - WorldPoint(0, 0);
    // Runs modal dialogs before returning, and may come back with Mode set to vmSelect if the user
    // cancels.
    if (AMode == vmRoaming) StartRoaming();
    // Tests Mode and not AMode, because the one-shot modes and a cancelled roaming start have
    // changed it by now.
    if (HintManager) HintManager->SetActive(Mode == vmShowProp);
    // A new mode starts without a last hint (a pick leaves one): in mode 12 the element under the pointer
    // shows its hint, also the one just picked.
    LastHint.clear();
}

void TEdo3DViewer::ZoomStep(uint8_t AMode) {
    Camera->SceneScale *= AMode == vmZoomIn ? 1 / ZoomFactor : ZoomFactor;
    Invalidate();
    Mode = vmSelect;
    vcl::Screen->SetCursor(vcl::crDefault);
    SetMode(vmSelect);
}

// Stores the extent without moving the camera; the next FitToExtent uses it. The depth grows with
// large extents and is not reduced again for smaller ones: 1200000 by 900000 has a diagonal of
// 1500000, which raises the depth from 1000000 to 1500100.
void TEdo3DViewer::SetExtent(const TWRect& AExtent) {
    Extent = AExtent;
    if (!Camera) return;
    const double diagonal = std::hypot(Extent.MinX - Extent.MaxX, Extent.MinY - Extent.MaxY);
    if (diagonal > Camera->DepthOfView) Camera->DepthOfView = diagonal + 100;
}

void TEdo3DViewer::ResetTarget() {
    Camera->SetTargetObject(Camera->TargetCube);
    TargetObject = Camera->TargetObject();
}

// Makes this viewport look through another one's camera. Camera then holds a pointer it does not
// own, and FSharesCamera is what tells the later code to release it instead of deleting it; code
// that replaces or drops Camera must test the flag. The lender has to outlive this use. Null and
// the present camera are ignored.
void TEdo3DViewer::ShareCamera(TSmartCamera* Shared) {
    if (!Shared || Shared == Camera.get()) return;
    // The base viewer must not point at the old camera while it is deleted below.
    SetCamera(nullptr);
    if (FSharesCamera) {
        (void)Camera.release();
    } else {
        // The own camera and its target cube go now: a cube left on the kept objects would come back into
        // the scene with the next rebuild.
        if (TargetObject && TargetObject->Parent()) TargetObject->Parent()->Remove(TargetObject);
        if (Camera && Camera->Parent()) Camera->Parent()->Remove(Camera.get());
        Camera.reset();
    }
    Camera.reset(Shared);
    FSharesCamera = true;
    // Left null so that the destructor does not take the lender's target out of the scene.
    TargetObject = nullptr;
    SetCamera(Shared);
}

void TEdo3DViewer::SetDefaultLight(glscene::TGLLightSource* Light) {
    DefaultLight = Light;
}

TVector3 TEdo3DViewer::WorldPoint(int32_t X, int32_t Y) const {
    return const_cast<TEdo3DViewer*>(this)->ScreenToWorld(X, Y);
}

// Searches a small square around the pixel, so thin bars can be hit without exact aim. Returns the
// first picked object that has a material to edit, or null when there is none.
glscene::TGLCustomSceneObject* TEdo3DViewer::ObjectAt(int32_t X, int32_t Y) {
    const auto picked = GetPickedObjects({X - 1, Y - 1, X + 1, Y + 1}, 64);
    for (glscene::TGLBaseSceneObject* o : picked)
        if (auto* c = dynamic_cast<glscene::TGLCustomSceneObject*>(o)) return c;
    return nullptr;
}

TVector3 TEdo3DViewer::RotateAboutAxis(const TVector3& P, double Angle, const TVector3& Centre) const {
    return Centre + glscene::RotateVector(P - Centre, RotationAxis, -Angle);
}

void TEdo3DViewer::RotateCamera(double Angle) {
    // About the axis through the target: a building away from the origin stays in view.
    glscene::TGLBaseSceneObject* target = Camera->TargetObject();
    // Copied before anything moves, so both rotations use the same centre.
    const TVector3 centre = target ? target->Position : TVector3{};
    if (target) target->Position = RotateAboutAxis(target->Position, Angle, centre);
    Camera->Position = RotateAboutAxis(Camera->Position, Angle, centre);
    Invalidate();
}

// Shifts camera and target together, so that the world point grabbed at the last position follows
// the pointer while direction and distance stay. If the pointer goes from world x 5 to x 7, v is 2
// and the camera moves by -2, which brings x 5 under the pointer's new place.
void TEdo3DViewer::PanTo(int32_t X, int32_t Y) {
    // Both points must be read before the camera moves, or they would be measured in different
    // views.
    const TVector3 p0 = WorldPoint(LastX, LastY), p1 = WorldPoint(X, Y);
    LastX = X, LastY = Y;
    TVector3 v = p1 - p0;
    if (Camera->CameraStyle == glscene::csPerspective)
        v = v * (glscene::Length(Camera->Position) / Camera->FocalLength);
    if (glscene::TGLBaseSceneObject* target = Camera->TargetObject()) target->Position -= v;
    Camera->Position -= v;
    Invalidate();
}

// Brings the middle of a pixel rectangle to the centre of the view, then enlarges. An orthogonal
// camera changes its scale, a perspective one travels towards the target.
void TEdo3DViewer::ZoomToRect(const vcl::TRect& R) {
    const double vw = std::max(Width(), 1), vh = std::max(Height(), 1);
    const double rx = R.Width() / vw, ry = R.Height() / vh;
    const TVector3 p = WorldPoint(static_cast<int32_t>(std::nearbyint(R.Left + R.Width() / 2.0)),
                                  static_cast<int32_t>(std::nearbyint(R.Top + R.Height() / 2.0)));
    glscene::TGLBaseSceneObject* target = Camera->TargetObject();
    const TVector3 targetPos = target ? target->Position : TVector3{};
    TVector3 v = p - Camera->Position;
    // The vector from the camera towards the target, with the focal length as its length. Taking
    // it from v leaves the offset between the rectangle's middle and the point straight ahead,
    // which is the sideways move wanted.
    const TVector3 a = glscene::Normalized(Camera->Position - targetPos) * -Camera->FocalLength;
    v = v - a;
    if (Camera->CameraStyle == glscene::csPerspective)
        v = v * (glscene::Length(Camera->Position) / Camera->FocalLength);
    if (target) target->Position += v;
    Camera->Position += v;
    // The smaller share decides. A rectangle of 200 by 100 in a viewport of 800 by 600 has shares
    // of 0.25 and 0.167, so an orthogonal scale grows six times and the height of 100 pixels fills
    // 600.
    const double m = std::min(rx, ry);
    // An empty rectangle would divide by zero below. MouseUp already holds back those without
    // width or height.
    if (m <= 0) return;
    if (Camera->CameraStyle == glscene::csOrthogonal) {
        Camera->SceneScale /= m;
    } else {
        // The vector a still fits after the move, since camera and target were shifted by the same
        // v.
        Camera->Direction = glscene::Normalized(a);
        const double forward = (1 - m) * Camera->DistanceToTarget() - Camera->FocalLength;
        Camera->Position += Camera->AbsoluteDirection() * forward;
    }
    Invalidate();
}

void TEdo3DViewer::ZoomAt(int32_t Delta, int32_t X, int32_t Y) {
    const double f = std::pow(ZoomFactor, Delta / 120.0);
    glscene::TGLBaseSceneObject* target = Camera->TargetObject();
    const TVector3 targetPos = target ? target->Position : TVector3{};
    // Read before the position and scale change, as it belongs to the view the user is pointing
    // at.
    const TVector3 p = WorldPoint(X, Y);
    TVector3 v = p - Camera->Position;
    const TVector3 a = glscene::Normalized(Camera->Position - targetPos) * -Camera->FocalLength;
    // Moving by (1 - 1/f) of the offset keeps the point on its pixel exactly once the scale grows by f.
    v = (v - a) * (1 - 1 / f);
    if (Camera->CameraStyle == glscene::csPerspective)
        v = v * (glscene::Length(Camera->Position) / Camera->FocalLength);
    if (target) target->Position += v;
    Camera->Position += v;
    Camera->SceneScale *= f;
    Invalidate();
}

// Draws the outline by XOR, so drawing the same rectangle a second time removes it. MouseMove and
// MouseUp use this to erase the band without rendering the scene.
void TEdo3DViewer::DrawRubberBand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    if (!HandleAllocated()) return;
    HDC dc = GetDC(Handle());
    if (!dc) return;
    HPEN pen = CreatePen(PS_DOT, 1, 0x008000);
    HGDIOBJ old = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    // The gaps of a dotted pen are filled with the background colour. With XOR a colour of 0
    // changes nothing, so the gaps leave the picture alone.
    const COLORREF oldBk = SetBkColor(dc, 0);
    // Polyline does not close the figure by itself, so the first corner is repeated at the end.
    const POINT pts[5] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}, {X1, Y1}};
    Polyline(dc, pts, 5);
    SetBkColor(dc, oldBk);
    SetROP2(dc, oldRop);
    // The old pen goes back first, because a pen that is still selected into a device context must
    // not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(Handle(), dc);
}

// Drops the pointer without restoring the colour. TEdo3DViewers calls it before a container
// rebuild, after which the hovered object may no longer exist.
void TEdo3DViewer::ForgetHovered() {
    Hovered = nullptr;
}

void TEdo3DViewer::HoverAt(int32_t X, int32_t Y) {
    glscene::TGLCustomSceneObject* obj = ObjectAt(X, Y);
    // Besides saving work, this keeps HoverColor correct: reading the colour again from an object
    // that is already red would lose the original.
    if (obj == Hovered) return;
    // The old object is restored before HoverColor is reused for the new one. With nothing under
    // the pointer this restoring is all that happens, and Hovered becomes null.
    if (Hovered) Hovered->EditMaterial()->FrontProperties.Emission = HoverColor;
    if (obj) {
        HoverColor = obj->Material().FrontProperties.Emission;
        obj->EditMaterial()->FrontProperties.Emission = HoverRed;
    }
    Hovered = obj;
    Invalidate();
}

// Highlights the clicked element and shows its properties in a message box. If the object belongs
// to an element in the relation store, the element's direct children turn yellow together;
// otherwise just the object does.
void TEdo3DViewer::Pick(int32_t X, int32_t Y) {
    glscene::TGLCustomSceneObject* obj = ObjectAt(X, Y);
    if (!obj) return;
    glscene::TGLBaseSceneObject* group = ElementOf(obj);
    std::string text;
    {
        // Every painted object gets its own colour back afterwards, also when the box fails.
        EmissionRestore restore;
        if (group) {
            for (int32_t i = 0; i < group->Count(); ++i)
                if (auto* child = dynamic_cast<glscene::TGLCustomSceneObject*>(group->Children(i)))
                    restore.Paint(child, SelectionYellow);
        } else {
            restore.Paint(obj, SelectionYellow);
        }
        // Drawn at once, because the message box below blocks and the yellow has to be visible
        // behind it.
        Render();
        // Fills text for the box, and also shows the hint and leaves it in LastHint. UpdateHint
        // swallows its errors, so the box can open with an empty text.
        UpdateHint(X, Y, text);
        vcl::Application->MessageBox(std::string("构件属性：") + text, "", MB_OK);
    }
    // Placed after the inner scope, so that the repaint shows the colours its end has restored.
    Invalidate();
}

// Finds the hint for a pixel and shows it. Text stays as the caller passed it when nothing is hit.
// The element's hint takes precedence over that of the single object, so the parts of one element
// share a text.
void TEdo3DViewer::UpdateHint(int32_t X, int32_t Y, std::string& Text) {
    try {
        glscene::TGLCustomSceneObject* obj = ObjectAt(X, Y);
        if (!obj) {
            HintManager->HideHint();
            // Coming back to the same element shows its hint again.
            LastHint.clear();
            return;
        }
        glscene::TGLBaseSceneObject* group = ElementOf(obj);
        Text = group ? group->Hint : obj->Hint;
        if (vcl::Trim(Text).empty()) {
            HintManager->HideHint();
            LastHint.clear();
            return;
        }
        // The comparison ignores case. An unchanged text leaves the hint where it is while the
        // pointer wanders over the same element, though Text has still been filled for the caller.
        if (!vcl::SameText(Text, LastHint)) {
            LastHint = Text;
            HintManager->SetHintText(Text);
            HintManager->ShowHint(ClientToScreen({X, Y}));
        }
    } catch (...) {
        // A hint is never worth an error on every mouse move.
    }
}

void TEdo3DViewer::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
    if (Busy) return;
    TGLSceneViewer::MouseDown(Button, Shift, X, Y);
    // Cleared on each press that gets this far, so a flag left from an earlier right click cannot
    // suppress a later context menu.
    FRoamingPress = false;
    // While the walk is running clicks have no effect. Once it is paused, the right button brings
    // up the roaming question.
    if (Mode == vmRoaming && Cadencer->Enabled()) return;
    if (Button == vcl::mbRight) {
        if (Mode == vmRoaming) {
            // Its release brings no context menu, also when the answer ended roaming meanwhile.
            FRoamingPress = true;
            RoamingQuestion();
        } else {
            // The handle tells the form which viewport asked for the reset.
            SendToForm(WM_RESETMODE, reinterpret_cast<WPARAM>(Handle()));
        }
        return;
    }
    // Roaming takes over the left and middle buttons: a left click adds a path node until the walk
    // has started, and neither panning nor picking is reached.
    if (Mode == vmRoaming) {
        if (Button == vcl::mbLeft && !Walking && Path) AddPathNode(X, Y);
        return;
    }
    AnchorX = LastX = X;
    AnchorY = LastY = Y;
    if (Button == vcl::mbMiddle) {
        // A double click fits the whole extent. A plain press pans for as long as the button is
        // down, and MouseUp brings back the mode saved here.
        if (Shift.Contains(vcl::ssDouble)) {
            SetMode(vmZoomAll);
        } else {
            SavedMode = Mode;
            SetMode(vmPan);
        }
    } else if (Button == vcl::mbLeft && Mode == vmSelect && !IsRendering()) {
        Pick(X, Y);
    }
}

void TEdo3DViewer::MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) {
    if (Busy) return;
    TGLSceneViewer::MouseMove(Shift, X, Y);
    const vcl::TShiftState left{vcl::ssLeft}, middle{vcl::ssMiddle};
    // The shift states are compared as whole sets, so a drag with Ctrl or a second button held
    // does nothing. The middle button works for panning alone.
    if (Shift == left || (Shift == middle && Mode == vmPan)) {
        switch (Mode) {
        case vmSelect:
            HoverAt(X, Y);
            break;
        case vmRoll: {
            // A drag of 200 pixels gives an angle of 1.
            RotateCamera((LastX - X) / 200.0);
            // The roll axis points down the screen, so its opposite is up.
            Camera->Up = -glscene::Normalized(RotationAxis);
            LastX = X, LastY = Y;
            break;
        }
        case vmTurn: {
            // The camera stays where it is and just its up vector turns about the line of sight,
            // which spins the picture.
            Camera->Up = RotateAboutAxis(Camera->Up, (LastY - Y) / 200.0);
            LastX = X, LastY = Y;
            Invalidate();
            break;
        }
        case vmPitch: {
            RotateCamera((LastY - Y) / 200.0);
            glscene::TGLBaseSceneObject* target = Camera->TargetObject();
            const TVector3 view = Camera->Position - (target ? target->Position : TVector3{});
            // The axis points right and view points from the target to the camera, so their cross
            // product points down and is negated. It needs the camera's new position, hence the
            // order after RotateCamera.
            Camera->Up = -glscene::Normalized(glscene::Cross(RotationAxis, view));
            LastX = X, LastY = Y;
            break;
        }
        case vmPan:
            PanTo(X, Y);
            break;
        case vmZoomWindow:
            // Erases the previous band by drawing it again; FBand must hold exactly the corners
            // that were last drawn.
            if (FBandShown) DrawRubberBand(FBand.Left, FBand.Top, FBand.Right, FBand.Bottom);
            DrawRubberBand(AnchorX, AnchorY, X, Y);
            FBand = {AnchorX, AnchorY, X, Y};
            FBandShown = true;
            LastX = X, LastY = Y;
            break;
        case vmZoomFree:
            // AnchorY stays at the press during the drag, so each move event scales again and the
            // distance from the anchor sets the speed. At 200 pixels above it, one event scales by
            // 1.1 to the power 0.1, about 1.0096.
            Camera->SceneScale *= std::pow(ZoomFactor, (AnchorY - Y) / 2000.0);
            Invalidate();
            break;
        case vmRotateFree:
            Camera->MoveAroundTarget(AnchorY - Y, AnchorX - X);
            // Here the anchor follows the pointer, so each event turns by the pixels moved since
            // the last one.
            AnchorX = X, AnchorY = Y;
            Invalidate();
            break;
        default:
            break;
        }
    }
    // Hints need a pointer moving with no button or key held, and are skipped during rendering
    // because the lookup itself picks in the scene.
    if (Shift.Empty() && Mode == vmShowProp && !IsRendering()) {
        std::string text;
        UpdateHint(X, Y, text);
    }
}

void TEdo3DViewer::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) {
    if (Busy) return;
    TGLSceneViewer::MouseUp(Button, Shift, X, Y);
    if (Mode == vmZoomWindow) {
        if (FBandShown) DrawRubberBand(FBand.Left, FBand.Top, FBand.Right, FBand.Bottom);
        FBandShown = false;
        // The released rectangle decides: one without width or height zooms nowhere.
        if (X != AnchorX && Y != AnchorY) {
            // The drag may have gone up or left, so the corners are sorted to give ZoomToRect a
            // positive width and height.
            ZoomToRect(
                {std::min(AnchorX, X), std::min(AnchorY, Y), std::max(AnchorX, X), std::max(AnchorY, Y)});
            Repaint();
        }
        AnchorX = LastX = X;
        AnchorY = LastY = Y;
    } else if (Mode == vmPan && Button == vcl::mbMiddle) {
        // Ends the temporary pan started by the middle button. Going through SetMode also takes a
        // fresh rotation axis, since the view may have moved.
        SetMode(SavedMode);
    }
}

bool TEdo3DViewer::DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) {
    const bool result = TGLSceneViewer::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (Busy) return result;
    // The wheel reports the pointer on the screen; the world point is taken at the viewport's pixel.
    const vcl::TPoint p = ScreenToClient(MousePos);
    ZoomAt(WheelDelta, p.X, p.Y);
    return result;
}

bool TEdo3DViewer::DoMouseWheelDown(vcl::TShiftState Shift, vcl::TPoint MousePos) {
    return TGLSceneViewer::DoMouseWheelDown(Shift, MousePos);
}

bool TEdo3DViewer::DoMouseWheelUp(vcl::TShiftState Shift, vcl::TPoint MousePos) {
    return TGLSceneViewer::DoMouseWheelUp(Shift, MousePos);
}

void TEdo3DViewer::WndProc(vcl::TMessage& message) {
    // The band is drawn over the picture: repainting under it would leave half a band to erase.
    if (message.Msg == WM_PAINT && Mode == vmZoomWindow && FBandShown) {
        // Marks the window as painted. Without it Windows would go on sending WM_PAINT for the
        // same area.
        ValidateRect(Handle(), nullptr);
        message.Result = 0;
        return;
    }
    if (message.Msg == WM_ROAMRUN) {
        // A nonzero WParam runs the walk and turns hints off, zero pauses it and turns them on. In
        // other modes the message is consumed without effect.
        if (Mode == vmRoaming || Mode == vmShowProp) {
            Cadencer->SetEnabled(message.WParam != 0);
            if (HintManager) HintManager->SetActive(message.WParam == 0);
        }
        message.Result = 0;
        return;
    }
    TGLSceneViewer::WndProc(message);
}

bool TEdo3DViewer::DoContextPopup(vcl::TPoint MousePos) {
    // The flag is needed besides the mode because the question asked on the press may already have
    // ended roaming when the release arrives. Returning true reports the popup as handled, so no
    // menu opens.
    const bool roaming = FRoamingPress || Mode == vmRoaming;
    FRoamingPress = false;
    if (roaming) return true;
    return TGLSceneViewer::DoContextPopup(MousePos);
}

void TEdo3DViewer::SendToForm(UINT Msg, WPARAM WParam) {
    // SendMessage waits for the form to handle the message before it returns. With no form, or one
    // without a window yet, the message is dropped.
    if (Owner && Owner->Form && Owner->Form->HandleAllocated())
        SendMessage(Owner->Form->Handle(), Msg, WParam, 0);
}

// ---- roaming ----------------------------------------------------------------------------------------------

void TEdo3DViewer::StartRoaming() {
    vcl::Application->MessageBox(RoamingInstructions, RoamingCaption, MB_OK);
    {
        SpeedDialog dialog;
        if (dialog.Form->ShowModal() != vcl::mrOk) {
            // Cancelling returns to the top view and sends the form the same three messages, in
            // the same order, as EndRoaming.
            Camera->SetStandardView(0);
            SetMode(vmSelect);
            SendToForm(WM_ENABLECOMMANDS, 0);
            SendToForm(WM_RESETMODE, reinterpret_cast<WPARAM>(Handle()));
            SendToForm(WM_ROAMING, 0);
            return;
        }
        // One unit above the floor being viewed, or 1.0 when there is no application info.
        // AddPathNode gives this height to each node.
        PathHeight =
            (GlobalAppInfo ? GlobalAppInfo->GetFloorElevation(GlobalAppInfo->ViewFloorNo) : 0.0) + 1.0;
        // The track bar works in tenths: position 15 is a speed of 1.5.
        Speed = dialog.Form->tbSpeed->Position() / 10.0;
    }
    Cadencer->SetScene(Camera->Scene());
    Cadencer->SetEnabled(false);
    Cadencer->SetSleepLength(10);
    Cadencer->TimeMultiplier = 2.0;
    Camera->SetStandardView(0);
    SetMode(vmSelect);
    // Mode is set directly because SetMode(vmRoaming) would open this dialog again. The call just
    // before resets cursor and hint.
    Mode = vmRoaming;
    // The movement belongs to the target cube, so it is the cube that travels. The camera comes
    // along once StartWalk has made it the cube's child.
    Movement = glscene::GetOrCreateMovement(Camera->TargetCube);
    Movement->AutoStartNextPath = false;
    Path = Movement->AddNewPath();
    Path->Looped = false;
    Path->SetShowPath(true);
    Heading = 0;
    PrevSegment = {0, 0, 0};
    Invalidate();
}

// Change of direction from Prev to Seg in degrees, positive when counter-clockwise in the XY
// plane. From (1, 0) to (0, 1) the cross product is 1 and the dot product 0, which gives 90; to
// (0, -1) it gives -90; a full reversal gives 180.
double TEdo3DViewer::HeadingStep(const TVector3& Prev, const TVector3& Seg) {
    // The signed angle from the two products: defined for any pair, 0 for a segment of no length, never
    // outside -180..180 through rounding as an arc cosine of a rounded quotient can be.
    const double cross = Prev.X * Seg.Y - Prev.Y * Seg.X, dot = glscene::Dot(Prev, Seg);
    if (glscene::Length(Prev) < 1e-9 || glscene::Length(Seg) < 1e-9) return 0;
    return std::atan2(cross, dot) * 180 / M_PI;
}

// Unit direction of the path's first segment. A path with a single node, or with its first two
// nodes on one spot, has no direction, so +Y is used and StartWalk still gets a usable vector.
TVector3 TEdo3DViewer::WalkDirection(const glscene::TGLMovementPath* APath) {
    if (!APath || APath->NodeCount() < 2) return {0, 1, 0};
    const TVector3 d = APath->Nodes(1)->Position - APath->Nodes(0)->Position;
    if (glscene::Length(d) < 1e-9) return {0, 1, 0};
    return glscene::Normalized(d);
}

// Adds a node where the user clicked and updates the headings along the path.
void TEdo3DViewer::AddPathNode(int32_t X, int32_t Y) {
    if (!Path) return;
    glscene::TGLPathNode* node = Path->AddNode();
    node->Speed = Speed;
    const TVector3 c = WorldPoint(static_cast<int32_t>(std::lround(Width() / 2.0)),
                                  static_cast<int32_t>(std::lround(Height() / 2.0)));
    // The target cube lies at the middle of the view, so the click is measured from there and
    // added to the cube's position. A click 3 units right of the centre with the cube at x 10
    // gives x 13. The height is replaced on the next line.
    const TVector3 p = WorldPoint(X, Y) - c + Camera->TargetCube->Position;
    node->Position = {p.X, p.Y, PathHeight};
    const int32_t n = Path->NodeCount();
    if (n == 2) {
        // Two nodes give a first segment but no turn yet, so both rotations stay untouched.
        PrevSegment = node->Position - Path->Nodes(0)->Position;
    } else if (n >= 3) {
        glscene::TGLPathNode* previous = Path->Nodes(n - 2);
        const TVector3 seg = node->Position - previous->Position;
        // The heading is a running sum and is not wrapped: three left turns of 90 degrees give
        // 270, not -90, so it does not jump between neighbouring nodes.
        Heading += HeadingStep(PrevSegment, seg);
        // The corner node and the new last node get the same heading. The next click overwrites
        // the latter if the path bends again there.
        previous->Rotation = {0, 0, Heading};
        node->Rotation = {0, 0, Heading};
        // A second click on the same point leaves the way the walk was going.
        if (glscene::Length(seg) >= 1e-9) PrevSegment = seg;
    }
    Invalidate();
}

// Asks what to do on a right click, depending on how far roaming has come. MouseDown gets here
// during a walk just while it is paused; answering no then starts it again from the first node.
// With no nodes yet, yes simply returns to path setting.
void TEdo3DViewer::RoamingQuestion() {
    if (Walking) {
        if (vcl::Application->MessageBox(AskEndRoaming, RoamingCaption, MB_YESNO) == IDYES)
            EndRoaming();
        else
            StartWalk();
    } else if (!Path || Path->NodeCount() == 0) {
        if (vcl::Application->MessageBox(AskNoPathYet, RoamingCaption, MB_YESNO) == IDNO) EndRoaming();
    } else {
        const int32_t answer =
            vcl::Application->MessageBox(AskEndPathSetting, RoamingCaption, MB_YESNOCANCEL);
        if (answer == IDYES)
            StartWalk();
        else if (answer == IDCANCEL)
            EndRoaming();
    }
}

void TEdo3DViewer::ApplyBaseAngles() {
    glscene::TGLDummyCube* cube = Camera->TargetCube;
    // The movement turned the cube's frame itself: the frame starts again from the upright one, and the
    // angles go on from there.
    cube->SetPitchAngle(0);
    cube->SetTurnAngle(0);
    cube->SetRollAngle(0);
    cube->Up = {0, 1, 0};
    cube->Direction = {0, 0, 1};
    cube->SetPitchAngle(BasePitch);
    cube->SetRollAngle(BaseRoll);
    cube->SetTurnAngle(BaseTurn);
    // A neutral pose for the walker. StartWalk replaces this angle with the one that faces along
    // the path.
    if (Camera->HasModel && Camera->Walker) Camera->Walker->SetRollAngle(-180);
}

// Starts the walk from the first node, and serves restarts too: it sets all positions and angles
// afresh. Does nothing without a movement or a path with at least one node.
void TEdo3DViewer::StartWalk() {
    if (!Path || !Movement || Path->NodeCount() == 0) return;
    Walking = true;
    glscene::TGLDummyCube* cube = Camera->TargetCube;
    cube->Position = Path->Nodes(0)->Position;
    // The frame is made upright inside ApplyBaseAngles, so the cube keeps its half turn: the camera
    // stands behind it and the walker in front.
    ApplyBaseAngles();
    Camera->SceneScale = 1;
    // From here the camera's position is relative to the cube, so it travels with it. On a restart
    // it is already the cube's child and is not moved again.
    if (Camera->Parent() != cube) Camera->MoveTo(cube);
    const TVector3 d = WalkDirection(Path);
    // In the cube's own frame, which is half turned, so d lands behind the cube in the scene and
    // -d lands ahead of it. For a walk along +Y the camera sits at (0, 1, 0) and the walker at (0,
    // -1, -0.5).
    Camera->Position = d;
    Camera->Up = {0, 0, 1};
    Camera->CameraStyle = glscene::csPerspective;
    Movement->SetActivePathIndex(0);
    SendToForm(WM_ROAMING, 1);
    // The walker or the arrow was added in the camera's constructor, before the camera itself
    // joined the cube, so it is child 0.
    if (cube->Count() > 0) {
        glscene::TGLBaseSceneObject* walker = cube->Children(0);
        walker->Visible = true;
        walker->Position = {-d.X, -d.Y, -0.5};
        // The angle from -X to the walk, counter-clockwise seen from above; the scene library's roll turns
        // the other way, so the walker takes its negative to face where it walks.
        double angle = std::acos(std::clamp(-d.X, -1.0, 1.0)) * 180 / M_PI;
        if (-d.Y < 0) angle = -angle;
        walker->SetRollAngle(-angle);
    }
    // The arrow gets its direction from vectors instead of an angle, and they are set after the
    // roll above so that they have the last word.
    if (!Camera->HasModel && Camera->Arrow) {
        glscene::TGLArrowLine* arrow = Camera->Arrow;
        arrow->Up = {0, 0.5, 1};
        arrow->Direction = {-d.X, -d.Y, 0.5};
        arrow->SetHeight(0.3);
        arrow->SetBottomRadius(0.05);
        arrow->SetTopRadius(0.05);
        arrow->SetTopArrowHeadRadius(0.1);
        arrow->SetTopArrowHeadHeight(0.3);
        arrow->EditMaterial()->FrontProperties.Emission = glscene::ColorFromWin(ArrowColor);
    }
    Path->SetShowPath(false);
    // Set before the travel starts, so the end of the path finds its handler. It captures this
    // viewer, which is why EndRoaming and the destructor clear it.
    Movement->OnAllPathTravelledOver = [this](vcl::TObject*) { PathTravelledOver(); };
    Movement->StartPathTravel();
    // The clock starts once the path, camera and callback are all in place.
    Cadencer->SetEnabled(true);
    if (OnRoamStart) OnRoamStart(this);
    Invalidate();
}

// Runs when the path is finished. The path is still there, so a yes can walk it again; a no goes
// through EndRoaming, which deletes it.
void TEdo3DViewer::PathTravelledOver() {
    if (!Movement) return;
    if (vcl::Application->MessageBox(AskOnceMore, RoamingCaption, MB_YESNO) == IDYES)
        StartWalk();
    else
        EndRoaming();
}

// Undoes StartWalk and leaves roaming for the selection mode. It also works before a walk has
// begun, as when the user gives up while setting the path, so each step checks or tolerates what
// was not set up.
void TEdo3DViewer::EndRoaming() {
    ApplyBaseAngles();
    glscene::TGLDummyCube* cube = Camera->TargetCube;
    // Child 0 could be the camera itself if the cube held nothing else, and the camera must not be
    // hidden.
    if (cube->Count() > 0 && cube->Children(0) != Camera.get()) cube->Children(0)->Visible = false;
    // The camera leaves the cube and returns to the scene's camera list, so its position counts in
    // scene coordinates again before the standard view is set.
    if (glscene::TGLScene* scene = Camera->Scene(); scene && Camera->Parent() != scene->Cameras())
        Camera->MoveTo(scene->Cameras());
    Camera->Up = {0, 1, 0};
    Camera->CameraStyle = glscene::csOrthogonal;
    Walking = false;
    if (Movement) {
        Movement->OnAllPathTravelledOver = nullptr;
        for (int32_t i = 0; i < Movement->PathCount(); ++i) {
            Movement->Paths(i)->OnTravellingStart = nullptr;
            Movement->Paths(i)->OnTravellingStop = nullptr;
        }
        // Path points into the movement, so it is cleared right after the delete.
        if (Path) Movement->DeletePath(Path);
    }
    Path = nullptr;
    Cadencer->SetEnabled(false);
    // Needed to bring the building back into view, since StartWalk set the scale to 1 and the
    // position relative to the cube.
    Camera->SetStandardView(0);
    SetMode(vmSelect);
    Heading = 0;
    SendToForm(WM_ENABLECOMMANDS, 0);
    SendToForm(WM_RESETMODE, reinterpret_cast<WPARAM>(Handle()));
    SendToForm(WM_ROAMING, 0);
}

// Stops or resumes the clock, with hints active while it stands still. Unlike WM_ROAMRUN it flips
// the present state and also works in the selection mode.
void TEdo3DViewer::TogglePause() {
    if (Mode != vmSelect && Mode != vmRoaming && Mode != vmShowProp) return;
    Cadencer->SetEnabled(!Cadencer->Enabled());
    if (HintManager) HintManager->SetActive(!Cadencer->Enabled());
}

// ---- TEdo3DViewers ----------------------------------------------------------------------------------------

TEdo3DViewers::TEdo3DViewers(vcl::TWinControl* AForm) : Form(AForm) {}

TEdo3DViewers::~TEdo3DViewers() {
    // The container's callback captures this list and may be called later, so it comes off before
    // the viewers go.
    Unhook();
    while (!Items.empty()) {
        TEdo3DViewer* v = Items.back();
        // Taken off the list before it is freed, so Items holds no pointer to a dead viewer at any
        // point.
        Items.pop_back();
        v->SetParent(nullptr);
        v->SetCamera(nullptr);
        v->Free();
    }
}

TEdo3DViewer* TEdo3DViewers::AddViewer() {
    // The list keeps a plain pointer and frees the viewer in its destructor.
    auto* v = vcl::Create<TEdo3DViewer>(this);
    Items.push_back(v);
    return v;
}

// Shows one viewer by making it the sole one with a parent. The new viewer is attached before the
// others are detached, and null detaches them all.
void TEdo3DViewers::SetActiveViewer(TEdo3DViewer* Viewer) {
    if (Viewer == ActiveViewer) return;
    ActiveViewer = Viewer;
    if (Viewer) Viewer->SetParent(Form);
    for (TEdo3DViewer* v : Items)
        if (v != Viewer && v->Parent()) v->SetParent(nullptr);
    if (Viewer) Viewer->IsActive = true;
}

void TEdo3DViewers::SetContainer(T3DContainer* AContainer) {
    if (AContainer == FContainer) return;
    // Gives the old container its own handler back before FContainer changes.
    Unhook();
    FContainer = AContainer;
    if (!FContainer) return;
    // A handler that is already there is kept and called after this one. Hovered pointers are
    // dropped first, while the scene objects still exist.
    FChainedBeforeRebuild = FContainer->OnBeforeRebuild;
    FContainer->OnBeforeRebuild = [this] {
        for (TEdo3DViewer* v : Items)
            v->ForgetHovered();
        if (FChainedBeforeRebuild) FChainedBeforeRebuild();
    };
}

// Puts back the handler that was found when hooking. Anything hooked on top of this one later has
// to be removed first, as it would be overwritten here.
void TEdo3DViewers::Unhook() {
    if (FContainer) FContainer->OnBeforeRebuild = FChainedBeforeRebuild;
    FChainedBeforeRebuild = nullptr;
}

} // namespace rebarscope
