/*
 * Supplies the document-backed half of a 3D view: lighting, background, projection, view direction
 * and drag mode are read from the Basic3DDoc and written back to it, while showing and hiding
 * drawings works on the view's own display list. Showing or hiding follows one path: change the
 * display list, report the change through OnVisibilityUpdate, then call RefreshView, which
 * invalidates the window and, for the active view, updates the modeless dialogs. Selected drawings
 * can be visible without being in the display list, depending on a shared default, so visibility
 * questions combine both sources. Export and clipboard copy redraw the scene into an off-screen
 * render buffer, and saved window positions carry the visible drawings by name. Nearly every
 * document access tolerates a missing document by doing nothing or returning a fallback.
 */
#include "fieldscope/view/BasicDocBased3DView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/OptionsDlg.h"
#include "fieldscope/view/SelectBkColorDlg.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "platform/brenvo/FileDlgWithCheckbox.h"
#include "platform/mfc/FileDialog.h"
#include "platform/talmek/WindowTitle.h"
#include "platform/vki/DFile.h"
#include "platform/vki/FBuffer.h"
#include "platform/vki/RendBuf.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Assert.h"

// Gives the class run-time type information but no creation by the framework, so a document
// template cannot instantiate this class itself.
IMPLEMENT_DYNAMIC(BasicDocBased3DView, CFieldscope)

BEGIN_MESSAGE_MAP(BasicDocBased3DView, CFieldscope)
ON_COMMAND(41007, OnViewModifyOrientation)
ON_COMMAND(41008, OnViewModifyLighting)
ON_COMMAND(41009, OnViewModifyProjection)
ON_COMMAND(41021, OnViewModifyattributesBackgroundcolor)
ON_COMMAND(41079, OnViewOptions)
ON_COMMAND(41054, OnViewVisibility)
ON_COMMAND(41015, OnViewFitallAllviews)
ON_COMMAND(41076, OnViewFitSelectionActiveView)
ON_COMMAND(41075, OnViewFitSelectionAllViews)
ON_UPDATE_COMMAND_UI(41076, OnUpdateViewFitSelectionActiveView)
ON_UPDATE_COMMAND_UI(41075, OnUpdateViewFitSelectionAllViews)
ON_COMMAND(41061, OnViewExport)
ON_COMMAND(41063, OnImport)
ON_COMMAND(41062, OnCopyToClipboard)
ON_COMMAND(41019, OnInsertText)
ON_COMMAND(41020, OnInsertImage)
ON_COMMAND(41017, OnViewUndoviewchange)
END_MESSAGE_MAP()

namespace {
// Hands out a reference into the shared defaults, so a caller sees the settings as they are at the
// moment of the call.
const CFieldscopeAttribs& Defaults() {
    return CFieldscopeDefaults::GetDefaults().Attribs();
}
// Stands in when the document reports drag mode 0; see GetDragMode.
constexpr unsigned kNormalDragMode = 41000;
constexpr DWORD kFileNameChars = 260;

// A render-buffer device whose drawing can be sent through another drawing function for a while.
class RedirectableRendBuf : public CRendBuf3DDevice {
public:
    using CDraw3DDevice::SelectDrawFun;
    using CRendBuf3DDevice::CRendBuf3DDevice;
};

// The types OnSaveImage writes itself.
bool IsPictureType(int type) {
    // OnViewExport relies on this list to tell a failed write from a type OnSaveImage does not
    // handle, since both come back as false. A type added to OnSaveImage belongs here too, or its
    // failures would be passed on to CustomDoExportFile.
    return type == FileExtension::k_GIFFile || type == FileExtension::k_JPEGFile ||
           type == FileExtension::k_BMPFile || type == FileExtension::k_TIFFFile ||
           type == FileExtension::k_DisplayFile;
}

// Prefers the host's message service and falls back to a plain message box when there is no
// desktop or it offers no service, so the text reaches the user either way.
void ShowErrorBox(const AString& text) {
    if (IDesktop* desktop = GetFactoryDesktop())
        if (MessageService* messages = desktop->GetMessageService()) {
            messages->ShowMessageBox(text, 0x10, 0, false);
            return;
        }
    MessageBoxW(nullptr, text.c_str(), L"Fieldscope", 0x10);
}
} // namespace

BasicDocBased3DView::~BasicDocBased3DView() = default;

// The dynamic_cast yields null both when no document is attached and when the document is of
// another type, so callers have to test the result.
Basic3DDoc* BasicDocBased3DView::Get3DDocument() const {
    return dynamic_cast<Basic3DDoc*>(GetDocument());
}

void BasicDocBased3DView::RefreshAllViews() {
    if (Basic3DDoc* doc = Get3DDocument()) doc->RefreshAllViews();
}

// Only drawings that implement INamedDrawing3D can count as selected; others in the visible list
// are passed over.
bool BasicDocBased3DView::IsAnythingSelectedInView() const {
    for (const IDrawing3D* drawing : GetVisibleDrawings())
        if (auto* named = dynamic_cast<const INamedDrawing3D*>(drawing); named && named->IsSelected())
            return true;
    return false;
}

AString BasicDocBased3DView::GetVisibilityDialogWindowTitle(const AString& text) {
    return GetFormattedWindowTitle(text, nullptr, nullptr, nullptr, nullptr);
}

void BasicDocBased3DView::GetDrawingCategoryNames(AString& category, std::vector<AString>& more) const {
    category = AString(L"3D Drawings");
    more.clear();
}

// A null or already displayed drawing is ignored, so repeating the call causes no second
// notification or repaint.
void BasicDocBased3DView::ShowDrawing(const INamedDrawing3D* drawing) {
    if (!drawing || IsDisplayed(drawing)) return;
    AddDrawObject(drawing, true);
    OnVisibilityUpdate(drawing, true);
    RefreshView();
}

// Collects the drawings that really changed and then sends one notification and one repaint for
// the whole batch. Given three drawings of which one is already displayed, the notification
// carries two; if nothing changed, neither step happens.
void BasicDocBased3DView::ShowDrawing(const std::vector<const INamedDrawing3D*>& drawings) {
    std::vector<const INamedDrawing3D*> added;
    for (const INamedDrawing3D* drawing : drawings) {
        if (!drawing || IsDisplayed(drawing)) continue;
        AddDrawObject(drawing, false);
        added.push_back(drawing);
    }
    if (added.empty()) return;
    OnVisibilityUpdate(added, true);
    RefreshView();
}

void BasicDocBased3DView::HideDrawing(const INamedDrawing3D* drawing) {
    if (!drawing || !IsDisplayed(drawing)) return;
    RemoveDrawObject(drawing, true);
    OnVisibilityUpdate(drawing, false);
    RefreshView();
}

// Mirror of the batch ShowDrawing: null entries and drawings not displayed are skipped, and
// observers hear just of those actually removed.
void BasicDocBased3DView::HideDrawing(const std::vector<const INamedDrawing3D*>& drawings) {
    std::vector<const INamedDrawing3D*> removed;
    for (const INamedDrawing3D* drawing : drawings) {
        if (!drawing || !IsDisplayed(drawing)) continue;
        RemoveDrawObject(drawing, false);
        removed.push_back(drawing);
    }
    if (removed.empty()) return;
    OnVisibilityUpdate(removed, false);
    RefreshView();
}

// Order matters here: the reference view is taken from the document and handed to Initialize, then
// the context is created, then the base class does its own initial update. GetVisibleDrawingList
// passes the context to IsInContext, so it should exist before the base class gets to work.
void BasicDocBased3DView::OnInitialUpdate() {
    CDocument* doc = GetDocument();
    CORE_ASSERT(doc);
    Basic3DDoc* doc3D = Get3DDocument();
    CORE_ASSERT(doc3D);
    CView* reference = nullptr;
    if (doc3D) {
        reference = doc3D->GetReferenceView();
        // The reference view serves one initialisation. Clearing it keeps the next view that opens
        // from picking up the same one by accident.
        doc3D->SetReferenceView(nullptr);
    }
    Initialize(reference);
    m_pContext.reset(CreateContext());
    CFieldscope::OnInitialUpdate();
}

void BasicDocBased3DView::OnDraw(CDC* pDC) {
    // A paint that the drawing itself provokes (a message box, a nested update) must not start another.
    if (m_inRefresh) return;
    // The flag has to be set before the base class draws and reset afterwards; left set, it would
    // make each later paint return at once and the window would stop updating.
    m_inRefresh = true;
    CFieldscope::OnDraw(pDC);
    m_inRefresh = false;
}

void BasicDocBased3DView::OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated,
                                                CVantrelView* pDeactivated) {
    // The modeless dialogs are refreshed when this view gains activation, so that they show its
    // state; losing activation needs no refresh from here.
    if (bActivate) RefreshModelessDialogs();
    CFieldscope::OnActivateVantrelView(bActivate, pActivated, pDeactivated);
}

bool BasicDocBased3DView::GetStereoMode() const {
    return CFieldscopeDefaults::GetDefaults().GetStereoMode();
}

// A drawing counts as visible if it is in the display list, or if it is selected and the defaults
// keep selections visible.
bool BasicDocBased3DView::IsDrawingVisible(const IDrawing3D* drawing) const {
    if (IsDisplayed(drawing)) return true;
    auto* named = dynamic_cast<const INamedDrawing3D*>(drawing);
    return named && named->IsSelected() && Defaults().GetIsSelectionVisible();
}

// Starts from the base class's list and appends selected drawings that are not displayed. Skipping
// the displayed ones keeps them from being added a second time.
void BasicDocBased3DView::GetVisibleDrawingList(DrawingList& drawings) const {
    CFieldscope::GetVisibleDrawingList(drawings);
    if (!Defaults().GetIsSelectionVisible()) return;
    // The selection stays in sight in every view it applies to, whatever the visibility settings say.
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    for (INamedDrawing3D* drawing : all) {
        if (!drawing || !drawing->IsSelected() || IsDisplayed(drawing)) continue;
        // While animating, the context test is bypassed and a selected drawing is added
        // regardless; otherwise it has to belong to this view's context.
        if (IsAnimating() || drawing->IsInContext(m_pContext.get())) drawings.push_back(drawing);
    }
}

// Mode 0 from the document, or no document, means that no mode was chosen and becomes
// kNormalDragMode, so callers do not get 0.
unsigned BasicDocBased3DView::GetDragMode() const {
    const Basic3DDoc* doc = Get3DDocument();
    const unsigned mode = doc ? doc->GetDragMode() : 0;
    return mode == 0 ? kNormalDragMode : mode;
}

void BasicDocBased3DView::SetDragMode(unsigned mode) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetDragMode(mode);
}

// Like the other getters here that fill arrays or references, this leaves the caller's storage
// untouched when there is no document, so callers should initialise it first.
void BasicDocBased3DView::GetAmbientLight(float rgb[3]) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetAmbientLight(rgb);
}
short BasicDocBased3DView::GetNumDistantLights() const {
    const Basic3DDoc* doc = Get3DDocument();
    return doc ? doc->GetNumDistantLights() : 0;
}
void BasicDocBased3DView::GetDistantLight(short index, float colour[3], float position[3]) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetDistantLight(index, colour, position);
}
// Without a document the answer is a plain background, with no lower and upper gradient colours to
// fetch.
bool BasicDocBased3DView::IsPlainBakColor() const {
    const Basic3DDoc* doc = Get3DDocument();
    return doc ? doc->IsPlainBackground() : true;
}
void BasicDocBased3DView::GetPlainBakColor(float rgb[3]) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetPlainBakColor(rgb);
}
void BasicDocBased3DView::GetGradientBakColor(float lower[3], float upper[3]) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetGradientBakColor(lower, upper);
}
void BasicDocBased3DView::GetProjectionType(bool& ortho, float& distance) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetProjectionType(ortho, distance);
}
void BasicDocBased3DView::GetViewDirection(float direction[3]) const {
    if (const Basic3DDoc* doc = Get3DDocument()) doc->GetViewDirection(direction);
}
// Lights count as needed when there is no document to say otherwise.
bool BasicDocBased3DView::GetNeedLights() const {
    const Basic3DDoc* doc = Get3DDocument();
    return doc ? doc->GetNeedLights() : true;
}
void BasicDocBased3DView::SetNumDistantLights(short count) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetNumDistantLights(count);
}
void BasicDocBased3DView::SetAmbientLight(float rgb[3]) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetAmbientLight(rgb);
}
void BasicDocBased3DView::SetDistantLight(short index, float colour[3], float position[3]) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetDistantLight(index, colour, position);
}
void BasicDocBased3DView::SetPlainBakColor(float rgb[3]) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetPlainBakColor(rgb);
}
void BasicDocBased3DView::SetGradientBakColor(float lower[3], float upper[3]) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetGradientBakColor(lower, upper);
}

// Changes this view's own projection first and then records the choice in the document, which is
// where GetProjectionType reads it. Both steps are needed to keep the view and the stored value in
// agreement.
void BasicDocBased3DView::SetProjectionTypeToOrtho() {
    SetVKIProjectionTypeToOrtho();
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetProjectionTypeToOrtho();
}

void BasicDocBased3DView::SetProjectionTypeToPerspective(float distance) {
    SetVKIProjectionTypeToPerspective(distance);
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetProjectionTypeToPerspective(distance);
}

// Normalises the caller's array in place, applies it to this view and then stores it in the
// document. For example, (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), which the caller also
// sees after the return.
void BasicDocBased3DView::SetViewDirection(float direction[3]) {
    const double length =
        std::sqrt(double(direction[0]) * direction[0] + double(direction[1]) * direction[1] +
                  double(direction[2]) * direction[2]);
    // The lower limit scales with the bounding box: with a diagonal of 1000, lengths up to 1e-12
    // are rejected. The separate test against 0 matters when the diagonal itself is 0, and
    // isfinite rejects infinite and NaN components.
    const bool longEnough = std::isfinite(length) && length > 1.0e-15 * GetBoundingBoxDiag() && length > 0;
    CORE_ASSERT_IN("BasicDocBased3DView.cpp", longEnough);
    // Dividing by a vanishing length would send the camera and the store non-finite values.
    if (!longEnough) return;
    for (int i = 0; i < 3; ++i)
        direction[i] = float(direction[i] / length);
    InitializeViewDirection(direction, GetDrawFun());
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetViewDirection(direction);
}

// The new value goes to the document first, so GetNeedLights already answers with it when the
// screen lights are switched. The switching call is not told the value and gets a null draw
// function if there is no screen device.
void BasicDocBased3DView::SetNeedLights(bool on) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetNeedLights(on);
    TurnOnOffScreenLights(GetScreenDevice() ? GetScreenDevice()->GetDrawFun() : nullptr);
}

// Can be called before the window exists, hence the handle test. The dialogs are refreshed just
// for the document's active view, so a change in a background view does not disturb what they
// show.
void BasicDocBased3DView::RefreshView() {
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
    Basic3DDoc* doc = Get3DDocument();
    if (doc && doc->GetActive3DView() == this) RefreshModelessDialogs();
}

// Asks the color keys in turn which drawings they cover and returns the first match; null means
// that no key covers this drawing. The pointer is the one listed by GetAllColorKeys, and no
// ownership is passed on here.
IColorKey* BasicDocBased3DView::GetColorKeyForDrawing(const IDrawing3D* drawing) const {
    std::list<IColorKey*> keys;
    GetAllColorKeys(keys);
    for (IColorKey* key : keys) {
        if (!key) continue;
        std::vector<const IDrawing3D*> drawings;
        key->GetDrawings(drawings);
        if (std::find(drawings.begin(), drawings.end(), drawing) != drawings.end()) return key;
    }
    return nullptr;
}

// Walks the views attached to the document; views that are not CFieldscope are skipped by the
// cast. Each view then fits its own selections.
void BasicDocBased3DView::FitSelectionsForAllViews() {
    CDocument* doc = GetDocument();
    if (!doc) return;
    for (auto it = talmek::view_iterator(doc); it != talmek::view_iterator(); ++it)
        if (auto* view = dynamic_cast<CFieldscope*>(*it)) view->FitSelections();
}

void BasicDocBased3DView::OnViewFitallAllviews() {
    CDocument* doc = GetDocument();
    if (!doc) return;
    for (auto it = talmek::view_iterator(doc); it != talmek::view_iterator(); ++it)
        if (auto* view = dynamic_cast<CFieldscope*>(*it)) view->FitDrawings();
}

// The enabling rule follows the visibility default. When selections stay visible, a selection
// anywhere in the document enables the command; otherwise a selected drawing has to be among those
// visible in this view.
void BasicDocBased3DView::OnUpdateViewFitSelectionActiveView(CCmdUI* pCmdUI) {
    const Basic3DDoc* doc = Get3DDocument();
    const bool on =
        Defaults().GetIsSelectionVisible() ? doc && doc->IsAnythingSelected() : IsAnythingSelectedInView();
    pCmdUI->Enable(on ? TRUE : FALSE);
}

// Same rule as for the active view, but with selections not forced visible it is enough that some
// view of the document shows a selected drawing. Without a document the command is disabled.
void BasicDocBased3DView::OnUpdateViewFitSelectionAllViews(CCmdUI* pCmdUI) {
    const Basic3DDoc* doc = Get3DDocument();
    const bool on = doc && (Defaults().GetIsSelectionVisible() ? doc->IsAnythingSelected()
                                                               : doc->IsAnythingSelectedInAnyView());
    pCmdUI->Enable(on ? TRUE : FALSE);
}

// Saves the base class's data first, then the names of the visible drawings under the
// kDrawingsVector key that ReadWindowPosition looks up. Drawings without a name cannot be
// recorded.
void BasicDocBased3DView::WriteWindowPosition(io::CBlock_func& parent) const {
    CFieldscope::WriteWindowPosition(parent);
    io::CBlock_vec names{AString(kDrawingsVector)};
    for (const IDrawing3D* drawing : GetVisibleDrawings())
        if (auto* named = dynamic_cast<const INamedDrawing3D*>(drawing)) names << named->GetName();
    parent << names;
}

// Brings the display list into line with the saved names. With A and B visible and B and C saved,
// A is removed, B stays, and C is added if it allows restoring and the desktop flag is set. If the
// name vector cannot be read, visibility stays as it is.
void BasicDocBased3DView::ReadWindowPosition(const io::CBlock_func& parent) {
    CFieldscope::ReadWindowPosition(parent);
    io::CBlock_vec vector{AString(kDrawingsVector)};
    parent >> vector;
    if (parent.GetStatus()) {
        std::vector<AString> names;
        for (const auto& item : vector.Items())
            if (const AString* name = std::get_if<AString>(&item)) names.push_back(*name);
        // Works on its own copy of the list, because RemoveDrawObject changes what is displayed
        // during the loop.
        const DrawingList shown = GetVisibleDrawings();
        for (const IDrawing3D* drawing : shown) {
            auto* named = dynamic_cast<const INamedDrawing3D*>(drawing);
            const bool listed =
                named && std::find(names.begin(), names.end(), named->GetName()) != names.end();
            // An unnamed drawing can never be listed, so it is removed as well.
            if (!listed) RemoveDrawObject(drawing, false);
        }
        std::vector<INamedDrawing3D*> all;
        GetAllDrawings(all);
        IDesktop* desktop = GetFactoryDesktop();
        for (const AString& name : names) {
            // Names are the sole link between saved data and drawings: if two drawings share a
            // name, the first one found is used, and a name that no longer exists is skipped.
            auto it = std::find_if(all.begin(), all.end(),
                                   [&](INamedDrawing3D* d) { return d && d->GetName() == name; });
            if (it == all.end() || IsDisplayed(*it) || !(*it)->CanRestoreVisibility()) continue;
            if (desktop && desktop->GetDesktopFlag()) AddDrawObject(*it, false);
        }
    }
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
}

// Draws the view into an off-screen device and writes the result in the format given by type. It
// returns false both for a failed write and for a type it does not handle; OnViewExport separates
// the two with IsPictureType.
bool BasicDocBased3DView::OnSaveImage(const AString& fileName, int type) {
    const std::string name = fileName.OEM();
    RedirectableRendBuf device(this);
    // A display file records the drawing calls themselves instead of pixels, so the device's
    // drawing is redirected to a draw function bound to the file.
    if (type == FileExtension::k_DisplayFile) {
        vgl_DrawFun* df = vgl_DrawFunBegin();
        vgl_DFile* dfile = vgl_DFileBegin();
        vgl_DFileSetFileType(dfile, VGL_DFILE_TEXT);
        vgl_DFileSetFileName(dfile, name.c_str());
        vgl_DFileDrawFun(dfile, df);
        const bool opened = vgl_DFileOpen(dfile) == 0;
        bool written = false;
        if (opened) {
            // The device's own draw function is kept and put back before df is destroyed below;
            // otherwise the device would be left pointing at a dead object when its destructor
            // runs.
            vgl_DrawFun* previous = device.SelectDrawFun(df);
            InitializeDeviceAttributesFromScreen(df);
            DrawBackground(df);
            RefreshTo(&device);
            device.SelectDrawFun(previous);
            // Closing can fail too, so success is reported only if the close succeeds.
            written = vgl_DFileClose(dfile) == 0;
        }
        // The file object and the draw function are released whether or not the open succeeded.
        vgl_DFileEnd(dfile);
        vgl_DrawFunEnd(df);
        return written;
    }
    // The pixel formats differ only in the function that writes the buffer, so the switch picks
    // that function and the drawing below is shared. Unknown types leave before anything is drawn.
    int32_t (*writer)(vgl_FBuffer*, const char*) = nullptr;
    switch (type) {
    case FileExtension::k_GIFFile:
        writer = vgl_FBufferWriteGIF;
        break;
    case FileExtension::k_JPEGFile:
        writer = vgl_FBufferWriteJPEG;
        break;
    case FileExtension::k_BMPFile:
        writer = vgl_FBufferWriteBMP;
        break;
    case FileExtension::k_TIFFFile:
        writer = vgl_FBufferWriteTIFF;
        break;
    default:
        return false; // animations and host types are written elsewhere
    }
    vgl_DrawFun* df = device.GetDrawFun();
    InitializeDeviceAttributesFromScreen(df);
    DrawBackground(df);
    RefreshTo(&device);
    // Pending drawing must reach the frame buffer before the writer reads it, or the picture could
    // be incomplete.
    df->Flush();
    // The writer's status is the answer: a file that could not be written is no success.
    return writer(device.GetFBuffer(), name.c_str()) == 0;
}

// Types from GetExportFileTypes come first and the five built-in ones follow, so the result is
// never empty. OnViewExport depends on that when it calls front(), and the order decides the
// default extension.
std::vector<int> BasicDocBased3DView::ExportFileTypes() const {
    std::vector<int> types;
    GetExportFileTypes(types);
    for (int builtIn : {FileExtension::k_JPEGFile, FileExtension::k_GIFFile, FileExtension::k_BMPFile,
                        FileExtension::k_TIFFFile, FileExtension::k_DisplayFile})
        types.push_back(builtIn);
    return types;
}

// Builds the bar-separated filter string the file dialog expects: a description and a pattern per
// type, then one more bar to end the list. A single type described as "Abc" with extension ".abc"
// gives "Abc(*.abc)|*.abc||".
AString BasicDocBased3DView::ExportFilter(const std::vector<int>& types) {
    std::wstring filter;
    for (int type : types) {
        const std::wstring pattern = std::wstring(L"*") + GetFileExtension(type).c_str();
        filter +=
            std::wstring(GetFileDescriptiveString(type).c_str()) + L"(" + pattern + L")|" + pattern + L"|";
    }
    filter += L"|";
    return AString(filter.c_str());
}

void BasicDocBased3DView::OnViewExport() {
    const std::vector<int> types = ExportFileTypes();
    const std::wstring firstExtension = GetFileExtension(types.front()).c_str();
    // The extension is used above with its leading dot, while the dialog wants it without, so the
    // first character is dropped. The empty case is handled apart because stepping past an empty
    // string would read beyond its end.
    const AString defExt(firstExtension.empty() ? L"" : firstExtension.c_str() + 1);
    // These strings are named locals so that the pointers passed to the dialog stay valid until
    // DoModal has returned.
    const std::string defExtText = defExt.OEM(), filterText = ExportFilter(types).OEM();
    // No must-exist flag: the file to export to is usually a new one.
    CFileDialog dialog(FALSE, defExtText.c_str(), "", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                       filterText.c_str(), nullptr);
    dialog.m_ofn.lpstrTitle = "Export File";
    if (dialog.DoModal() != IDOK) return;
    const LongFileName file(dialog.GetPathName().GetString());
    // The type comes from the path the user settled on, not from the filter selected in the
    // dialog.
    const int selectedType = file.GetFileType();
    CORE_ASSERT(selectedType != FileExtension::UnRecognized);
    const AString path(file.GetPath().c_str());
    // OnSaveImage gets the first try. On false, a picture type means a real failure and brings up
    // an error box, while other types go to CustomDoExportFile.
    if (OnSaveImage(path, selectedType)) return;
    if (IsPictureType(selectedType))
        ShowErrorBox(AString(L"The picture could not be written to ") + path);
    else
        CustomDoExportFile(file, selectedType);
}

void BasicDocBased3DView::OnImport() {
    AString checkText;
    // This answer decides which dialog class is created, whether its check state is read and which
    // import overload runs, so it is asked once and kept.
    const bool option = GetExtraOptionForImport(checkText);
    std::vector<int> types;
    int filterIndex = 1;
    GetImportFileTypes(types, filterIndex);
    CORE_ASSERT_IN("BasicDocBased3DView.cpp", types.size() > 0);
    AString filter;
    for (int type : types)
        CFileUtilities::GetDefaultFilters(type, filter, true);
    filter = filter + AString(L"|");
    const std::string filterText = filter.OEM();
    std::unique_ptr<CFileDialog> dialog;
    if (option)
        dialog = std::make_unique<CFileDlgWithCheckbox>(checkText.OEM(), TRUE, nullptr, "",
                                                        OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                                        filterText.c_str(), nullptr);
    else
        dialog = std::make_unique<CFileDialog>(TRUE, nullptr, "", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                               filterText.c_str(), nullptr);
    dialog->m_ofn.lpstrTitle = "Import File";
    // The dialog counts filters from 1, which is why filterIndex starts at 1 before
    // GetImportFileTypes may change it.
    dialog->m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    if (dialog->DoModal() != IDOK) return;
    // The cast is valid only because option being true is what made the dialog a
    // CFileDlgWithCheckbox; the && keeps it from running for the plain dialog.
    const bool checked = option && static_cast<CFileDlgWithCheckbox*>(dialog.get())->GetCheckState();
    const LongFileName file(dialog->GetPathName().GetString());
    DoImportFile(file, file.GetFileType(), option, checked);
}

// Two overloads keep "no checkbox was offered" apart from "offered but left unchecked", which a
// single false could not express.
void BasicDocBased3DView::DoImportFile(const LongFileName& file, int type, bool optionOffered, bool checked) {
    if (optionOffered)
        CustomDoImportFile(file, type, checked);
    else
        CustomDoImportFile(file, type);
}

// Renders the view off-screen, packs the pixels as a 24-bit device-independent bitmap in a global
// memory block and passes that block to the clipboard. Failures end the copy silently, and each
// exit after the allocation frees the block unless the clipboard has taken it.
void BasicDocBased3DView::OnCopyToClipboard() {
    CRendBuf3DDevice device(this);
    vgl_DrawFun* df = device.GetDrawFun();
    InitializeDeviceAttributesFromScreen(df);
    DrawBackground(df);
    RefreshTo(&device);
    df->Flush();
    int32_t w = 0, h = 0;
    vgl_FBufferInq(device.GetFBuffer(), &w, &h);
    if (w <= 0 || h <= 0) return;
    // Bitmap rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes: (120 + 31)
    // / 8 is 18, and clearing the low two bits gives 16.
    const size_t rowBytes = ((24 * size_t(w) + 31) / 8) & ~size_t(3);
    // Room for the 40-byte header, the padded rows and four spare bytes; a 5 by 2 picture takes 44
    // + 32 = 76 bytes.
    HGLOBAL block = GlobalAlloc(0x2042, 44 + rowBytes * size_t(h));
    if (!block) return;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return;
    }
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = 0;
    header.biSizeImage = DWORD(rowBytes * size_t(h));
    std::memcpy(bytes, &header, sizeof header);
    // The pixels start right after the 40-byte header, since a 24-bit bitmap has no colour table
    // in between.
    vgl_FBufferWriteWINDIB(device.GetFBuffer(), &header, bytes + 40);
    // The block must be unlocked before it goes to the clipboard. Once SetClipboardData succeeds
    // the system owns it, and it must not be freed or written here any more.
    GlobalUnlock(block);
    if (!::OpenClipboard(m_hWnd)) {
        GlobalFree(block);
        return;
    }
    ::EmptyClipboard();
    // A clipboard that refuses the block leaves it ours to free.
    if (!::SetClipboardData(CF_DIB, block)) GlobalFree(block);
    ::CloseClipboard();
}

void BasicDocBased3DView::OnViewModifyOrientation() {
    ViewDialogHolder::Instance().ShowOrientationsDialog(this);
}
void BasicDocBased3DView::OnViewModifyLighting() {
    ViewDialogHolder::Instance().ShowLightingDialog(this);
}
void BasicDocBased3DView::OnViewModifyProjection() {
    ViewDialogHolder::Instance().ShowProjectionDialog(this);
}
// This dialog is modal, so the modeless dialogs are brought up to date after it closes, whichever
// way the user left it.
void BasicDocBased3DView::OnViewModifyattributesBackgroundcolor() {
    SelectBkColorDlg dialog(this);
    dialog.DoModal();
    RefreshModelessDialogs();
}
// The options are shared defaults and not settings of one view, so the refresh goes through the
// document to its views instead of repainting just this one.
void BasicDocBased3DView::OnViewOptions() {
    COptionsDlg sheet(nullptr, 0);
    sheet.DoModal();
    RefreshAllViews();
}
void BasicDocBased3DView::OnViewVisibility() {
    ViewDialogHolder::Instance().ShowVisibilityDialog(this);
}
