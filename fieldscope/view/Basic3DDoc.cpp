/*
 * Turns menu commands into visibility changes in the document's views, and carries background and
 * lights to and from a named block of the project. Both go through the document's virtual getters
 * and setters, which by default work on one shared attribute object. A selection command gathers
 * the drawings it concerns, then SetVisibility applies them to the active 3D view or to every 3D
 * view and refreshes all of them. Write and Read must agree on item names, on colours packed into
 * one word and on the order of values inside a light's vector. View direction and projection take
 * another path: each change is saved to the registry store at once.
 */
#include "fieldscope/view/Basic3DDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"

IMPLEMENT_DYNAMIC(Basic3DDoc, CDocument)

BEGIN_MESSAGE_MAP(Basic3DDoc, CDocument)
ON_COMMAND(41071, OnHideSelectionAllViews)
ON_COMMAND(41072, OnHideSelectionActiveView)
ON_COMMAND(41082, OnShowSelectionActiveView)
ON_COMMAND(41083, OnShowSelectionAllViews)
ON_COMMAND(41073, OnShowAllAllViews)
ON_COMMAND(41074, OnShowAllActiveView)
ON_UPDATE_COMMAND_UI(41071, OnUpdateSelectionBasedHideItems)
ON_UPDATE_COMMAND_UI(41072, OnUpdateSelectionBasedHideItems)
ON_UPDATE_COMMAND_UI(41082, OnUpdateSelectionBasedShowItems)
ON_UPDATE_COMMAND_UI(41083, OnUpdateSelectionBasedShowItems)
END_MESSAGE_MAP()

namespace {

using BoolManip = io::CNamed_value_manip<bool>;
using ULongManip = io::CNamed_value_manip<unsigned long>;
using ShortManip = io::CNamed_value_manip<short>;

// Index 0 gives "Light0". Write and Read both build their names here, so a change would leave the
// lights of stored projects unfound.
AString LightName(int index) {
    wchar_t name[32];
    std::swprintf(name, 32, L"Light%d", index);
    return AString(name);
}

} // namespace

Basic3DDoc::Basic3DDoc() : m_attribs(CFieldscopeDefaults::GetDefaultRegistryPath()) {
    // The editor that made the document deletes it, not the closing of its last window.
    m_bAutoDelete = false;
}

Basic3DDoc::~Basic3DDoc() = default;

// Without a desktop of the caller's, the attributes work on the factory desktop.
void Basic3DDoc::Initialize(IDesktop* desktop) {
    m_attribs.Initialize(desktop ? desktop : GetFactoryDesktop());
}

void Basic3DDoc::CloseAllWindows() {
    // Destroying a frame takes its views (and so this document's view list) with it: collect the frames
    // first and destroy each one once.
    std::vector<CFrameWnd*> frames;
    for (auto it = view_begin(); it != view_end(); ++it) {
        CFrameWnd* frame = (*it)->GetParentFrame();
        // A frame holding several views comes up once per view, so it is added only the first
        // time; a view without a parent frame is skipped.
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
    }
    for (CFrameWnd* frame : frames)
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
}

// The background is not erased beforehand (FALSE). With update set each view repaints before the
// call returns; otherwise it waits for its next paint message.
void Basic3DDoc::InvalidateAllViews(const CRect& rect, bool update) {
    for (auto it = view_begin(); it != view_end(); ++it) {
        (*it)->InvalidateRect(&rect, FALSE);
        if (update) (*it)->UpdateWindow();
    }
}

void Basic3DDoc::InvalidateAllViews(bool update) {
    for (auto it = view_begin(); it != view_end(); ++it) {
        (*it)->InvalidateRect(nullptr, FALSE);
        if (update) (*it)->UpdateWindow();
    }
}

unsigned long Basic3DDoc::PackColor(const float rgb[3]) {
    unsigned long packed = 0;
    for (int i = 0; i < 3; ++i) {
        // Truncated toward zero; a value outside 0 ... 1 keeps only its low byte, as the stored form does.
        const double scaled = double(rgb[i]) * 255.0;
        // Converting NaN, an infinity or a value too large for long is undefined, so these become
        // 0 first. A finite value such as -1 passes: it scales to -255, whose low byte is 1.
        const long whole = std::isfinite(scaled) && std::fabs(scaled) < 1e9 ? long(scaled) : 0;
        // Red goes to bits 0-7, green to 8-15, blue to 16-23: (1, 0, 0.5) gives 255, 0 and 127,
        // packed as 0x7F00FF.
        packed |= (static_cast<unsigned long>(whole) & 0xFFul) << (8 * i);
    }
    return packed;
}

void Basic3DDoc::UnpackColor(unsigned long packed, float rgb[3]) {
    for (int i = 0; i < 3; ++i)
        rgb[i] = float((packed >> (8 * i)) & 0xFFul) / 255.0f;
}

bool Basic3DDoc::Write(io::CBlock& parent) const {
    io::CBlock block{AString(kPreferencesBlock)};
    float first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    const bool plain = IsPlainBackground();
    // Stays 0 for a plain background, so the second colour item is written either way and the
    // block keeps the same leading items.
    unsigned long secondWord = 0;
    if (plain) {
        GetPlainBakColor(first);
    } else {
        GetGradientBakColor(first, second);
        secondWord = PackColor(second);
    }
    float ambient[3] = {0, 0, 0};
    GetAmbientLight(ambient);
    block << BoolManip(AString(L"Plane Background"), plain)
          << ULongManip(AString(L"BackgroundColor1"), PackColor(first))
          << ULongManip(AString(L"BackgroundColor2"), secondWord)
          << BoolManip(AString(L"Need Lights"), GetNeedLights())
          << ULongManip(AString(L"Ambient Light"), PackColor(ambient))
          << ShortManip(AString(L"Num Lights"), GetNumDistantLights());
    for (short i = 0; i < GetNumDistantLights(); ++i) {
        float color[3] = {0, 0, 0}, position[3] = {0, 0, 0};
        GetDistantLight(i, color, position);
        io::CBlock_vec light(LightName(i));
        // Read extracts in this same order: colour word, x, y, z. Positions go out as doubles,
        // which hold every float exactly, while colours are cut to bytes.
        light << PackColor(color) << double(position[0]) << double(position[1]) << double(position[2]);
        block << light;
    }
    parent << block;
    return true;
}

io::ReadError Basic3DDoc::Read(const io::CBlock& parent) {
    io::CBlock block{AString(kPreferencesBlock)};
    parent >> block;
    // The status of the parent tells whether the block was found. Leaving here, before any setter
    // has run, keeps the document unchanged.
    if (!parent.GetStatus()) return io::eReadNotFound;

    // Each working value starts from what the document holds now, so a missing or wrong-typed item keeps
    // the document's own value rather than borrowing a neighbour's.
    float first[3], second[3];
    bool plain = IsPlainBackground();
    if (plain) {
        GetPlainBakColor(first);
        // A plain document has no second colour to start from, so a gradient block lacking that
        // item gets black.
        second[0] = second[1] = second[2] = 0;
    } else {
        GetGradientBakColor(first, second);
    }
    unsigned long firstWord = PackColor(first), secondWord = PackColor(second);
    block >> BoolManip(AString(L"Plane Background"), &plain);
    block >> ULongManip(AString(L"BackgroundColor1"), &firstWord);
    block >> ULongManip(AString(L"BackgroundColor2"), &secondWord);
    UnpackColor(firstWord, first);
    UnpackColor(secondWord, second);
    // The kind read from the block decides which setter runs; for a plain background the second
    // colour is dropped.
    if (plain)
        SetPlainBakColor(first);
    else
        SetGradientBakColor(first, second);

    bool needLights = GetNeedLights();
    block >> BoolManip(AString(L"Need Lights"), &needLights);
    SetNeedLights(needLights);

    float ambient[3];
    GetAmbientLight(ambient);
    unsigned long ambientWord = PackColor(ambient);
    block >> ULongManip(AString(L"Ambient Light"), &ambientWord);
    UnpackColor(ambientWord, ambient);
    SetAmbientLight(ambient);

    short count = GetNumDistantLights();
    block >> ShortManip(AString(L"Num Lights"), &count);
    // A count outside the accepted range leaves the document's own count standing, which is why
    // the loop asks for the count again instead of using the local one.
    SetNumDistantLights(count);
    // The attributes bound the count (0 ... 8); the loop runs to what they accepted.
    for (short i = 0; i < GetNumDistantLights(); ++i) {
        io::CBlock_vec light(LightName(i));
        block >> light;
        if (!block.GetStatus()) continue; // a light without its vector keeps what it has
        float color[3], position[3];
        GetDistantLight(i, color, position);
        unsigned long colorWord = PackColor(color);
        double xyz[3] = {position[0], position[1], position[2]};
        light >> colorWord >> xyz[0] >> xyz[1] >> xyz[2];
        // A vector that is short or wrong-typed may already have changed some of the locals, so
        // nothing is applied unless all four values were read.
        if (!light.GetStatus()) continue;
        UnpackColor(colorWord, color);
        for (int k = 0; k < 3; ++k)
            position[k] = float(xyz[k]);
        SetDistantLight(i, color, position);
    }
    return io::eReadOK;
}

void Basic3DDoc::SetViewDirection(const float* xyz) {
    m_attribs.SetViewDirection(xyz);
    m_attribs.SaveToRegistry();
}

void Basic3DDoc::SetProjectionTypeToOrtho() {
    m_attribs.SetProjectionTypeToOrtho();
    m_attribs.SaveToRegistry();
}

void Basic3DDoc::SetProjectionTypeToPerspective(float distance) {
    m_attribs.SetProjectionTypeToPerspective(distance);
    m_attribs.SaveToRegistry();
}

// A derived document can override this to name the 3D view that belongs to another kind of view;
// GetActive3DView asks it only when the active view is not itself a 3D view.
BasicDocBased3DView* Basic3DDoc::Get3DViewFromActiveView(CView* view) const {
    return dynamic_cast<BasicDocBased3DView*>(view);
}

BasicDocBased3DView* Basic3DDoc::GetActive3DView() {
    // Makes the application's module state current until the function returns, so the main window
    // is looked up there and not in the state of the calling module.
    AFX_MANAGE_STATE(AfxGetAppModuleState());
    CWnd* main = AfxGetMainWnd();
    auto* mainFrame = dynamic_cast<CFrameWnd*>(main);
    if (!mainFrame) return nullptr;
    CFrameWnd* active = mainFrame->GetActiveFrame();
    CView* view = active ? active->GetActiveView() : nullptr;
    if (!view) return nullptr;
    BasicDocBased3DView* view3D = dynamic_cast<BasicDocBased3DView*>(view);
    if (!view3D) view3D = Get3DViewFromActiveView(view);
    if (!view3D) return nullptr;
    // The active view may belong to another document, so it counts only when it is in this
    // document's view list.
    for (auto it = view_begin(); it != view_end(); ++it)
        if (*it == view3D) return view3D;
    return nullptr;
}

void Basic3DDoc::RefreshAllViews() {
    for (auto it = view_begin(); it != view_end(); ++it)
        if (auto* view = dynamic_cast<BasicDocBased3DView*>(*it)) view->RefreshView();
}

void Basic3DDoc::SetVisibility(bool show, bool allViews,
                               const std::vector<const INamedDrawing3D*>& drawings) {
    if (allViews) {
        // The view list is walked to its end before any view is changed, so ShowDrawing and
        // HideDrawing never run inside the iteration.
        std::vector<BasicDocBased3DView*> views;
        for (auto it = view_begin(); it != view_end(); ++it)
            if (auto* view = dynamic_cast<BasicDocBased3DView*>(*it)) views.push_back(view);
        for (BasicDocBased3DView* view : views) {
            if (show)
                view->ShowDrawing(drawings);
            else
                view->HideDrawing(drawings);
        }
        if (!views.empty()) RefreshAllViews();
        return;
    }
    BasicDocBased3DView* view = GetActive3DView();
    if (!view) return;
    if (show)
        view->ShowDrawing(drawings);
    else
        view->HideDrawing(drawings);
    // Every 3D view is refreshed, even though only the active one had its drawings changed.
    RefreshAllViews();
}

// Only adds: drawings not shown by default are left as they are in each view, not hidden.
void Basic3DDoc::ShowAll(bool allViews) {
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    std::vector<const INamedDrawing3D*> shown;
    for (INamedDrawing3D* drawing : all)
        if (drawing && drawing->IsShownByDefault()) shown.push_back(drawing);
    SetVisibility(true, allViews, shown);
}

void Basic3DDoc::SetSelectedVisibility(bool show, bool allViews) {
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    // Needed for the all-views commands too: without an active 3D view nothing is hidden and the
    // selection stays.
    if (!GetActive3DView()) return;
    std::vector<const INamedDrawing3D*> selected;
    for (INamedDrawing3D* drawing : all)
        if (drawing && drawing->IsSelected() && drawing->CanChangeVisibility()) selected.push_back(drawing);
    // Must follow the gathering above, because afterwards no drawing would answer as selected.
    if (!show) DeselectAll();
    SetVisibility(show, allViews, selected);
}

void Basic3DDoc::OnUpdateSelectionBasedHideItems(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsAnythingHideableSelected() ? TRUE : FALSE);
}

void Basic3DDoc::OnUpdateSelectionBasedShowItems(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsAnythingSelected() ? TRUE : FALSE);
}
