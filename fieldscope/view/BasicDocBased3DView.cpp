#include "fieldscope/view/BasicDocBased3DView.h"

#include <algorithm>
#include <cmath>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Basic3DDoc.h"
#include "platform/talmek/WindowTitle.h"
#include "platform/zorvik/Assert.h"

IMPLEMENT_DYNAMIC(BasicDocBased3DView, CFieldscope)

BEGIN_MESSAGE_MAP(BasicDocBased3DView, CFieldscope)
ON_COMMAND(41015, OnViewFitallAllviews)
ON_COMMAND(41076, OnViewFitSelectionActiveView)
ON_COMMAND(41075, OnViewFitSelectionAllViews)
ON_COMMAND(41019, OnInsertText)
ON_COMMAND(41020, OnInsertImage)
ON_COMMAND(41017, OnViewUndoviewchange)
END_MESSAGE_MAP()

namespace {
const CFieldscopeAttribs& Defaults() {
    return CFieldscopeDefaults::GetDefaults().Attribs();
}
constexpr unsigned kNormalDragMode = 41000;
} // namespace

BasicDocBased3DView::~BasicDocBased3DView() = default;

Basic3DDoc* BasicDocBased3DView::Get3DDocument() const {
    return dynamic_cast<Basic3DDoc*>(GetDocument());
}

void BasicDocBased3DView::RefreshAllViews() {
    if (Basic3DDoc* doc = Get3DDocument()) doc->RefreshAllViews();
}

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

void BasicDocBased3DView::ShowDrawing(const INamedDrawing3D* drawing) {
    if (!drawing || IsDisplayed(drawing)) return;
    AddDrawObject(drawing, true);
    OnVisibilityUpdate(drawing, true);
    RefreshView();
}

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

void BasicDocBased3DView::OnInitialUpdate() {
    CDocument* doc = GetDocument();
    CORE_ASSERT(doc);
    Basic3DDoc* doc3D = Get3DDocument();
    CORE_ASSERT(doc3D);
    CView* reference = nullptr;
    if (doc3D) {
        reference = doc3D->GetReferenceView();
        doc3D->SetReferenceView(nullptr);
    }
    Initialize(reference);
    m_pContext.reset(CreateContext());
    CFieldscope::OnInitialUpdate();
}

void BasicDocBased3DView::OnDraw(CDC* pDC) {
    // A paint that the drawing itself provokes (a message box, a nested update) must not start another.
    if (m_inRefresh) return;
    m_inRefresh = true;
    CFieldscope::OnDraw(pDC);
    m_inRefresh = false;
}

void BasicDocBased3DView::OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated,
                                                CVantrelView* pDeactivated) {
    if (bActivate) RefreshModelessDialogs();
    CFieldscope::OnActivateVantrelView(bActivate, pActivated, pDeactivated);
}

bool BasicDocBased3DView::GetStereoMode() const {
    return CFieldscopeDefaults::GetDefaults().GetStereoMode();
}

bool BasicDocBased3DView::IsDrawingVisible(const IDrawing3D* drawing) const {
    if (IsDisplayed(drawing)) return true;
    auto* named = dynamic_cast<const INamedDrawing3D*>(drawing);
    return named && named->IsSelected() && Defaults().GetIsSelectionVisible();
}

void BasicDocBased3DView::GetVisibleDrawingList(DrawingList& drawings) const {
    CFieldscope::GetVisibleDrawingList(drawings);
    if (!Defaults().GetIsSelectionVisible()) return;
    // The selection stays in sight in every view it applies to, whatever the visibility settings say.
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    for (INamedDrawing3D* drawing : all) {
        if (!drawing || !drawing->IsSelected() || IsDisplayed(drawing)) continue;
        if (IsAnimating() || drawing->IsInContext(m_pContext.get())) drawings.push_back(drawing);
    }
}

unsigned BasicDocBased3DView::GetDragMode() const {
    const Basic3DDoc* doc = Get3DDocument();
    const unsigned mode = doc ? doc->GetDragMode() : 0;
    return mode == 0 ? kNormalDragMode : mode;
}

void BasicDocBased3DView::SetDragMode(unsigned mode) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetDragMode(mode);
}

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

void BasicDocBased3DView::SetProjectionTypeToOrtho() {
    SetVKIProjectionTypeToOrtho();
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetProjectionTypeToOrtho();
}

void BasicDocBased3DView::SetProjectionTypeToPerspective(float distance) {
    SetVKIProjectionTypeToPerspective(distance);
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetProjectionTypeToPerspective(distance);
}

void BasicDocBased3DView::SetViewDirection(float direction[3]) {
    const double length =
        std::sqrt(double(direction[0]) * direction[0] + double(direction[1]) * direction[1] +
                  double(direction[2]) * direction[2]);
    const bool longEnough = std::isfinite(length) && length > 1.0e-15 * GetBoundingBoxDiag() && length > 0;
    CORE_ASSERT_IN("BasicDocBased3DView.cpp", longEnough);
    // Dividing by a vanishing length would send the camera and the store non-finite values.
    if (!longEnough) return;
    for (int i = 0; i < 3; ++i)
        direction[i] = float(direction[i] / length);
    InitializeViewDirection(direction, GetDrawFun());
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetViewDirection(direction);
}

void BasicDocBased3DView::SetNeedLights(bool on) {
    if (Basic3DDoc* doc = Get3DDocument()) doc->SetNeedLights(on);
    TurnOnOffScreenLights(GetScreenDevice() ? GetScreenDevice()->GetDrawFun() : nullptr);
}

void BasicDocBased3DView::RefreshView() {
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
    Basic3DDoc* doc = Get3DDocument();
    if (doc && doc->GetActive3DView() == this) RefreshModelessDialogs();
}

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
