// The animation side of the editor and its windows: the host's animation display on the editor, the frame
// stores each animation setup shares between the windows it drives, and the binding, frame creation,
// playing and export of an animating window.
#include <algorithm>
#include <cfloat>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/view/AnimationFrames.h"
#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DView.h"
#include "fieldscope/view/ExportAnimation.h"
#include "fieldscope/view/SelectDrawingDlg.h"
#include "platform/talmek/Commands.h"
#include "platform/talmek/I18n.h"
#include "platform/talmek/ProgressMonitor.h"
#include "platform/win32/Input.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/FileExtension.h"
#include "platform/zorvik/VariableValues.h"

namespace {

// Ties windows to animation setups and keeps one list of frame stores per setup, common to the
// windows that setup drives. The editor half turns a host's handle into a window, looks up its
// setup and passes that setup's store list by reference to the window half. Binding adds the
// stores, frame creation fills them through the design's generator, and playing or exporting moves
// the current frame index and redraws. A window must therefore be bound before frames are made,
// and frames made before they can be shown. The editor's maps hold the stores; the window keeps
// its setup, panel, frame index and colour key ranges.
constexpr const char* kEditorSource = "Editor3D";
constexpr const char* kViewSource = "Editor3DView";
constexpr int kCreatingFramesText = 41064;

using ViewSetups = std::map<CEditor3DView*, IAnimationSetup*>;
using SetupFrames = std::map<IAnimationSetup*, std::list<CAnimationFrames*>>;

// Takes the window out of the animation bookkeeping; the stores of its setup go with the last window that
// setup drives.
void Unbind(ViewSetups& viewSetups, SetupFrames& setupFrames, CEditor3DView* view) {
    const auto it = viewSetups.find(view);
    if (it == viewSetups.end()) return;
    // Copied before the erase, which makes the iterator invalid.
    IAnimationSetup* setup = it->second;
    viewSetups.erase(it);
    // Runs after the erase, so the leaving window does not count itself. With windows V1 and V2 on
    // setup S, unbinding V1 still finds V2 and keeps the stores; unbinding V2 finds nobody and
    // releases them.
    const bool stillDriven = std::any_of(viewSetups.begin(), viewSetups.end(),
                                         [&](const auto& entry) { return entry.second == setup; });
    if (stillDriven) return;
    const auto stores = setupFrames.find(setup);
    if (stores == setupFrames.end()) return;
    // The list is taken out of the map before the first Release, so the bookkeeping no longer
    // names a store that is on its way out.
    std::list<CAnimationFrames*> released;
    released.swap(stores->second);
    setupFrames.erase(stores);
    for (CAnimationFrames* store : released)
        store->Release();
}

// Matches by the drawing's address. The answer must be compared with the end of the very list
// passed in, so a caller that gets the list by value has to keep that copy in a variable.
std::list<CAnimationFrames*>::const_iterator FindStore(const std::list<CAnimationFrames*>& stores,
                                                       const IDrawing3D* drawing) {
    return std::find_if(stores.begin(), stores.end(),
                        [&](const CAnimationFrames* store) { return store->m_drawing == drawing; });
}

// The instance's current variable values, made current for the scope of the returned object.
VariableValues InstanceValues(IDesignInstance* instance) {
    // Without an instance the set stays empty.
    VariableValues values;
    if (instance) instance->GetVariableValues(values);
    return values;
}

} // namespace

// ---- The editor's animation display
// ------------------------------------------------------------------------

long CEditor3D::BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel, long handle) {
    // Handle 0 means the active editor window. A nonzero handle that no longer names a window does
    // not fall back to the active one: the call returns 0.
    CEditor3DView* view = handle ? ViewFromHandle(handle) : ActiveEditorView();
    if (!view) return 0;
    // A window that plays another setup ends that binding first, so that every setup's stores follow the
    // windows that really play it.
    if (const auto bound = m_viewSetups.find(view); bound != m_viewSetups.end() && bound->second != setup) {
        Unbind(m_viewSetups, m_setupFrames, view);
        // Unbind touches the editor's maps alone; this makes the window drop the former panel and
        // colour key ranges and cancels an export dialog still open.
        view->EndAnimation();
    }
    // Leaves an existing entry as it is, so beginning again with the same setup keeps its stores.
    m_viewSetups.emplace(view, setup);
    // The index operator makes an empty list for a new setup, and the window fills that list in
    // place. A second window of the setup gets the list the first one filled.
    view->BeginAnimation(setup, panel, m_setupFrames[setup]);
    return reinterpret_cast<long>(view);
}

bool CEditor3D::CreateAllFrames(long handle) {
    CEditor3DView* view = ViewFromHandle(handle);
    if (!view) return false;
    IAnimationSetup* setup = m_viewSetups[view];
    return view->CreateFrames(m_setupFrames[setup]);
}

bool CEditor3D::RefreshAnimation(long handle, int frame) {
    CEditor3DView* view = ViewFromHandle(handle);
    // The null device makes the window repaint itself instead of drawing into a picture.
    return view && view->RefreshAnimation(frame, nullptr);
}

bool CEditor3D::EndAnimation(long handle) {
    CEditor3DView* view = ViewFromHandle(handle);
    if (!view) return false;
    // The window has to be found first, then unbound while its setup is still in the map; the
    // window's own state is reset last.
    Unbind(m_viewSetups, m_setupFrames, view);
    return view->EndAnimation();
}

void CEditor3D::OnExportAnimation(long handle) {
    if (CEditor3DView* view = ViewFromHandle(handle)) view->OnExportAnimation();
}

// Returns a copy of the list, but the pointers in it still belong to the editor and can be
// released by a later unbinding or removal. An unbound window gives an empty list, and the lookup
// uses find so that asking adds no entry.
std::list<CAnimationFrames*> CEditor3D::GetFramesList(const CEditor3DView* view) const {
    const auto setup = m_viewSetups.find(const_cast<CEditor3DView*>(view));
    if (setup == m_viewSetups.end()) return {};
    const auto stores = m_setupFrames.find(setup->second);
    return stores == m_setupFrames.end() ? std::list<CAnimationFrames*>() : stores->second;
}

void CEditor3D::OnViewDestroyed(CEditor3DView* view) {
    // The window serves as a map key here and is not called, as it is already being destroyed.
    Unbind(m_viewSetups, m_setupFrames, view);
}

// Makes no store for the new drawing; it asks the panel to show its frame again.
void CEditor3D::AddDrawObjToAnimation(CEditor3DView* view, const INamedDrawing3D*) {
    if (view->IsAnimating())
        if (IAnimationPlayPanel* panel = view->GetAnimationPlayPanel()) panel->RefreshFrame();
}

void CEditor3D::RemoveDrawObjFromAnimation(CEditor3DView* view, const IDrawing3D* drawing) {
    if (!view->IsAnimating()) return;
    const auto setup = m_viewSetups.find(view);
    if (setup == m_viewSetups.end()) return;
    const auto stores = m_setupFrames.find(setup->second);
    if (stores == m_setupFrames.end()) return;
    const auto store = FindStore(stores->second, drawing);
    if (store == stores->second.end()) return;
    // Kept before the erase and released after it, so the shared list never holds a released
    // store. The drawing loses its frames in the other windows of the setup too.
    CAnimationFrames* released = *store;
    stores->second.erase(store);
    released->Release();
}

void CEditor3D::RefreshDrawObjInAnimation(CEditor3DView* view, const IDrawing3D* drawing) {
    if (!view->IsAnimating()) return;
    // Frames made from the drawing's former state are dropped before the redraw; until the drawing
    // has a store again, GetCurrentFrame gives null for it.
    RemoveDrawObjFromAnimation(view, drawing);
    if (IAnimationPlayPanel* panel = view->GetAnimationPlayPanel()) panel->RefreshFrame();
}

// ---- The window's animation ----------------------------------------------------------------------------

void CEditor3DView::OnUpdateAnimate(CCmdUI* pCmdUI) {
    DrawingList visible;
    GetVisibleDrawingList(visible);
    // The dialog is not shown here. It is used for its count of drawings that can be chosen, so
    // the menu state and OnAnimate follow the same selection.
    CSelectDrawingDlg dialog(this);
    dialog.SetDrawings(visible);
    pCmdUI->Enable(dialog.GetNumDrawings() > 0 && !IsAnimating());
}

void CEditor3DView::OnAnimate() {
    DrawingList visible;
    GetVisibleDrawingList(visible);
    CSelectDrawingDlg dialog(this);
    dialog.SetDrawings(visible);
    if (dialog.GetNumDrawings() == 0) return;
    // A single candidate is taken without asking; the chooser opens from two on, and leaving it
    // other than by OK starts nothing.
    if (dialog.GetNumDrawings() > 1 && dialog.DoModal() != IDOK) return;
    const INamedDrawing3D* chosen = dialog.GetSelectedDrawing();
    // HasFrames answers with the drawing's setup, or null for a drawing that does not animate.
    IAnimationSetup* animatable = chosen ? chosen->HasFrames() : nullptr;
    CORE_ASSERT_IN(kViewSource, animatable);
    if (!animatable || !m_desItem) return;
    // This passes the request to the instance and binds nothing itself; the window animates once
    // BeginAnimation is called on it.
    m_desItem->StartAnimation(GetEditor3D(), animatable, GetContext());
}

void CEditor3DView::BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel,
                                   std::list<CAnimationFrames*>& stores) {
    m_animationSetup = setup;
    m_playPanel = panel;
    // Starts at the frame the panel already shows, so window and panel agree from the first paint.
    m_currentFrame = panel ? panel->GetFrameIndex() : 0;
    m_colorKeyRanges.clear();
    CEditor3D* editor = GetEditor3D();
    if (!editor) return;
    std::vector<INamedDrawing3D*> drawings;
    editor->GetAllDrawings(drawings);
    // Each animated drawing of the editor gets a store, whichever setup it names itself. Those
    // that already have one in the shared list are passed over, so a second window adds no
    // duplicates.
    for (INamedDrawing3D* drawing : drawings)
        if (drawing && drawing->HasFrames() && FindStore(stores, drawing) == stores.end())
            stores.push_back(new CAnimationFrames(setup, drawing, this));
}

bool CEditor3DView::CreateFrames(std::list<CAnimationFrames*>& framesList) {
    // Stays in force to the end of the method, so the generator runs with this instance's variable
    // values.
    const VariableValuesContext values(InstanceValues(m_desItem));
    m_creatingFrames = true;
    CProgressMonitor progress(GetFactoryDesktop(), i18n::LoadAString(kCreatingFramesText), nullptr, 0);
    // Without a panel there are no frames to ask for, and the record lists below stay empty.
    const int n = m_playPanel ? m_playPanel->GetNumFrames() : 0;
    IDesign* design = m_desItem ? m_desItem->GetDesign() : nullptr;
    auto* generator =
        design ? static_cast<FrameGenerator*>(design->GetService(kFrameGeneratorService)) : nullptr;

    // The records of a store go to the generator once per creation, at most the frames the panel plays.
    CDrawingFramesMap records;
    std::vector<CAnimationFrames*> entered;
    auto enter = [&](CAnimationFrames* store, INamedDrawing3D* drawing) {
        // A drawing listed by two colour keys goes into the group gathered first; a second entry
        // would hand over its records twice.
        if (records.count(drawing)) return false;
        // A store made before is made again: its old frames would be lost under the new ones.
        if (store->m_framesCreated) store->ClearFrames();
        std::vector<CFrame3DData*>& frames = records[drawing];
        // With 5 records in the store and a panel of 3 frames, records 0 to 2 are handed over.
        for (int k = 0; k < std::min(n, store->m_numRecords); ++k)
            frames.push_back(store->GetRecord(k));
        // Marked before the generator has run, so the outer loop skips members that were entered
        // through their key. A failure takes the mark back below.
        store->m_framesCreated = true;
        entered.push_back(store);
        return true;
    };
    std::map<IColorKey*, std::vector<INamedDrawing3D*>> keyGroups; // by the key's pointer value
    std::vector<INamedDrawing3D*> singles;
    for (CAnimationFrames* store : std::list<CAnimationFrames*>(framesList)) {
        // Visibility decides which drawings start the work, not who joins it: a hidden drawing is
        // still made when a visible one shares its key.
        if (store->m_framesCreated || !IsDrawingVisible(store->m_drawing)) continue;
        auto* drawing = dynamic_cast<INamedDrawing3D*>(store->m_drawing);
        CORE_ASSERT_IN(kViewSource, drawing);
        if (!drawing || !drawing->HasFrames()) continue;
        IColorKey* key = GetColorKeyForDrawing(drawing);
        if (!key) {
            if (enter(store, drawing)) singles.push_back(drawing);
            continue;
        }
        // The key's first visible drawing without frames has already gathered the whole group.
        if (keyGroups.count(key)) continue;
        std::vector<INamedDrawing3D*>& group = keyGroups[key];
        std::vector<const IDrawing3D*> members;
        key->GetDrawings(members);
        for (const IDrawing3D* member : members) {
            // Members are not tested for visibility or for frames made before. If one drawing of a
            // key is new, its made companions are made again with it, so the group reaches the
            // generator complete.
            if (!member || !member->HasFrames()) continue;
            const auto it2 = FindStore(framesList, member);
            CORE_ASSERT_IN(kViewSource, it2 != framesList.end());
            if (it2 == framesList.end()) continue;
            auto* named = dynamic_cast<INamedDrawing3D*>((*it2)->m_drawing);
            if (named && enter(*it2, named)) group.push_back(named);
        }
    }
    std::vector<std::vector<INamedDrawing3D*>> groups;
    // A group stays empty when its members were all entered through another key; the generator
    // gets no empty groups.
    for (auto& [key, group] : keyGroups)
        if (!group.empty()) groups.push_back(group);
    for (INamedDrawing3D* single : singles)
        groups.push_back({single});

    // With nothing to make the creation counts as a success, and the ranges and messages are still
    // brought up to date.
    bool made = true;
    if (!groups.empty()) {
        // Stores in use stay while the generator fills them, whatever another window releases meanwhile.
        for (CAnimationFrames* store : entered)
            store->SetInUse(true);
        // A design without a generator service fails like a generator that returns false, and the
        // stores entered above are cleared.
        made = generator && generator->GenerateFrames(m_desItem, m_animationSetup, groups, records, progress);
        // Clearing needs a pass of its own before the stores are let go, because one that was
        // released meanwhile may not outlive SetInUse(false).
        for (CAnimationFrames* store : entered)
            if (!made) {
                // A failed or cancelled creation leaves nothing half made: a retry makes these stores afresh.
                store->ClearFrames();
                store->m_framesCreated = false;
            }
        for (CAnimationFrames* store : entered)
            store->SetInUse(false); // a store released meanwhile goes now
    }
    if (!made) {
        m_creatingFrames = false;
        return false;
    }
    // Needs the filled records, so it follows the generator; after a failure the former ranges
    // stay.
    ComputeColorKeyMinMax(framesList);
    m_creatingFrames = false;
    VantrelCommandContext context(m_desItem ? m_desItem->GetProject() : nullptr, nullptr,
                                  m_desItem ? m_desItem->GetDesignEditorInstance() : nullptr, AString());
    if (IDesktop* desktop = GetFactoryDesktop())
        if (MessageService* messages = desktop->GetMessageService()) messages->UpdateMessages(&context);
    return true;
}

bool CEditor3DView::RefreshAnimation(int frame, IDraw3DDevice* device) {
    const VariableValuesContext values(InstanceValues(m_desItem));
    m_currentFrame = frame;
    if (device) {
        DrawBackground(device->GetDrawFun());
        RefreshTo(device);
    } else if (m_hWnd) {
        InvalidateRect(nullptr, FALSE);
        // Paints at once rather than at the next idle moment, so the paint happens while the
        // variable values above are still current.
        UpdateWindow();
    }
    return true;
}

// Null means there is nothing to draw for this drawing: it has no store in the window's setup, or
// no record for the current frame.
IFrame3D* CEditor3DView::GetCurrentFrame(const IDrawing3D* drawing) const {
    const std::list<CAnimationFrames*> stores = GetFramesList();
    const auto store = FindStore(stores, drawing);
    if (store == stores.end()) return nullptr;
    const CFrame3DData* record = (*store)->GetRecord(m_currentFrame);
    return record ? record->m_frame : nullptr;
}

void CEditor3DView::UpdateBoundingBox(double min[3], double max[3]) {
    BasicDocBased3DView::UpdateBoundingBox(min, max);
    if (!IsAnimating()) return;
    // The box is the union over the played frames of the visible drawings, not just the one shown,
    // so it does not change while the animation plays. Boxes reaching to 2, 3 and 5 on an axis
    // give 5.
    const int n = m_playPanel->GetNumFrames();
    for (const CAnimationFrames* store : GetFramesList()) {
        if (!IsDrawingVisible(store->m_drawing)) continue;
        for (int k = 0; k < std::min(n, store->m_numRecords); ++k) {
            const CFrame3DData* record = store->GetRecord(k);
            for (int axis = 0; axis < 3; ++axis) {
                if (record->m_boxMin[axis] < min[axis]) min[axis] = record->m_boxMin[axis];
                if (record->m_boxMax[axis] > max[axis]) max[axis] = record->m_boxMax[axis];
            }
        }
    }
}

bool CEditor3DView::EndAnimation() {
    // Ends the modal loop in OnSaveAnimation as if Cancel had been pressed, so that method returns
    // before it asks the panel for a rate.
    if (m_exportDialog && m_exportDialog->m_hWnd) m_exportDialog->EndDialog(IDCANCEL);
    m_animationSetup = nullptr;
    m_playPanel = nullptr;
    m_currentFrame = 0;
    m_creatingFrames = false;
    m_colorKeyRanges.clear();
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
    return true;
}

void CEditor3DView::ComputeColorKeyMinMax(const std::list<CAnimationFrames*>& stores) {
    const int n = m_playPanel ? m_playPanel->GetNumFrames() : 0;
    std::list<IColorKey*> keys;
    GetAllColorKeys(keys);
    for (IColorKey* key : keys) {
        // Starts as an inverted range: the first record replaces both ends, and if none is found
        // the minimum stays above the maximum. Records of 1 to 4 and 2 to 9 give 1 to 9.
        double minimum = DBL_MAX, maximum = -DBL_MAX;
        std::vector<const IDrawing3D*> drawings;
        key->GetDrawings(drawings);
        for (const IDrawing3D* drawing : drawings) {
            const auto store = FindStore(stores, drawing);
            if (store == stores.end()) continue;
            for (int k = 0; k < std::min(n, (*store)->m_numRecords); ++k) {
                const CFrame3DData* record = (*store)->GetRecord(k);
                if (record->m_valueMin < minimum) minimum = record->m_valueMin;
                if (record->m_valueMax > maximum) maximum = record->m_valueMax;
            }
        }
        // A key without frame data gets no range: it keeps the levels it makes itself.
        if (minimum <= maximum)
            m_colorKeyRanges[key] = {minimum, maximum};
        else
            m_colorKeyRanges.erase(key);
    }
}

bool CEditor3DView::OnSaveAnimation(const LongFileName& file, int type) {
    CORE_ASSERT_IN(kViewSource, type == FileExtension::k_GIFFile ||
                                    type == FileExtension::k_AnimatedGIFFile ||
                                    type == FileExtension::k_AVIFile);
    const bool gif = type == FileExtension::k_GIFFile || type == FileExtension::k_AnimatedGIFFile;
    CExportAnimation dialog(gif, nullptr);
    // Lets EndAnimation reach the dialog while it is open. The dialog lives on this stack frame,
    // so the pointer is cleared as soon as DoModal returns.
    m_exportDialog = &dialog;
    const INT_PTR answer = dialog.DoModal();
    m_exportDialog = nullptr;
    // The panel is tested again because the animation can end while the dialog waits for its
    // answer.
    if (answer != IDOK || !m_playPanel) return false;
    const double rate = m_playPanel->GetFrameRate();
    CRendBuf3DDevice device(this);
    InitializeDeviceAttributesFromScreen(device.GetDrawFun());
    // Writing the file steps the window's own frame index through the animation, so the index
    // shown before is kept and put back whether or not the writing succeeds.
    const int savedFrame = m_currentFrame;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const bool written = WriteAnimationFile(
        device, AString(file.GetPath()), AnimationExportOptions::From(dialog), rate,
        [&] { return m_playPanel ? m_playPanel->GetNumFrames() : 0; },
        [&](int frame) {
            m_currentFrame = frame;
            // Passing the device draws background and scene into the off-screen picture; the
            // window on screen is not repainted.
            RefreshAnimation(frame, &device);
        });
    m_currentFrame = savedFrame;
    SetCursor(previous);
    return written;
}
