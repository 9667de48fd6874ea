/*
 * Holds the drawings and colour keys of one 3D editor and carries every change of them into its
 * open windows. The constructor makes one document from the factory's template, and all windows
 * are frames on it. Drawings sit in a common list or in a list per design instance. A change goes
 * to the lists first, then to the views concerned and their animation frames, so a window opened
 * later can be filled from the same lists. Drawings and keys are plain pointers that are not
 * deleted here, so they must outlive their stay in the lists.
 */
#include "fieldscope/view/Editor3D.h"

#include <algorithm>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/Editor3DView.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/UiHelpers.h"
#include "platform/win32/System.h"
#include "platform/zorvik/Assert.h"

// Names the block that WriteWindowPositions writes and the restoring OpenWindow looks up. With
// another name, layouts already saved would no longer be found.
const AString CEditor3D::kEditor3dFunc(L"Editor3d");

namespace {
constexpr const char* kSource = "Editor3D";

// Compares addresses, not contents, and serves the lists and the vectors alike.
template <class T, class List> bool ListHas(const T* item, const List& list) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

// Named as the reports name it.
static bool DrawingAlreadyExists(const INamedDrawing3D* drawing, const std::list<INamedDrawing3D*>& list) {
    return ListHas(drawing, list);
}
static bool DrawingAlreadyExists(const INamedDrawing3D* drawing, const std::vector<INamedDrawing3D*>& list) {
    return ListHas(drawing, list);
}
static bool ColorKeyAlreadyExists(const IColorKey* key, const std::list<IColorKey*>& list) {
    return ListHas(key, list);
}

// Any step that fails leaves m_doc null. The object still exists then, but it has no views,
// because EditorViews answers an empty list.
CEditor3D::CEditor3D(IDesign* design, Editor3DFactory* factory) : m_design(design), m_factory(factory) {
    CMultiDocTemplate* docTempl = factory ? factory->GetDocTemplate() : nullptr;
    CORE_ASSERT_IN(kSource, docTempl);
    if (!docTempl) return;
    CDocument* doc = docTempl->CreateNewDocument();
    CORE_ASSERT_IN(kSource, doc);
    if (!doc) return;
    auto* doc3D = dynamic_cast<CEditor3DDoc*>(doc);
    CORE_ASSERT_IN(kSource, doc3D);
    if (!doc3D) {
        // A document of another class cannot serve here and nobody else has taken it, so it is
        // deleted on the spot.
        delete doc;
        return;
    }
    // The document gets its editor before it is stored and before any window can ask it for
    // drawings.
    doc3D->Initialize(this);
    m_doc = doc3D;
}

CEditor3D::~CEditor3D() {
    OutputDebugString("Editor3D destructor called\n");
    // Windows left open would keep a deleted document: close them first, with the application's
    // resources and window classes.
    CloseAllWindows();
    delete m_doc;
    m_doc = nullptr;
    // The map owns the lists it points to, but not the drawings in them.
    for (auto& [instance, list] : m_instanceDrawObjs)
        delete list;
    m_instanceDrawObjs.clear();
    m_commonDrawObjs.clear();
    m_colorKeyList.clear();
    m_lastActiveViews.clear();
    m_viewSetups.clear();
    m_setupFrames.clear();
}

// ---- Document and views

io::ReadError CEditor3D::Read(const io::CBlock& parent) {
    // Without a document this reads as if the block were not there.
    return m_doc ? m_doc->Read(parent) : io::eReadNotFound;
}

bool CEditor3D::Write(io::CBlock& parent) const {
    return m_doc && m_doc->Write(parent);
}

void CEditor3D::RestoreViewAttribsFromRegistry() {
    if (m_doc) m_doc->RestoreViewAttribsFromRegistry();
}

// Answers a fresh vector, so a caller can loop over it while the document's own view list changes.
// Views of other classes are left out.
std::vector<CEditor3DView*> CEditor3D::EditorViews() const {
    std::vector<CEditor3DView*> views;
    if (!m_doc) return views;
    for (auto it = m_doc->view_begin(); it != m_doc->view_end(); ++it)
        if (auto* view = dynamic_cast<CEditor3DView*>(*it)) views.push_back(view);
    return views;
}

CEditor3DView* CEditor3D::ActiveEditorView() const {
    return m_doc ? m_doc->GetActiveEditor3DView() : nullptr;
}

// A null instance means every view here, not the views without an instance. IsWindowOpen and
// WriteWindowPositions compare directly instead, so null there matches only unbound views.
std::vector<CEditor3DView*> CEditor3D::ViewsOf(const IDesignInstance* instance) const {
    std::vector<CEditor3DView*> views = EditorViews();
    if (instance)
        std::erase_if(views, [&](CEditor3DView* view) { return view->GetDesignInstance() != instance; });
    return views;
}

// Compares the handle with the addresses of living views and never follows it, so a handle to a
// closed window simply gives null.
CEditor3DView* CEditor3D::ViewFromHandle(long handle) const {
    if (handle == 0) return nullptr;
    // The host hands back what BeginAnimation answered; only a window that still lives is followed.
    for (CEditor3DView* view : EditorViews())
        if (reinterpret_cast<long>(view) == handle) return view;
    return nullptr;
}

// ---- Drawings

CEditor3D::DrawingList* CEditor3D::ListOf(IDesignInstance* instance, bool make) {
    // The common list is a member and always exists, so null gives a list whatever make says.
    if (!instance) return &m_commonDrawObjs;
    auto it = m_instanceDrawObjs.find(instance);
    if (it != m_instanceDrawObjs.end()) return it->second;
    // Callers that only look pass false, so a query for an unknown instance leaves no empty list
    // in the map.
    if (!make) return nullptr;
    // The new list belongs to the map and is deleted in the destructor.
    return m_instanceDrawObjs.emplace(instance, new DrawingList).first->second;
}

bool CEditor3D::AddDrawing(INamedDrawing3D* namDrawObj, IDesignInstance* instance, bool redraw,
                           FieldscopeShowOptions option) {
    // A drawing may stand in one list only, common or instance; in two it would appear twice in
    // GetAllDrawings.
    CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(namDrawObj, m_commonDrawObjs) == false);
    for (const auto& [owner, draw3DList] : m_instanceDrawObjs)
        CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(namDrawObj, *draw3DList) == false);
    if (!namDrawObj) return false;
    // Listed before any view hears of it and whatever the option says, so a view that does not
    // show it now can still offer it later.
    ListOf(instance, true)->push_back(namDrawObj);
    AddDrawObjToViews(namDrawObj, instance, redraw, option);
    return true;
}

void CEditor3D::AddDrawObjToViews(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw,
                                  FieldscopeShowOptions option) {
    if (option == k_NoView) return;
    // Without an active view this is null, no view in the loop equals it, and the drawing is
    // listed but shown nowhere.
    CEditor3DView* active = option == k_ActiveView ? ActiveEditorView() : nullptr;
    for (CEditor3DView* view : EditorViews()) {
        if (option == k_ActiveView && view != active) continue;
        if (!drawing->IsInContext(view->GetContext())) continue;
        // A drawing of an instance goes only to windows bound to that instance; a common one may
        // go to any window whose context accepts it.
        if (instance && view->GetDesignInstance() != instance) continue;
        view->AddDrawObject(drawing, redraw);
        // Only views that took the drawing get animation frames for it.
        AddDrawObjToAnimation(view, drawing);
    }
}

// With a null instance this covers every view, matching how widely a common drawing may be shown.
void CEditor3D::RemoveDrawObjFromViews(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw) {
    for (CEditor3DView* view : ViewsOf(instance)) {
        view->RemoveDrawObject(drawing, redraw);
        RemoveDrawObjFromAnimation(view, drawing);
    }
}

bool CEditor3D::RemoveDrawing(INamedDrawing3D* drawObj, IDesignInstance* instance, bool redraw) {
    DrawingList* draw3DList = ListOf(instance, false);
    bool listed = false;
    if (!instance) {
        CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(drawObj, m_commonDrawObjs) == true);
    } else {
        CORE_ASSERT_IN(kSource, draw3DList && ::DrawingAlreadyExists(drawObj, *draw3DList) == true);
    }
    // Erases by address and notes whether the drawing was there; this becomes the return value.
    if (draw3DList) listed = std::erase(*draw3DList, drawObj) > 0;
    // Runs even if the list did not hold the drawing, so no view keeps a pointer the caller is
    // about to give up.
    RemoveDrawObjFromViews(drawObj, instance, redraw);
    return listed;
}

bool CEditor3D::ReplaceDrawing(INamedDrawing3D* oldDrawObj, INamedDrawing3D* replacement,
                               IDesignInstance* instance, bool redraw) {
    DrawingList* drawList = ListOf(instance, false);
    if (!instance) {
        CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(oldDrawObj, m_commonDrawObjs) == true);
    } else {
        CORE_ASSERT_IN(kSource, drawList && ::DrawingAlreadyExists(oldDrawObj, *drawList) == true);
    }
    bool listed = false;
    if (drawList) {
        // The replacement enters the list only if the old drawing was found, so an unknown old
        // drawing never adds a new one.
        listed = std::erase(*drawList, oldDrawObj) > 0;
        // The replacement goes last, not into the old one's place.
        if (listed && replacement) drawList->push_back(replacement);
    }
    for (CEditor3DView* view : ViewsOf(instance)) {
        view->ReplaceDrawObject(oldDrawObj, replacement, redraw);
        if (view->IsAnimating()) {
            // The old drawing's frames go before the panel refreshes, so the refresh does not find
            // them any more.
            RemoveDrawObjFromAnimation(view, oldDrawObj);
            if (IAnimationPlayPanel* panel = view->GetAnimationPlayPanel()) panel->RefreshFrame();
        }
    }
    // True only when a drawing was really exchanged. With a null replacement the old one is still
    // taken out, but the answer is false.
    return listed && replacement;
}

bool CEditor3D::RemoveAllDrawings(IDesignInstance* instance, bool redraw) {
    // An instance that never had a drawing has no list: the answer is then false, though its views
    // are emptied all the same.
    DrawingList* list = ListOf(instance, false);
    // The frame stores of exactly the drawings taken out go with them.
    const DrawingList removed = list ? *list : DrawingList();
    // Emptied only after the copy above, which the animation clean-up still walks. The list itself
    // stays in the map for later additions.
    if (list) list->clear();
    for (CEditor3DView* view : ViewsOf(instance)) {
        view->RemoveAllDrawObjects(redraw);
        if (view->IsAnimating())
            for (INamedDrawing3D* drawing : removed)
                RemoveDrawObjFromAnimation(view, drawing);
    }
    return list != nullptr;
}

// Appends to what the vector already holds, first the common drawings, then the instances' lists
// in the map's order. GetAllColorKeys replaces its argument instead.
void CEditor3D::GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const {
    drawings.insert(drawings.end(), m_commonDrawObjs.begin(), m_commonDrawObjs.end());
    for (const auto& [instance, list] : m_instanceDrawObjs)
        drawings.insert(drawings.end(), list->begin(), list->end());
}

// Fills a new view from the lists. The view must be bound to its instance by now, or it gets the
// common drawings only; CreateWindowFor therefore binds it before the initial update.
void CEditor3D::InitializeFirstView(CEditor3DView* view) {
    CORE_ASSERT_IN(kSource, view);
    if (!view) return;
    for (INamedDrawing3D* drawing : m_commonDrawObjs)
        if (drawing->IsShownByDefault()) view->AddDrawObject(drawing, true);
    if (IDesignInstance* instance = view->GetDesignInstance()) {
        auto it = m_instanceDrawObjs.find(instance);
        if (it != m_instanceDrawObjs.end())
            for (INamedDrawing3D* drawing : *it->second)
                if (drawing->IsShownByDefault() && drawing->IsInContext(view->GetContext()))
                    view->AddDrawObject(drawing, true);
    }
    // Keys are not tied to an instance, so every view starts with all that can be displayed.
    for (IColorKey* key : m_colorKeyList)
        if (key->IsDisplayable()) view->AddColorKey(key);
}

// A null drawing stands for all of them: each view is then told once with the whole list, and the
// animation frames are renewed one drawing at a time.
void CEditor3D::OnDrawingHasChanged(INamedDrawing3D* drawObj, bool refresh) {
    CORE_ASSERT_IN(kSource, m_doc);
    std::vector<INamedDrawing3D*> allDrawings;
    GetAllDrawings(allDrawings);
    // Null is a valid argument here, so only a real drawing is checked against the lists.
    if (drawObj) CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(drawObj, allDrawings) == true);
    for (CEditor3DView* view : EditorViews()) {
        if (!drawObj) {
            // A vector of the derived pointers does not convert to one of the base pointers, so a
            // new one is built element by element.
            view->OnDrawingHasChanged(std::vector<IDrawing3D*>(allDrawings.begin(), allDrawings.end()),
                                      refresh);
            for (INamedDrawing3D* drawing : allDrawings)
                RefreshDrawObjInAnimation(view, drawing);
        } else {
            view->OnDrawingHasChanged(static_cast<IDrawing3D*>(drawObj), refresh);
            RefreshDrawObjInAnimation(view, drawObj);
        }
    }
}

// Unlike the single form with null, an empty vector means no drawings, not all of them.
void CEditor3D::OnDrawingHasChanged(const std::vector<INamedDrawing3D*>& drawings, bool refresh) {
    // Collected only for the check that each changed drawing belongs to this editor.
    std::vector<INamedDrawing3D*> allDrawings;
    GetAllDrawings(allDrawings);
    for (auto it = drawings.begin(); it != drawings.end(); ++it)
        CORE_ASSERT_IN(kSource, ::DrawingAlreadyExists(*it, allDrawings) == true);
    for (CEditor3DView* view : EditorViews()) {
        view->OnDrawingHasChanged(std::vector<IDrawing3D*>(drawings.begin(), drawings.end()), refresh);
        for (INamedDrawing3D* drawing : drawings)
            RefreshDrawObjInAnimation(view, drawing);
    }
}

// Looks at every listed drawing, shown or not; IsAnythingSelectedInAnyView puts the question to
// the windows instead.
bool CEditor3D::IsAnythingSelected() const {
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    return std::any_of(all.begin(), all.end(), [](INamedDrawing3D* d) { return d->IsSelected(); });
}

bool CEditor3D::IsAnythingSelectedInAnyView() const {
    for (CEditor3DView* view : EditorViews())
        if (view->IsAnythingSelectedInView()) return true;
    return false;
}

void CEditor3D::OnSelectionChanged(bool selectionVisible) {
    const bool defaultsShowSelection = CFieldscopeDefaults::GetDefaults().Attribs().GetIsSelectionVisible();
    for (CEditor3DView* view : EditorViews()) {
        IAnimationPlayPanel* panel = view->GetAnimationPlayPanel();
        // The panel repaints an animating window only when the selection is to be seen both for
        // this call and by the defaults. In all other cases the window is merely marked for
        // repainting, provided it still has a handle.
        if (panel && selectionVisible && defaultsShowSelection)
            panel->RefreshFrame();
        else if (view->m_hWnd)
            view->InvalidateRect(nullptr, TRUE);
    }
}

// ---- Colour keys

bool CEditor3D::AddColorKey(IColorKey* colorKey, FieldscopeShowOptions option) {
    CORE_ASSERT_IN(kSource, !ColorKeyAlreadyExists(colorKey, m_colorKeyList));
    // Null counts as done and is not listed, so the loops over the keys can rely on real pointers.
    if (!colorKey) return true;
    // Even a key that cannot be displayed now is listed, so it can be found and removed later.
    m_colorKeyList.push_back(colorKey);
    if (option == k_NoView || !colorKey->IsDisplayable()) return true;
    if (option == k_ActiveView) {
        // With no active view the key is listed but shown nowhere, and the answer is still true.
        if (CEditor3DView* view = ActiveEditorView()) view->AddColorKey(colorKey);
        return true;
    }
    for (CEditor3DView* view : EditorViews())
        view->AddColorKey(colorKey);
    return true;
}

bool CEditor3D::RemoveColorKey(IColorKey* colorKey) {
    CORE_ASSERT_IN(kSource, ColorKeyAlreadyExists(colorKey, m_colorKeyList));
    // The key leaves the editor's list first, so nothing reads it from there while the views drop
    // it.
    m_colorKeyList.remove(colorKey);
    for (CEditor3DView* view : EditorViews())
        view->RemoveColorKey(colorKey);
    return true;
}

// Changes the stacking in the windows only. The editor's own list keeps its order, which a window
// opened later starts from.
void CEditor3D::BringColorKeyToTop(IColorKey* colorKey, bool invalidate) {
    CORE_ASSERT_IN(kSource, ColorKeyAlreadyExists(colorKey, m_colorKeyList));
    for (CEditor3DView* view : EditorViews())
        view->BringColorKeyToTop(colorKey, invalidate);
}

void CEditor3D::GetAllColorKeys(std::list<IColorKey*>& keys) const {
    keys = m_colorKeyList;
}

// ---- The active window and all windows

bool CEditor3D::IsVisibleInActiveView(INamedDrawing3D* drawing) const {
    CEditor3DView* view = ActiveEditorView();
    return view && view->IsDisplayed(drawing);
}

bool CEditor3D::IsVisibleInActiveView(IColorKey* key) const {
    CEditor3DView* view = ActiveEditorView();
    if (!view) return false;
    std::list<IColorKey*> visible;
    // The qualified call goes straight to the base view's answer, past any override in between.
    view->CFieldscope::GetVisibleColorKeys(visible);
    return ListHas(key, visible);
}

void CEditor3D::HideInActiveView(INamedDrawing3D* drawing) {
    CEditor3DView* view = ActiveEditorView();
    // Asks first, so hiding a drawing that is not shown causes no second update; showing works the
    // same way round.
    if (view && view->IsDisplayed(drawing)) view->HideDrawing(drawing);
}

void CEditor3D::ShowInActiveView(INamedDrawing3D* drawing) {
    CEditor3DView* view = ActiveEditorView();
    if (view && !view->IsDisplayed(drawing)) view->ShowDrawing(drawing);
}

// Shared by hiding and showing a key: finds the active view and reports through found whether it
// displays the key now.
CEditor3DView* CEditor3D::ActiveViewForKey(IColorKey* colorKey, bool& found) const {
    CORE_ASSERT_IN(kSource, ColorKeyAlreadyExists(colorKey, m_colorKeyList));
    CEditor3DView* activeview = ActiveEditorView();
    CORE_ASSERT_IN(kSource, activeview);
    // Set before the early return, so the caller has a defined value even without an active view.
    found = false;
    if (!activeview) return nullptr;
    std::list<IColorKey*> visible;
    activeview->CFieldscope::GetVisibleColorKeys(visible);
    found = ListHas(colorKey, visible);
    return activeview;
}

void CEditor3D::HideInActiveView(IColorKey* colorKey) {
    bool found = false;
    CEditor3DView* activeview = ActiveViewForKey(colorKey, found);
    if (!activeview) return;
    // Hiding expects a key that is shown and ShowInActiveView one that is not; the same search
    // serves both with opposite checks.
    CORE_ASSERT_IN(kSource, found);
    activeview->RemoveColorKey(colorKey);
}

void CEditor3D::ShowInActiveView(IColorKey* colorKey) {
    bool found = false;
    CEditor3DView* activeview = ActiveViewForKey(colorKey, found);
    if (!activeview) return;
    CORE_ASSERT_IN(kSource, !found);
    activeview->AddColorKey(colorKey);
}

bool CEditor3D::IsVisibleInAnyView(INamedDrawing3D* drawing) const {
    for (CEditor3DView* view : EditorViews())
        if (view->IsDisplayed(drawing)) return true;
    return false;
}

void CEditor3D::HideInAllViews(INamedDrawing3D* drawing) {
    for (CEditor3DView* view : EditorViews())
        if (view->IsDisplayed(drawing)) view->HideDrawing(drawing);
}

void CEditor3D::ShowInAllViews(INamedDrawing3D* drawing) {
    for (CEditor3DView* view : EditorViews())
        if (!view->IsDisplayed(drawing)) view->ShowDrawing(drawing);
}

bool CEditor3D::IsActiveViewAnimating() {
    CEditor3DView* view = ActiveEditorView();
    return view && view->IsAnimating();
}

void CEditor3D::RefreshAllViews() {
    if (m_doc) m_doc->RefreshAllViews();
}

void CEditor3D::SetViewDirection(double* const min, double* const max, const CVec3D_T<double>& direction,
                                 bool allViews) {
    // Both corners of the box are needed; with one missing no window moves.
    if (!min || !max) return;
    if (allViews) {
        for (CEditor3DView* view : EditorViews())
            view->ZoomAndSetViewDirection(min, max, direction);
    } else if (CEditor3DView* view = ActiveEditorView()) {
        view->ZoomAndSetViewDirection(min, max, direction);
    }
}

bool CEditor3D::DoesEditorHaveActiveView() const {
    return ActiveEditorView() != nullptr;
}

bool CEditor3D::DoesEditorHaveAnyView() const {
    // Counts the document's views of any class, while the other methods look at editor views only.
    return m_doc && m_doc->GetViewCount() > 0;
}

// Appends, so a caller can gather the views of several editors in one vector.
void CEditor3D::GetAllViews(std::vector<IFieldscope*>& views) const {
    for (CEditor3DView* view : EditorViews())
        views.push_back(view);
}

const IFieldscope* CEditor3D::GetActiveView() const {
    return ActiveEditorView();
}

bool CEditor3D::FitSelection(bool allViews) {
    if (allViews) {
        const std::vector<CEditor3DView*> views = EditorViews();
        for (CEditor3DView* view : views)
            view->FitSelections();
        // Tells whether there was a window to act on, not whether anything was selected.
        return !views.empty();
    }
    CEditor3DView* view = ActiveEditorView();
    if (view) view->FitSelections();
    return view != nullptr;
}

void CEditor3D::FitToDrawingsBBox(const std::list<const IDrawing3D*>& drawings, bool allViews) {
    if (allViews) {
        for (CEditor3DView* view : EditorViews())
            view->FitToDrawingsBBox(drawings);
    } else if (CEditor3DView* view = ActiveEditorView()) {
        view->FitToDrawingsBBox(drawings);
    }
}

// ---- Windows

bool CEditor3D::IsWindowOpen(IDesignInstance* instance) {
    // Compared directly, so a null instance finds the windows that are bound to none.
    const std::vector<CEditor3DView*> views = EditorViews();
    return std::any_of(views.begin(), views.end(),
                       [&](CEditor3DView* view) { return view->GetDesignInstance() == instance; });
}

// Makes a frame with its view, binds the view and runs the first update. The frame stays hidden;
// both OpenWindow methods show it by activating it.
CEditor3DView* CEditor3D::CreateWindowFor(IDesignInstance* instance) {
    CMultiDocTemplate* templ = m_factory ? m_factory->GetDocTemplate() : nullptr;
    if (!templ || !m_doc) return nullptr;
    CFrameWnd* newFrame = templ->CreateNewFrame(m_doc, nullptr);
    CORE_ASSERT_IN(kSource, newFrame);
    if (!newFrame) return nullptr;
    // The frame's active view is settled by the initial update; until then its view is the document's
    // view inside it (a splitter frame holds it one level down).
    auto* view = dynamic_cast<CEditor3DView*>(newFrame->GetActiveView());
    // Stops at the first view whose parent frame is the new one. Views of older windows have other
    // frames and are passed over.
    for (auto it = m_doc->view_begin(); !view && it != m_doc->view_end(); ++it)
        if ((*it)->GetParentFrame() == newFrame) view = dynamic_cast<CEditor3DView*>(*it);
    CORE_ASSERT_IN(kSource, view);
    // Bound before its first update, so that the one update fills it with the instance's drawings.
    if (view) view->SetDesignInstance(instance);
    // FALSE keeps the frame hidden during the update, so the window can be placed before it
    // appears.
    templ->InitialUpdateFrame(newFrame, m_doc, FALSE);
    return view;
}

void CEditor3D::OpenWindow(IDesignInstance* idsnItem) {
    // Switches to this module's state until the method returns, so that resources and window
    // classes are looked up here and not in the host.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    CORE_ASSERT_IN(kSource, idsnItem);
    CORE_ASSERT_IN(kSource, m_doc);
    if (!m_doc) return;
    // Set before the early returns, so the title is brought up to date even when the window is
    // already open.
    SetWindowTextA(m_windowTitleText);
    CEditor3DView* active = ActiveEditorView();
    if (active && active->GetDesignInstance() == idsnItem) return;
    for (auto it = m_doc->view_begin(); it != m_doc->view_end(); ++it) {
        auto* view = dynamic_cast<CEditor3DView*>(*it);
        CORE_ASSERT_IN(kSource, view);
        if (!view || view->GetDesignInstance() != idsnItem) continue;
        // An open window of the instance is brought forward instead of making a second one, and
        // the first match in the document's order wins.
        if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
        return;
    }
    CEditor3DView* view = CreateWindowFor(idsnItem);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame) return;
    // GW_HWNDPREV gives the window above in the stacking order. Null means nothing stands above
    // the new frame, and only then does it open maximized.
    if (!::GetWindow(frame->m_hWnd, GW_HWNDPREV)) frame->ShowWindow(SW_MAXIMIZE);
    frame->ActivateFrame();
}

void CEditor3D::OpenWindow(const io::CBlock_func& block, IDesignInstance* instance) {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    io::CBlock_func layout(kEditor3dFunc);
    // Clears an earlier failure on the block, which would otherwise make the check below give up
    // although the layout is there.
    block.SetStatus(true);
    block >> layout;
    if (!block.GetStatus()) return;
    SetWindowTextA(m_windowTitleText);
    for (const io::CBlock_item& item : layout.Items()) {
        // Each nested block describes one window; anything else in the layout is skipped, and so
        // is a window that cannot be made.
        const io::CBlock_func* saved = item.As<io::CBlock_func>();
        if (!saved) continue;
        CEditor3DView* view = CreateWindowFor(instance);
        if (!view) continue;
        // Starts the reading at the block's beginning, whatever was read from it before.
        saved->Rewind();
        // Follows the initial update, which has already shown the default drawings, so the saved
        // names have the last word.
        view->ReadWindowPosition(*saved);
        // The frame was made hidden; a placement that shows it normally (or one that could not be read)
        // leaves it so.
        if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
    }
}

void CEditor3D::CloseWindow(IDesignInstance* idsnItem) {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    CORE_ASSERT_IN(kSource, idsnItem);
    CORE_ASSERT_IN(kSource, m_doc);
    if (!m_doc) return;
    // Destroying a frame changes the document's view list: collect the frames first, then destroy each
    // once, so a frame that does not go cannot keep the walk going.
    std::vector<CFrameWnd*> frames;
    for (auto it = m_doc->view_begin(); it != m_doc->view_end(); ++it) {
        auto* view = dynamic_cast<CEditor3DView*>(*it);
        CORE_ASSERT_IN(kSource, view);
        if (!view || view->GetDesignInstance() != idsnItem) continue;
        CFrameWnd* frame = view->GetParentFrame();
        // A split frame holds several views: with four panes it is met four times but must be
        // collected, and destroyed, only once.
        if (frame && !ListHas(frame, frames)) frames.push_back(frame);
    }
    for (CFrameWnd* frame : frames)
        if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
}

void CEditor3D::CloseAllWindows() {
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    if (m_doc) m_doc->CloseAllWindows();
}

bool CEditor3D::WriteWindowPositions(io::CBlock_func& out, const IDesignInstance* instance) const {
    io::CBlock_func layout(kEditor3dFunc);
    for (CEditor3DView* view : EditorViews()) {
        // Only windows bound to exactly this instance are written, so a layout can be restored for
        // one instance without touching the others.
        if (view->GetDesignInstance() != instance) continue;
        io::CBlock_func one(AString(L"View"));
        view->WriteWindowPosition(one);
        layout << one;
    }
    // Written even without any window, so the reader finds an empty layout and opens nothing.
    out << layout;
    return true;
}

void CEditor3D::SetWindowTextA(const AString& text) {
    // Kept even without a document, because both OpenWindow methods set the title again from this
    // text.
    m_windowTitleText = text;
    if (!m_doc) return;
    IProject* project = m_design ? m_design->GetProject() : nullptr;
    // Builds project, design and text joined by dashes. Project P, design D and an empty text in
    // an editor named E give "P - D - E"; without a project the title starts with the dash.
    AString title = project ? project->GetName() : AString();
    title += L" - ";
    title += m_design ? m_design->GetName() : AString();
    title += L" - ";
    title += text.empty() ? GetEditorName() : text;
    m_doc->SetTitle(title.OEM().c_str());
}

// A null view only forgets the instance's entry, so a closing window can take itself out.
void CEditor3D::SetLastActiveView(IDesignInstance* instance, CView* view) {
    m_lastActiveViews.erase(instance);
    if (view) m_lastActiveViews[instance] = view;
}

// ---- Menus and the rest of the host's interface

bool CEditor3D::GetMenu(MenuType type, IDesignInstance* instance, CMenu& menu,
                        std::vector<CCmdTarget*>& targets) {
    // The remembered view may have been closed since. It becomes a command target only if its
    // address is still among the document's views, and it is not followed before that.
    auto last = m_lastActiveViews.find(instance);
    if (last != m_lastActiveViews.end() && m_doc) {
        for (auto it = m_doc->view_begin(); it != m_doc->view_end(); ++it)
            if (*it == last->second) {
                targets.push_back(last->second);
                break;
            }
    }
    // Needed before LoadMenu, which would otherwise search the host's resources for these ids.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    using namespace editor3d_resources;
    UINT id = 0;
    switch (type) {
    case k_EditMenu:
        id = kEditMenu;
        break;
    case k_ViewMenu:
        id = 4014;
        break;
    case k_EditorMenu:
        id = kEdit3DMenu;
        break;
    default:
        return false;
    }
    // Loaded into a local menu first, so a failed load leaves the caller's menu untouched.
    CMenu loaded;
    if (!loaded.LoadMenu(id)) return false;
    // Import entries go in at position 0, above the editor's own; if their menu fails to load, the
    // editor menu is handed out without them.
    if (type == k_EditorMenu && IsImportSupported()) {
        CMenu import;
        if (import.LoadMenu(kImportMenu))
            InsertMenuItemsIntoBaseMenu(loaded.GetSubMenu(0), import.GetSubMenu(0), 0);
    }
    // The caller's old menu is destroyed first, since attaching over it would lose its handle.
    if (menu.m_hMenu) menu.DestroyMenu();
    // Detaching hands the menu over; otherwise the local object would destroy it at the end of the
    // method.
    menu.Attach(loaded.Detach());
    return true;
}

AString CEditor3D::GetEditorTypeName() {
    return m_factory ? m_factory->GetToolbarOwnerName() : AString();
}

IEditorFactory* CEditor3D::GetEditorFactory() const {
    return m_factory;
}

void CEditor3D::PlaceComponent(const AString&) {
    // Components cannot be placed in a 3D editor, so reaching this is an error of the caller and
    // trips the assertion.
    CORE_ASSERT_IN(kSource, 0);
}

// Ignores both lists and changes no selection; the caller gets a message box, which holds it up
// until it is answered.
void CEditor3D::SetSelectionsAndRefresh(const std::vector<MUndoableObject*>*,
                                        const std::vector<MUndoableObject*>*, const VantrelCommand*) {
    AfxMessageBox("What is the meaning of SetSelections for a 3d editor!", MB_OK);
}
