// The viewer window: one modal window per call of the entry point, holding the host's interfaces, the
// floor records, the shown floors, the scene container and the colour table, with its toolbars, status
// bar, progress bar, commands and memory timer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tbx/StatusBar.h"
#include "platform/tbx/Toolbars.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/model/Floors3D.h"
#include "rebarscope/viewer/Execute3D.h"
#include "rebarscope/viewer/Viewers.h"

namespace rebarscope {

class TViewer3DForm : public vcl::TForm {
public:
    explicit TViewer3DForm(vcl::TComponent* AOwner);
    ~TViewer3DForm() override;

    // One call of the entry point: sets up the window over the host's model, shows it modally and tears it
    // down. False on every failure; a failure before the window shows is told to the user in a box first.
    static bool Execute(HWND AHandle, ComPtr<IEntContainer> ABaseEnts, ComPtr<IEDOContainer> ABaseEdos,
                        ComPtr<IEntContainer> AFloorEnts, ComPtr<IEDOContainer> AFloorEdos,
                        ComPtr<IFloors> AFloors, ComPtr<IProjDataSvr> AProjDataSvr,
                        ComPtr<ISysDataSvr> ASysDataSvr, ComPtr<IUserDataSvr> AUserDataSvr, int32_t AReserved,
                        ComPtr<IEntGroupDicts> AEntGroupDicts, int64_t AExtra, TPrintEvent AOnPrint);
    // Loads the application's icon from the support folder beside the host program, when it is there.
    static void LoadAppIcon();

    // Appends every floor record with that identifier, in floor-array order.
    void AddShowFloorsByID(int32_t FloorID, T3DFloorArray& Floors) const;
    // The background colour of the colour table; leaves the table filtered on that row.
    int32_t GetBackgroundColor();
    // The sum of the host's floor heights, in list order.
    double GetBuildingHeight() const;
    // The shown floors' numbers as runs: 1, 2, 3, 5 give "1~3,5".
    std::string FloorRangeText() const;

    // ---- Designed components
    tbx::TDock* tdTop = nullptr;
    tbx::TToolbar* tbTop = nullptr;
    tbx::TToolbar* tbxiOption = nullptr;
    tbx::TItem* tbxiPause = nullptr;
    tbx::TDock* tdRight = nullptr;
    tbx::TToolbar* tbViewPort = nullptr;
    tbx::TStatusBar* tbxsbInfo = nullptr;
    vcl::TProgressBar* pbProgress = nullptr;
    vcl::TActionList* ActionList1 = nullptr;
    vcl::TImageList* imageViewPort = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TTimer* tmMemory = nullptr;
    tbx::TPopupMenu* pmViewer = nullptr;

    vcl::TAction* acSelect = nullptr;
    vcl::TAction* acZoomIn = nullptr;
    vcl::TAction* acZoomOut = nullptr;
    vcl::TAction* acRoll = nullptr;
    vcl::TAction* acTurn = nullptr;
    vcl::TAction* acPicth = nullptr;
    vcl::TAction* acPan = nullptr;
    vcl::TAction* acZoomWin = nullptr;
    vcl::TAction* acZoomFree = nullptr;
    vcl::TAction* acZoomAll = nullptr;
    vcl::TAction* acRotateFree = nullptr;
    vcl::TAction* acSetCamera = nullptr;
    vcl::TAction* acShowProp = nullptr;
    vcl::TAction* acPlayPause = nullptr;
    vcl::TAction* acSWView = nullptr;
    vcl::TAction* acSEView = nullptr;
    vcl::TAction* acNEView = nullptr;
    vcl::TAction* acNWView = nullptr;
    vcl::TAction* acSelectFloor = nullptr;
    vcl::TAction* acCurFloor = nullptr;
    vcl::TAction* acTotalBuilding = nullptr;
    vcl::TAction* acMaterialSet = nullptr;
    vcl::TAction* acEntColorSet = nullptr;
    vcl::TAction* acLightSet = nullptr;
    vcl::TAction* acPrint = nullptr;
    vcl::TAction* acClose = nullptr;

    // ---- State
    bool FBusy = false;
    ComPtr<IProjDataSvr> FProjDataSvr;
    std::unique_ptr<T3DFloors> FFloors;
    T3DFloorArray FShowFloors;
    std::unique_ptr<TEdo3DViewers> FViewers;
    std::unique_ptr<T3DContainer> FContainer;
    ComPtr<ISysDataSvr> FSysDataSvr;
    ComPtr<IUserDataSvr> FUserDataSvr;
    int32_t FUserID = 0;
    ComPtr<IEntGroupDicts> FEntGroupDicts;
    TPrintEvent FOnPrint;
    std::unique_ptr<vcl::TClientDataSet> FColorTable;
    std::unique_ptr<T3DAppinfo> FAppInfo;

    // ---- Commands and handlers
    void CheckAction(vcl::TBasicAction* Action);
    void RebuildScene();
    void acSelectFloorExecute(vcl::TObject* Sender);
    void acCurFloorExecute(vcl::TObject* Sender);
    void acTotalBuildingExecute(vcl::TObject* Sender);
    void acCloseExecute(vcl::TObject* Sender);
    void acPrintExecute(vcl::TObject* Sender);
    // Roaming, on one shown floor only; every command waits until it ends.
    void acSetCameraExecute(vcl::TObject* Sender);
    // Stops or resumes the walk.
    void acPlayPauseExecute(vcl::TObject* Sender);
    // A walk started: the play and pause button shows pause, the hints wait for a pause.
    void DoRoamStart(vcl::TObject* Sender);
    // The light management dialog over the whole building seen from above, then the lights applied.
    void acLightSetExecute(vcl::TObject* Sender);
    void acEntColorSetExecute(vcl::TObject* Sender);
    void acMaterialSetExecute(vcl::TObject* Sender);
    // The standard view k (0 top ... 9 north-west) of the active viewport.
    void ShowStandardView(int32_t k);
    // Every scene object of that entity type, on every floor of the store, gets Visible.
    void SetTypeVisible(uint8_t EntType, bool Visible);
    // Each scene object of that type, with its visibility as it is now.
    std::vector<std::pair<glscene::TGLBaseSceneObject*, bool>> TypeVisibility(uint8_t EntType) const;
    // The active viewport, or null.
    TEdo3DViewer* Viewer() const;
    void tmMemoryTimer(vcl::TObject* Sender);

    void ProgressStart(int32_t Max);
    void ProgressEnd();
    int32_t GetProgress() const;
    void SetProgress(int32_t Position);
    void SceneProgress(int32_t Position);

    // The number of top-level objects of the scene.
    int32_t SceneObjectCount() const;

protected:
    void Dispatch(vcl::TMessage& Message) override;
    bool DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) override;

private:
    void FormShow(vcl::TObject* Sender);
    void FormDestroy(vcl::TObject* Sender);
    void CreateScene();
    void InitView();
    void RegisterDefaultLight();
    void ShowObjectCount();
    void EnableCommands();
    void DisableCommands();
    void SetCommandsEnabled(bool Enabled);
    vcl::TAction* MakeAction(const std::string& Name, const std::string& Category, const std::string& Caption,
                             int32_t ImageIndex);
    void AddItem(tbx::TToolbar* Bar, vcl::TAction* Action);
    void AddSeparator(tbx::TToolbar* Bar);
    bool FShown = false;
};

// The window while Execute runs; nullptr otherwise.
extern TViewer3DForm* Viewer3DForm;

} // namespace rebarscope
