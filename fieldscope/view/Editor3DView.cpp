/*
 * Carries out the commands and notices of an editor's 3D window. The window reaches the editor
 * through its document and the design through the bound instance; either lookup may give null, so
 * the methods test what they got. Showing and hiding run in a fixed order: change the set of drawn
 * objects, tell the category service, call OnVisibilityUpdate, then refresh. The play panel
 * pointer and the frame-making flag decide whether the window animates, which in turn selects the
 * colour key range, the export types and the notice to the panel on destruction.
 */
#include "fieldscope/view/Editor3DView.h"

#include <algorithm>

#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "platform/mfc/FileDialog.h"
#include "platform/talmek/UiHelpers.h"
#include "platform/vki/Levels.h"
#include "platform/zorvik/Assert.h"

// The framework makes the window through its default constructor, so it starts with no design
// instance; until SetDesignInstance runs, GetCategoryService answers null and the activation and
// menu notices are skipped.
IMPLEMENT_DYNCREATE(CEditor3DView, BasicDocBased3DView)

BEGIN_MESSAGE_MAP(CEditor3DView, BasicDocBased3DView)
ON_WM_DESTROY()
ON_COMMAND(41006, OnAnimate)
ON_UPDATE_COMMAND_UI(41006, OnUpdateAnimate)
ON_COMMAND(41061, OnViewExport)
END_MESSAGE_MAP()

namespace {
constexpr const char* kSource = "Editor3DView";
}

CEditor3DView::~CEditor3DView() {
    m_colorKeyRanges.clear();
}

// Looks the editor up on every call, so no pointer to it is kept here. A document of another class
// is reported and gives null, hence the null checks in the callers.
CEditor3D* CEditor3DView::GetEditor3D() const {
    auto* pDoc = dynamic_cast<CEditor3DDoc*>(GetDocument());
    CORE_ASSERT_IN(kSource, pDoc);
    return pDoc ? pDoc->GetEditor() : nullptr;
}

DrawingCategoryService* CEditor3DView::GetCategoryService() const {
    IDesign* design = m_desItem ? m_desItem->GetDesign() : nullptr;
    return design ? static_cast<DrawingCategoryService*>(design->GetService(kDrawingCategoryService))
                  : nullptr;
}

void CEditor3DView::SetDesignInstance(IDesignInstance* instance) {
    CORE_ASSERT_IN(kSource, m_desItem == NULL);
    m_desItem = instance;
}

bool CEditor3DView::IsAnimating() const {
    return m_playPanel != nullptr && !m_creatingFrames;
}

void CEditor3DView::Initialize(const CView* reference) {
    if (reference) {
        const auto* pEditorView = dynamic_cast<const BasicDocBased3DView*>(reference);
        CORE_ASSERT_IN(kSource, pEditorView);
        if (pEditorView) SetDesignInstance(pEditorView->GetDesignInstance());
    }
    // The instance must be bound before this call, because the editor receives the window itself
    // and can ask it for its design instance. Without a reference window it is passed on unbound.
    if (CEditor3D* editor = GetEditor3D()) editor->InitializeFirstView(this);
}

void CEditor3DView::OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated,
                                          CVantrelView* pDeactivated) {
    CEditor3D* ed3D = GetEditor3D();
    CORE_ASSERT_IN(kSource, ed3D);
    // A null pActivated also fails the cast below, so losing activation to no window at all counts
    // as leaving the editor.
    if (ed3D && m_desItem) {
        if (bActivate)
            m_desItem->OnEditorActivated(ed3D);
        else if (!dynamic_cast<CEditor3DView*>(pActivated))
            // Switching to another editor window only reports that window's activation.
            m_desItem->OnEditorDeactivated(ed3D);
    }
    BasicDocBased3DView::OnActivateVantrelView(bActivate, pActivated, pDeactivated);
}

void CEditor3DView::OnDestroy() {
    if (IsAnimating()) m_playPanel->OnViewDestroyed();
    // The editor must not keep the window in its animation bookkeeping once it is gone.
    if (auto* doc = dynamic_cast<CEditor3DDoc*>(GetDocument()))
        if (CEditor3D* editor = doc->GetEditor()) editor->OnViewDestroyed(this);
    CFieldscope::OnDestroy();
}

void CEditor3DView::UpdateContextMenu(CMenu* menu) {
    if (m_desItem) m_desItem->AddContextMenuItems(menu);
    CFieldscope::UpdateContextMenu(menu);
}

void CEditor3DView::UpdateColorKeyLevels(IColorKey* key, vis_Levels* levels) {
    if (!key || !levels || !IsAnimating() || !key->UsesAnimationRange()) return;
    auto it = m_colorKeyRanges.find(key);
    if (it == m_colorKeyRanges.end()) return;
    // The pair holds the minimum first: {2, 9} sets out with levels from 2 to 9, {4, 4} also
    // passes, and an inverted pair such as {1, -1} marks a key without data.
    double minimum = it->second.first, maximum = it->second.second;
    // A key that had no frame data keeps the levels it made itself.
    if (minimum > maximum) return;
    key->AdjustAnimationRange(minimum, maximum);
    levels->SetMinMax(float(minimum), float(maximum));
    levels->Generate(1);
}

std::list<CAnimationFrames*> CEditor3DView::GetFramesList() const {
    const CEditor3D* editor = GetEditor3D();
    return editor ? editor->GetFramesList(this) : std::list<CAnimationFrames*>();
}

// ---- Visibility

AString CEditor3DView::GetVisibilityDialogWindowTitle(const AString& text) {
    auto* pDoc = dynamic_cast<CEditor3DDoc*>(GetDocument());
    CORE_ASSERT_IN(kSource, pDoc);
    IDesign* design = m_desItem ? m_desItem->GetDesign() : nullptr;
    return GetFormattedWindowTitle(text, design ? design->GetProject() : nullptr, design,
                                   pDoc ? pDoc->GetEditor() : nullptr, this);
}

void CEditor3DView::GetDrawingCategoryNames(AString& category, std::vector<AString>& names) const {
    // Cleared first, so names from an earlier call do not survive when the design has no service.
    // The category is left as it came in when there is no editor.
    names.clear();
    CEditor3D* pEditor = GetEditor3D();
    CORE_ASSERT_IN(kSource, pEditor);
    if (pEditor) category = pEditor->GetEditorTypeName();
    DrawingCategoryService* ptr1 = GetCategoryService();
    CORE_ASSERT_IN(kSource, ptr1);
    if (ptr1) ptr1->GetCategoryNames(names, pEditor);
}

void CEditor3DView::GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const {
    if (const CEditor3D* editor = GetEditor3D()) editor->GetAllDrawings(drawings);
}

void CEditor3DView::GetAllColorKeys(std::list<IColorKey*>& keys) const {
    if (const CEditor3D* editor = GetEditor3D())
        editor->GetAllColorKeys(keys);
    else
        keys.clear();
}

void CEditor3DView::ShowDrawing(const INamedDrawing3D* drawing) {
    // A drawing already on display ends the call here, so a repeated show sends no notice and
    // leaves the animation frame alone, unlike the list overload.
    if (!drawing || IsDisplayed(drawing)) return;
    AddDrawObject(drawing, true);
    if (DrawingCategoryService* service = GetCategoryService()) {
        std::vector<const INamedDrawing3D*> shown{drawing};
        service->OnVisibilityChanged(shown, true);
    }
    OnVisibilityUpdate(drawing, true);
    RefreshView();
    if (m_playPanel) m_playPanel->RefreshFrame();
}

void CEditor3DView::ShowDrawing(const std::vector<const INamedDrawing3D*>& drawings) {
    std::vector<const INamedDrawing3D*> collected;
    for (const INamedDrawing3D* drawing : drawings) {
        // Skipped drawings stay out of the notice: with d1 on display, {d1, null, d2} collects
        // only d2, and one refresh serves the whole list.
        if (!drawing || IsDisplayed(drawing)) continue;
        AddDrawObject(drawing, false);
        collected.push_back(drawing);
    }
    if (!collected.empty()) {
        if (DrawingCategoryService* service = GetCategoryService())
            service->OnVisibilityChanged(collected, true);
        OnVisibilityUpdate(collected, true);
        RefreshView();
    }
    // The animation frame is redrawn even when nothing new was shown.
    if (m_playPanel) m_playPanel->RefreshFrame();
}

void CEditor3DView::HideDrawing(const INamedDrawing3D* drawing) {
    if (!drawing || !IsDisplayed(drawing)) return;
    RemoveDrawObject(drawing, true);
    if (DrawingCategoryService* service = GetCategoryService()) {
        std::vector<const INamedDrawing3D*> hidden{drawing};
        service->OnVisibilityChanged(hidden, false);
    }
    OnVisibilityUpdate(drawing, false);
    RefreshView();
}

void CEditor3DView::HideDrawing(const std::vector<const INamedDrawing3D*>& drawings) {
    std::vector<const INamedDrawing3D*> collected;
    for (const INamedDrawing3D* drawing : drawings) {
        if (!drawing || !IsDisplayed(drawing)) continue;
        RemoveDrawObject(drawing, true);
        collected.push_back(drawing);
    }
    if (collected.empty()) return;
    if (DrawingCategoryService* service = GetCategoryService())
        service->OnVisibilityChanged(collected, false);
    OnVisibilityUpdate(collected, false);
    RefreshView();
}

// ---- Export

std::vector<int> CEditor3DView::EditorExportFileTypes() const {
    if (IsAnimating() && !InRefresh()) return {FileExtension::k_AnimatedGIFFile, FileExtension::k_AVIFile};
    return ExportFileTypes();
}

void CEditor3DView::OnViewExport() {
    if (m_playPanel) m_playPanel->Pause();
    const std::vector<int> theFileTypes = EditorExportFileTypes();
    CORE_ASSERT_IN(kSource, theFileTypes.size() > 0);
    if (!theFileTypes.empty()) {
        const std::wstring firstExtension = GetFileExtension(theFileTypes.front()).c_str();
        // The first character, the dot, is dropped because a dialog's default extension must not
        // have it: ".gif" is passed as "gif". The empty case is tested because stepping one
        // character on would pass the terminator.
        const std::string defExt = AString(firstExtension.empty() ? L"" : firstExtension.c_str() + 1).OEM();
        const std::string filter = ExportFilter(theFileTypes).OEM();
        // No must-exist flag: the file exported to is usually a new one.
        CFileDialog dialog(FALSE, defExt.c_str(), "", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str(),
                           nullptr);
        dialog.m_ofn.lpstrTitle = "Export File";
        if (dialog.DoModal() == IDOK) {
            const LongFileName file(dialog.GetPathName().GetString());
            const int selectedType = file.GetFileType();
            CORE_ASSERT_IN(kSource, selectedType != FileExtension::UnRecognized);
            // The same test as in EditorExportFileTypes, so an animation type goes to the
            // animation writer. Otherwise the file is tried as an image first, and the custom
            // export gets what OnSaveImage declines.
            if (IsAnimating() && !InRefresh()) {
                OnSaveAnimation(file, selectedType);
            } else if (!OnSaveImage(AString(file.GetPath().c_str()), selectedType)) {
                CustomDoExportFile(file, selectedType);
            }
        }
    }
    // Reached after a cancel or an empty type list as well, so the panel is not left paused. The
    // pointer is tested again because the modal dialog dispatches messages while it is open.
    if (m_playPanel) m_playPanel->Resume();
}
