// The viewer window: set-up from the host, the first build, the commands that change the shown floors,
// the progress display, the memory timer and the teardown.
#include "rebarscope/viewer/Viewer3DFrm.h"

#include <algorithm>
#include <filesystem>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Responder.h"
#include "platform/win32/System.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/geometry/UIUtils.h"
#include "rebarscope/model/EntColorTable.h"
#include "rebarscope/model/ModelUnits.h"
#include "rebarscope/viewer/EntColorSettingFrm.h"
#include "rebarscope/viewer/HookTreeView.h"
#include "rebarscope/viewer/Icons.h"
#include "rebarscope/viewer/LightManage.h"
#include "rebarscope/viewer/LightManageFrm.h"
#include "rebarscope/viewer/MaterialSettingFrm.h"
#include "rebarscope/viewer/ObjectMaterial.h"
#include "rebarscope/viewer/SelectFloorFrm.h"
#include "rebarscope/viewer/SupportDir.h"
#include "rebarscope/viewer/ToolbarPictures.h"

namespace rebarscope {

// Runs the modal viewer window from the host's call to its teardown. Execute fills a new form with
// the host's data and shows it; the first showing builds the scene, then ties camera, light and
// material settings to it. After that the floor and colour commands change their data and go
// through RebuildScene, and what the window shows of the scene is read from FContainer. FBusy is
// the shared guard: progress reports pump messages in the middle of a build, so a command that
// rebuilds returns early while it is set. The viewport answers through window messages, which
// Dispatch turns into modes and enabled or disabled commands.
TViewer3DForm* Viewer3DForm = nullptr;

namespace {

// Follows the bare number in the third status panel, so 128 objects read as 128个3D图元.
const char* const ObjectCountSuffix = "个3D图元";
// Goes around the text of FloorRangeText: floors 1, 3, 4 and 5 read as 显示楼层: 第 1,3~5 层.
const char* const ShownFloorsPrefix = "显示楼层: 第 ";
const char* const ShownFloorsSuffix = " 层";
// In milliseconds, as the timer's interval takes it: 360000 is six minutes.
constexpr uint32_t MemoryTrimInterval = 360000;

} // namespace

// Builds the controls in code, with the form as owner, so they are freed with it. The order
// matters: the image list and the action list come before the actions, the docks before the
// toolbars, and the actions before the items and handlers that use them. No host data is at hand
// yet; the scene waits for FormShow.
TViewer3DForm::TViewer3DForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("Viewer3DForm");
    SetCaption("三维显示");
    SetClientSize(800, 600);
    Font()->SetName("宋体");
    Font()->SetHeight(-12);
    Font()->SetCharset(GB2312_CHARSET);

    imageViewPort = new vcl::TImageList(this);
    imageViewPort->SetName("imageViewPort");
    // The pictures are 20 x 20 and go in by index order, so an image index given to an action
    // below is the index ToolbarPicture draws.
    imageViewPort->SetSize(20, 20);
    AddToolbarPictures(imageViewPort);
    ImageList1 = new vcl::TImageList(this);
    ImageList1->SetName("ImageList1");

    ActionList1 = new vcl::TActionList(this);
    ActionList1->SetName("ActionList1");
    ActionList1->Images = imageViewPort;
    // The second argument is the action's category. CheckAction keeps one checked action per
    // category, so the mouse modes share "act"; moving one to another category would leave two of
    // them checked at once.
    acSelect = MakeAction("acSelect", "act", "选择", 15);
    // Go by caption and picture here: acZoomIn carries the minus magnifier (18) and the caption
    // for shrinking, acZoomOut the plus one (16) and the caption for enlarging.
    acZoomIn = MakeAction("acZoomIn", "act", "视图缩小", 18);
    acZoomOut = MakeAction("acZoomOut", "act", "视图放大", 16);
    acRoll = MakeAction("acRoll", "act", "水平轴转动", 23);
    acTurn = MakeAction("acTurn", "act", "转动", 25);
    acPicth = MakeAction("acPicth", "act", "竖直轴转动", 22);
    acPan = MakeAction("acPan", "act", "平移", 19);
    acZoomWin = MakeAction("acZoomWin", "act", "窗口缩放", 21);
    acZoomFree = MakeAction("acZoomFree", "act", "自由缩放", 17);
    acZoomAll = MakeAction("acZoomAll", "act", "显示全图", 20);
    acRotateFree = MakeAction("acRotateFree", "act", "自由旋转", 24);
    acSetCamera = MakeAction("acSetCamera", "act", "设置漫游", 33);
    acShowProp = MakeAction("acShowProp", "act", "显示图元属性", 29);
    acPlayPause = MakeAction("acPlayPause", "Play", "开始暂停", 34);
    acSWView = MakeAction("acSWView", "view", "西南视图", 6);
    acSEView = MakeAction("acSEView", "view", "东南视图", 7);
    acNEView = MakeAction("acNEView", "view", "东北视图", 8);
    acNWView = MakeAction("acNWView", "view", "西北视图", 9);
    acSelectFloor = MakeAction("acSelectFloor", "Floor", "选择楼层", 31);
    acCurFloor = MakeAction("acCurFloor", "Floor", "当前楼层", 26);
    acTotalBuilding = MakeAction("acTotalBuilding", "Floor", "整楼显示", 27);
    acMaterialSet = MakeAction("acMaterialSet", "Setting", "选择构件类型", 28);
    // An image index of -1 means no picture; the item has its caption alone.
    acEntColorSet = MakeAction("acEntColorSet", "Setting", "设置颜色", -1);
    acLightSet = MakeAction("acLightSet", "Setting", "设置灯光", 30);
    acPrint = MakeAction("acPrint", "", "打印预览", 36);
    acPrint->SetHint("打印预览");
    acClose = MakeAction("acClose", "", "关闭", 32);

    // Play and pause is designed disabled: it serves a walk.
    acPlayPause->SetEnabled(false);

    tdTop = new tbx::TDock(this);
    tdTop->SetName("tdTop");
    tdTop->SetParent(this);
    tdTop->SetPosition(tbx::TDockPosition::dpTop);
    tdRight = new tbx::TDock(this);
    tdRight->SetName("tdRight");
    tdRight->SetParent(this);
    tdRight->SetPosition(tbx::TDockPosition::dpRight);

    tbTop = new tbx::TToolbar(this);
    tbTop->SetName("tbTop");
    tbTop->SetCaption("标准");
    tbTop->Images = imageViewPort;
    tbTop->SetCurrentDock(tdTop);
    AddItem(tbTop, acSelect);
    AddSeparator(tbTop);
    for (vcl::TAction* a : {acZoomOut, acZoomIn, acZoomFree, acPan, acZoomWin, acZoomAll})
        AddItem(tbTop, a);
    AddSeparator(tbTop);
    for (vcl::TAction* a : {acRoll, acTurn, acPicth})
        AddItem(tbTop, a);
    AddSeparator(tbTop);
    AddItem(tbTop, acRotateFree);

    tbxiOption = new tbx::TToolbar(this);
    tbxiOption->SetName("tbxiOption");
    tbxiOption->SetCaption("参数设置");
    tbxiOption->Images = imageViewPort;
    tbxiOption->SetCurrentDock(tdTop);
    for (vcl::TAction* a : {acSelectFloor, acCurFloor, acTotalBuilding})
        AddItem(tbxiOption, a);
    AddSeparator(tbxiOption);
    for (vcl::TAction* a : {acLightSet, acEntColorSet, acMaterialSet, acSetCamera, acShowProp, acPlayPause})
        AddItem(tbxiOption, a);
    // Items are found by position, so this must run before the next separator is added. The bar
    // holds ten items now: three floor actions, a separator and six settings. Count - 1 is item 9,
    // play and pause; Count - 6 is item 4, the light setting. Adding or moving an action in the
    // lists above shifts both.
    tbxiPause = tbxiOption->Items(tbxiOption->Count() - 1);
    tbxiPause->SetName("tbxiPause");
    tbxiOption->Items(tbxiOption->Count() - 6)->SetVisible(false); // the light button is designed hidden
    AddSeparator(tbxiOption);
    AddItem(tbxiOption, acPrint);
    AddItem(tbxiOption, acClose);

    tbViewPort = new tbx::TToolbar(this);
    tbViewPort->SetName("tbViewPort");
    tbViewPort->SetCaption("视图");
    tbViewPort->Images = imageViewPort;
    tbViewPort->SetCurrentDock(tdRight);
    // The position in this table does triple duty: it is the picture's index, the number passed to
    // ShowStandardView and the place on the bar. Reordering the rows would pair captions with the
    // wrong views.
    const struct {
        const char* Name;
        const char* Caption;
    } views[] = {{"tbiTop", "俯视图"},   {"tbiBottom", "仰视图"}, {"tbiLeft", "左视图"},
                 {"tbiRight", "右视图"}, {"tbiFront", "前视图"},  {"tbiBack", "后视图"},
                 {"tbiSW", "西南视图"},  {"tbiSE", "东南视图"},   {"tbiNE", "东北视图"},
                 {"tbiNW", "西北视图"}};
    for (int32_t k = 0; k < 10; ++k) {
        // Parts the six straight views, 0 to 5, from the four diagonal ones, 6 to 9.
        if (k == 6) AddSeparator(tbViewPort);
        auto* item = new tbx::TItem(this);
        item->SetName(views[k].Name);
        item->SetCaption(views[k].Caption);
        item->SetImageIndex(k);
        // The number is captured by value, since the loop variable is gone when the button is
        // pressed.
        item->OnClick = [this, k](vcl::TObject*) { ShowStandardView(k); };
        tbViewPort->Add(item);
    }

    tbxsbInfo = new tbx::TStatusBar(this);
    tbxsbInfo->SetName("tbxsbInfo");
    tbxsbInfo->SetParent(this);
    // Other methods address these panels by index: 0 takes the shown floors, its whole caption
    // being replaced; 2 takes the object count; 4 holds the progress bar. Panels 1 and 3 are fixed
    // labels for the ones after them.
    const struct {
        const char* Caption;
        int32_t Size;
    } panels[] = {{"显示楼层：", 250}, {"显示构件数量：", 90}, {"", 100}, {"进度：", 50}, {"", 50}};
    for (const auto& p : panels) {
        tbx::TStatusPanel* panel = tbxsbInfo->AddPanel();
        panel->SetCaption(p.Caption);
        panel->SetSize(p.Size);
    }
    tbxsbInfo->Panels(2)->SetAlignment(vcl::taCenter);
    tbxsbInfo->Panels(4)->SetStretchPriority(1);

    pbProgress = new vcl::TProgressBar(this);
    pbProgress->SetName("pbProgress");
    tbxsbInfo->Panels(4)->SetControl(pbProgress);
    // Hidden until ProgressStart shows it; ProgressEnd hides it again.
    pbProgress->SetVisible(false);

    tmMemory = new vcl::TTimer(this);
    tmMemory->SetName("tmMemory");
    tmMemory->SetInterval(MemoryTrimInterval);
    tmMemory->SetOnTimer([this](vcl::TObject* s) { tmMemoryTimer(s); });

    pmViewer = new tbx::TPopupMenu(this);
    pmViewer->SetName("pmViewer");

    acSelectFloor->OnExecute = [this](vcl::TObject* s) { acSelectFloorExecute(s); };
    acCurFloor->OnExecute = [this](vcl::TObject* s) { acCurFloorExecute(s); };
    acTotalBuilding->OnExecute = [this](vcl::TObject* s) { acTotalBuildingExecute(s); };
    acClose->OnExecute = [this](vcl::TObject* s) { acCloseExecute(s); };
    acPrint->OnExecute = [this](vcl::TObject* s) { acPrintExecute(s); };
    acSetCamera->OnExecute = [this](vcl::TObject* s) { acSetCameraExecute(s); };
    acPlayPause->OnExecute = [this](vcl::TObject* s) { acPlayPauseExecute(s); };
    acLightSet->OnExecute = [this](vcl::TObject* s) { acLightSetExecute(s); };
    acEntColorSet->OnExecute = [this](vcl::TObject* s) { acEntColorSetExecute(s); };
    acMaterialSet->OnExecute = [this](vcl::TObject* s) { acMaterialSetExecute(s); };
    // Pairs each mouse-mode action with the mode it sets on the active viewport, so that one
    // handler body serves them all.
    const std::pair<vcl::TAction*, uint8_t> modes[] = {{acSelect, vmSelect},
                                                       {acZoomIn, vmZoomIn},
                                                       {acZoomOut, vmZoomOut},
                                                       {acRoll, vmRoll},
                                                       {acTurn, vmTurn},
                                                       {acPicth, vmPitch},
                                                       {acPan, vmPan},
                                                       {acZoomWin, vmZoomWindow},
                                                       {acZoomFree, vmZoomFree},
                                                       {acZoomAll, vmZoomAll},
                                                       {acRotateFree, vmRotateFree},
                                                       {acShowProp, vmShowProp}};
    // Action and mode are copied into the handler by initialised captures: the array they come
    // from ends with the constructor, while the handlers live as long as the actions.
    for (const auto& [action, mode] : modes)
        action->OnExecute = [this, action = action, mode = mode](vcl::TObject*) {
            if (!Viewer()) return;
            Viewer()->SetMode(mode);
            // The checked action may differ from the one pressed: CheckAction shows acSelect for
            // the three zooms that it names.
            CheckAction(action);
        };
    const std::pair<vcl::TAction*, int32_t> diagonals[] = {
        {acSWView, 6}, {acSEView, 7}, {acNEView, 8}, {acNWView, 9}};
    for (const auto& [action, view] : diagonals)
        action->OnExecute = [this, view = view](vcl::TObject*) { ShowStandardView(view); };
    // A null entry stands for a separator line. The other menu items share their action with the
    // toolbars, so disabling the action for a walk covers both places.
    for (vcl::TAction* a : {acSelect, acPan, static_cast<vcl::TAction*>(nullptr), acZoomAll,
                            static_cast<vcl::TAction*>(nullptr), acNEView, acNWView, acSEView, acSWView}) {
        auto* item = new vcl::TMenuItem(this);
        if (a)
            item->SetAction(a);
        else
            item->SetCaption("-");
        pmViewer->Items()->Add(item);
    }
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    OnDestroy = [this](vcl::TObject* s) { FormDestroy(s); };

    // FormCreate: one viewport, the icon form for as long as the window lives, and OpenGL errors that
    // never end a command.
    FViewers = std::make_unique<TEdo3DViewers>(this);
    // Makes the new viewport the one Viewer() returns; the commands act on that one.
    FViewers->SetActiveViewer(FViewers->AddViewer());
    IconsForm = new TIconsForm(this);
    glscene::vIgnoreOpenGLErrors = true;
    Viewer3DForm = this;
}

// The global pointer is cleared only while it still names this window, so that a window created
// later keeps its own entry.
TViewer3DForm::~TViewer3DForm() {
    if (Viewer3DForm == this) Viewer3DForm = nullptr;
}

// Makes an action owned by the form and enters it in ActionList1, which must exist by then.
// CheckAction and SetCommandsEnabled walk that list, so an action made without it would be left
// out of both.
vcl::TAction* TViewer3DForm::MakeAction(const std::string& Name, const std::string& Category,
                                        const std::string& Caption, int32_t ImageIndex) {
    auto* a = new vcl::TAction(this);
    a->SetName(Name);
    a->Category = Category;
    a->SetCaption(Caption);
    a->SetImageIndex(ImageIndex);
    a->SetActionList(ActionList1);
    return a;
}

// Makes a new item per call, which lets one action stand in several places.
void TViewer3DForm::AddItem(tbx::TToolbar* Bar, vcl::TAction* Action) {
    auto* item = new tbx::TItem(this);
    item->SetAction(Action);
    Bar->Add(item);
}

void TViewer3DForm::AddSeparator(tbx::TToolbar* Bar) {
    Bar->Add(new tbx::TSeparatorItem(this));
}

// Shows the window and returns true only when it closes with mrOk. The AppInfo, floors and colour
// table made here belong to the form and go with it. The two unnamed parameters are not used. A
// failure does not reach the host as an exception from the set-up or the window; it becomes a
// false result.
bool TViewer3DForm::Execute(HWND AHandle, ComPtr<IEntContainer> ABaseEnts, ComPtr<IEDOContainer> ABaseEdos,
                            ComPtr<IEntContainer> AFloorEnts, ComPtr<IEDOContainer> AFloorEdos,
                            ComPtr<IFloors> AFloors, ComPtr<IProjDataSvr> AProjDataSvr,
                            ComPtr<ISysDataSvr> ASysDataSvr, ComPtr<IUserDataSvr> AUserDataSvr, int32_t,
                            ComPtr<IEntGroupDicts> AEntGroupDicts, int64_t, TPrintEvent AOnPrint) {
    bool result = false;
    // Read before anything can fail, so that the guard below has the handle to give back.
    const HWND oldHandle = vcl::Application->Handle();
    // The application's window is the host's for the call and given back in every case, also when the
    // window itself cannot be made.
    struct RestoreHandle {
        HWND Old;
        ~RestoreHandle() { vcl::Application->SetHandle(Old); }
    } restore{oldHandle};
    // Tells the two kinds of failure apart. It turns true just before ShowModal, so an error
    // during set-up brings a message box, while one raised out of the open window just gives
    // false.
    bool shown = false;
    try {
        LoadAppIcon();
        vcl::Application->SetHandle(AHandle);
        // Paired with FinalizeModelUnits on the normal way out and in both outer handlers. The
        // form is destroyed before the units are finalised.
        InitializeModelUnits();
        auto form = vcl::CreateOwned<TViewer3DForm>(nullptr);
        try {
            form->FOnPrint = AOnPrint;
            form->FProjDataSvr = AProjDataSvr;
            // Must come before AddShowFloorsByID, which looks the ID up in FFloors->FloorArray.
            form->FFloors = std::make_unique<T3DFloors>(AFloors);
            ComPtr<IFloorInfo> current;
            AFloors->GetCurrentFloor(current);
            // With no current floor FShowFloors stays empty, and it is the construction of
            // FAppInfo that then stops the set-up.
            if (current) form->AddShowFloorsByID(current->GetID(), form->FShowFloors);
            // Raises when no floor record is the host's current floor: there is nothing to show.
            form->FAppInfo =
                std::make_unique<T3DAppinfo>(AProjDataSvr, form->FFloors->FloorArray, form->FShowFloors,
                                             ABaseEnts, ABaseEdos, AFloorEnts, AFloorEdos);
            // A plain pointer to what the form owns; FormDestroy clears it before the object is
            // freed.
            GlobalAppInfo = form->FAppInfo.get();
            // Taking the front is valid here because an empty list has already raised above.
            GlobalAppInfo->ViewFloorNo = form->FShowFloors.front().FloorNo;
            form->FSysDataSvr = ASysDataSvr;
            form->FUserDataSvr = AUserDataSvr;
            // Must be filled before the window shows: FormShow reads the background colour from it
            // and the container draws with it.
            form->FColorTable = std::make_unique<vcl::TClientDataSet>();
            LoadColorTable(*form->FColorTable, *AUserDataSvr, form->FUserID);
            form->FEntGroupDicts = AEntGroupDicts;
            shown = true;
            result = form->ShowModal() == vcl::mrOk;
        } catch (...) {
            form.reset();
            throw;
        }
        // The form goes first, while the model units are still set up.
        form.reset();
        FinalizeModelUnits();
    } catch (const std::exception& e) {
        if (GlobalAppInfo) GlobalAppInfo = nullptr;
        FinalizeModelUnits();
        // Without the window the user would see nothing happen; tell why in a box of the host's window.
        if (!shown) {
            try {
                // A box that fails as well is ignored: the host still gets its false.
                MessageBox(AHandle, e.what(), "三维显示", MB_OK | MB_ICONERROR);
            } catch (...) {
            }
        }
        result = false;
    } catch (...) {
        // Whatever is not a std::exception brings no text, so no box is shown.
        GlobalAppInfo = nullptr;
        FinalizeModelUnits();
        result = false;
    }
    return result;
}

void TViewer3DForm::LoadAppIcon() {
    const std::string path = GetSupportDir() + "Ferrox.ico";
    if (!FileExists(path)) return;
    try {
        vcl::Application->Icon()->LoadFromFile(path);
    } catch (const vcl::Exception&) {
        // A damaged icon leaves the default one; the viewer works the same.
    }
}

// Appends a copy of every floor record with the given ID. An unknown ID adds nothing, and the list
// is not cleared first, so a caller that replaces the selection empties it itself. Calling it ID
// by ID keeps the order of the IDs.
void TViewer3DForm::AddShowFloorsByID(int32_t FloorID, T3DFloorArray& Floors) const {
    for (const T3DFloorInfo& f : FFloors->FloorArray)
        if (f.ID == FloorID) Floors.push_back(f);
}

int32_t TViewer3DForm::GetBackgroundColor() {
    // The namespace is spelt out because the method hides the free function of the same name.
    return rebarscope::GetBackgroundColor(*FColorTable);
}

// Adds up the heights of all the host's floors, not just the shown ones, since the lights are
// placed against the whole building. Null floors are skipped; no floors give 0.
double TViewer3DForm::GetBuildingHeight() const {
    double height = 0;
    const ComPtr<IFloors>& floors = FFloors->HostFloors;
    const int32_t count = floors->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IFloorInfo> f;
        floors->GetItem(i, f);
        if (f) height += f->GetHeight();
    }
    return height;
}

// Writes the shown floor numbers in list order with runs shortened. Floors 1, 3, 4, 5 give
// "1,3~5": 3 opens a part, 4 only marks a run, and 5, being last, closes it with "~5". Two
// neighbours at the end stay apart, "1,2", while the same two before a gap become a run: 1, 2, 4
// give "1~2,4". An empty list gives an empty text. Numbers that repeat or go down are listed with
// commas.
std::string TViewer3DForm::FloorRangeText() const {
    std::string text;
    bool inRun = false;
    int32_t prev = 0;
    for (size_t i = 0; i < FShowFloors.size(); ++i) {
        const int32_t n = FShowFloors[i].FloorNo;
        if (i == 0) {
            text = std::to_string(n);
        } else if (n == prev + 1) {
            // A run is written when it ends. At the last floor no later number will close it, so
            // it is closed here.
            if (i + 1 == FShowFloors.size()) text += (inRun ? "~" : ",") + std::to_string(n);
            inRun = true;
        } else {
            if (inRun) text += "~" + std::to_string(prev);
            text += "," + std::to_string(n);
            inRun = false;
        }
        prev = n;
    }
    return text;
}

void TViewer3DForm::FormShow(vcl::TObject*) {
    // OnShow comes again when a hidden window is shown once more; the scene is to be built a
    // single time.
    if (FShown) return;
    FShown = true;
    // First of all, since what follows takes FContainer, its floor objects or its progress
    // handlers from here.
    CreateScene();
    InitView();
    TEdo3DViewer* v = Viewer();
    v->SetBackgroundColor(GetBackgroundColor());
    v->MaterialProp = std::make_unique<TMaterialProp>(FUserDataSvr, FUserID, FEntGroupDicts,
                                                      FContainer->FloorObjects.get());
    v->MaterialProp->Total = SceneObjectCount();
    v->MaterialProp->OnProgressStart = FContainer->OnProgressStart;
    v->MaterialProp->OnProgressEnd = FContainer->OnProgressEnd;
    v->MaterialProp->OnGetProgress = FContainer->OnGetProgress;
    v->MaterialProp->OnSetProgress = FContainer->OnSetProgress;
    // Must exist before RegisterDefaultLight, which uses it without a test. It keeps hold of the
    // container's scene, so it has to go before the container does.
    v->LightManager = std::make_unique<TLightManager>(FUserID, FUserDataSvr, FContainer->Scene.get());
    v->Camera->SetStandardView(6);
    v->PopupMenu = pmViewer;
    RegisterDefaultLight();
    SetWindowState(vcl::TWindowState::wsMaximized);
    // Set after the first build, so it serves later rebuilds: the material settings are applied
    // again to the floor objects the container has then.
    FContainer->OnAfterRebuild = [this] {
        TEdo3DViewer* viewer = Viewer();
        if (!viewer || !viewer->MaterialProp) return;
        viewer->MaterialProp->Total = SceneObjectCount();
        viewer->MaterialProp->Apply(FContainer->FloorObjects.get(), false);
    };
}

// Null once FormDestroy has dropped the viewports, which is why handlers that may run late test
// the result.
TEdo3DViewer* TViewer3DForm::Viewer() const {
    return FViewers ? FViewers->ActiveViewer : nullptr;
}

// Joins the viewport to the scene that CreateScene has built. The extent is set before the
// standard view, as the camera fits the view to it.
void TViewer3DForm::InitView() {
    TEdo3DViewer* v = Viewer();
    glscene::TGLScene& scene = *FContainer->Scene;
    FViewers->SetContainer(FContainer.get());
    // The viewport goes on owning the camera; the scene gets a plain pointer, as it does for the
    // objects added next.
    scene.Cameras()->AddChild(v->Camera.get());
    if (v->DefaultLight) scene.Objects()->AddChild(v->DefaultLight);
    scene.Objects()->AddChild(v->TargetObject);
    v->OnRoamStart = [this](vcl::TObject* s) { DoRoamStart(s); };
    TWRect box;
    FContainer->GetExtent(v->Width(), v->Height(), box);
    v->SetExtent(box);
    v->Camera->Viewer = v;
    v->SetCamera(v->Camera.get());
    v->Camera->SetStandardView(6);
    // A frame counts as busy too: a command that rebuilds is kept out until the frame is drawn.
    v->BeforeRender = [this](vcl::TObject*) { FBusy = true; };
    v->PostRender = [this](vcl::TObject*) { FBusy = false; };
    v->Invalidate();
    CheckAction(acSelect);
}

// Hands the viewport's built-in light to the light manager, so that it can be set like the others.
// A light already known under that name is left as it is. The lights are applied even when there
// is no built-in one.
void TViewer3DForm::RegisterDefaultLight() {
    TEdo3DViewer* v = Viewer();
    TLightManager& lights = *v->LightManager;
    if (glscene::TGLLightSource* light = v->DefaultLight) {
        // A blank name would give the manager nothing to find the light by, so a fixed one stands
        // in.
        const std::string name =
            vcl::Trim(light->Name).empty() ? std::string("LightOrigin") : light->Name.str();
        if (!lights.LightExists(name)) {
            const auto point = [](const glscene::TVector3& p) {
                return PointToText(
                    {static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)});
            };
            // Turns a colour part of 0 to 1 into 0 to 255. The clamp keeps brighter values from
            // spilling into the next byte, and adding 0.5 rounds: 0.5 becomes 127.5 + 0.5 = 128.
            const auto byte = [](float c) {
                return static_cast<int32_t>(std::clamp(c, 0.0f, 1.0f) * 255 + 0.5f);
            };
            // Packed with red in the lowest byte: red 1, green 0.5, blue 0 give 255 + 128 * 256 =
            // 33023.
            const glscene::TColorVector& d = light->Diffuse;
            lights.AddLight(name, "原始光源", point(light->Position), point(light->SpotDirection),
                            static_cast<uint8_t>(light->LightStyle),
                            byte(d.R) | byte(d.G) << 8 | byte(d.B) << 16);
        }
    }
    lights.Apply();
    lights.BuildingHeight = GetBuildingHeight();
}

// Builds the first scene from the floors chosen in Execute. The container gets plain access to the
// colour table, so the table has to outlive it. The progress handlers are set before the build, or
// the build would run without a display.
void TViewer3DForm::CreateScene() {
    FContainer = std::make_unique<T3DContainer>(FShowFloors, FFloors->HostFloors, FColorTable.get());
    FContainer->OnProgressStart = [this](int32_t max) { ProgressStart(max); };
    FContainer->OnProgressEnd = [this] { ProgressEnd(); };
    FContainer->OnGetProgress = [this] { return GetProgress(); };
    FContainer->OnSetProgress = [this](int32_t p) { SetProgress(p); };
    glscene::TGLScene& scene = *FContainer->Scene;
    scene.OnProgressStart = FContainer->OnProgressStart;
    scene.OnProgressEnd = FContainer->OnProgressEnd;
    scene.OnGetProgress = FContainer->OnGetProgress;
    scene.OnSetProgress = FContainer->OnSetProgress;
    // This handler also pumps messages, unlike the plain SetProgress, so user commands can arrive
    // during BuildScene; FBusy is set around the build for that reason.
    scene.Objects()->OnProgress = [this](int32_t p) { SceneProgress(p); };
    FBusy = true;
    FContainer->BuildScene();
    FBusy = false;
    ShowObjectCount();
}

// Counts the direct children of the scene's object root; 0 before the scene exists.
int32_t TViewer3DForm::SceneObjectCount() const {
    return FContainer ? FContainer->Scene->Objects()->Count() : 0;
}

void TViewer3DForm::ShowObjectCount() {
    tbxsbInfo->Panels(2)->SetCaption(std::to_string(SceneObjectCount()) + ObjectCountSuffix);
}

void TViewer3DForm::FormDestroy(vcl::TObject*) {
    // The viewports go first, because their light manager and material settings point into the
    // container. The container goes before the colour table it was given, and the global pointer
    // is cleared before the object behind it is freed.
    FViewers.reset();
    FContainer.reset();
    if (GlobalAppInfo == FAppInfo.get()) GlobalAppInfo = nullptr;
    FAppInfo.reset();
    FFloors.reset();
    FColorTable.reset();
}

// Moves the check mark within the action's category, compared without regard to case. Null, or an
// action that cannot be checked, is ignored. With acPan checked, pressing acZoomAll clears acPan
// and checks acSelect.
void TViewer3DForm::CheckAction(vcl::TBasicAction* Action) {
    auto* action = dynamic_cast<vcl::TCustomAction*>(Action);
    if (!action) return;
    for (int32_t i = 0; i < ActionList1->ActionCount(); ++i) {
        auto* other = dynamic_cast<vcl::TCustomAction*>(ActionList1->Actions(i));
        if (other && other != action && other->Checked() && vcl::SameText(other->Category, action->Category))
            other->SetChecked(false);
    }
    // These three zooms leave the check on acSelect instead of staying checked themselves.
    if (action == acZoomIn || action == acZoomOut || action == acZoomAll)
        acSelect->SetChecked(true);
    else
        action->SetChecked(true);
}

// Rebuilds the scene for the floors now in FShowFloors and goes back to the south-west view.
// Callers set FShowFloors first and return early while FBusy is set. It needs an active viewport
// and the container, so it serves after FormShow.
void TViewer3DForm::RebuildScene() {
    // Busy while the scene is rebuilt, whose progress pumps messages; the viewport ignores the mouse
    // meanwhile.
    FBusy = true;
    TEdo3DViewer* v = Viewer();
    v->Busy = true;
    try {
        // The camera is taken off the viewport while its scene changes, and put back once the new
        // extent is known.
        v->Camera->Viewer = nullptr;
        v->SetCamera(nullptr);
        FContainer->Rebuild(FShowFloors);
        TWRect box;
        FContainer->GetExtent(v->Width(), v->Height(), box);
        v->SetExtent(box);
        v->Camera->Viewer = v;
        v->SetCamera(v->Camera.get());
        v->ResetTarget();
    } catch (...) {
        v->Busy = false;
        throw;
    }
    v->Busy = false;
    v->Invalidate();
    v->Camera->SetStandardView(6);
    // The camera's fit draws no frame, so no render ends the busy state here: the rebuild is over, and the
    // frame that shows it keeps the rebuilding commands out while it draws.
    FBusy = false;
    ShowObjectCount();
}

void TViewer3DForm::ShowStandardView(int32_t k) {
    if (TEdo3DViewer* v = Viewer()) v->Camera->SetStandardView(k);
}

// Lists the objects of one element type over all stored floors, each with its visibility at this
// moment, so the result can serve to restore it. Floors without such objects are passed over. The
// pointers are borrowed: use them before the next rebuild.
std::vector<std::pair<glscene::TGLBaseSceneObject*, bool>>
TViewer3DForm::TypeVisibility(uint8_t EntType) const {
    std::vector<std::pair<glscene::TGLBaseSceneObject*, bool>> objects;
    T3DFloorObjects& store = *FContainer->FloorObjects;
    for (int32_t i = 0; i < store.FloorList.Count(); ++i) {
        T3DObjects* list = store.GetObjects(ParseIntOrZero(store.FloorList.Strings(i)), EntType);
        if (!list) continue;
        for (int32_t k = 0; k < list->GetCount(); ++k)
            if (glscene::TGLBaseSceneObject* o = list->Items(k)) objects.emplace_back(o, o->Visible);
    }
    return objects;
}

// Sets the objects of a type shown or hidden without asking for a redraw; the caller sees to that.
void TViewer3DForm::SetTypeVisible(uint8_t EntType, bool Visible) {
    for (auto& [object, visible] : TypeVisibility(EntType))
        object->Visible = Visible;
}

// Draws the view on white without the axes, copies it into a bitmap and hands that to the host.
// The screen's own state comes back whether or not this succeeds.
void TViewer3DForm::acPrintExecute(vcl::TObject*) {
    TEdo3DViewer* v = Viewer();
    if (!v) return;
    const int32_t background = v->BackgroundColor();
    v->SetBackgroundColor(0xFFFFFF);
    // Each axis object gets its own visibility back afterwards: one a material setting hid stays hidden.
    std::vector<std::pair<glscene::TGLBaseSceneObject*, bool>> kept;
    for (uint8_t type : {uint8_t{41}, uint8_t{42}, uint8_t{43}}) {
        auto objects = TypeVisibility(type);
        kept.insert(kept.end(), objects.begin(), objects.end());
    }
    for (auto& [object, visible] : kept)
        object->Visible = false;
    // Shared by the normal way out and the handler, so that an error in drawing or in the host's
    // printing cannot leave a white view without axes.
    const auto restore = [&] {
        v->SetBackgroundColor(background);
        for (auto& [object, visible] : kept)
            object->Visible = visible;
        v->Invalidate();
    };
    try {
        v->Render();
        v->Render();
        const glscene::TGLBitmap32 snapshot = v->CreateSnapShot();
        vcl::TBitmap bitmap;
        // One 32-bit value per pixel, as the copy below writes whole uint32_t values into each
        // row.
        bitmap.PixelFormat = vcl::pf32bit;
        bitmap.SetSize(snapshot.Width(), snapshot.Height());
        for (int32_t y = 0; y < snapshot.Height(); ++y) {
            uint32_t* row = bitmap.ScanLine(y);
            for (int32_t x = 0; x < snapshot.Width(); ++x)
                row[x] = snapshot.Image.Pixel(x, y);
        }
        // The bitmap is a local object and ends with this block: the host must finish with it, or
        // copy it, during the call.
        if (FOnPrint.Assigned()) FOnPrint(&bitmap);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Sends the wheel to the viewport from anywhere in the window. In a walk, or without a viewport,
// the form's own handling applies.
bool TViewer3DForm::DoMouseWheel(vcl::TShiftState Shift, int32_t WheelDelta, vcl::TPoint MousePos) {
    TEdo3DViewer* v = Viewer();
    if (v && v->Mode != vmRoaming) return v->DoMouseWheel(Shift, WheelDelta, MousePos);
    return vcl::TForm::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TViewer3DForm::acSelectFloorExecute(vcl::TObject*) {
    // A rebuild is under way (its progress pumps messages): the floors, the status and the scene must
    // not come apart, so the dialog waits for another time.
    if (FBusy) return;
    vcl::TStringList list;
    // Cancelling leaves all as it was: the shown floors are cleared only after a confirmed choice.
    // The list brings floor IDs as text, not floor numbers.
    if (TSelectFloorForm::Execute(FFloors->HostFloors, &list) != vcl::mrOk) return;
    FShowFloors.clear();
    for (int32_t i = 0; i < list.Count(); ++i)
        AddShowFloorsByID(ParseIntOrZero(list.Strings(i)), FShowFloors);
    const std::string text = FloorRangeText();
    if (!text.empty()) tbxsbInfo->Panels(0)->SetCaption(ShownFloorsPrefix + text + ShownFloorsSuffix);
    // A single floor becomes the viewed one; with several, the last viewed floor number stays.
    if (FShowFloors.size() == 1 && GlobalAppInfo) GlobalAppInfo->ViewFloorNo = FShowFloors.front().FloorNo;
    // Asked again because the dialog ran its own message loop in between.
    if (!FBusy) RebuildScene();
}

void TViewer3DForm::acCurFloorExecute(vcl::TObject*) {
    if (FBusy) return;
    std::string caption;
    // The search works on a copy, so that a failed one leaves the shown floors untouched.
    T3DFloorArray floors = FShowFloors;
    const int32_t index = FFloors->GetCurrentFloor(floors, caption);
    // No record is the host's current floor: the shown floors, the status and the scene stay.
    if (index < 0 || index >= static_cast<int32_t>(FFloors->FloorArray.size())) return;
    FShowFloors = floors;
    tbxsbInfo->Panels(0)->SetCaption(caption);
    if (GlobalAppInfo) GlobalAppInfo->ViewFloorNo = FFloors->FloorArray[index].FloorNo;
    RebuildScene();
}

void TViewer3DForm::acTotalBuildingExecute(vcl::TObject*) {
    if (FBusy) return;
    // Takes all floor records of the host, in their order; the viewed floor number is left as it
    // was.
    FShowFloors = FFloors->FloorArray;
    RebuildScene();
    tbxsbInfo->Panels(0)->SetCaption("显示楼层: 整楼");
}

void TViewer3DForm::acSetCameraExecute(vcl::TObject*) {
    // A walk goes over the plan of one floor.
    if (FShowFloors.size() != 1) {
        vcl::Application->MessageBox("请选择显示单层楼层, 然后再使用漫游功能。", "提示",
                                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    TEdo3DViewer* v = Viewer();
    if (!v) return;
    CheckAction(acSetCamera);
    // Before the mode is set, because WM_ROAMING enables play and pause by itself for the walk;
    // disabling everything after that would switch it off again.
    DisableCommands();
    v->SetMode(vmRoaming);
}

void TViewer3DForm::acPlayPauseExecute(vcl::TObject*) {
    TEdo3DViewer* v = Viewer();
    if (!v) return;
    // The picture's index serves as the record of the state: 34 while the walk goes, 35 while it
    // stands. Toggling and swapping the picture must therefore happen together, or the two drift
    // apart.
    v->TogglePause();
    // The button shows what a press does next; the elements' hints can be read while the walk stands.
    if (acPlayPause->ImageIndex() == 34) {
        acPlayPause->SetImageIndex(35);
        acPlayPause->SetHint("继续");
        acShowProp->SetEnabled(true);
    } else {
        acPlayPause->SetImageIndex(34);
        acPlayPause->SetHint("暂停");
        acShowProp->SetEnabled(false);
    }
}

// Puts the button and the hints back to the state of a running walk, also when the walk before it
// ended while paused. Without this the next press would read the old picture and take the wrong
// branch.
void TViewer3DForm::DoRoamStart(vcl::TObject*) {
    acPlayPause->SetImageIndex(34);
    tbxiPause->SetImageIndex(34);
    acShowProp->SetEnabled(false);
}

void TViewer3DForm::acCloseExecute(vcl::TObject*) {
    Close();
}

void TViewer3DForm::tmMemoryTimer(vcl::TObject*) {
    // Passing -1 for both sizes asks Windows to take as many pages as it can out of the process's
    // working set. They are not lost: pages used again are brought back on demand.
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<size_t>(-1), static_cast<size_t>(-1));
    vcl::Application->ProcessMessages();
}

// Serves the container, the scene and the material settings alike. Range and position are set
// anew, so nothing is left over from the job before.
void TViewer3DForm::ProgressStart(int32_t Max) {
    pbProgress->SetVisible(true);
    pbProgress->SetMin(0);
    pbProgress->SetMax(Max);
    pbProgress->SetPosition(0);
    pbProgress->Step = 1;
}

void TViewer3DForm::ProgressEnd() {
    pbProgress->SetPosition(0);
    pbProgress->SetVisible(false);
}

int32_t TViewer3DForm::GetProgress() const {
    return pbProgress->Position();
}

void TViewer3DForm::SetProgress(int32_t Position) {
    pbProgress->SetPosition(Position);
}

// Pumping messages here keeps the window painted and alive during a long build. It also lets
// clicks through, so any new command that changes the scene needs the FBusy test.
void TViewer3DForm::SceneProgress(int32_t Position) {
    SetProgress(Position);
    vcl::Application->ProcessMessages();
}

void TViewer3DForm::acEntColorSetExecute(vcl::TObject*) {
    // Colours confirmed during a rebuild would be stored but not shown: the dialog waits for another time.
    if (FBusy || !FColorTable) return;
    // The dialog gets the whole table, unfiltered and ordered by element type, then display type.
    FColorTable->SetIndexFieldNames("EntTypeID;EDODispType");
    FColorTable->SetFiltered(false);
    if (TEntColorSettingForm::Execute(FSysDataSvr, FUserDataSvr, FUserID, FColorTable.get()) != vcl::mrOk)
        return;
    // The state may have changed while the dialog was open.
    if (FBusy) return;
    // The background is read from the table as well and is not part of the rebuild, so it is set
    // separately.
    if (TEdo3DViewer* v = Viewer()) v->SetBackgroundColor(GetBackgroundColor());
    RebuildScene();
}

void TViewer3DForm::acMaterialSetExecute(vcl::TObject*) {
    TEdo3DViewer* v = Viewer();
    if (!v || !v->MaterialProp) return;
    auto form = vcl::CreateOwned<TMaterialSettingForm>(nullptr, v->MaterialProp.get());
    {
        // The braces end the hook before the form, whose tree it is attached to, is destroyed.
        THookTreeView hook(form->tvEntTree, false, true);
        form->ShowModal();
    }
    form.reset();
}

void TViewer3DForm::acLightSetExecute(vcl::TObject*) {
    TEdo3DViewer* v = Viewer();
    if (!v || !v->LightManager || FBusy) return;
    // The whole building from above, kept as a still picture while the dialogs move the shared camera.
    v->SetMode(vmZoomAll);
    // The frame is drawn before the freeze, so that the still picture shows the zoomed view and
    // not the one before it.
    v->Render();
    v->Freeze();
    try {
        auto dialog = vcl::CreateOwned<TLightManageForm>(nullptr, v->LightManager.get(), FContainer.get());
        dialog->ShowModal();
        v->LightManager->Apply();
    } catch (...) {
        // The viewport must be released on this way too, or it would go on showing the still
        // picture after the error.
        v->Melt();
        CheckAction(acSelect);
        throw;
    }
    v->Melt();
    CheckAction(acSelect);
}

void TViewer3DForm::EnableCommands() {
    SetCommandsEnabled(true);
}

void TViewer3DForm::DisableCommands() {
    SetCommandsEnabled(false);
}

// Covers the actions in the list, play and pause included, whose state WM_ROAMING also sets on its
// own. The items of the view bar have no action behind them, so they need a loop of their own.
void TViewer3DForm::SetCommandsEnabled(bool Enabled) {
    for (int32_t i = 0; i < ActionList1->ActionCount(); ++i)
        if (auto* a = dynamic_cast<vcl::TCustomAction*>(ActionList1->Actions(i))) a->SetEnabled(Enabled);
    for (int32_t i = 0; i < tbViewPort->Count(); ++i)
        tbViewPort->Items(i)->SetEnabled(Enabled);
}

// Handles the three messages by which the viewport reports back; the rest go to the form, which
// could not work as a window without them.
void TViewer3DForm::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_RESETMODE:
        // WParam names the viewport that asks, and a message from any other is dropped.
        // HandleAllocated is tested first, since reading Handle can create the window.
        if (TEdo3DViewer* v = Viewer();
            v && v->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == v->Handle()) {
            v->SetMode(vmSelect);
            CheckAction(acSelect);
        }
        return;
    case WM_ENABLECOMMANDS:
        EnableCommands();
        return;
    case WM_ROAMING:
        // A nonzero WParam means a walk is on: play and pause works and the popup menu is taken
        // away. Zero turns both back.
        acPlayPause->SetEnabled(Message.WParam != 0);
        if (TEdo3DViewer* v = Viewer()) v->PopupMenu = Message.WParam != 0 ? nullptr : pmViewer;
        return;
    default:
        vcl::TForm::Dispatch(Message);
    }
}

} // namespace rebarscope
