// The 3D view of the viewer window: the viewports of a form, each a scene viewer with a smart camera that
// turns mouse input into camera moves in one of thirteen mouse modes, fits the plan extent in ten standard
// views, picks and highlights elements and shows their descriptions in a message box or a hint window.
//
// The camera maths (fitting, standard views, rotations, pan, zooms) are methods that need no input, and
// the mouse handlers only map input onto them, so either side can be exercised alone.
//
// Lifetimes: the collection lives shorter than its form and the viewports shorter than the scene they
// show; the window adds each viewport's camera, default light and target cube to the scene and frees the
// collection before the container.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/glscene/GLCadencer.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLMovement.h"
#include "platform/glscene/GLScene.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/vcl/Controls.h"
#include "rebarscope/geometry/CoordTypes.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/viewer/HintManager.h"
#include "rebarscope/viewer/LightManage.h"
#include "rebarscope/viewer/ObjectMaterial.h"

namespace rebarscope {

class TEdo3DViewers;
class TEdo3DViewer;

// Sent to the form by a right press outside roaming, and when roaming ends: back to select mode. WParam:
// the viewport's window.
constexpr UINT WM_RESETMODE = WM_USER + 100;
// Sent to the form when roaming ends: every command becomes available again.
constexpr UINT WM_ENABLECOMMANDS = WM_USER + 101;
// Sent to the form when a walk starts (WParam 1) and when roaming ends (0).
constexpr UINT WM_ROAMING = WM_USER + 102;
// To the viewport, in roaming: WParam not 0 runs the walk, 0 stops it (and lets the hints show).
constexpr UINT WM_ROAMRUN = WM_USER + 103;

// The application's cursor numbers of the two mouse modes with cursors of their own.
constexpr vcl::TCursor crZoomRuntime = 8;
constexpr vcl::TCursor crRotateFree = 10;

// Mouse modes of the viewport.
enum : uint8_t {
    vmSelect = 0,      // left press picks; left drag highlights the object under the pointer
    vmZoomIn = 1,      // one zoom step in, then select
    vmZoomOut = 2,     // one zoom step out, then select
    vmRoll = 3,        // left drag rotates about the screen's vertical axis
    vmTurn = 4,        // left drag turns the up vector about the viewing axis
    vmPitch = 5,       // left drag rotates about the screen's horizontal axis
    vmPan = 6,         // left (or middle) drag pans
    vmZoomWindow = 7,  // left drag draws a rectangle; release zooms to it
    vmZoomFree = 8,    // left drag zooms at a rate set by the distance from the press
    vmZoomAll = 9,     // fit the extent in the top view, then select
    vmRotateFree = 10, // left drag orbits the camera round its target
    vmRoaming = 11,    // path setting and walk
    vmShowProp = 12,   // hints on hover
};

// The names of the ten standard views, by number.
extern const char* const StandardViewNames[10];

class TSmartCamera : public glscene::TGLCamera {
public:
    // Orthogonal, depth of view 1000000, its target the cube "TargetObject" (kept over scene rebuilds)
    // that carries the hidden walker figure "Trovak" of the model folder or, without one, the hidden arrow
    // "QuartoArrow".
    TSmartCamera();
    // Takes the target cube off the kept objects and frees it with its child.
    ~TSmartCamera() override;

    // Pixels per metre at scene scale 1, measured through the viewport; 1 without a viewport, a render
    // buffer or a width.
    double GetUnitScale();
    // Centres the camera above the extent, looking down, at the scale that fits the extent in the viewport.
    void FitToExtent();
    // One of the ten standard views (0 top ... 9 north-west) of the fitted extent; other numbers are ignored.
    void SetStandardView(int32_t k);
    // The direction from the target to the camera in view k, and the view's up vector.
    static glscene::TVector3 ViewOffset(int32_t k);
    static glscene::TVector3 ViewUp(int32_t k);

    glscene::TGLDummyCube* TargetCube = nullptr;   // owned
    glscene::TGLArrowLine* Arrow = nullptr;        // the target cube's child, without a walker model
    glscene::TGLBaseSceneObject* Walker = nullptr; // the target cube's child, the model
    TEdo3DViewer* Viewer = nullptr;
    bool HasModel = false;
};

class TEdo3DViewer : public glscene::TGLSceneViewer {
public:
    explicit TEdo3DViewer(TEdo3DViewers* AOwner);
    ~TEdo3DViewer() override;
    // The hint window is the viewport's component: the manager lets it go before the viewport frees its
    // components, or the manager freed it a second time.
    void BeforeDestruction() override;

    void SetMode(uint8_t AMode);
    void SetExtent(const TWRect& AExtent);
    void ResetTarget();
    // The light the light settings form points its preview at; the light this viewport made stays its own.
    void SetDefaultLight(glscene::TGLLightSource* Light);
    // Shows Shared, another viewport's camera, instead of this viewport's own, which is freed with its
    // target cube (that leaves the kept objects with it). Freed, the viewport then leaves the shared camera,
    // its target and the scene as they are.
    void ShareCamera(TSmartCamera* Shared);
    bool SharesCamera() const { return FSharesCamera; }
    void Pick(int32_t X, int32_t Y);
    void UpdateHint(int32_t X, int32_t Y, std::string& Text);

    // The custom scene object under the pixel, or null.
    glscene::TGLCustomSceneObject* ObjectAt(int32_t X, int32_t Y);
    // The world point of a viewport point (Y from the top) on the camera's focal plane.
    glscene::TVector3 WorldPoint(int32_t X, int32_t Y) const;
    // P rotated by -Angle radians about the line through Centre along RotationAxis.
    glscene::TVector3 RotateAboutAxis(const glscene::TVector3& P, double Angle,
                                      const glscene::TVector3& Centre = {0, 0, 0}) const;
    // Turns target and camera about the axis through the camera's target.
    void RotateCamera(double Angle);
    // Moves target and camera by -(world point of (X, Y) - world point of (LastX, LastY)).
    void PanTo(int32_t X, int32_t Y);
    // Brings the rectangle (viewport pixels) to the middle of the view and zooms it to fill the view.
    void ZoomToRect(const vcl::TRect& R);
    // Zooms by 1.1^(Delta / 120) keeping the world point under the viewport point on its pixel.
    void ZoomAt(int32_t Delta, int32_t X, int32_t Y);
    // The exclusive-or rubber band from the anchor to (X, Y); drawing it twice removes it.
    void DrawRubberBand(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    bool RubberBandShown() const { return FBandShown; }
    // Forgets the highlighted object (its scene is about to be cleared).
    void ForgetHovered();

    // ---- Roaming (mode 11): the user clicks a path into the top view of one floor, then a perspective
    // camera walks it behind the walker figure.
    // The instruction box and the speed dialog; on OK the path setting starts, otherwise roaming ends.
    void StartRoaming();
    // A left press in the path setting: a node under the pointer at PathHeight, turning the heading.
    void AddPathNode(int32_t X, int32_t Y);
    // A right press in roaming: whether to walk, go on setting, walk again or end.
    void RoamingQuestion();
    // Walks the path from its first node.
    void StartWalk();
    // The movement reached the path's end: once more, or the end of roaming.
    void PathTravelledOver();
    // Back to the top view in select mode, the commands given back.
    void EndRoaming();
    // The target cube's frame at the start and end of a walk.
    void ApplyBaseAngles();
    // Stops or resumes a walk (modes 0, 11 and 12); the hints show while it stands.
    void TogglePause();
    // The heading change in degrees from segment Prev to segment Seg, counter-clockwise seen from above:
    // the signed angle between them, 0 when either has no length.
    static double HeadingStep(const glscene::TVector3& Prev, const glscene::TVector3& Seg);
    // The direction a walk of the path starts in: from the first node to the second, or (0, 1, 0) when
    // there is no second node or it lies on the first.
    static glscene::TVector3 WalkDirection(const glscene::TGLMovementPath* APath);

    glscene::TGLCamera* ViewCamera() const { return TGLSceneViewer::Camera(); }
    bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) override;
    void WndProc(vcl::TMessage& message) override;

    TEdo3DViewers* Owner;
    int32_t AnchorX = 0, AnchorY = 0;
    int32_t LastX = 0, LastY = 0;
    bool IsActive = false;
    uint8_t Mode = vmSelect;
    std::unique_ptr<TSmartCamera> Camera;
    glscene::TGLLightSource* DefaultLight = nullptr;
    glscene::TVector3 RotationAxis{0, 0, 1};
    bool Busy = false;
    TWRect Extent; // X1, Y1, X2, Y2 in millimetres: MinX, MinY, MaxX, MaxY as the container gives them
    std::unique_ptr<TMaterialProp> MaterialProp;
    std::unique_ptr<TLightManager> LightManager;
    glscene::TGLBaseSceneObject* TargetObject = nullptr;
    vcl::TOwnedPtr<glscene::TGLCadencer> Cadencer;
    std::string LastHint;
    std::unique_ptr<THintManager> HintManager;
    vcl::TNotifyEvent OnRoamStart;
    uint8_t SavedMode = vmSelect;
    glscene::TColorVector HoverColor;
    glscene::TGLCustomSceneObject* Hovered = nullptr;

    // Roaming state, started by mode 11.
    bool Walking = false;
    glscene::TGLMovement* Movement = nullptr; // the target cube's
    glscene::TGLMovementPath* Path = nullptr; // the movement's
    double PathHeight = 0;                    // metres: the shown floor's elevation + 1
    glscene::TVector3 PrevSegment{0, 0, 0};
    double Speed = 1;
    float BasePitch = 0, BaseRoll = -180, BaseTurn = 0;
    double Heading = 0;

protected:
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheelDown(vcl::TShiftState Shift, vcl::TPoint MousePos) override;
    bool DoMouseWheelUp(vcl::TShiftState Shift, vcl::TPoint MousePos) override;
    // A right press in roaming asks its questions; no context menu follows it.
    bool DoContextPopup(vcl::TPoint MousePos) override;

private:
    void ZoomStep(uint8_t AMode);
    void SendToForm(UINT Msg, WPARAM WParam);
    void HoverAt(int32_t X, int32_t Y);
    std::unique_ptr<glscene::TGLLightSource> FOwnLight;
    bool FBandShown = false;
    vcl::TRect FBand;
    bool FSharesCamera = false;
    // The last right press was a roaming question.
    bool FRoamingPress = false;
};

class TEdo3DViewers {
public:
    explicit TEdo3DViewers(vcl::TWinControl* AForm);
    // Frees the viewports from the last to the first.
    ~TEdo3DViewers();
    TEdo3DViewers(const TEdo3DViewers&) = delete;
    TEdo3DViewers& operator=(const TEdo3DViewers&) = delete;

    TEdo3DViewer* AddViewer();
    void SetActiveViewer(TEdo3DViewer* Viewer);

    T3DContainer* Container() const { return FContainer; }
    // The viewports forget their highlighted objects when the container rebuilds its scene.
    void SetContainer(T3DContainer* AContainer);

    vcl::TWinControl* Form;
    std::vector<TEdo3DViewer*> Items;
    TEdo3DViewer* ActiveViewer = nullptr;

private:
    void Unhook();
    T3DContainer* FContainer = nullptr;
    std::function<void()> FChainedBeforeRebuild;
};

} // namespace rebarscope
