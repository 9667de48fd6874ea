// The 3D view: construction and window, graphics set-up, lights and background, the paint passes, the
// sub-view grouping and its rectangle cache, and the draw list.
#include "fieldscope/view/Fieldscope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fieldscope/render/ColorKey.h"
#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/render/Printer3DDevice.h"
#include "fieldscope/render/VKIOrthoTransformationContext.h"
#include "fieldscope/render/VkiPosition.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/ViewMenus.h"
#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Print.h"
#include "platform/talmek/I18n.h"
#include "platform/talmek/PrintSetup.h"
#include "platform/talmek/UiHelpers.h"
#include "platform/vki/ColorMap.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/IActor.h"
#include "platform/vki/Levels.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/vki/Xfm.h"
#include "platform/vki/ZBuffer.h"
#include "platform/win32/Input.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Session.h"
#include "platform/win32/System.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/DebugLog.h"
#include "platform/zorvik/Ids.h"
#include "platform/zorvik/MessageManager.h"

namespace {

constexpr const char* kSource = "Fieldscope";
// Name under which PreCreateWindow registers the view's own window class. It must stay the same in
// the registration and in the CREATESTRUCT, or window creation looks for a class that does not
// exist.
constexpr const char* kClassName = "FIELDSCOPE";

// Wraps a literal so that a report names it; as an assertion it always fails.
bool ACHAR(const char*) {
    return true;
}

CFieldscopeDefaults& Defaults() {
    return CFieldscopeDefaults::GetDefaults();
}

// Loads the identity over the current transform without saving the old one, so callers that need
// the camera afterwards bracket it with XfmPush and XfmPop, as the lighting methods do.
void LoadIdentity(vgl_DrawFun* df) {
    float identity[16];
    vgl_MatIdentity(identity);
    df->XfmLoad(identity);
}

// Builds a pure translation. The offsets go to elements 12 to 14 of the 16 floats, the same layout
// TransformOfMatrix reads back. The current transform is overwritten, not multiplied.
void LoadTranslation(vgl_DrawFun* df, float x, float y, float z) {
    float m[16];
    vgl_MatIdentity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    df->XfmLoad(m);
}

// The limits are left, right, bottom, top, near, far, the order in which VGL_PROJLIMITS returns
// them, so a queried array can be passed straight back. For a frustum the near value has to be
// above 0; an orthographic range may start below 0, and FitZDepth makes use of that.
void SetProjection(vgl_DrawFun* df, bool ortho, const float l[6]) {
    if (ortho)
        df->ProjOrtho(l[0], l[1], l[2], l[3], l[4], l[5]);
    else
        df->ProjFrustum(l[0], l[1], l[2], l[3], l[4], l[5]);
}

} // namespace

IMPLEMENT_DYNCREATE(CFieldscope, CView)

BEGIN_MESSAGE_MAP(CFieldscope, CVantrelView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_RBUTTONDBLCLK()
ON_COMMAND(41002, OnPan)
ON_COMMAND(41001, OnRotate)
ON_COMMAND(41003, OnZoom)
ON_COMMAND(41000, OnNormal)
ON_WM_CONTEXTMENU()
ON_COMMAND(41004, OnSpin)
ON_COMMAND(41005, OnFitall)
ON_WM_SETCURSOR()
ON_COMMAND(41058, OnColorkeyHide)
ON_COMMAND(41057, OnColorkeyModify)
ON_UPDATE_COMMAND_UI(41002, OnUpdatePan)
ON_UPDATE_COMMAND_UI(41001, OnUpdateRotate)
ON_UPDATE_COMMAND_UI(41004, OnUpdateSpin)
ON_UPDATE_COMMAND_UI(41013, OnUpdateViewZoomin)
ON_UPDATE_COMMAND_UI(41014, OnUpdateViewZoomout)
ON_UPDATE_COMMAND_UI(41003, OnUpdateZoom)
ON_WM_KEYDOWN()
ON_COMMAND(41013, OnViewZoomin)
ON_COMMAND(41014, OnViewZoomout)
ON_COMMAND(41084, ZoomInOneStep)
ON_COMMAND(41085, ZoomOutOneStep)
ON_COMMAND(41081, OnRotateAxis)
ON_UPDATE_COMMAND_UI(41081, OnUpdateRotateAxis)
ON_COMMAND(41080, OnRotateCenter)
ON_UPDATE_COMMAND_UI(41080, OnUpdateRotateCenter)
ON_COMMAND(41077, OnViewEscapeDragMode)
ON_COMMAND(ID_FILE_PAGE_SETUP, OnFilePageSetup)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

std::list<CFieldscope*> CFieldscope::views_list;
// Shared by the views: the window class is registered once, and later views reuse it.
bool CFieldscope::s_classRegistered = false;
// Maps a drag mode's command id to the interactor function that carries it out. Mode 41000 has no
// entry, so a lookup with operator[] yields 0, which the mouse code reads as no drag function.
std::map<unsigned, int> CFieldscope::ID_IactorMap;
bool CFieldscope::s_staticsFilled = false;

// ---- Construction and destruction

CFieldscope::CFieldscope() {
    // The menus join the module current now, whose resources the view's menus are loaded from.
    InstallFieldscopeViewMenus();
    m_pageSetupDlg = std::make_unique<CBaseSetupDlg>(nullptr, nullptr, 6, this);
    if (!s_staticsFilled) {
        InitializeFieldscopeStatics();
        s_staticsFilled = true;
    }
    // Clears the lantern flag and pointer, so the paint code starts with no lantern to draw.
    StopPositioningLantern();
    // The emptiness test has to come before push_back: it tells that this is the first view, and
    // the first view makes the connection to the OpenGL device layer. The destructor mirrors this
    // by disconnecting once the list is empty again.
    SetupDrawingToScreen(views_list.empty());
    views_list.push_back(this);
}

CFieldscope::~CFieldscope() {
    // The screen device was built over m_dfdv, so it goes while the drawing function still exists.
    DeleteScreenDevice(m_screenDevice);
    delete m_printerDevice;
    m_printerDevice = nullptr;
    // The view leaves the list before the two emptiness tests below. Done later, the last view
    // would still count itself, and neither the dialogs nor the OpenGL connection would be
    // released.
    views_list.remove(this);
    // The dialogs follow the views: with the last view they go too.
    if (views_list.empty()) ViewDialogHolder::Instance().DestroyAll();
    // What was filled from the OpenGL device goes before it: the interactor, then the drawing function.
    vgl_IActorEnd(m_iactor);
    m_iactor = nullptr;
    vgl_DrawFunEnd(m_dfdv);
    m_dfdv = nullptr;
    vgl_OpenGLDevEnd(m_openGLDev);
    m_openGLDev = nullptr;
    if (views_list.empty()) vgl_OpenGLDevDisconnect();
}

// Four modes share function 2: plain rotation, rotation about the screen centre, rotation about
// the axis, and spin. The interactor cannot tell them apart; SetRotationCenter and the release
// handler look at the drag mode to do so.
void CFieldscope::InitializeFieldscopeStatics() {
    ID_IactorMap[41001] = 2;
    ID_IactorMap[41080] = 2;
    ID_IactorMap[41081] = 2;
    ID_IactorMap[41004] = 2;
    ID_IactorMap[41002] = 27;
    ID_IactorMap[41003] = 29;
    ID_IactorMap[41013] = 10;
    ID_IactorMap[41014] = 26;
}

// Builds the chain the view draws through: an OpenGL device, a drawing function filled from it,
// and an interactor bound to that drawing function. Each step needs the one before it, which is
// why the destructor takes them down in reverse. The connect flag is true for the first view
// alone.
void CFieldscope::SetupDrawingToScreen(bool connect) {
    if (connect) vgl_OpenGLDevConnectWIN();
    m_openGLDev = vgl_OpenGLDevBegin();
    m_dfdv = vgl_DrawFunBegin();
    vgl_OpenGLDevDrawFun(m_openGLDev, m_dfdv);
    if (!m_iactor) {
        m_iactor = vgl_IActorBegin();
        vgl_IActorSetObject(m_iactor, VGL_DRAWFUN, m_dfdv);
        vgl_IActorSetParami(m_iactor, 1, 0);
        vgl_IActorSetParami(m_iactor, 22, 1);
        vgl_IActorSetParami(m_iactor, 23, 1);
        vgl_IActorSetParami(m_iactor, 18, 1);
        vgl_IActorSetParamf(m_iactor, 9, 1.0f);
    }
}

// ---- Window

BOOL CFieldscope::PreCreateWindow(CREATESTRUCT& cs) {
    // The base class runs first because it fills in cs.lpszClass. That class is then used as the
    // template for the view's own class.
    if (!CVantrelView::PreCreateWindow(cs)) return FALSE;
    if (!s_classRegistered) {
        WNDCLASSEX wc;
        // Windows requires cbSize to be set before GetClassInfoEx is called.
        wc.cbSize = sizeof(WNDCLASSEX);
        if (GetClassInfoEx(AfxGetInstanceHandle(), cs.lpszClass, &wc)) {
            // With CS_OWNDC the window keeps one device context for its whole life, so the OpenGL
            // set-up made on it is not lost between paints.
            wc.style |= CS_OWNDC;
            wc.lpszClassName = kClassName;
            // A failed registration is tried again by the next view.
            s_classRegistered = RegisterClassEx(&wc) != 0;
        }
    }
    // OpenGL drawing must not run over child or sibling windows, so both clip styles are added to
    // whatever the base class chose.
    cs.style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    cs.lpszClass = kClassName;
    return TRUE;
}

int CFieldscope::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    VtlDebug(1, L"Fieldscope Creation: Starting...\n");
    if (CVantrelView::OnCreate(lpCreateStruct) == -1) {
        VtlDebug(1, L"Fieldscope Creation: BaseClass call FAILED!!\n");
        return -1;
    }
    // The stereo visual is requested before SetWindow below, since the drawing function picks the
    // window's pixel format when it is attached. Later code reads m_isStereo to choose between the
    // two paint paths.
    m_isStereo = GetStereoMode();
    if (m_isStereo) m_dfdv->VisualWindow(VGL_VISUAL_STEREO);
    VtlDebug(1, L"Fieldscope Creation: Connecting VKI to hWnd\n");
    {
        CCursorRestorer waitCursor;
        m_dfdv->SetWindow(m_hWnd);
    }
    // A failed attachment shows up in the drawing function's error state, not as a return value.
    // The user gets a message if the desktop has a message service, and -1 makes MFC abandon the
    // window.
    if (vgl_DrawFunError(m_dfdv) != 0) {
        VtlDebug(1, L"Fieldscope Creation: VKI connection FAILED!!\n");
        const AString text = i18n::LoadAString(41060);
        if (IDesktop* desktop = GetFactoryDesktop())
            if (MessageService* messages = desktop->GetMessageService())
                messages->ShowMessageBox(text, kMbIconExclamation, 0, false);
        return -1;
    }
    // Registered last, so a window whose creation failed leaves no registration behind. OnDestroy
    // removes it, and OnWndMsg handles the messages it brings.
    TerminalServicesHelper::RegisterForWTSNotification(m_hWnd);
    return 0;
}

void CFieldscope::OnInitialUpdate() {
    VtlDebug(1, L"Fieldscope: OnInitialUpdate\n");
    VtlDebug(1, L"CFieldscope::OnInitialUpdate.\n");
    CVantrelView::OnInitialUpdate();
    m_dfdv->MakeCurrent();
    CScreen3DDevice* device = CreateScreenDevice(m_dfdv);
    // A second first update replaces the device instead of losing the first one.
    if (m_screenDevice && m_screenDevice != device) DeleteScreenDevice(m_screenDevice);
    m_screenDevice = device;

    // A window with no width or height keeps the aspect at 1, which avoids a division by zero. An
    // 800 by 400 window gives 2, so the view spans -2 to 2 across and -1 to 1 upwards.
    float aspect = 1.0f;
    int32_t size[2] = {0, 0};
    m_dfdv->GetInteger(VGL_WINDOWSIZE, size);
    if (size[0] != 0 && size[1] != 0) aspect = static_cast<float>(size[0]) / static_cast<float>(size[1]);
    const float limits[6] = {-aspect, aspect, -1, 1, 4.8f, 10};
    // Stereo starts with a frustum, because RefreshStereo builds its eye pair from a near plane
    // and a focal distance. The mono view starts orthographic. The fit further down adjusts these
    // provisional limits to the drawings.
    SetProjection(m_dfdv, !m_isStereo, limits);
    m_dfdv->DepthRange(0, 1);
    m_dfdv->SetMode(VGL_ZBUFFER, 1);
    m_dfdv->SetMode(VGL_POLYGONOFFSET, 1);
    UpdateLightingModel(m_dfdv);
    float direction[3];
    GetViewDirection(direction);
    InitializeViewDirection(direction, m_dfdv);
    // From here on the interactor reports camera changes to IActorNeedsRefresh. The view passes
    // itself as data because the callback is a static function.
    vgl_IActorSetFunction(m_iactor, VGL_IACTOR_REFRESH, IActorNeedsRefresh, this);
    vgl_IActorSetParami(m_iactor, 8, 2);
    OnFitall();
    SetDragMode(41000);
    VtlDebug(1, L"Fieldscope: ... OK\n");
}

void CFieldscope::OnDestroy() {
    // Work that needs a live window comes first: the session registration is keyed by m_hWnd, and
    // StopSpin can kill its timer only while the window exists. After the base class has run, the
    // drawing function is detached from the window.
    TerminalServicesHelper::UnRegister(m_hWnd);
    ViewDialogHolder::Instance().OnViewDestroyed(this);
    StopSpin();
    CVantrelView::OnDestroy();
    m_dfdv->SetWindow(nullptr);
    // Settings such as lights, background and view direction live in the shared defaults, not in
    // the view, so they are stored here whenever a view closes.
    Defaults().SaveToRegistry();
}

BOOL CFieldscope::OnEraseBkgnd(CDC*) {
    // The paint passes cover the whole window.
    return TRUE;
}

// Does nothing before the window exists or after it is gone, so the list and colour key methods
// can be called on a view without a window.
void CFieldscope::InvalidateIfWindow(bool erase) {
    if (m_hWnd && IsWindow(m_hWnd)) InvalidateRect(nullptr, erase ? TRUE : FALSE);
}

// ---- Devices, lights and background

CScreen3DDevice* CFieldscope::CreateScreenDevice(vgl_DrawFun* df) {
    VtlDebug(1, L"Starting creation of screen3D device\n");
    CORE_ASSERT_IN(kSource, m_screenDevice == NULL);
    CScreen3DDevice* device = new CScreen3DDevice(this, df, GetMinimumRefreshTime());
    VtlDebug(1, device ? L"Screen3DCreation:.... OK\n" : L"Screen3DCreation:.... FAILED!!\n");
    return device;
}

void CFieldscope::DeleteScreenDevice(CScreen3DDevice* device) {
    // The member is cleared before the delete, so nothing reached from the device's destructor can
    // find a half-destroyed device through the view.
    if (device == m_screenDevice) m_screenDevice = nullptr;
    delete device;
}

// Sends the stored lights to a drawing function. Without an argument it uses the screen device,
// and with no device either it does nothing. The setters for ambient, distant and specular light
// change only the stored values; this call is what makes them take effect.
void CFieldscope::UpdateLightingModel(vgl_DrawFun* df) {
    if (!df) df = m_screenDevice ? m_screenDevice->GetDrawFun() : nullptr;
    if (!df) return;
    df->MakeCurrent();
    // On the screen's own drawing function lights from an earlier call may still be on. Without
    // this sweep, lowering the number of distant lights would leave the surplus ones shining.
    if (df == m_dfdv)
        for (int32_t light = 0; light < VGL_MAXLIGHTS; ++light)
            df->LightSwitch(light, 0);
    df->XfmPush();
    // Light directions are taken in eye coordinates.
    LoadIdentity(df);
    float ambient[3];
    GetAmbientLight(ambient);
    const float none[3] = {0, 0, 0};
    df->Light(0, VGL_LIGHT_AMBIENT, ambient, none);
    // Slot 0 belongs to the ambient light, so distant light i goes into slot i + 1. The cap of
    // VGL_MAXLIGHTS - 1 keeps the highest slot within range; stored lights beyond it are not sent.
    const short count = std::min<short>(GetNumDistantLights(), VGL_MAXLIGHTS - 1);
    for (short i = 0; i < count; ++i) {
        float colour[3], position[3];
        GetDistantLight(i, colour, position);
        // The light shines from its stored position towards the origin.
        const float direction[3] = {-position[0], -position[1], -position[2]};
        df->Light(i + 1, VGL_LIGHT_DISTANT, colour, direction);
    }
    df->Specularity(GetSpecularIntensity(), GetSpecularShininess());
    df->XfmPop();
    TurnOnOffScreenLights(df);
}

void CFieldscope::TurnOnOffScreenLights(vgl_DrawFun* df) {
    if (!df) return;
    df->XfmPush();
    LoadIdentity(df);
    df->SetMode(VGL_LIGHTING, GetNeedLights() ? 1 : 0);
    df->XfmPop();
}

// Makes another drawing function show what the screen shows: lights, depth modes, model view and
// projection. The camera is read from the screen, so zoom and pan carry over as they stand. With
// either drawing function missing, the target is left as it was.
void CFieldscope::InitializeDeviceAttributesFromScreen(vgl_DrawFun* target) {
    vgl_DrawFun* screen = m_screenDevice ? m_screenDevice->GetDrawFun() : m_dfdv;
    if (!target || !screen) return;
    screen->MakeCurrent();
    UpdateLightingModel(target);
    target->SetMode(VGL_ZBUFFER, screen->GetMode(VGL_ZBUFFER));
    target->SetMode(VGL_POLYGONOFFSET, screen->GetMode(VGL_POLYGONOFFSET));
    float modelView[16];
    screen->GetFloat(VGL_MODELVIEWMATRIX, modelView);
    target->XfmLoad(modelView);
    int32_t type = 0;
    screen->GetInteger(VGL_PROJTYPE, &type);
    float limits[6];
    screen->GetFloat(VGL_PROJLIMITS, limits);
    SetProjection(target, type == VGL_PROJ_ORTHO, limits);
}

void CFieldscope::DrawBackground(vgl_DrawFun* df) {
    if (!df) return;
    // In extent mode the drawing function gathers bounds instead of painting. A background
    // covering the window would spoil them, so the method leaves before it clears or draws.
    int32_t extentMode = 0;
    df->GetInteger(VGL_EXTENTMODE, &extentMode);
    if (extentMode != 0) {
        OutputDebugString("Seems like we are in extent mode.\n");
        return;
    }
    VKIViewportContext viewport(df);
    float plain[3];
    GetPlainBakColor(plain);
    const float rgba[4] = {plain[0], plain[1], plain[2], 1};
    // The clear uses the colour set here, so the order matters. The gradient, when chosen, is
    // painted over the cleared window, and the plain colour still comes from the store in that
    // case.
    df->Background(rgba);
    df->Clear();
    if (!IsPlainBakColor()) {
        float lower[3], upper[3];
        GetGradientBakColor(lower, upper);
        // Into the drawing function being painted, so pictures and prints keep the gradient too.
        vgl_IActorDrawBackground(m_iactor, df, lower, upper);
    }
}

void CFieldscope::StartPositioningLantern(VkiPosition* pos) {
    CORE_ASSERT_IN(kSource, pos);
    m_showLantern = true;
    m_positioningLantern = pos;
}

void CFieldscope::StopPositioningLantern() {
    m_showLantern = false;
    m_positioningLantern = nullptr;
}

void CFieldscope::GetVkiViewDirection(float direction[3]) const {
    // GetViewVector is not relied on to return a unit vector. Without a screen device the caller's
    // array is not written, so it should hold something sensible beforehand.
    if (!m_screenDevice) return;
    m_screenDevice->GetViewVector(direction[0], direction[1], direction[2]);
    NormalizeFloat3(direction);
}

// ---- Light and background accessors over the defaults

bool CFieldscope::GetNeedLights() const {
    return Defaults().GetNeedLights();
}
void CFieldscope::GetAmbientLight(float rgb[3]) const {
    Defaults().GetAmbientLight(rgb);
}
short CFieldscope::GetNumDistantLights() const {
    return Defaults().GetNumDistantLights();
}
void CFieldscope::GetDistantLight(short index, float colour[3], float position[3]) const {
    Defaults().GetDistantLight(index, colour, position);
}
void CFieldscope::SetNeedLights(bool on) {
    Defaults().SetNeedLights(on);
    // Unlike the other light setters, this one reaches the screen's drawing function at once. It
    // does not ask for a repaint.
    TurnOnOffScreenLights(m_screenDevice ? m_screenDevice->GetDrawFun() : nullptr);
}
void CFieldscope::SetAmbientLight(float rgb[3]) {
    Defaults().SetAmbientLight(rgb);
}
void CFieldscope::SetDistantLight(short index, float colour[3], float position[3]) {
    // An index inside the list replaces a light, and the index just past the end appends one. With
    // 2 lights stored, 0 and 1 overwrite, 2 makes a third, and 3 or a negative index asserts and
    // changes nothing.
    const short count = GetNumDistantLights();
    if (index >= 0 && index < count) {
        Defaults().SetDistantLight(index, colour, position);
    } else if (index == count) {
        // The count grows first, so that the index is already valid when the new light is written.
        Defaults().SetNumDistantLights(static_cast<short>(count + 1));
        Defaults().SetDistantLight(index, colour, position);
    } else {
        CORE_ASSERT_IN(kSource, false);
    }
}
float CFieldscope::GetSpecularIntensity() const {
    return Defaults().GetSpecularIntensity();
}
float CFieldscope::GetSpecularShininess() const {
    return Defaults().GetSpecularShininess();
}
void CFieldscope::SetSpecularIntensity(float intensity) {
    Defaults().SetSpecularIntensity(intensity);
}
void CFieldscope::SetSpecularShininess(float shininess) {
    Defaults().SetSpecularShininess(shininess);
}
void CFieldscope::SetNumDistantLights(short count) {
    Defaults().SetNumDistantLights(count);
}
void CFieldscope::GetDefaultViewDirection(float direction[3]) const {
    Defaults().GetViewDirection(direction);
}
bool CFieldscope::IsPlainBakColor() const {
    return Defaults().IsPlainBackground();
}
void CFieldscope::GetPlainBakColor(float rgb[3]) const {
    Defaults().GetPlainBakColor(rgb);
}
void CFieldscope::GetGradientBakColor(float lower[3], float upper[3]) const {
    Defaults().GetGradientBakColor(lower, upper);
}
void CFieldscope::SetPlainBakColor(float rgb[3]) {
    Defaults().SetPlainBakColor(rgb);
}
void CFieldscope::SetGradientBakColor(float lower[3], float upper[3]) {
    Defaults().SetGradientBakColor(lower, upper);
}

// ---- Camera, projection and keys (the interaction half builds on these)

void CFieldscope::GetProjectionType(bool& ortho, float& distance) const {
    Defaults().GetProjectionType(ortho, distance);
}
void CFieldscope::SetProjectionTypeToOrtho() {
    // The choice is stored and then applied to this view's camera. Other open views keep their
    // projection until they are told to change it.
    Defaults().SetProjectionTypeToOrtho();
    SetVKIProjectionTypeToOrtho();
}
void CFieldscope::SetProjectionTypeToPerspective(float distance) {
    Defaults().SetProjectionTypeToPerspective(distance);
    SetVKIProjectionTypeToPerspective(distance);
}
unsigned CFieldscope::GetRotateKeys() const {
    return Defaults().GetRotateKeys();
}
unsigned CFieldscope::GetZoomKeys() const {
    return Defaults().GetZoomKeys();
}
unsigned CFieldscope::GetPanKeys() const {
    return Defaults().GetPanKeys();
}
unsigned CFieldscope::GetRefreshFrequencyForSpin() const {
    return Defaults().GetRefreshFreqForSpin();
}
void CFieldscope::SetViewDirection(float direction[3]) {
    // A direction without length or with a value that is no number leaves camera and store as they are.
    const bool finite =
        std::isfinite(direction[0]) && std::isfinite(direction[1]) && std::isfinite(direction[2]);
    // The squares are summed in double, where even the largest float values do not overflow. A
    // non-finite component gives length 0 and so takes the same way out as a zero vector.
    const double len =
        finite ? std::sqrt(double(direction[0]) * direction[0] + double(direction[1]) * direction[1] +
                           double(direction[2]) * direction[2])
               : 0.0;
    CORE_ASSERT_IN(kSource, len >= DBL_MIN);
    if (!(len >= DBL_MIN) || !std::isfinite(len)) return;
    NormalizeFloat3(direction);
    InitializeViewDirection(direction, m_dfdv);
    Defaults().SetViewDirection(direction);
    OnFitall();
}
void CFieldscope::GetViewDirection(float direction[3]) const {
    Defaults().GetViewDirection(direction);
}

void CFieldscope::GetUpDirection(const float direction[3], float up[3]) const {
    // An up vector parallel to the view direction would leave the camera's roll undefined. Within
    // about 8 degrees of the z axis (cosine above 0.99) x takes over: looking straight down, (0,
    // 0, -1), gives up (-1, 0, 0), and looking straight up gives (1, 0, 0). Otherwise z is up.
    if (std::fabs(direction[2]) > 0.99f) {
        up[0] = direction[2] > 0 ? 1.0f : -1.0f;
        up[1] = up[2] = 0;
    } else {
        up[0] = up[1] = 0;
        up[2] = 1;
    }
}

namespace {
void Put(float d[3], float x, float y, float z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
}
} // namespace

// These directions run from the eye into the scene, so the front view looks along -x and the top
// view along -z.
void CFieldscope::GetFrontViewDirection(float d[3]) const {
    Put(d, -1, 0, 0);
}
void CFieldscope::GetTopViewDirection(float d[3]) const {
    Put(d, 0, 0, -1);
}
void CFieldscope::GetBottomViewDirection(float d[3]) const {
    Put(d, 0, 0, 1);
}
void CFieldscope::GetRightViewDirection(float d[3]) const {
    Put(d, 0, -1, 0);
}
void CFieldscope::GetLeftViewDirection(float d[3]) const {
    Put(d, 0, 1, 0);
}
// The corner directions are not unit vectors: with a = 1 the length is about 1.73. The caller
// normalizes them before use. A larger a turns the view further towards the x axis, that is,
// towards the front view.
void CFieldscope::GetLeftTopViewDirection(float d[3], float a) const {
    Put(d, -a, 1, -1);
}
void CFieldscope::GetRightTopViewDirection(float d[3], float a) const {
    Put(d, -a, -1, -1);
}
void CFieldscope::GetLeftBottomViewDirection(float d[3], float a) const {
    Put(d, -a, 1, 1);
}
void CFieldscope::GetRightBottomViewDirection(float d[3], float a) const {
    Put(d, -a, -1, 1);
}

void CFieldscope::RefreshModelessDialogs() {
    ViewDialogHolder::Instance().RefreshAll(this);
}

unsigned CFieldscope::GetDragMode() const {
    return m_dragMode;
}
void CFieldscope::SetDragMode(unsigned mode) {
    m_dragMode = mode;
}

// The interactor calls this when the camera has changed. A dragged sub-view first takes over the
// new camera from the drawing function, since the paint that follows sets the sub-view up from its
// own settings. UpdateWindow then paints at once, which keeps the picture in step with the mouse.
void CFieldscope::IActorNeedsRefresh(vgl_IActor*, void* data) {
    auto* view = static_cast<CFieldscope*>(data);
    if (!view) return;
    if (ISubViewRenderController* subView = view->m_draggedSubView.GetSubView())
        subView->UpdateCameraSettingsFrom(view->m_dfdv);
    if (!view->m_hWnd || !IsWindow(view->m_hWnd)) return;
    view->InvalidateRect(nullptr, FALSE);
    view->UpdateWindow();
}

// ---- Bounding box

namespace {

constexpr double kDefaultMin = -1, kDefaultMax = 1;

void DefaultBox(double min[3], double max[3]) {
    for (int i = 0; i < 3; ++i) {
        min[i] = kDefaultMin;
        max[i] = kDefaultMax;
    }
}

// The first box replaces the default one, every later one widens it.
void Unite(double min[3], double max[3], const double dmin[3], const double dmax[3], bool first) {
    // The flag matters because the default box is only a placeholder. With a first drawing from 2
    // to 5, the result is 2 to 5 and not -1 to 5; a second one from 0 to 3 then widens it to 0 to
    // 5.
    for (int i = 0; i < 3; ++i) {
        if (first || dmin[i] < min[i]) min[i] = dmin[i];
        if (first || dmax[i] > max[i]) max[i] = dmax[i];
    }
}

} // namespace

// Box of the visible drawings in the current context. Without a drawing that has an extent, the
// box is -1 to 1 on each axis and the result is false, so the fit code can use the box without
// testing the result.
bool CFieldscope::GetBoundingBox(double min[3], double max[3]) const {
    DefaultBox(min, max);
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    bool found = false;
    for (const IDrawing3D* d : drawings) {
        double dmin[3], dmax[3];
        if (!d || !d->GetExtent(dmin, dmax, GetContext())) continue;
        Unite(min, max, dmin, dmax, !found);
        found = true;
    }
    // The box goes through UpdateBoundingBox on every query, even from this const method, hence
    // the cast.
    const_cast<CFieldscope*>(this)->UpdateBoundingBox(min, max);
    return !IsDefaultBox();
}

bool CFieldscope::IsDefaultBox() const {
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    for (const IDrawing3D* d : drawings) {
        double dmin[3], dmax[3];
        if (d && d->GetExtent(dmin, dmax, GetContext())) return false;
    }
    return true;
}

// Works on the given drawings, visible or not, and asks for their extent in the view's design
// instance instead of its context. Unlike the overload without a list, it does not call
// UpdateBoundingBox.
bool CFieldscope::GetBoundingBox(double min[3], double max[3], const DrawingList& drawings) const {
    DefaultBox(min, max);
    bool found = false;
    for (const IDrawing3D* d : drawings) {
        double dmin[3], dmax[3];
        if (!d || !d->GetExtentForInstance(GetDesignInstance(), dmin, dmax)) continue;
        Unite(min, max, dmin, dmax, !found);
        found = true;
    }
    return found;
}

bool CFieldscope::GetSelectionBoundingBox(double min[3], double max[3], const DrawingList& drawings) {
    DefaultBox(min, max);
    bool found = false;
    for (const IDrawing3D* d : drawings) {
        // A drawing that is not an INamedDrawing3D has no selection and is passed over, as are
        // unselected and hidden ones. When nothing is left, the default box comes back with false,
        // and callers test that to leave the camera alone.
        const auto* named = dynamic_cast<const INamedDrawing3D*>(d);
        if (!named || !named->IsSelected() || !IsDrawingVisible(d)) continue;
        double smin[3], smax[3];
        if (!named->GetSelectionExtent(smin, smax, GetContext())) continue;
        Unite(min, max, smin, smax, !found);
        found = true;
    }
    return found;
}

bool CFieldscope::GetSelectionBoundingBox(double min[3], double max[3]) {
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    return GetSelectionBoundingBox(min, max, drawings);
}

double CFieldscope::GetBoundingBoxDiag() const {
    double min[3], max[3];
    GetBoundingBox(min, max);
    // An empty view gives the diagonal of the default box, about 3.46, so distances derived from
    // it do not collapse to zero.
    return CVec3D_T<double>(max[0] - min[0], max[1] - min[1], max[2] - min[2]).Length();
}

// ---- Colour keys in the view

void CFieldscope::BringColorKeyToTop(IColorKey* key, bool invalidate) {
    // The list order is the stacking order: Refresh2D paints from front to back, and
    // GetColorKeyHit searches from the back. Moving the key to the end therefore changes both
    // together. A key that is not in the list is ignored.
    if (std::find(m_colorKeys.begin(), m_colorKeys.end(), key) == m_colorKeys.end()) return;
    m_colorKeys.remove(key);
    m_colorKeys.push_back(key);
    if (invalidate) InvalidateIfWindow(true);
}

IColorKey* CFieldscope::GetColorKeyHit(CPoint point) const {
    if (m_colorKeys.empty()) return nullptr;
    IColorKey* hit = nullptr;
    // The levels and colour map are scratch objects, refilled for each key tested. They are freed
    // after the loop, so a hit must end the loop through its condition and not through an early
    // return.
    vis_Levels* levels = vis_LevelsBegin();
    vis_ColorMap* colorMap = vis_ColorMapBegin();
    // The last key is drawn on top, so it is hit first.
    for (auto it = m_colorKeys.rbegin(); it != m_colorKeys.rend() && !hit; ++it) {
        IColorKey* key = *it;
        if (!IsColorKeyVisible(key)) continue;
        const auto position = m_colorKeyPositionMap.find(key);
        const CPoint p = position != m_colorKeyPositionMap.end() ? position->second : CPoint(0, 0);
        key->GetLevelsAndColorMap(levels, colorMap);
        // A temporary key is built with the same size arguments and position as in Refresh2D, just
        // to ask for its rectangle. If one place changes, the other has to follow, or clicks will
        // miss the picture.
        const CColorKey colorKey(key->GetName(), 2, 1, m_dfdv, levels, colorMap, p.x, p.y);
        if (colorKey.GetRect().PtInRect(point)) hit = key;
    }
    vis_ColorMapEnd(colorMap);
    vis_LevelsEnd(levels);
    return hit;
}

bool CFieldscope::GetColorKeyPosition(IColorKey* key, CPoint& position) const {
    const auto it = m_colorKeyPositionMap.find(key);
    if (it == m_colorKeyPositionMap.end()) return false;
    position = it->second;
    return true;
}

void CFieldscope::SetColorKeyPosition(IColorKey* key, const CPoint& position) {
    // Moves a key the view already knows. An unknown key is not added, and the caller has to ask
    // for the repaint.
    auto it = m_colorKeyPositionMap.find(key);
    if (it != m_colorKeyPositionMap.end()) it->second = position;
}

void CFieldscope::OnColorkeyModify() {
    // The context key is remembered by OnContextMenu and used for one command, then forgotten, so
    // a later command cannot act on an old choice.
    if (!m_contextColorKey) return;
    m_contextColorKey->Modify();
    m_contextColorKey = nullptr;
}

void CFieldscope::OnColorkeyHide() {
    if (!m_contextColorKey) return;
    IDrawing3DSink& sink = *this;
    sink.RemoveColorKey(m_contextColorKey);
    m_contextColorKey = nullptr;
    InvalidateIfWindow(true);
}

// ---- Window position

namespace {
bool VANTREL_FINITE(double v) {
    return std::isfinite(v);
}
} // namespace

void CFieldscope::WriteWindowPosition(io::CBlock_func& parent) const {
    CVantrelView::WriteWindowPosition(parent);
    // The matrix and projection are read from the drawing function and not from stored settings,
    // so the block records the camera exactly as the user left it.
    m_dfdv->MakeCurrent();
    float matrix[16];
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, matrix);
    // The block holds 16 matrix values, the projection type and 6 limits. ReadWindowPosition reads
    // them in this order, so a change here needs the same change there.
    io::CBlock_func block(kOrientationMatrixBlock);
    double mv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            mv[i][j] = matrix[i * 4 + j];
            CORE_ASSERT_IN(kSource, VANTREL_FINITE(mv[i][j]));
            // The block is attached to the parent only at the very end. Leaving early therefore
            // writes no camera at all, and on reading, the missing block leads to a fitted view
            // instead of a half-filled one.
            if (!VANTREL_FINITE(mv[i][j])) return;
            block << mv[i][j];
        }
    int32_t type = 0;
    m_dfdv->GetInteger(VGL_PROJTYPE, &type);
    block << type;
    float limits[6];
    m_dfdv->GetFloat(VGL_PROJLIMITS, limits);
    double proj[6];
    for (int i = 0; i < 6; ++i) {
        proj[i] = limits[i];
        CORE_ASSERT_IN(kSource, VANTREL_FINITE(proj[i]));
        if (!VANTREL_FINITE(proj[i])) return;
        block << proj[i];
    }
    parent << block;
}

void CFieldscope::ReadWindowPosition(const io::CBlock_func& parent) {
    CVantrelView::ReadWindowPosition(parent);
    m_dfdv->MakeCurrent();
    io::CBlock_func block(kOrientationMatrixBlock);
    parent.Rewind();
    parent >> block;
    // A parent without the block is a normal case, for instance when the camera was not finite on
    // writing. The view then shows everything.
    if (!parent.GetStatus()) {
        OnFitall();
        return;
    }
    block.Rewind();
    float matrix[16];
    for (float& v : matrix) {
        double d = 0;
        block >> d;
        if (!block.GetStatus() || !std::isfinite(d)) {
            OnFitall();
            return;
        }
        v = static_cast<float>(d);
    }
    // The old transform is kept because the new one has to be loaded before its view vector can be
    // tested. A matrix can be finite in each element and still give no usable view direction; then
    // the old one returns.
    float kept[16];
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, kept);
    m_dfdv->XfmLoad(matrix);
    if (m_screenDevice) {
        float x, y, z;
        m_screenDevice->GetViewVector(x, y, z);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            m_dfdv->XfmLoad(kept);
            OnFitall();
            return;
        }
    }
    int32_t type = 0;
    block >> type;
    double limits[6];
    // Reading goes on after a failure, and the flag gathers the results, so one test below decides
    // for type and limits together.
    bool readable = block.GetStatus();
    for (double& v : limits) {
        v = 0;
        block >> v;
        readable = readable && block.GetStatus() && std::isfinite(v);
    }
    // Limits that cannot make a projection (from a damaged layout) give a fitted view instead.
    const bool perspective = type != VGL_PROJ_ORTHO;
    // Each pair must run upwards, a frustum needs a near plane above 0, and the size test makes
    // sure that the conversion to float below cannot overflow. If the test fails, the matrix
    // already loaded stays, so the fitted view keeps the stored orientation.
    const bool sane = readable && limits[0] < limits[1] && limits[2] < limits[3] && limits[4] < limits[5] &&
                      (!perspective || limits[4] > 0) && std::fabs(limits[0]) <= FLT_MAX &&
                      std::fabs(limits[1]) <= FLT_MAX && std::fabs(limits[2]) <= FLT_MAX &&
                      std::fabs(limits[3]) <= FLT_MAX && std::fabs(limits[4]) <= FLT_MAX &&
                      std::fabs(limits[5]) <= FLT_MAX;
    if (!sane) {
        OnFitall();
        return;
    }
    float l[6];
    for (int i = 0; i < 6; ++i)
        l[i] = static_cast<float>(limits[i]);
    SetProjection(m_dfdv, !perspective, l);
    // The stored depth range may not suit the drawings now in the view, so the next paint fits it
    // again.
    m_fitZDepthPending = true;
    vgl_IActorResize(m_iactor, 0);
}

// Copies drawings and colour keys from another view of the same class; for other views it asserts
// and does nothing. The drawings are shared by pointer, not duplicated.
void CFieldscope::Initialize(const CView* other) {
    const auto* pFieldscope = dynamic_cast<const CFieldscope*>(other);
    CORE_ASSERT_IN(kSource, pFieldscope);
    if (!pFieldscope) return;
    IDrawing3DSink& sink = *this;
    for (const IDrawing3D* d : pFieldscope->m_drawList)
        sink.AddDrawObject(d, true);
    for (IColorKey* key : pFieldscope->m_colorKeys)
        sink.AddColorKey(key);
    // AddColorKey has just put the new keys at (0, 0), so the positions are copied after it. In
    // the other order they would be kept as well, but keys known here before would not move.
    for (const auto& [key, position] : pFieldscope->m_colorKeyPositionMap)
        m_colorKeyPositionMap[key] = position;
}

// ---- The view as its own sub-view controller

long CFieldscope::GetSubViewID() const {
    // The view acts as the controller for drawings without one of their own. It reports the
    // invalid id, so it is not mistaken for a real sub-view.
    return id::invalidID;
}

void CFieldscope::GetMaxProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                                         float& farZ) const {
    double min[3], max[3];
    if (!GetBoundingBox(min, max)) return;
    left = static_cast<float>(min[0]);
    right = static_cast<float>(max[0]);
    bottom = static_cast<float>(min[1]);
    top = static_cast<float>(max[1]);
    nearZ = static_cast<float>(min[2]);
    farZ = static_cast<float>(max[2]);
}

void CFieldscope::GetCurrentProjectionLimits(float& left, float& right, float& bottom, float& top,
                                             float& nearZ, float& farZ) const {
    QueryProjectionLimits(left, right, bottom, top, nearZ, farZ);
}

void CFieldscope::GetViewportOfSubView(CRect& viewport, const IDraw3DDevice& device) const {
    // Asking a device for its drawing function changes nothing in it.
    VKIViewportContext::GetWindowViewport(viewport, const_cast<IDraw3DDevice&>(device).GetDrawFun());
}

void CFieldscope::SetProjectionIntersectWithBounds(float, float, float, float, float, float) {
    CORE_ASSERT_IN(kSource, 0);
}

void CFieldscope::UpdateProjectionLimitsToFitAllDrawings() {
    CORE_ASSERT_IN(kSource, 0);
}

void CFieldscope::UpdateCameraSettingsFrom(vgl_DrawFun* df) {
    // The view's own camera already lives in m_dfdv, so there is nothing to copy. The assertion
    // guards against being handed some other drawing function.
    CORE_ASSERT_IN(kSource, this->m_dfdv == df);
}

void CFieldscope::DraggedSubView::Clear() {
    m_pDraggedSubView = nullptr;
    // Between drags the limits hold a tiny but non-empty box, so code that computes with them does
    // not meet a width of zero.
    const float limits[6] = {0, 0.1f, 0, 0.1f, 0, 0.1f};
    std::copy_n(limits, 6, m_preDragLimits);
}

// The limits are taken before the interactor sees the press, so GetPreDragProjection can return
// the projection as it was before the drag. A press outside a sub-view passes null and clears the
// state of an earlier drag.
void CFieldscope::DraggedSubView::OnDragStart(ISubViewRenderController* subView) {
    if (!subView) {
        Clear();
        return;
    }
    m_pDraggedSubView = subView;
    float* l = m_preDragLimits;
    subView->GetCurrentProjectionLimits(l[0], l[1], l[2], l[3], l[4], l[5]);
}

void CFieldscope::DraggedSubView::OnDragEnd() {
    // The sub-view brings its contents in line with the new projection once, at the end of the
    // drag, and only after that is it forgotten.
    if (m_pDraggedSubView) m_pDraggedSubView->SyncVisualContentWithProjection(m_view.GetContext());
    Clear();
}

bool CFieldscope::DraggedSubView::GetPreDragProjection(float& left, float& right, float& bottom, float& top,
                                                       float& nearZ, float& farZ) const {
    const float* l = m_preDragLimits;
    left = l[0];
    right = l[1];
    bottom = l[2];
    top = l[3];
    nearZ = l[4];
    farZ = l[5];
    CORE_ASSERT_IN(kSource, m_pDraggedSubView);
    return m_pDraggedSubView != nullptr;
}

// ---- Painting

void CFieldscope::OnDraw(CDC*) {
    CScreen3DDevice* pScrDev = m_screenDevice;
    CORE_ASSERT_IN(kSource, pScrDev);
    if (!pScrDev) return;
    m_dfdv->MakeCurrent();
    // Camera changes made while painting must not ask for another paint.
    vgl_IActorSetFunction(m_iactor, VGL_IACTOR_REFRESH, nullptr, this);
    pScrDev->BeginRefresh();
    // Methods that change the drawings just raise this flag. However many changes come between two
    // paints, the depth range is fitted once, here, before something is drawn with it.
    if (m_fitZDepthPending) {
        FitZDepth();
        m_fitZDepthPending = false;
    }
    if (m_isStereo)
        RefreshStereo();
    else
        RefreshMono();
    pScrDev->EndRefresh();
    // The callback taken out above is put back. Without this line later drags would move the
    // camera but the window would not follow.
    vgl_IActorSetFunction(m_iactor, VGL_IACTOR_REFRESH, IActorNeedsRefresh, this);
}

void CFieldscope::RefreshMono() {
    DrawBackground(m_dfdv);
    // False means the opaque pass was cut short. The lantern is then left out, and a further paint
    // is requested.
    const bool ok = RefreshTo(m_screenDevice);
    if (!ok) {
        // The partial picture is still shown; a new paint starts over.
        InvalidateIfWindow(false);
        VtlDebug(1, L"CFieldscope::RefreshMono aborted!\n");
    } else {
        DrawExtraStuff(m_screenDevice);
    }
    m_dfdv->Swap();
    // Held in a local so that it lasts through the GDI pass below and is released when the method
    // returns.
    std::unique_ptr<IVtlContext> unclipped = m_screenDevice->CreateUnclippedDCContext();
    // GDI overlays go straight into the front buffer, so they must come after the swap, which
    // would otherwise cover them with the back buffer's picture.
    RefreshGDIToFrontBuffer(m_screenDevice);
}

void CFieldscope::RefreshStereo() {
    // The camera is changed for both eyes below. Pushing transform and projection here, and
    // popping them on both ways out, keeps those changes from piling up from paint to paint.
    m_dfdv->XfmPush();
    m_dfdv->ProjPush();
    float limits[6];
    m_dfdv->GetFloat(VGL_PROJLIMITS, limits);
    float modelView[16];
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, modelView);
    const float l = limits[0], r = limits[1], b = limits[2], t = limits[3], n = limits[4], f = limits[5];
    // The focal plane lies midway between near and far; the eyes sit 1/40 of its distance to
    // either side. With near 4.8 and far 10 it is at 7.4, the separation is 0.185, and the shift
    // at the near plane is 0.12.
    const float focallength = (n + f) * 0.5f;
    CORE_ASSERT_IN(kSource, focallength > 0);
    if (!(focallength > 0)) {
        // Without a focal plane in front of the eye there is no eye pair: paint the one picture.
        m_dfdv->XfmPop();
        m_dfdv->ProjPop();
        m_dfdv->SetMode(VGL_LEFTBUFFER, 0);
        RefreshMono();
        return;
    }
    const float separation = focallength / 40;
    const float shift = (n / focallength) * separation;
    struct Eye {
        int32_t leftBuffer;
        float sign;
    };
    for (const Eye eye : {Eye{0, -1}, Eye{1, 1}}) {
        m_dfdv->SetMode(VGL_LEFTBUFFER, eye.leftBuffer);
        LoadTranslation(m_dfdv, eye.sign * separation, 0, 0);
        m_dfdv->XfmMult(modelView);
        // The frustum slides with the eye instead of the eyes turning inward. The two frusta then
        // coincide at the focal plane, so objects there show no parallax and the pictures have no
        // vertical offset.
        const float s = eye.sign * shift;
        m_dfdv->ProjFrustum(l + s, r + s, b, t, n, f);
        DrawBackground(m_dfdv);
        RefreshTo(m_screenDevice);
    }
    m_dfdv->XfmPop();
    m_dfdv->ProjPop();
    // One swap after both eyes have been drawn, so the left and right pictures change together.
    m_dfdv->Swap();
}

bool CFieldscope::RefreshTo(IDraw3DDevice* device) {
    if (!device) return false;
    // Opaque surfaces go first and fill the depth buffer. The transparent pass then blends over
    // them with depth writing off: it is still hidden behind opaque parts, but one transparent
    // surface does not block another. GDI devices get the opaque pass alone.
    if (!RefreshTo(device, true)) return false;
    if (device->GetDeviceType() != IDraw3DDevice::kGDI) {
        vgl_DrawFun* df = device->GetDrawFun();
        df->SetMode(VGL_ALPHABLEND, 1);
        df->SetMode(VGL_ZBUFFERWRITE, 0);
        // The result is not used: an abort in the transparent pass still goes on to restore the
        // modes and to draw the 2D layer.
        RefreshTo(device, false);
        df->SetMode(VGL_ZBUFFERWRITE, 1);
        df->SetMode(VGL_ALPHABLEND, 0);
    }
    CDraw3DDevice* dev = dynamic_cast<CDraw3DDevice*>(device);
    CORE_ASSERT_IN(kSource, dev);
    if (!dev) return true;
    // The 2D layer is drawn after the 3D passes and within this mode. It has to be switched off
    // again, or the next 3D pass would start in it.
    dev->Set2DMode(true);
    const bool result = Refresh2D(device);
    dev->Set2DMode(false);
    return result;
}

// Draws one pass, grouped by sub-view so that the camera is set up once per controller and not
// once per drawing. Returns false as soon as a drawing fails or the device reports an abort; the
// remaining groups are then skipped.
bool CFieldscope::RefreshTo(IDraw3DDevice* device, bool opaquePass) {
    if (!device) return false;
    SubViewDrawingMap map;
    GetSubViewVisibleDrawingMap(map);
    for (auto& [controller, drawings] : map) {
        // The context keeps the sub-view's camera in place for this group and ends with the loop
        // body. The flush below is inside its lifetime, so the group's output is sent while that
        // camera is still set.
        std::unique_ptr<IVtlContext> context = controller->SetupDrawFun(*device);
        for (const IDrawing3D* d : drawings) {
            // During an animation a drawing with frames shows its current frame in place of
            // itself. If there is no current frame, it draws nothing in this pass, and that does
            // not count as an abort.
            if (IsAnimating() && d->HasFrames()) {
                if (IFrame3D* frame = GetCurrentFrame(d)) frame->DrawFrame(device, GetContext(), opaquePass);
            } else if (!d->Draw3D(device, GetContext(), opaquePass)) {
                VtlDebug(1, L"Refresh to Dev3D is aborted\n");
                return false;
            }
            if (device->GetRefreshAbort()) {
                VtlDebug(1, L"Dev3D returns that refresh is aborted\n");
                return false;
            }
        }
        device->GetDrawFun()->Flush();
    }
    return true;
}

bool CFieldscope::Refresh2D(IDraw3DDevice* device) {
    if (!device) return false;
    // Functions 10 and 26 are the two rectangle zooms, 10 with a solid outline and 26 with a
    // dashed one. The rectangle is drawn in XOR mode so that it stands out against both light and
    // dark parts.
    if ((m_dragFunction == 10 || m_dragFunction == 26) && m_isDragging) {
        vgl_DrawFun* df = device->GetDrawFun();
        // AttPush covers colour and line attributes. The XOR and depth modes are not among them,
        // so they are read here and put back by hand.
        const int32_t xorMode = df->GetMode(VGL_XORMODE);
        const int32_t zBuffer = df->GetMode(VGL_ZBUFFER);
        df->AttPush(VGL_ATT_COLOR | VGL_ATT_LINE);
        df->SetMode(VGL_XORMODE, 1);
        df->SetMode(VGL_ZBUFFER, 0);
        df->Color(1, 1, 1);
        df->LineWidth(2);
        df->LineStyle(m_dragFunction == 10 ? VGL_LINESTYLE_SOLID : VGL_LINESTYLE_DASH);
        vgl_IActorDrawRectangle(m_iactor);
        df->Flush();
        df->SetMode(VGL_XORMODE, xorMode);
        df->SetMode(VGL_ZBUFFER, zBuffer);
        df->AttPop();
    }
    if (!m_colorKeys.empty()) {
        vis_Levels* levels = vis_LevelsBegin();
        vis_ColorMap* colorMap = vis_ColorMapBegin();
        // First to last, so the last key ends on top.
        for (IColorKey* key : m_colorKeys) {
            if (!IsColorKeyVisible(key)) continue;
            const CPoint p = m_colorKeyPositionMap[key];
            key->GetLevelsAndColorMap(levels, colorMap);
            // The levels are adjusted after the key has filled them and before the picture is
            // built from them.
            UpdateColorKeyLevels(key, levels);
            CColorKey colorKey(key->GetName(), 2, 1, device->GetDrawFun(), levels, colorMap, p.x, p.y);
            colorKey.RefreshTo(device);
        }
        vis_ColorMapEnd(colorMap);
        vis_LevelsEnd(levels);
    }
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    for (const IDrawing3D* d : drawings) {
        if (!d) continue;
        // The overlay pass gets no device context and the value 2; RefreshGDIToFrontBuffer calls
        // the same method with a context and 3. An abort here ends the loop, but the result stays
        // true, so the picture is shown as complete.
        if (!d->DrawOverlay(device, nullptr, GetContext(), 2)) {
            VtlDebug(1, L"VKI Refresh to Dev3D is aborted\n");
            break;
        }
        if (device->GetRefreshAbort()) {
            VtlDebug(1, L"Dev3D returns that refresh is aborted\n");
            break;
        }
    }
    return true;
}

void CFieldscope::DrawExtraStuff(IDraw3DDevice* device) {
    // The lantern is drawn by its own position object, and only between StartPositioningLantern
    // and StopPositioningLantern.
    if (m_showLantern && m_positioningLantern) m_positioningLantern->DrawLantern(device);
}

bool CFieldscope::RefreshGDIToFrontBuffer(IDraw3DDevice* device) {
    if (!device) return false;
    CDC* dc = device->GetDC();
    if (!dc) {
        CORE_ASSERT_IN(kSource, 0);
        return true;
    }
    // Kept in a local so that the GDI set-up lasts for the whole loop and is undone on each way
    // out.
    std::unique_ptr<IVtlContext> context = GetGDIRenderContext(*dc);
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    for (const IDrawing3D* d : drawings) {
        if (!d) continue;
        if (!d->DrawOverlay(device, dc, GetContext(), 3)) {
            VtlDebug(1, L"Refresh to Dev3D is aborted\n");
            return false;
        }
        if (device->GetRefreshAbort()) {
            VtlDebug(1, L"Dev3D returns that refresh is aborted\n");
            return false;
        }
    }
    return true;
}

// ---- Sub-views

ISubViewRenderController* CFieldscope::ControllerOf(const IDrawing3D* drawing) const {
    ISubViewRenderController* controller = drawing->GetSubViewRenderController(GetContext());
    // A drawing without its own controller falls to the view. Each drawing thus has a controller,
    // and the paint code needs no special case for a view without sub-views.
    if (controller) return controller;
    return const_cast<CFieldscope*>(this);
}

void CFieldscope::GetSubViewVisibleDrawingMap(SubViewDrawingMap& map) const {
    map.clear();
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    // Drawings join their group in draw-list order, so sorting the list also decides the order
    // within a sub-view.
    for (const IDrawing3D* d : drawings)
        if (d) map[ControllerOf(d)].push_back(d);
}

// With explicitOnly set, drawings that rely on the view's own camera are skipped. An empty result
// then means that the whole window has one camera, which is how OnFitall, FitSelections and
// ProcessKey decide between their two ways of working.
void CFieldscope::GetSubViewRenderControllers(std::set<ISubViewRenderController*>& controllers,
                                              bool explicitOnly) const {
    controllers.clear();
    DrawingList drawings;
    GetVisibleDrawingList(drawings);
    for (const IDrawing3D* d : drawings) {
        if (!d) continue;
        ISubViewRenderController* controller = d->GetSubViewRenderController(GetContext());
        if (!controller) {
            if (explicitOnly) continue;
            controller = const_cast<CFieldscope*>(this);
        }
        controllers.insert(controller);
    }
}

void CFieldscope::CacheSubViewRenderControllers() {
    // Mouse moves ask for the sub-view under the cursor again and again, so the rectangles are
    // collected once and kept until the draw list or the window size changes.
    if (m_subViewCache.IsCacheValid()) return;
    std::set<ISubViewRenderController*> controllers;
    GetSubViewRenderControllers(controllers, true);
    m_subViewCache.Update(controllers);
}

ISubViewRenderController* CFieldscope::GetSubViewRenderControllerAt(const CPoint& point) {
    CacheSubViewRenderControllers();
    return m_subViewCache.Find(point);
}

void SubViewRenderControllerCache::Invalidate() {
    m_svRCCache.clear();
    m_isValid = false;
}

void SubViewRenderControllerCache::Update(const std::set<ISubViewRenderController*>& controllers) {
    // Callers must invalidate before they update. On a valid cache this asserts and keeps the old
    // rectangles.
    if (m_isValid) {
        CORE_ASSERT_IN(kSource, !ACHAR("Cache is already valid. No need for an update"));
        return;
    }
    CORE_ASSERT_IN(kSource, m_svRCCache.empty() == true);
    m_svRCCache.clear();
    CORE_ASSERT_IN(kSource, m_ownerFieldscope);
    if (!m_ownerFieldscope) return;
    CScreen3DDevice* device = m_ownerFieldscope->m_screenDevice;
    // Without a screen device the cache stays invalid, so the next query tries again.
    if (!device) return;
    CRect window;
    VKIViewportContext::GetWindowViewport(window, m_ownerFieldscope->m_dfdv);
    // The viewports count y upwards, so the window's top equals its height, while mouse points
    // count down. In a window 600 high, a sub-view from bottom 300 to top 600 becomes top 0 and
    // bottom 300, the form PtInRect needs.
    const int height = window.top;
    for (ISubViewRenderController* controller : controllers) {
        CRect vp;
        controller->GetViewportOfSubView(vp, *device);
        vp.top = height - vp.top;
        vp.bottom = height - vp.bottom;
        const auto iter = m_svRCCache.find(controller);
        if (iter != m_svRCCache.end()) {
            CORE_ASSERT_IN(kSource, vp.EqualRect(&iter->second));
            continue;
        }
        m_svRCCache.emplace(controller, vp);
    }
    m_isValid = true;
}

ISubViewRenderController* SubViewRenderControllerCache::Find(const CPoint& point) const {
    CORE_ASSERT_IN(kSource, IsCacheValid() == true);
    // PtInRect leaves out the right and bottom edges, so a point on the border between two
    // neighbours belongs to one of them. Null means that the point lies outside the sub-views, and
    // callers then use the view itself.
    for (const auto& [controller, rect] : m_svRCCache)
        if (rect.PtInRect(point)) return controller;
    return nullptr;
}

// ---- Draw list

bool CFieldscope::AddDrawObject(const DrawingList& drawings, bool invalidate) {
    // An empty list succeeds without a notification or a repaint. Duplicates are not filtered: a
    // drawing added twice stands in the list twice, and one RemoveDrawObject takes out both
    // entries.
    if (drawings.empty()) return true;
    m_drawList.insert(m_drawList.end(), drawings.begin(), drawings.end());
    OnDrawListChanged(&drawings, nullptr);
    m_fitZDepthPending = true;
    if (invalidate) InvalidateIfWindow(false);
    return true;
}

bool CFieldscope::AddDrawObject(const IDrawing3D* drawing, bool invalidate) {
    const DrawingList one{drawing};
    IDrawing3DSink& sink = *this;
    return sink.AddDrawObject(one, invalidate);
}

bool CFieldscope::RemoveDrawObject(const IDrawing3D* drawing, bool invalidate) {
    // Drops each occurrence of the drawing. The change is reported even when the drawing was not
    // in the list, and the view does not delete it.
    m_drawList.remove(drawing);
    const DrawingList removed{drawing};
    OnDrawListChanged(nullptr, &removed);
    if (invalidate) InvalidateIfWindow(false);
    return true;
}

bool CFieldscope::RemoveAllDrawObjects(bool invalidate) {
    // The list is copied before it is cleared, so that the notification can still name what was
    // removed.
    const DrawingList removed = m_drawList;
    m_drawList.clear();
    OnDrawListChanged(nullptr, &removed);
    if (invalidate) InvalidateIfWindow(false);
    return true;
}

bool CFieldscope::ReplaceDrawObject(const IDrawing3D* oldDrawing, const IDrawing3D* newDrawing,
                                    bool invalidate) {
    // If the old drawing is unknown, nothing changes and the new one is not added. Otherwise the
    // new drawing goes to the end of the list and does not take the old one's place, so drawing
    // order can change.
    if (std::find(m_drawList.begin(), m_drawList.end(), oldDrawing) == m_drawList.end()) return false;
    m_drawList.remove(oldDrawing);
    m_drawList.push_back(newDrawing);
    const DrawingList added{newDrawing}, removed{oldDrawing};
    OnDrawListChanged(&added, &removed);
    m_fitZDepthPending = true;
    if (invalidate) InvalidateIfWindow(false);
    return true;
}

// ---- Colour keys

bool CFieldscope::AddColorKey(IColorKey* key) {
    m_colorKeys.push_back(key);
    // A new key starts at (0, 0); emplace leaves the position of a key that is already in the map
    // as it is.
    m_colorKeyPositionMap.emplace(key, CPoint(0, 0));
    InvalidateIfWindow(true);
    return true;
}

bool CFieldscope::RemoveColorKey(IColorKey* key) {
    m_colorKeys.remove(key);
    m_colorKeyPositionMap.erase(key);
    // A key the host takes away must not be touched later by a move or a context command.
    if (m_selectedColorKey == key) m_selectedColorKey = nullptr;
    if (m_contextColorKey == key) m_contextColorKey = nullptr;
    InvalidateIfWindow(true);
    return true;
}

bool CFieldscope::IsColorKeyVisible(IColorKey* key) const {
    // A key explains colours, so it is shown only while at least one of its drawings is visible. A
    // key that lists no drawings stays hidden.
    if (!key || !key->IsDisplayable()) return false;
    std::vector<const IDrawing3D*> drawings;
    key->GetDrawings(drawings);
    DrawingList visible;
    GetVisibleDrawingList(visible);
    for (const IDrawing3D* d : drawings)
        if (std::find(visible.begin(), visible.end(), d) != visible.end()) return true;
    return false;
}

void CFieldscope::OnDrawListChanged(const DrawingList* added, const DrawingList* removed) {
    // Sub-view rectangles depend on the drawings, so the cache is dropped before the hook runs; a
    // lookup made in the hook then gets fresh ones. A null list means that nothing was added, or
    // nothing removed.
    m_subViewCache.Invalidate();
    CustomOnDrawListChanged(added, removed);
}

void CFieldscope::OnDrawingHasChanged(IDrawing3D* drawObj, bool refresh) {
    CORE_ASSERT_IN(kSource, drawObj);
    // The extent may have changed with the drawing. The depth fit is noted even without a refresh
    // and is then made at the next paint, whatever causes it.
    m_fitZDepthPending = true;
    if (refresh) {
        InvalidateIfWindow(true);
        RefreshModelessDialogs();
    }
}

void CFieldscope::OnDrawingHasChanged(std::vector<IDrawing3D*> drawVec, bool refresh) {
    CORE_ASSERT_IN(kSource, drawVec.size());
    m_fitZDepthPending = true;
    if (refresh) {
        InvalidateIfWindow(true);
        RefreshModelessDialogs();
    }
}

bool CFieldscope::IsDisplayed(const IDrawing3D* drawing) const {
    return std::find(m_drawList.begin(), m_drawList.end(), drawing) != m_drawList.end();
}

void CFieldscope::GetVisibleDrawingList(DrawingList& drawings) const {
    // At this level each drawing in the list counts as visible. Painting, bounding box, sub-view
    // grouping and colour keys take their drawings from here, so they agree on what is shown.
    drawings = m_drawList;
}

void CFieldscope::TriggerDrawingSorting(const IDrawing3D* drawing) {
    // Reorders the draw list in place. It neither asks for a repaint nor reports a list change.
    DoSortDrawings(m_drawList, drawing);
}

// ---- File-level helpers

void NormalizeFloat3(float v[3]) {
    // Summing in double keeps large float values from overflowing. As an example, (0, -3, 4) has
    // length 5 and becomes (0, -0.6, 0.8).
    const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    CORE_ASSERT_IN(kSource, len >= DBL_MIN);
    // A vector without length has no direction: it stays as it was.
    if (!(len >= DBL_MIN)) return;
    for (int i = 0; i < 3; ++i)
        v[i] = static_cast<float>(v[i] / len);
}

void PostDesktopMessage(int severity, const AString& text) {
    auto message = std::make_unique<VantrelMessage>(severity, 0, 24464, 1, 6, AString(), AString());
    message->AddArg(text, 0);
    // The manager takes ownership of the message, so it must not be used after this line. The
    // message window is asked to update afterwards, when the message is already there to be shown.
    GetGlobalIMessageManager()->AddMessage(std::move(message));
    if (IDesktop* desktop = GetFactoryDesktop())
        if (MessageService* messages = desktop->GetMessageService()) messages->UpdateMessages(nullptr);
}

void PostLastWindowsError(const AString& callName, int severity) {
    // Read first, because the calls below may set a new error code and hide the one being
    // reported.
    const DWORD error = GetLastError();
    AString systemText;
    i18n::FormatAStringMessage(i18n::kFormatMessageFromSystem, nullptr, error, 0, systemText);
    AString text;
    text.Format(L"Error message returned from call to '%s': %s", callName, systemText);
    PostDesktopMessage(severity, text);
}

// ---- Camera: directions, fits, depth, zoom, projection

namespace {

// The depth fit spans this many diagonals of the model box.
constexpr double kZDepthDiagonals = 5;

vgl_Xfm* LookAtTransform() {
    // One transform object, made on first use and shared by the views. SetLookAt overwrites it and
    // copies the matrix out straight away, so nothing may rely on its contents between calls.
    static vgl_Xfm* lookAt = vgl_XfmBegin();
    return lookAt;
}

CVec3D_T<double> Unit(const CVec3D_T<double>& v) {
    return CUnitVector3D_T<double>(v);
}

CTransf3D TransformOfMatrix(const float m[16]) {
    // The first three values of each group of four form the rotation rows, and elements 12 to 14
    // the translation, matching LoadTranslation.
    const double rows[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    return CTransf3D(rows, {m[12], m[13], m[14]});
}

} // namespace

float CFieldscope::WindowAspect() const {
    int32_t size[2] = {0, 0};
    m_dfdv->GetInteger(VGL_WINDOWSIZE, size);
    return size[0] != 0 && size[1] != 0 ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
}

void CFieldscope::InitializeViewDirection(float direction[3], vgl_DrawFun*) {
    // The eye is set back 10 box diagonals from the centre, well outside the drawings. An empty
    // view has a diagonal of about 3.46 and so a distance of 34.6. The direction should be a unit
    // vector, since its length scales this distance.
    const double distance = 10 * GetBoundingBoxDiag();
    double min[3], max[3];
    GetBoundingBox(min, max);
    const double centre[3] = {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2};
    float up[3];
    GetUpDirection(direction, up);
    // With a coordinate system set, direction and up vector are given relative to it and are
    // turned into model space here. The direction is written back, so the caller's array holds the
    // turned one afterwards.
    if (const CTransf3D* transform = GetCurrentCoordinateTransform()) {
        const CVec3D_T<double> d =
            CVec3D_T<double>(direction[0], direction[1], direction[2]) * transform->Matrix();
        const CVec3D_T<double> u = CVec3D_T<double>(up[0], up[1], up[2]) * transform->Matrix();
        for (int i = 0; i < 3; ++i) {
            direction[i] = static_cast<float>(d[i]);
            up[i] = static_cast<float>(u[i]);
        }
    }
    const float eye[3] = {static_cast<float>(centre[0] - distance * direction[0]),
                          static_cast<float>(centre[1] - distance * direction[1]),
                          static_cast<float>(centre[2] - distance * direction[2])};
    const float target[3] = {static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                             static_cast<float>(centre[2])};
    SetLookAt(eye, target, up);
}

void CFieldscope::SetLookAt(const float eye[3], const float target[3], const float up[3]) {
    vgl_Xfm* lookAt = LookAtTransform();
    vgl_XfmLookAt(lookAt, eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
    float m[16];
    vgl_XfmGetMatrix(lookAt, m);
    m_dfdv->MakeCurrent();
    // The new matrix replaces the view transform through the interactor instead of being loaded
    // directly, so the interactor's own idea of the camera stays in step.
    vgl_IActorTransformView(m_iactor, VGL_IACTOR_VIEW_REPLACE, m);
    RefreshModelessDialogs();
}

void CFieldscope::ZoomAndSetViewDirection(const double min[3], const double max[3],
                                          const CVec3D_T<double>& direction) {
    m_dfdv->MakeCurrent();
    const CVec3D_T<double> target = Unit(-direction);
    float m[16];
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, m);
    const CVec3D_T<double> current = Unit(CVec3D_T<double>(-m[2], -m[6], -m[10]));
    // Rounding can take the cosine of two unit vectors just past 1.
    const double c = std::clamp(current.Dot(target), -1.0, 1.0);
    const double angle = std::acos(c);
    // For parallel or opposite vectors the cross product is close to zero and gives no axis. The
    // camera's up axis, read from the matrix, serves instead: any axis will do for a turn of 0,
    // and for 180 degrees it turns the view around while keeping it upright.
    const CVec3D_T<double> axis = std::fabs(1 - std::fabs(c)) < 1e-5
                                      ? Unit(CVec3D_T<double>(m[1], m[5], m[9]))
                                      : Unit(current.Cross(target));
    vgl_Xfm* turn = vgl_XfmBegin();
    vgl_Xfm* product = vgl_XfmBegin();
    vgl_XfmIdentity(turn);
    vgl_XfmRotateVector(turn, static_cast<float>(angle * 180.0 / M_PI), static_cast<float>(axis[0]),
                        static_cast<float>(axis[1]), static_cast<float>(axis[2]));
    vgl_XfmSetMatrix(product, m);
    vgl_XfmMult(product, turn);
    float turned[16];
    vgl_XfmGetMatrix(product, turned);
    vgl_XfmEnd(product);
    vgl_XfmEnd(turn);
    vgl_IActorTransformView(m_iactor, VGL_IACTOR_VIEW_REPLACE, turned);

    // The box is copied because the caller's is const, and a flat side has to be widened. A box of
    // 10 by 10 by 0 has a diagonal of about 14.1, so its z range grows by 1.41 in both directions.
    double lo[3], hi[3];
    std::copy_n(min, 3, lo);
    std::copy_n(max, 3, hi);
    const double diagonal = CVec3D_T<double>(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]).Length();
    for (int i = 0; i < 3; ++i)
        if (hi[i] - lo[i] < 1e-5) {
            lo[i] -= 0.1 * diagonal;
            hi[i] += 0.1 * diagonal;
        }
    FitToBoundingBox(lo, hi);
}

void CFieldscope::OnFitall() {
    // Two cases: without explicit sub-views the view's one camera is fitted to the whole box;
    // otherwise each sub-view fits itself and then syncs its contents, and the view's own camera
    // is left alone.
    std::set<ISubViewRenderController*> controllers;
    GetSubViewRenderControllers(controllers, true);
    if (controllers.empty()) {
        double min[3], max[3];
        GetBoundingBox(min, max);
        FitToBoundingBox(min, max);
    } else {
        for (ISubViewRenderController* controller : controllers) {
            controller->UpdateProjectionLimitsToFitAllDrawings();
            controller->SyncVisualContentWithProjection(GetContext());
        }
        InvalidateIfWindow(true);
    }
    RefreshModelessDialogs();
}

void CFieldscope::FitDrawings() {
    vgl_IActorSetParami(m_iactor, 8, 2);
    OnFitall();
}

void CFieldscope::FitToDrawingsBBox(const DrawingList& drawings) {
    double min[3], max[3];
    // The result is not tested: if no drawing has an extent, the camera is fitted to the default
    // box.
    GetBoundingBox(min, max, drawings);
    FitToBoundingBox(min, max);
}

void CFieldscope::FitSelections() {
    std::set<ISubViewRenderController*> controllers;
    GetSubViewRenderControllers(controllers, true);
    if (controllers.empty()) {
        double min[3], max[3];
        // With nothing selected the camera stays where it is.
        if (!GetSelectionBoundingBox(min, max)) return;
        // A selected single point has no size to fit to. It is widened on each side by half a
        // percent of the scene's diagonal: with a diagonal of 200, a point at 10 becomes 9 to 11.
        if (min[0] == max[0] && min[1] == max[1] && min[2] == max[2]) {
            const double widen = 0.005 * GetBoundingBoxDiag();
            for (int i = 0; i < 3; ++i) {
                min[i] -= widen;
                max[i] += widen;
            }
        }
        FitToBoundingBox(min, max);
        return;
    }
    SubViewDrawingMap map;
    GetSubViewVisibleDrawingMap(map);
    for (auto& [controller, drawings] : map) {
        double min[3], max[3];
        // Sub-views without a selection of their own keep their projection.
        if (!GetSelectionBoundingBox(min, max, drawings)) continue;
        controller->SetProjectionIntersectWithBounds(static_cast<float>(min[0]), static_cast<float>(max[0]),
                                                     static_cast<float>(min[1]), static_cast<float>(max[1]),
                                                     static_cast<float>(min[2]), static_cast<float>(max[2]));
        controller->SyncVisualContentWithProjection(GetContext());
    }
    InvalidateIfWindow(true);
}

void CFieldscope::FitToBoundingBox(const double min[3], const double max[3]) {
    m_dfdv->MakeCurrent();
    const float box[6] = {static_cast<float>(min[0]), static_cast<float>(min[1]), static_cast<float>(min[2]),
                          static_cast<float>(max[0]), static_cast<float>(max[1]), static_cast<float>(max[2])};
    // The interactor is told the box first, because vgl_IActorFit below fits to whatever box was
    // set last.
    vgl_IActorSetParamfv(m_iactor, VGL_IACTOR_FITBOX, box, 6);
    const float aspect = WindowAspect();
    int32_t type = 0;
    m_dfdv->GetInteger(VGL_PROJTYPE, &type);
    float limits[6] = {-aspect, aspect, -1, 1, 4.8f, 10};
    if (type != VGL_PROJ_ORTHO) {
        // The camera angle is the user's choice: the fit moves the camera, it keeps the frustum's angle.
        float current[6];
        m_dfdv->GetFloat(VGL_PROJLIMITS, current);
        // Half height over near distance is the tangent of half the camera angle. A frustum with
        // top 1 and near 2 has slope 0.5, so with the new near plane at 4.8 the top becomes 2.4,
        // and in a window of aspect 2 the sides become -4.8 and 4.8. An unusable slope keeps the
        // default limits.
        const float slope = current[3] / std::fabs(current[4]);
        if (std::isfinite(slope) && slope > 0) {
            const float top = slope * limits[4];
            limits[0] = -aspect * top;
            limits[1] = aspect * top;
            limits[2] = -top;
            limits[3] = top;
        }
    }
    SetProjection(m_dfdv, type == VGL_PROJ_ORTHO, limits);
    vgl_IActorFit(m_iactor, 0);
    FitZDepth();
}

void CFieldscope::FitZDepth() {
    double min[3], max[3];
    GetBoundingBox(min, max);
    // The box is stretched to take in the origin: 2 to 4 on an axis becomes 0 to 4 with centre 2.
    // The centre is kept in m_boxCentre, where RecenterZDepth finds it after a rotation.
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], 0.0);
        max[i] = std::max(max[i], 0.0);
        m_boxCentre[i] = (min[i] + max[i]) / 2;
    }
    const double diagonal = CVec3D_T<double>(max[0] - min[0], max[1] - min[1], max[2] - min[2]).Length();
    float m[16];
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, m);
    // The length of a matrix row is the zoom factor in the model view, so r is the diagonal in eye
    // units. This takes the scale to be the same on each axis.
    const double scale = CVec3D_T<double>(m[0], m[1], m[2]).Length();
    const double r = diagonal * scale;
    int32_t type = 0;
    m_dfdv->GetInteger(VGL_PROJTYPE, &type);
    if (type == VGL_PROJ_ORTHO) {
        float l[6];
        m_dfdv->GetFloat(VGL_PROJLIMITS, l);
        // The middle of the range stays, and the range becomes 5 diagonals long. With near 4.8,
        // far 10 and r = 4, the middle is 7.4, half the range is 10, and the new planes are -2.6
        // and 17.4. The sides are not touched, so the zoom stays; a perspective camera keeps its
        // planes.
        const double mid = (double(l[4]) + l[5]) / 2, half = 0.5 * kZDepthDiagonals * r;
        m_dfdv->ProjOrtho(l[0], l[1], l[2], l[3], static_cast<float>(mid - half),
                          static_cast<float>(mid + half));
    }
    InvalidateIfWindow(true);
}

// A rotation can carry the model out of the depth range. The range keeps its length and moves so
// that the box centre, as last stored by FitZDepth, lies in its middle.
void CFieldscope::RecenterZDepth() {
    float l[6], m[16];
    m_dfdv->GetFloat(VGL_PROJLIMITS, l);
    m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, m);
    int32_t type = 0;
    m_dfdv->GetInteger(VGL_PROJTYPE, &type);
    const CPos3D_T<double> p =
        TransformOfMatrix(m).Transform(CPos3D_T<double>(m_boxCentre[0], m_boxCentre[1], m_boxCentre[2]));
    if (type == VGL_PROJ_ORTHO) {
        // The eye looks along -z, so the sign is turned to get a distance. With the centre at z =
        // -12 and planes 4.8 and 10, the depth of 5.2 stays and the planes become 9.4 and 14.6.
        const double z = -p.z(), depth = double(l[5]) - l[4];
        m_dfdv->ProjOrtho(l[0], l[1], l[2], l[3], static_cast<float>(z - depth / 2),
                          static_cast<float>(z + depth / 2));
    }
    InvalidateIfWindow(true);
}

// Zooms by playing a complete mouse drag to the interactor, so a key step and a real zoom drag
// behave alike. Start, move and end are all sent, which leaves the interactor with no drag open.
void CFieldscope::ZoomOneStep(double fraction) {
    static const int zoomFunction = ID_IactorMap[41003];
    m_dfdv->MakeCurrent();
    int32_t size[2] = {0, 0};
    m_dfdv->GetInteger(VGL_WINDOWSIZE, size);
    const int32_t cx = size[0] / 2, cy = size[1] / 2;
    // The drag runs from the window's centre by a share of its height: 10 percent of 600 pixels is
    // 60. The callers pass a positive share to zoom in and a negative one to zoom out.
    const int32_t dy = static_cast<int32_t>(size[1] * fraction);
    vgl_IActorDrag(m_iactor, zoomFunction, VGL_IACTOR_DRAG_START, cx, cy);
    vgl_IActorDrag(m_iactor, zoomFunction, VGL_IACTOR_DRAG_MOVE, cx, cy + dy);
    vgl_IActorDrag(m_iactor, zoomFunction, VGL_IACTOR_DRAG_END, cx, cy + dy);
}

void CFieldscope::ZoomInOneStep() {
    ZoomOneStep(Defaults().GetZoomStepHeightPercentage() / 100.0);
}

void CFieldscope::ZoomOutOneStep() {
    ZoomOneStep(-(Defaults().GetZoomStepHeightPercentage() / 100.0));
}

void CFieldscope::QueryProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                                        float& farZ) const {
    CORE_ASSERT_IN(kSource, m_dfdv);
    if (!m_dfdv) return;
    float l[6];
    m_dfdv->GetFloat(VGL_PROJLIMITS, l);
    left = l[0];
    right = l[1];
    bottom = l[2];
    top = l[3];
    nearZ = l[4];
    farZ = l[5];
}

void CFieldscope::QueryProjectionType(bool& ortho) const {
    int32_t type = 0;
    m_dfdv->GetInteger(VGL_PROJTYPE, &type);
    ortho = type == VGL_PROJ_ORTHO;
}

void CFieldscope::SetVKIProjectionTypeToPerspective(float distance) {
    float l, r, b, t, n, f;
    QueryProjectionLimits(l, r, b, t, n, f);
    // The four sides stay and the near plane moves to the given distance, which sets the camera
    // angle. With top 1, a distance of 2 gives a slope of 0.5 and a distance of 4 gives 0.25.
    // FitToBoundingBox keeps this slope in later fits.
    m_dfdv->ProjFrustum(l, r, b, t, distance, f);
    RefreshModelessDialogs();
}

void CFieldscope::SetVKIProjectionTypeToOrtho() {
    bool ortho = true;
    QueryProjectionType(ortho);
    // Frustum sides mean nothing as orthographic limits, so on a change the default ones go in,
    // and the fit below sizes them. A view that is already orthographic is just fitted again.
    if (!ortho) {
        const float aspect = WindowAspect();
        m_dfdv->ProjOrtho(-aspect, aspect, -1, 1, 4.8f, 10);
    }
    vgl_IActorSetParami(m_iactor, 8, 2);
    OnFitall();
    RefreshModelessDialogs();
}

void CFieldscope::GetWindowExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                                   float& zmax) const {
    if (!m_screenDevice) return;
    int32_t vp[4] = {0, 0, 0, 0};
    m_dfdv->GetInteger(VGL_VIEWPORT, vp);
    float o[3], x[3], y[3], z[3];
    const auto unproject = [&](int32_t px, int32_t py, float pz, float(&out)[3]) {
        m_screenDevice->Unproject(static_cast<float>(px), static_cast<float>(py), pz, out[0], out[1], out[2]);
    };
    // Unprojects one corner of the viewport on the near plane, its two neighbours, and the same
    // corner on the far plane. The distances between them are the window's width, height and depth
    // in model units, whatever the rotation.
    unproject(vp[0], vp[2], 0, o);
    unproject(vp[1], vp[2], 0, x);
    unproject(vp[0], vp[3], 0, y);
    unproject(vp[0], vp[2], 1, z);
    const auto distance = [&](const float(&a)[3]) {
        return static_cast<float>(CVec3D_T<double>(a[0] - o[0], a[1] - o[1], a[2] - o[2]).Length());
    };
    // The extents are halved to lie around zero. The depth is cut to 1 percent as well: a depth of
    // 200 gives -1 to 1.
    const float hx = distance(x) / 2, hy = distance(y) / 2, hz = distance(z) / 2 * 0.01f;
    xmin = -hx;
    xmax = hx;
    ymin = -hy;
    ymax = hy;
    zmin = -hz;
    zmax = hz;
}

void CFieldscope::SetRotationCenter(int dragFunction) {
    // Zooming and panning have no centre, so only the rotate function goes on. It must run before
    // the drag is started, so that the interactor turns about the new point from its first move.
    if (dragFunction != ID_IactorMap[41001]) return;
    enum { kScreen, kAxis, kModel } kind = kModel;
    switch (GetDragMode()) {
    case 41081:
        kind = kAxis;
        break;
    case 41080:
        kind = kScreen;
        break;
    case 41001:
        kind = kModel;
        break;
    // Reached when the rotation comes from held keys in another mode, or from spin mode. The
    // user's stored preference then decides. The screen centre needs the depth buffer, so a remote
    // session gets the model centre in its place.
    default:
        switch (Defaults().GetRotationMode()) {
        case 0:
            kind = TerminalServicesHelper::IsRemoteTerminal() ? kModel : kScreen;
            break;
        case 1:
            kind = kAxis;
            break;
        default:
            kind = kModel;
        }
    }
    double centre[3] = {0, 0, 0};
    if (kind == kModel) {
        double min[3], max[3];
        GetBoundingBox(min, max);
        for (int i = 0; i < 3; ++i)
            centre[i] = (min[i] + max[i]) / 2;
    } else if (kind == kAxis) {
        // Without a coordinate system the centre stays at the model's origin.
        if (const CTransf3D* transform = GetCurrentCoordinateTransform())
            for (int i = 0; i < 3; ++i)
                centre[i] = transform->Translation()[i];
    } else {
        vgl_ZBuffer* zbuffer = vgl_ZBufferBegin();
        vgl_ZBufferRead(zbuffer, m_dfdv);
        int32_t width = 0, height = 0;
        vgl_ZBufferInqSize(zbuffer, &width, &height);
        uint32_t base = 0, levels = 0;
        vgl_ZBufferInqRange(zbuffer, &base, &levels);
        double d = 0;
        const uint32_t* data = vgl_ZBufferData(zbuffer);
        if (data && levels > 1) {
            // Computed in 64 bits because base plus levels can pass the 32-bit range. Pixels at
            // this value show nothing but background, so they are left out of the mean.
            const uint64_t farValue = uint64_t(base) + levels - 1;
            double sum = 0;
            size_t k = 0;
            for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
                if (data[i] < farValue) {
                    sum += data[i];
                    ++k;
                }
            if (k > 0) {
                const double mean = sum / double(k);
                d = 2 * (mean - base) / double(levels - 1) - 1;
                if (d <= 0) d = 0.5;
            }
        }
        vgl_ZBufferEnd(zbuffer);
        float l[6], m[16];
        m_dfdv->GetFloat(VGL_PROJLIMITS, l);
        m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, m);
        // The picked point is in eye coordinates, and the interactor's centre is in model
        // coordinates, so the point goes through the inverse of the model view.
        vgl_Xfm* inverse = vgl_XfmBegin();
        vgl_XfmSetMatrix(inverse, m);
        vgl_XfmInvert(inverse);
        float im[16];
        vgl_XfmGetMatrix(inverse, im);
        vgl_XfmEnd(inverse);
        const CPos3D_T<double> eyePoint((double(l[0]) + l[1]) / 2, (double(l[2]) + l[3]) / 2,
                                        -(l[4] + (double(l[5]) - l[4]) * d));
        const CPos3D_T<double> world = TransformOfMatrix(im).Transform(eyePoint);
        for (int i = 0; i < 3; ++i)
            centre[i] = world[i];
    }
    const float point[3] = {static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                            static_cast<float>(centre[2])};
    vgl_IActorSetParamfv(m_iactor, VGL_IACTOR_CENTER, point, 3);
}

void CFieldscope::OnSize(UINT nType, int cx, int cy) {
    // The cached sub-view rectangles were measured in the old window size.
    m_subViewCache.Invalidate();
    CVantrelView::OnSize(nType, cx, cy);
    // A minimized window reports 0 by 0. Passing that on would give the projection an impossible
    // aspect, so the camera waits for a real size.
    if (cx != 0 && cy != 0) {
        m_dfdv->MakeCurrent();
        vgl_IActorResize(m_iactor, 0);
    }
}

// ---- Interaction: drag modes, mouse, keys and spin

namespace {

// Mouse messages have no bit for the Alt key. This value lies above their 16 bits, so it cannot
// clash with a button or key flag.
constexpr UINT kAltFlag = 0x10000;
constexpr UINT_PTR kSpinTimer = 1;

// The kit cursor for a drag function.
int CursorOf(int dragFunction) {
    switch (dragFunction) {
    case 2:
        return 5;
    case 10:
    case 26:
        return 3;
    case 27:
        return 4;
    case 29:
        return 6;
    default:
        return 7;
    }
}

// Every bit of the mask is in the flags. A mask of 0 has no bits to match: it never selects its function.
bool Matches(unsigned flags, unsigned mask) {
    // For the mask 12 (Shift is 4, Control is 8) the flags 5 do not match, as Control is missing,
    // while 13 does; the extra button bit 1 does no harm.
    return mask != 0 && (flags & mask) == mask;
}

} // namespace

void CFieldscope::ToggleDragMode(unsigned mode) {
    // Choosing the active mode again switches it off and returns to mode 41000, so the menu
    // entries work as toggles.
    SetDragMode(GetDragMode() != mode ? mode : 41000u);
}

void CFieldscope::OnRotate() {
    ToggleDragMode(41001);
}
void CFieldscope::OnRotateCenter() {
    ToggleDragMode(41080);
}
void CFieldscope::OnRotateAxis() {
    ToggleDragMode(41081);
}
void CFieldscope::OnPan() {
    ToggleDragMode(41002);
}
void CFieldscope::OnZoom() {
    ToggleDragMode(41003);
}
void CFieldscope::OnViewZoomin() {
    ToggleDragMode(41013);
}
void CFieldscope::OnViewZoomout() {
    ToggleDragMode(41014);
}
void CFieldscope::OnSpin() {
    ToggleDragMode(41004);
}
void CFieldscope::OnNormal() {
    SetDragMode(41000);
    RefreshModelessDialogs();
}
void CFieldscope::OnViewEscapeDragMode() {
    // Sent as a key press, so the command takes the same path as the Escape key and the cursor is
    // reset as well.
    SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
}

// Decides what a press does with the given keys held. A full key match beats the chosen drag mode,
// tested in the order zoom, rotate, pan. So if the zoom mask is contained in the rotate mask,
// rotation cannot be reached by keys. Rotation is also passed over where the view does not support
// it.
int CFieldscope::CheckMouseMode(unsigned flags) const {
    if (GetAsyncKeyState(VK_MENU) & 0x8000) flags |= kAltFlag;
    const unsigned rotate = GetRotateKeys(), zoom = GetZoomKeys(), pan = GetPanKeys();
    if (flags & (rotate | zoom | pan)) {
        if (Matches(flags, zoom)) return 29;
        if (Matches(flags, rotate) && SupportsDynamicRotation()) return 2;
        if (Matches(flags, pan)) return 27;
    }
    // Gives 0 in mode 41000. OnLButtonDown then treats the press as a possible grab of a colour
    // key.
    return ID_IactorMap[GetDragMode()];
}

bool CFieldscope::DoesSubViewAtCursorPosSupportDynamicViewInteraction() const {
    POINT cursor;
    const BOOL ret = GetCursorPos(&cursor);
    if (!ret) {
        CORE_ASSERT_IN(kSource, ret);
        PostLastWindowsError(AString(L"GetCursorPos"), 1);
        return false;
    }
    ScreenToClient(&cursor);
    ISubViewRenderController* subView =
        const_cast<CFieldscope*>(this)->GetSubViewRenderControllerAt(CPoint(cursor.x, cursor.y));
    // Outside the sub-views the view answers for itself.
    const ISubViewRenderController* controller = subView ? subView : this;
    return controller->SupportsDynamicViewInteraction();
}

void CFieldscope::SetScreenCursorShape(unsigned flags, bool force) {
    int cursor = CursorOf(CheckMouseMode(flags));
    // Shape 7 is the neutral cursor. It is used where no interaction is possible, so the pointer
    // does not promise a drag that the sub-view would refuse.
    if (!DoesSubViewAtCursorPosSupportDynamicViewInteraction()) cursor = 7;
    m_cursorShape = cursor;
    m_dfdv->MakeCurrent();
    // The neutral shape is set only on request, so that a cursor put there by someone else is not
    // replaced without need.
    if (cursor != 7 || force) vgl_DrawFunSetCursor(m_dfdv, cursor);
}

std::unique_ptr<IVtlContext> CFieldscope::DraggedSubViewContext() {
    ISubViewRenderController* subView = m_draggedSubView.GetSubView();
    // The caller must hold the result for as long as the interactor works, since the sub-view's
    // camera is set up for its lifetime. Null means the drag uses the view's own camera.
    if (!subView || !m_screenDevice) return nullptr;
    return subView->SetupDrawFun(*m_screenDevice);
}

namespace {
// Window pixels with y up, as the kit takes them.
POINT KitPoint(vgl_DrawFun* df, CPoint point) {
    int32_t size[2] = {0, 0};
    df->GetInteger(VGL_WINDOWSIZE, size);
    // Windows counts y downwards: in a window 600 high, a point at y = 10 becomes 590.
    return {point.x, size[1] - point.y};
}
} // namespace

void CFieldscope::OnLButtonDown(UINT nFlags, CPoint point) {
    StopSpin();
    // A second press during a drag starts nothing new; it is just passed to the base class.
    if (m_dragFunction == 0) {
        const int f = CheckMouseMode(nFlags);
        if (f == 0) {
            if (IColorKey* key = GetColorKeyHit(point)) {
                m_selectedColorKey = key;
                BringColorKeyToTop(key, false);
                m_pressPoint = point;
                // Press point and starting position are stored so that later moves are computed
                // from the start, not added up step by step.
                m_colorKeyStartPos = m_colorKeyPositionMap[key];
                InvalidateIfWindow(true);
            }
        } else {
            // Order matters: the sub-view is recorded first, because the context on the next lines
            // is made from it, and the rotation centre is set under that context before the
            // interactor sees the press.
            m_draggedSubView.OnDragStart(GetSubViewRenderControllerAt(point));
            m_dfdv->MakeCurrent();
            std::unique_ptr<IVtlContext> subView = DraggedSubViewContext();
            SetRotationCenter(f);
            m_dragFunction = f;
            const POINT p = KitPoint(m_dfdv, point);
            vgl_IActorDrag(m_iactor, f, VGL_IACTOR_DRAG_START, p.x, p.y);
            // Capture keeps moves and the release coming to this view when the mouse leaves the
            // window during the drag.
            SetCapture();
            if (m_screenDevice) m_screenDevice->SetIsDragging(true);
            m_isDragging = true;
            if (f == 10 || f == 26) {
                // The camera is saved so that a rectangle too small to mean a zoom can be undone
                // on release.
                m_dfdv->GetFloat(VGL_MODELVIEWMATRIX, m_savedModelView);
                m_dfdv->GetFloat(VGL_PROJLIMITS, m_savedProjectionLimits);
            }
            m_pressPoint = point;
        }
    }
    CVantrelView::OnLButtonDown(nFlags, point);
}

void CFieldscope::OnMouseMove(UINT nFlags, CPoint point) {
    OnMouseMove2(nFlags, point, true);
}

void CFieldscope::MoveSelectedColorKey(CPoint point) {
    const auto entry = m_colorKeyPositionMap.find(m_selectedColorKey);
    CORE_ASSERT_IN(kSource, m_colorKeyPositionMap.find(m_selectedColorKey) != m_colorKeyPositionMap.end());
    if (entry == m_colorKeyPositionMap.end()) return;
    // With a start of (20, 30), a press at (100, 100) and the mouse now at (110, 95), the key goes
    // to (30, 25). It is not held inside the window.
    entry->second = CPoint(m_colorKeyStartPos.x + point.x - m_pressPoint.x,
                           m_colorKeyStartPos.y + point.y - m_pressPoint.y);
}

void CFieldscope::OnMouseMove2(UINT nFlags, CPoint point, bool force) {
    if (m_dragFunction != 0) {
        // Read from the defaults on each move, so a change of the setting applies during a drag.
        // The release handler turns it off again.
        if (m_screenDevice) m_screenDevice->SetDragOptimization(Defaults().GetDragOptimization());
        m_dfdv->MakeCurrent();
        std::unique_ptr<IVtlContext> subView = DraggedSubViewContext();
        const POINT p = KitPoint(m_dfdv, point);
        vgl_IActorDrag(m_iactor, m_dragFunction, VGL_IACTOR_DRAG_MOVE, p.x, p.y);
    } else if (m_selectedColorKey) {
        if (nFlags & MK_LBUTTON) {
            MoveSelectedColorKey(point);
            InvalidateIfWindow(true);
        } else {
            // A colour key is moved without capture, so its release may happen outside the window
            // and go unseen. The first move without the button then ends the grab.
            m_selectedColorKey = nullptr;
        }
    }
    CVantrelView::OnMouseMove(nFlags, point);
    SetScreenCursorShape(nFlags, force);
}

void CFieldscope::OnLButtonUp(UINT nFlags, CPoint point) {
    if (Defaults().GetDragOptimization()) {
        if (m_screenDevice) m_screenDevice->SetDragOptimization(false);
        // The last picture may have been drawn in the reduced drag form, so a full one is
        // requested.
        InvalidateIfWindow(false);
    }
    if (m_screenDevice) m_screenDevice->SetIsDragging(false);
    m_isDragging = false;
    if (m_dragFunction != 0) {
        const int f = m_dragFunction;
        m_dfdv->MakeCurrent();
        const POINT p = KitPoint(m_dfdv, point);
        ReleaseCapture();
        const int dx = std::abs(point.x - m_pressPoint.x), dy = std::abs(point.y - m_pressPoint.y);
        // A zoom rectangle needs at least 5 pixels both ways: 40 by 3 is thrown away, 40 by 5
        // counts. The interactor must still get its drag end, so it runs with the callback
        // removed, which keeps the unwanted zoom from being painted before the saved camera is
        // back.
        if ((f == 10 || f == 26) && (dx < 5 || dy < 5)) {
            // Too small a rectangle: the camera goes back to where it was at the press.
            vgl_IActorSetFunction(m_iactor, VGL_IACTOR_REFRESH, nullptr, this);
            vgl_IActorDrag(m_iactor, f, VGL_IACTOR_DRAG_END, p.x, p.y);
            vgl_IActorSetFunction(m_iactor, VGL_IACTOR_REFRESH, IActorNeedsRefresh, this);
            m_dfdv->XfmLoad(m_savedModelView);
            int32_t type = 0;
            m_dfdv->GetInteger(VGL_PROJTYPE, &type);
            SetProjection(m_dfdv, type == VGL_PROJ_ORTHO, m_savedProjectionLimits);
            InvalidateIfWindow(true);
        } else {
            std::unique_ptr<IVtlContext> subView = DraggedSubViewContext();
            ISubViewRenderController* dragged = m_draggedSubView.GetSubView();
            // A sub-view may let its two axes zoom independently. The setting holds for this one
            // drag end and is put back to 0 right after it, so the next drag starts with the fixed
            // ratio.
            if (dragged && (f == 10 || f == 26))
                vgl_IActorSetParami(m_iactor, VGL_IACTOR_FREEASPECT,
                                    dragged->MaintainProjectionAspectRatioWhileInteracting() ? 0 : 1);
            vgl_IActorDrag(m_iactor, f, VGL_IACTOR_DRAG_END, p.x, p.y);
            vgl_IActorSetParami(m_iactor, VGL_IACTOR_FREEASPECT, 0);
        }
        // A release within 2 pixels of the press counts as a click and starts no spin. The
        // distance is measured from the press point, not from the last move.
        if (f == 2 && GetDragMode() == 41004 && (dx > 2 || dy > 2)) StartSpin();
        if (f == 2) RecenterZDepth();
        m_dragFunction = 0;
        // Comes after the drag end, so the sub-view syncs with the final projection.
        m_draggedSubView.OnDragEnd();
    } else if (m_selectedColorKey) {
        MoveSelectedColorKey(point);
        m_selectedColorKey = nullptr;
        InvalidateIfWindow(true);
    }
    CVantrelView::OnLButtonUp(nFlags, point);
}

void CFieldscope::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // The button flag is added so that key masks which include the left button match here as they
    // do on a press. A right double click gets it too and is told apart by its own flag.
    OnButtonDblClick(nFlags | MK_LBUTTON, point);
    CVantrelView::OnLButtonDblClk(nFlags, point);
}

void CFieldscope::OnRButtonDblClk(UINT nFlags, CPoint point) {
    OnButtonDblClick(nFlags | MK_LBUTTON, point);
    CVantrelView::OnRButtonDblClk(nFlags, point);
}

bool CFieldscope::OnButtonDblClick(UINT nFlags, CPoint point) {
    const int f = CheckMouseMode(nFlags);
    if (f == ID_IactorMap[41001]) {
        const bool right = (nFlags & MK_RBUTTON) != 0;
        const float a = right ? 2.7f : 1.0f;
        float d[3];
        GetFrontViewDirection(d);
        CRect client;
        GetClientRect(&client);
        // The window is split into a quarter-wide border on each side and a middle. In an 800 by
        // 400 window the borders are 200 and 100 wide: a click at (400, 50) gives u = 350 and the
        // top view, the middle the front view, and (100, 350) the left bottom view.
        const int w = client.Width(), h = client.Height(), qx = w / 4, qy = h / 4;
        const int x = point.x, u = h - point.y;
        if (qx < x && x < w - qx) {
            if (u > h - qy)
                GetTopViewDirection(d);
            else if (u < qy)
                GetBottomViewDirection(d);
        } else if (qy < u && u < h - qy) {
            if (x > w - qx)
                GetRightViewDirection(d);
            else if (x < qx)
                GetLeftViewDirection(d);
        } else if (x < qx) {
            if (u < qy)
                GetLeftBottomViewDirection(d, a);
            else
                GetLeftTopViewDirection(d, a);
        } else {
            if (u < qy)
                GetRightBottomViewDirection(d, a);
            else
                GetRightTopViewDirection(d, a);
        }
        NormalizeFloat3(d);
        // The right button shows the opposite side by turning the finished direction around. The
        // larger a used with it makes the corner views flatter towards the x axis.
        if (right)
            for (float& c : d)
                c = -c;
        InitializeViewDirection(d, m_dfdv);
        InvalidateIfWindow(true);
        return true;
    }
    if (f == ID_IactorMap[41003]) {
        FitDrawings();
        InvalidateIfWindow(true);
        return true;
    }
    if (f == ID_IactorMap[41002]) {
        CORE_ASSERT_IN(kSource, m_iactor->iuseproj == SYS_ON);
        vgl_DrawFun* df = m_screenDevice ? m_screenDevice->GetDrawFun() : m_dfdv;
        int32_t type = 0;
        df->GetInteger(VGL_PROJTYPE, &type);
        float l[6];
        df->GetFloat(VGL_PROJLIMITS, l);
        // Undoes panning by moving the limits to the middle while keeping their size, and so the
        // zoom: 1 to 5 becomes -2 to 2.
        const float width = l[1] - l[0], height = l[3] - l[2];
        const float centred[6] = {-width / 2, width / 2, -height / 2, height / 2, l[4], l[5]};
        SetProjection(df, type == VGL_PROJ_ORTHO, centred);
        InvalidateIfWindow(true);
        return true;
    }
    if (IColorKey* key = GetColorKeyHit(point)) {
        key->Modify();
        InvalidateIfWindow(true);
        return true;
    }
    return false;
}

BOOL CFieldscope::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
    return CVantrelView::OnMouseWheel(nFlags, zDelta, point);
}

BOOL CFieldscope::OnSetCursor(CWnd*, UINT, UINT) {
    // The kit's cursor stays; the window system must not put its own back.
    return TRUE;
}

void CFieldscope::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    ProcessKey(nChar, nRepCnt, nFlags);
    CVantrelView::OnKeyDown(nChar, nRepCnt, nFlags);
}

bool CFieldscope::ProcessKey(unsigned nChar, unsigned, unsigned nFlags) {
    // Sub-views have cameras of their own, which the zoom steps do not address. With such
    // sub-views present, Escape is the one key handled here.
    if (nChar != VK_ESCAPE) {
        std::set<ISubViewRenderController*> subViews;
        GetSubViewRenderControllers(subViews, true);
        if (!subViews.empty()) return false;
    }
    if (nChar == VK_ESCAPE && GetDragMode() != 41000) {
        SetDragMode(41000);
        SetScreenCursorShape(nFlags, true);
        return true;
    }
    if (nChar == VK_ADD) {
        // Goes through OnCommand, so the key and the menu command end in the same handler.
        OnCommand(41084, 0);
        return true;
    }
    if (nChar == VK_SUBTRACT) {
        OnCommand(41085, 0);
        return true;
    }
    // The numeric keypad has its own key codes, handled above. For the main keyboard the character
    // is looked up, since plus and minus sit on different keys in different layouts. The lookup
    // ignores Shift, so a key with = below + reports = and is accepted too.
    const UINT character = MapVirtualKey(nChar, MAPVK_VK_TO_CHAR) & 0xFFFF;
    if (character == '+' || character == '=') {
        OnCommand(41084, 0);
        return true;
    }
    if (character == '-') {
        OnCommand(41085, 0);
        return true;
    }
    return false;
}

void CFieldscope::StartSpin() {
    CORE_ASSERT_IN(kSource, m_timerID == 0);
    const UINT_PTR id = SetTimer(kSpinTimer, GetRefreshFrequencyForSpin());
    if (id == 0) {
        MessageBoxW(m_hWnd, L"SetTimer failed!", L"Fieldscope", MB_OK);
        return;
    }
    // The id is stored only when the timer really runs: 0 stands for no spin, both here and in
    // StopSpin.
    m_timerID = static_cast<unsigned>(id);
    char line[64];
    std::snprintf(line, sizeof line, "Timer started. ID = %d.\n", static_cast<int>(id));
    OutputDebugString(line);
}

void CFieldscope::StopSpin() {
    // May be called at any time, with or without a spin. A press calls it first, so a spinning
    // model stops under the mouse.
    if (m_timerID == 0) return;
    char line[64];
    std::snprintf(line, sizeof line, "Timer stopped. ID = %d.\n", static_cast<int>(m_timerID));
    OutputDebugString(line);
    if (m_hWnd && IsWindow(m_hWnd)) KillTimer(m_timerID);
    m_timerID = 0;
}

void CFieldscope::OnTimer(UINT_PTR nIDEvent) {
    // Leaving spin mode does not stop the timer directly; the next tick notices the change and
    // does it.
    if (GetDragMode() != 41004) {
        StopSpin();
        InvalidateIfWindow(true);
        return;
    }
    // A minimized window shows nothing, so the tick is dropped, but the timer keeps running and
    // the spin goes on once the window is restored.
    if (IsIconic()) return;
    if (nIDEvent == m_timerID) {
        m_dfdv->MakeCurrent();
        vgl_IActorSpin(m_iactor, 0);
    }
    CVantrelView::OnTimer(nIDEvent);
}

// ---- Menus: update handlers, menu texts, the context menu ----

void CFieldscope::OnUpdatePan(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41002);
    UpdateMenuText(pCmdUI, GetPanKeys());
}

void CFieldscope::OnUpdateRotate(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41001);
    UpdateMenuText(pCmdUI, GetRotateKeys());
}

void CFieldscope::OnUpdateZoom(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41003);
    UpdateMenuText(pCmdUI, GetZoomKeys());
}

void CFieldscope::OnUpdateSpin(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41004);
}

void CFieldscope::OnUpdateViewZoomin(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41013);
}

void CFieldscope::OnUpdateViewZoomout(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41014);
}

void CFieldscope::OnUpdateRotateAxis(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41081);
}

void CFieldscope::OnUpdateRotateCenter(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(GetDragMode() == 41080);
    // The screen centre comes from the depth buffer, which a remote session does not give reliably.
    pCmdUI->Enable(!TerminalServicesHelper::IsRemoteTerminal());
}

namespace {

// The item text of the command in the full view menu; empty when the menu or the item is missing.
AString ViewMenuText(UINT id) {
    CMenu menu;
    if (!menu.LoadMenu(fieldscope_menus::kViewMenu)) return AString();
    CString text;
    menu.GetMenuString(id, text, MF_BYCOMMAND);
    return i18n::AStr(text);
}

} // namespace

void CFieldscope::UpdateMenuText(CCmdUI* pCmdUI, unsigned keys) {
    // Update handlers also run for toolbar buttons, which have no menu and need no text.
    if (!pCmdUI || !pCmdUI->m_pMenu) return;
    // The text is read afresh from the menu resource each time. Taking it from the item would add
    // the key names again at each update. Windows sets what follows the tab in the menu's
    // right-hand column.
    AString text = ViewMenuText(pCmdUI->m_nID) + L"\t";
    if (keys & 0x10000) text += i18n::LoadAString(41065) + L"+";
    if (keys & 8) text += i18n::LoadAString(41066) + L"+";
    if (keys & 4) text += i18n::LoadAString(41067) + L"+";
    text += i18n::LoadAString(41068);
    pCmdUI->SetText(i18n::CStr(text));
}

void CFieldscope::UpdateContextMenu(CMenu* menu) {
    const unsigned mode = GetDragMode();
    // Mode 41000 has nothing to escape from, so the menu stays as it is.
    if (!menu || mode == 41000) return;
    CMenu escape;
    if (!escape.LoadMenu(fieldscope_menus::kEscape)) return;
    CMenu* items = escape.GetSubMenu(0);
    if (!items) return;
    CString format;
    items->GetMenuString(41077, format, MF_BYCOMMAND);
    AString text;
    // The resource text is a format with a place for the active mode's menu text, so the entry
    // names what it ends. The change is made in the freshly loaded menu, so the format is intact
    // next time.
    text.Format(i18n::AStr(format).c_str(), ViewMenuText(mode).c_str());
    items->ModifyMenu(41077, MF_BYCOMMAND | MF_STRING, 41077, i18n::CStr(text));
    InsertMenuItemsIntoBaseMenu(menu, items, 0);
}

void CFieldscope::OnContextMenu(CWnd*, CPoint point) {
    CPoint client = point;
    ScreenToClient(&client);
    // Remembered in a member because the command arrives after this method has returned. It is
    // null when the click missed the keys, which also clears an older choice.
    m_contextColorKey = GetColorKeyHit(client);
    // The main window owns the popup, so a choice reaches the active view through its command routing.
    CWnd* owner = AfxGetMainWnd();
    if (!owner || !owner->m_hWnd) owner = this;
    const UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON;
    CMenu menu;
    if (m_contextColorKey && menu.LoadMenu(fieldscope_menus::kColorKey)) {
        if (CMenu* popup = menu.GetSubMenu(0)) {
            popup->TrackPopupMenu(flags, point.x, point.y, owner);
            return;
        }
        // The menu object still holds the first resource and has to be emptied before another can
        // be loaded into it.
        menu.DestroyMenu();
    }
    if (!menu.LoadMenu(fieldscope_menus::kViewInteraction)) return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    UpdateContextMenu(popup);
    CMenu common;
    if (common.LoadMenu(fieldscope_menus::kViewInteraction2))
        InsertMenuItemsIntoBaseMenu(popup, common.GetSubMenu(0), static_cast<int>(popup->GetMenuItemCount()));
    // Marks the active mode; an id that is not in the menu has no effect.
    popup->CheckMenuItem(GetDragMode(), MF_BYCOMMAND | MF_CHECKED);
    popup->TrackPopupMenu(flags, point.x, point.y, owner);
}

// ---- Terminal services ----

BOOL CFieldscope::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_WTSSESSION_CHANGE) {
        const bool remote = wParam == WTS_REMOTE_CONNECT || wParam == WTS_REMOTE_DISCONNECT;
        const bool connect = wParam == WTS_CONSOLE_CONNECT || wParam == WTS_REMOTE_CONNECT;
        PreHandleTerminalServiceSwitch(remote, connect);
        if (wParam == WTS_CONSOLE_DISCONNECT || wParam == WTS_REMOTE_DISCONNECT) {
            // Without the console the depth buffer cannot be trusted for the screen centre.
            if (wParam == WTS_CONSOLE_DISCONNECT && GetDragMode() == 41080) SetDragMode(41001);
            // When the frame is going to close, the message ends here and the base class does not
            // see it. If no frame was found, it takes the normal way.
            if (CloseOnSessionDisconnect()) {
                if (pResult) *pResult = 0;
                return TRUE;
            }
        }
    }
    return CVantrelView::OnWndMsg(message, wParam, lParam, pResult);
}

bool CFieldscope::CloseOnSessionDisconnect() {
    CFrameWnd* frame = GetParentFrame();
    // Looks for the MDI child frame around the view, climbing over frames nested in between.
    // Running out of parents ends the search without a frame, so the main window is not closed by
    // mistake.
    while (frame && !frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) {
        if (!frame->GetParent()) {
            frame = nullptr;
            break;
        }
        frame = frame->GetParentFrame();
    }
    if (!frame) {
        CORE_ASSERT(0);
        return false;
    }
    CString title;
    frame->GetWindowText(title);
    PostDesktopMessage(2, AString(L"Window \"") + i18n::AStr(title) +
                              L"\" has been closed to avoid display Instability\n Please reopen");
    // Posted, not sent: closing the frame deletes this view, which must not happen inside its own handler.
    // Nothing of the view is touched after this.
    frame->PostMessage(WM_CLOSE);
    return true;
}
