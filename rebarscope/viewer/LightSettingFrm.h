// The light settings dialog: one light's name, colour and type, its position picked with Ctrl and the left
// button on a transparent sphere round the building in a preview of the main scene (the preview shows the
// main viewport's camera), and for a parallel light its direction, set by turning a small camera round an
// arrow. The sphere, the position marker and the direction arrow live in the main scene while the dialog
// is open; the shared camera gets back its scale, position, up and direction when the dialog goes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/glscene/GLExtrusion.h"
#include "platform/glscene/GLGeomObjects.h"
#include "platform/glscene/GLScene.h"
#include "platform/glscene/GLSceneViewer.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/viewer/LightManage.h"
#include "rebarscope/viewer/Viewers.h"

namespace rebarscope {

// The light types of the type list, by index (the light's LightType).
extern const char* const LightTypeNames[3];

class TLightSetForm : public vcl::TForm {
public:
    // BuildingHeight in metres; Container is the viewer's, whose scene's first camera the preview shows.
    TLightSetForm(vcl::TComponent* AOwner, double ABuildingHeight, T3DContainer* AContainer, bool AIsNew);
    ~TLightSetForm() override;
    void BeforeDestruction() override;

    // ---- Fields
    TLightInfo Light;
    bool IsNew = false;
    std::unique_ptr<TEdo3DViewers> Viewers; // the preview's own collection
    TEdo3DViewer* Viewport = nullptr;       // owned by Viewers
    T3DContainer* Container = nullptr;
    glscene::TGLRevolutionSolid* Sphere = nullptr; // in the main scene
    glscene::TGLSphere* Marker = nullptr;          // in the main scene, null until placed
    double SavedSceneScale = 1;
    glscene::TVector3 SavedPosition;
    glscene::TVector3 SavedUp, SavedDirection;
    double Radius = 1;                      // metres
    glscene::TGLArrowLine* Arrow = nullptr; // the marker's child, for parallel lights
    int32_t LastX = 0, LastY = 0;
    double BuildingHeight = 0;

    // ---- Designed components
    vcl::TPanel* plLeft = nullptr;
    vcl::TPanel* plRight = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TPanel* gbBase = nullptr;
    vcl::TLabel* lbName = nullptr;
    vcl::TEdit* edtName = nullptr;
    vcl::TLabel* lbColor = nullptr;
    vcl::TEdit* edtColor = nullptr;
    vcl::TButton* btColor = nullptr;
    vcl::TPanel* gbType = nullptr;
    vcl::TLabel* lbType = nullptr;
    vcl::TComboBox* cbType = nullptr;
    vcl::TRadioButton* rbPosition = nullptr;
    vcl::TRadioButton* rbDirection = nullptr;
    vcl::TButton* btOk = nullptr;
    vcl::TButton* btCancel = nullptr;
    vcl::TNotebook* nbPosAndDirect = nullptr;
    vcl::TPanel* plView = nullptr;
    vcl::TTrackBar* tbSphereScale = nullptr;
    glscene::TGLSceneViewer* glsvSetDirection = nullptr;
    std::unique_ptr<glscene::TGLScene> glsDirection;
    glscene::TGLArrowLine* glArrow = nullptr;
    glscene::TGLCamera* glCamera = nullptr;

    // ---- Handlers
    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void tbSphereScaleChange(vcl::TObject* Sender);
    void btColorClick(vcl::TObject* Sender);
    void cbTypeChange(vcl::TObject* Sender);
    void btOkClick(vcl::TObject* Sender);
    void edtNameChange(vcl::TObject* Sender);
    void glsvSetDirectionMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int32_t X, int32_t Y);
    void rbPositionClick(vcl::TObject* Sender);
    void rbDirectionClick(vcl::TObject* Sender);
    void ViewportMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int32_t X,
                           int32_t Y);

    // The shared camera and its target's position (the origin without a target).
    TSmartCamera* SharedCamera() const;
    glscene::TVector3 TargetPosition() const;

protected:
    bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) override;

private:
    // The transparent sphere of radius R about C in the main scene; null when it cannot be made.
    glscene::TGLRevolutionSolid* MakeSphere(const glscene::TVector3& C, double R);
    void FreeSphere();
    // The marker at P, made when there is none.
    void PlaceMarker(const glscene::TVector3& P);
    void FreeArrow();
    void Redraw();
    bool FTornDown = false;
};

// The dialog while it is open; nullptr otherwise.
extern TLightSetForm* LightSetForm;

} // namespace rebarscope
