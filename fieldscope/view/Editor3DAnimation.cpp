// The animation side of the editor and its windows: the host's animation display on the editor, and the
// binding, frames and export of an animating window. Until frame stores are made, a window plays its
// drawings as they are: binding and ending work, no frames are made and no store is kept.
#include <algorithm>

#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DView.h"

// ---- The editor's animation display

long CEditor3D::BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel, long handle) {
    CEditor3DView* view = handle ? ViewFromHandle(handle) : ActiveEditorView();
    if (!view) return 0;
    m_viewSetups.emplace(view, setup);
    std::list<CAnimationFrames*>& stores = m_setupFrames[m_viewSetups[view]];
    view->BeginAnimation(setup, panel, stores);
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
    return view && view->RefreshAnimation(frame, nullptr);
}

bool CEditor3D::EndAnimation(long handle) {
    CEditor3DView* view = ViewFromHandle(handle);
    if (!view) return false;
    auto it = m_viewSetups.find(view);
    if (it != m_viewSetups.end()) {
        IAnimationSetup* setup = it->second;
        m_viewSetups.erase(it);
        const bool stillDriven = std::any_of(m_viewSetups.begin(), m_viewSetups.end(),
                                             [&](const auto& entry) { return entry.second == setup; });
        if (!stillDriven) m_setupFrames.erase(setup);
    }
    return view->EndAnimation();
}

void CEditor3D::OnExportAnimation(long handle) {
    if (CEditor3DView* view = ViewFromHandle(handle)) view->OnExportAnimation();
}

std::list<CAnimationFrames*> CEditor3D::GetFramesList(const CEditor3DView* view) const {
    auto setup = m_viewSetups.find(const_cast<CEditor3DView*>(view));
    if (setup == m_viewSetups.end()) return {};
    auto stores = m_setupFrames.find(setup->second);
    return stores == m_setupFrames.end() ? std::list<CAnimationFrames*>() : stores->second;
}

void CEditor3D::OnViewDestroyed(CEditor3DView* view) {
    auto it = m_viewSetups.find(view);
    if (it == m_viewSetups.end()) return;
    IAnimationSetup* setup = it->second;
    m_viewSetups.erase(it);
    const bool stillDriven = std::any_of(m_viewSetups.begin(), m_viewSetups.end(),
                                         [&](const auto& entry) { return entry.second == setup; });
    if (!stillDriven) m_setupFrames.erase(setup);
}

void CEditor3D::AddDrawObjToAnimation(CEditor3DView* view, const INamedDrawing3D*) {
    if (view->IsAnimating())
        if (IAnimationPlayPanel* panel = view->GetAnimationPlayPanel()) panel->RefreshFrame();
}

void CEditor3D::RemoveDrawObjFromAnimation(CEditor3DView*, const IDrawing3D*) {}

void CEditor3D::RefreshDrawObjInAnimation(CEditor3DView* view, const IDrawing3D* drawing) {
    if (!view->IsAnimating()) return;
    RemoveDrawObjFromAnimation(view, drawing);
    if (IAnimationPlayPanel* panel = view->GetAnimationPlayPanel()) panel->RefreshFrame();
}

// ---- The window's animation

void CEditor3DView::BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel,
                                   std::list<CAnimationFrames*>&) {
    m_animationSetup = setup;
    m_playPanel = panel;
    m_currentFrame = panel ? panel->GetFrameIndex() : 0;
    m_colorKeyRanges.clear();
}

bool CEditor3DView::CreateFrames(std::list<CAnimationFrames*>& stores) {
    m_creatingFrames = true;
    ComputeColorKeyMinMax(stores);
    m_creatingFrames = false;
    return true;
}

bool CEditor3DView::RefreshAnimation(int frame, IDraw3DDevice* device) {
    m_currentFrame = frame;
    if (device) return RefreshTo(device);
    if (m_hWnd) {
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
    return true;
}

bool CEditor3DView::EndAnimation() {
    m_animationSetup = nullptr;
    m_playPanel = nullptr;
    m_currentFrame = 0;
    m_creatingFrames = false;
    m_colorKeyRanges.clear();
    if (m_hWnd) InvalidateRect(nullptr, FALSE);
    return true;
}

IFrame3D* CEditor3DView::GetCurrentFrame(const IDrawing3D*) const {
    return nullptr;
}

void CEditor3DView::UpdateBoundingBox(double min[3], double max[3]) {
    BasicDocBased3DView::UpdateBoundingBox(min, max);
}

void CEditor3DView::ComputeColorKeyMinMax(const std::list<CAnimationFrames*>&) {}

void CEditor3DView::OnSaveAnimation(const LongFileName&, int) {}

void CEditor3DView::OnAnimate() {}

void CEditor3DView::OnUpdateAnimate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}
