// The lighting dialog: the snapshot of a view's lighting, the template, the slider arithmetic and the
// handlers of its grid, buttons, sliders and colour button.
#include "fieldscope/view/LightsDlg.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/ViewDialogSupport.h"
#include "platform/mfc/Afx.h"
#include "platform/talmek/I18n.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Assert.h"

namespace {

constexpr const char* kSource = "LightsDlg.cpp";
// White is the colour of a newly added row, of a row whose cell gives no colour, and of the
// lantern's contrast when there are no lights.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kVectorColumnColor = RGB(220, 230, 255);
constexpr COLORREF kAngleColumnColor = RGB(255, 230, 220);

void Floats(COLORREF colour, float rgb[3]) {
    core_vki::COLORREFToVkiColor(colour, rgb);
}

CString Text(int id) {
    return i18n::CStr(i18n::LoadAString(id));
}

// A cell's text as a number; false for anything else.
bool ReadNumber(const AString& text, double& value) {
    // wcstod skips leading blanks, and the loop below skips trailing spaces, so " 0.5 " reads as
    // 0.5. Empty text leaves end at start and fails, "1.5x" stops at the x and fails, and "inf",
    // "nan" or an overflowing number parses but is turned down by isfinite. The output is written
    // even on failure, so callers must look at the result first.
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    value = std::wcstod(start, &end);
    if (end == start) return false;
    while (*end == L' ')
        ++end;
    return *end == L'\0' && std::isfinite(value);
}

DLGTEMPLATE MakeTemplate() {
    DialogTemplateBuilder t("Lighting Properties", 354, 226, 9);
    const DWORD visible = WS_VISIBLE;
    const DWORD button = visible | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD label = visible | SS_LEFT;
    const DWORD slider = visible | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
    const WORD none = 0xFFFF;
    // The order of the Add calls is also the tab order of the controls.
    t.Add("BUTTON", "Do not use lighting", IDC_LIGHTS_NO_LIGHTING, 14, 8, 100, 10,
          visible | WS_TABSTOP | BS_AUTOCHECKBOX);
    t.Add(CColorPickerBtn::kClassName, "", IDC_LIGHTS_AMBIENT, 150, 29, 40, 14, visible | WS_TABSTOP);
    t.Add(CVantrelGrid::kClassName, "", IDC_LIGHTS_GRID, 14, 66, 268, 82, visible | WS_TABSTOP | WS_BORDER);
    t.Add("BUTTON", "&Add", IDC_LIGHTS_ADD, 290, 66, 50, 14, button);
    t.Add("BUTTON", "&Clone", IDC_LIGHTS_CLONE, 290, 84, 50, 14, button);
    t.Add("BUTTON", "&Remove", IDC_LIGHTS_REMOVE, 290, 102, 50, 14, button);
    // WS_GROUP here opens the radio group and the one on the X slider closes it, which is how the
    // two auto radio buttons clear each other and nothing else.
    t.Add("BUTTON", "Spherical", IDC_LIGHTS_SPHERICAL, 14, 170, 50, 10,
          visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Cartesian", IDC_LIGHTS_CARTESIAN, 14, 184, 50, 10, visible | BS_AUTORADIOBUTTON);
    t.Add("STATIC", "X", IDC_LIGHTS_LABEL_X, 72, 176, 12, 10, label);
    t.Add(TRACKBAR_CLASS, "", IDC_LIGHTS_SLIDER_X, 84, 173, 80, 15, slider | WS_GROUP);
    t.Add("STATIC", "Y", IDC_LIGHTS_LABEL_Y, 168, 176, 12, 10, label);
    t.Add(TRACKBAR_CLASS, "", IDC_LIGHTS_SLIDER_Y, 180, 173, 80, 15, slider);
    t.Add("STATIC", "Z", IDC_LIGHTS_LABEL_Z, 264, 176, 12, 10, label);
    t.Add(TRACKBAR_CLASS, "", IDC_LIGHTS_SLIDER_Z, 276, 173, 66, 15, slider);
    t.Add("BUTTON", "&Save as default", IDC_LIGHTS_SAVE_DEFAULT, 7, 205, 70, 14, button | WS_GROUP);
    t.Add("BUTTON", "&Reset", IDC_LIGHTS_RESET, 81, 205, 50, 14, button);
    t.Add("BUTTON", "&OK", IDOK, 243, 205, 50, 14, button | BS_DEFPUSHBUTTON);
    t.Add("BUTTON", "&Cancel", IDCANCEL, 297, 205, 50, 14, button);
    // The frames come last, under the controls they hold, so that clicks reach those.
    t.Add("BUTTON", "Ambient Light Properties", none, 7, 20, 340, 30, visible | BS_GROUPBOX);
    t.Add("BUTTON", "Distant Lights Vector", none, 7, 55, 340, 100, visible | BS_GROUPBOX);
    t.Add("BUTTON", "Orient Selected Point Light Dynamically", none, 7, 159, 340, 40, visible | BS_GROUPBOX);
    return t.Template();
}

} // namespace

// ---- The snapshot ----------------------------------------------------------------------------------------

LightingSnapshot::LightingSnapshot(const CFieldscope& view) {
    // Copies the view's lighting by value, so later changes to the view do not reach the snapshot.
    m_useLighting = view.GetNeedLights();
    float ambient[3];
    view.GetAmbientLight(ambient);
    m_ambient = core_vki::VkiColorToCOLORREF(ambient);
    // The floats are kept beside the packed colour because a COLORREF has 8 bits per channel: 0.5
    // would be 127.5 of 255 and cannot survive the trip through it.
    std::copy(ambient, ambient + 3, m_ambientRgb);
    // A count from a settings store is outside input: no more lights than the record holds.
    m_numLights = std::clamp<int>(view.GetNumDistantLights(), 0, kMaxLights);
    for (int i = 0; i < m_numLights; ++i) {
        float colour[3], position[3];
        view.GetDistantLight(static_cast<short>(i), colour, position);
        m_directions[i].SetDirection(position);
        m_colours[i] = core_vki::VkiColorToCOLORREF(colour);
        std::copy(colour, colour + 3, m_colourRgb[i]);
    }
}

void LightingSnapshot::AmbientRgb(float rgb[3]) const {
    ExactColour(m_ambient, m_ambientRgb, rgb);
}

void LightingSnapshot::ColourRgb(int light, float rgb[3]) const {
    ExactColour(m_colours[light], m_colourRgb[light], rgb);
}

void LightingSnapshot::KeepExactValuesOf(const LightingSnapshot& source) {
    // The dialog's controls hold packed colours and texts, so a snapshot read from them has lost
    // precision. Where the packed ambient colour still equals the source's, the user has not
    // visibly changed it and the source's floats are taken back.
    if (m_ambient == source.m_ambient) std::copy(source.m_ambientRgb, source.m_ambientRgb + 3, m_ambientRgb);
    // Lights are paired by index up to the shorter of the two lists. Colour and direction are
    // judged separately, so an edit to one leaves the other exact.
    for (int i = 0; i < std::min(m_numLights, source.m_numLights); ++i) {
        if (m_colours[i] == source.m_colours[i])
            std::copy(source.m_colourRgb[i], source.m_colourRgb[i] + 3, m_colourRgb[i]);
        // A direction read back from the grid's texts is the source's when the texts are the same.
        const VkiPosition& a = m_directions[i];
        const VkiPosition& b = source.m_directions[i];
        if (a.GetXText() == b.GetXText() && a.GetYText() == b.GetYText() && a.GetZText() == b.GetZText())
            m_directions[i] = b;
    }
}

void LightingSnapshot::ApplyToView(CFieldscope* view) const {
    if (!view) return;
    // With lighting off only this flag is written: the view keeps its own ambient colour and
    // distant lights, and the snapshot's values for them are not sent.
    view->SetNeedLights(m_useLighting);
    if (m_useLighting) {
        float ambient[3];
        AmbientRgb(ambient);
        view->SetAmbientLight(ambient);
        view->SetNumDistantLights(static_cast<short>(m_numLights));
        for (int i = 0; i < m_numLights; ++i) {
            float colour[3], direction[3];
            ColourRgb(i, colour);
            m_directions[i].GetDirection(direction);
            view->SetDistantLight(static_cast<short>(i), colour, direction);
        }
    }
    // The view itself takes the lights in any document; an editor document's views all follow.
    view->UpdateLightingModel(nullptr);
    InvalidateEditorDocumentViews(view, true);
    if (view->m_hWnd && ::IsWindow(view->m_hWnd)) {
        view->InvalidateRect(nullptr, TRUE);
        view->UpdateWindow();
    }
}

void LightingSnapshot::SaveAsDefaults() const {
    CFieldscopeDefaults& defaults = CFieldscopeDefaults::GetDefaults();
    // As with a view, switching lighting off stores only the flag, and the lights saved earlier as
    // defaults stay as they were.
    defaults.SetNeedLights(m_useLighting);
    if (!m_useLighting) return;
    // Each setter of the defaults writes them to the store.
    float ambient[3];
    AmbientRgb(ambient);
    defaults.SetAmbientLight(ambient);
    defaults.SetNumDistantLights(static_cast<short>(m_numLights));
    for (int i = 0; i < m_numLights; ++i) {
        float colour[3], direction[3];
        ColourRgb(i, colour);
        m_directions[i].GetDirection(direction);
        defaults.SetDistantLight(static_cast<short>(i), colour, direction);
    }
}

// ---- The dialog ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLightsDlg, CDialog)
ON_COMMAND(IDC_LIGHTS_ADD, OnAdd)
ON_COMMAND(IDC_LIGHTS_CLONE, OnClone)
ON_COMMAND(IDC_LIGHTS_REMOVE, OnRemove)
ON_COMMAND(IDC_LIGHTS_SPHERICAL, OnSpherical)
ON_COMMAND(IDC_LIGHTS_CARTESIAN, OnCartesian)
ON_COMMAND(IDC_LIGHTS_NO_LIGHTING, OnUseLightingClicked)
ON_COMMAND(IDC_LIGHTS_RESET, OnReset)
ON_COMMAND(IDC_LIGHTS_SAVE_DEFAULT, OnSaveAsDefault)
ON_COMMAND(IDC_LIGHTS_APPLY, OnApplyCommand)
ON_WM_HSCROLL()
ON_WM_PAINT()
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LIGHTS_SLIDER_X, OnSliderReleased)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LIGHTS_SLIDER_Y, OnSliderReleased)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_LIGHTS_SLIDER_Z, OnSliderReleased)
ON_MESSAGE(CColorPickerBtn::kColourChangedMessage, OnColourChanged)
END_MESSAGE_MAP()

void CLightsDlg::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_LIGHTS, MakeTemplate());
}

void CLightsDlg::Plug() {
    // Ties this class to the Lighting slot of the holder, which then deals with the dialog through
    // that slot.
    ViewDialogHolder::Instance().Plug<CLightsDlg>(ViewDialogHolder::Lighting);
}

CLightsDlg::CLightsDlg() {
    // The template and both custom window classes must be registered before Create: the template
    // names the grid and colour button classes, and a dialog with an unknown class fails to be
    // created. Create makes a modeless window and runs OnInitDialog before it returns, so the
    // dialog has its controls but no view until SetView.
    RegisterTemplate();
    CVantrelGrid::RegisterWindowClass();
    CColorPickerBtn::RegisterWindowClass();
    Create(IDD_LIGHTS, nullptr);
}

CLightsDlg::~CLightsDlg() {
    // The view was given the address of m_lantern, so positioning has to stop before that member
    // is destroyed. OnViewDestroyed clears m_pView, which keeps this from calling a view that is
    // already gone.
    if (m_pView) m_pView->StopPositioningLantern();
    // The controls are bound to the dialog's items: the window goes while they still exist.
    if (m_hWnd) DestroyWindow();
}

void CLightsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Runs on each UpdateData call in either direction. The first pass, from
    // CDialog::OnInitDialog, binds the members to their windows; m_doNotUseLighting is the one
    // plain value that is exchanged.
    DDX_Control(pDX, IDC_LIGHTS_GRID, m_grid);
    DDX_Control(pDX, IDC_LIGHTS_RESET, m_reset);
    DDX_Control(pDX, IDC_LIGHTS_LABEL_Z, m_labelZ);
    DDX_Control(pDX, IDC_LIGHTS_LABEL_Y, m_labelY);
    DDX_Control(pDX, IDC_LIGHTS_LABEL_X, m_labelX);
    DDX_Control(pDX, IDC_LIGHTS_SLIDER_Z, m_sliderZ);
    DDX_Control(pDX, IDC_LIGHTS_SLIDER_Y, m_sliderY);
    DDX_Control(pDX, IDC_LIGHTS_SLIDER_X, m_sliderX);
    DDX_Control(pDX, IDC_LIGHTS_REMOVE, m_remove);
    DDX_Control(pDX, IDC_LIGHTS_NO_LIGHTING, m_noLighting);
    DDX_Control(pDX, IDC_LIGHTS_CLONE, m_clone);
    DDX_Control(pDX, IDC_LIGHTS_ADD, m_add);
    DDX_Check(pDX, IDC_LIGHTS_NO_LIGHTING, m_doNotUseLighting);
    DDX_Control(pDX, IDC_LIGHTS_AMBIENT, m_ambient);
}

BOOL CLightsDlg::OnInitDialog() {
    // The base call binds the control members through DoDataExchange, so nothing below may touch a
    // control before it.
    CDialog::OnInitDialog();
    // Reset stays disabled until an edit gives it something to undo.
    m_reset.EnableWindow(FALSE);
    for (CSliderCtrl* s : {&m_sliderX, &m_sliderY, &m_sliderZ})
        s->SetRange(0, kSliderMax, FALSE);
    m_grid.SetEventHandler(kGridEventCellChanged,
                           [this](int32_t row, int32_t column) { OnCellChanged(row, column); });
    // The grid's own remove request goes through the same handler as the Remove button, so it acts
    // on the selected row and asks the same question.
    m_grid.SetEventHandler(kGridEventRemoveRequest, [this](int32_t, int32_t) { OnRemove(); });
    m_grid.SetEventHandler(kGridEventSelectionChanged, [this](int32_t, int32_t) { OnRowSelected(); });
    // Columns 0 to 2 hold x, y and z, 3 and 4 hold azimuth and elevation, and 5 holds the colour.
    // Columns 0 to 4 share their numbers with the components of ComponentRange, and OnCellChanged
    // relies on that.
    m_grid.SetNumColumns(6);
    const wchar_t* headings[] = {L"X", L"Y", L"Z", L"", L"", L"Color"};
    for (int c = 0; c < 6; ++c) {
        m_grid.SetColumnHeading(c, headings[c]);
        m_grid.SetColumnBkColor(c, c < 3 ? kVectorColumnColor : kAngleColumnColor);
    }
    m_grid.FitColumnsInClientRect(-1, 30);
    m_ambient.SetCustomColoursOpen(true);
    m_symbolFont.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    CheckRadioButton(IDC_LIGHTS_SPHERICAL, IDC_LIGHTS_CARTESIAN, IDC_LIGHTS_CARTESIAN);
    return TRUE;
}

// ---- The sliders -----------------------------------------------------------------------------------------

CLightsDlg::Range CLightsDlg::ComponentRange(int component) const {
    // Components 0 to 2 are x, y and z, 3 is azimuth and 4 is elevation in degrees, and 5 is the
    // radius, whose upper end SetView works out. An unknown component gets an empty range, which
    // the slider conversions turn into 0. Component 5 is not grid column 5, which is the colour.
    const Range ranges[6] = {{m_ranges[0], m_ranges[1]},
                             {m_ranges[2], m_ranges[3]},
                             {m_ranges[4], m_ranges[5]},
                             {-180, 180},
                             {-90, 90},
                             {0, m_radiusMax}};
    return component >= 0 && component < 6 ? ranges[component] : Range{0, 0};
}

float CLightsDlg::ValueFromSlider(int component, int position) const {
    const Range r = ComponentRange(component);
    // Written as a negation so that a NaN limit is caught along with an empty or reversed range.
    if (!(r.hi > r.lo)) return 0;
    // Linear mapping: for azimuth, -180 to 180, a slider a quarter of the way along gives -180 +
    // 360 * 0.25 = -90.
    return static_cast<float>(r.lo + (r.hi - r.lo) * position / kSliderMax);
}

int CLightsDlg::SliderPosition(int component, double value) const {
    const Range r = ComponentRange(component);
    if (!(r.hi > r.lo)) return 0;
    // The inverse of ValueFromSlider: an elevation of 45 in -90 to 90 lands at 135 / 180, three
    // quarters of kSliderMax. The cast below cuts off the fraction, so a value may come back up to
    // one slider step lower.
    const double position = (value - r.lo) * (kSliderMax / (r.hi - r.lo));
    // A direction longer than the ranges (typed into the grid) stands at the slider's end; NaN at 0.
    if (!(position > 0)) return 0;
    // Clamping is done on the double, before the cast, because converting a value too large for an
    // int is undefined.
    if (position >= kSliderMax) return kSliderMax;
    return static_cast<int>(position);
}

void CLightsDlg::UpdateSliders() {
    float d[3];
    // Positions come from m_lantern, not from the grid, so m_lantern must be brought up to date
    // before this is called.
    m_lantern.GetDirection(d);
    if (m_spherical) {
        m_sliderX.SetPos(SliderPosition(3, m_lantern.GetAzimuth()));
        m_sliderY.SetPos(SliderPosition(4, m_lantern.GetElevation()));
        m_sliderZ.SetPos(SliderPosition(5, m_lantern.GetRadius()));
    } else {
        m_sliderX.SetPos(SliderPosition(0, d[0]));
        m_sliderY.SetPos(SliderPosition(1, d[1]));
        m_sliderZ.SetPos(SliderPosition(2, d[2]));
    }
}

int CLightsDlg::ComponentOf(HWND slider) const {
    // The same three sliders serve both modes: the Y slider is component 1 in Cartesian mode and 1
    // + 3 = 4, the elevation, in spherical mode. A window that is none of them gives -1, which
    // OnHScroll takes as nothing to do.
    const int offset = m_spherical ? 3 : 0;
    if (slider == m_sliderX.m_hWnd) return offset;
    if (slider == m_sliderY.m_hWnd) return offset + 1;
    if (slider == m_sliderZ.m_hWnd) return offset + 2;
    return -1;
}

// ---- Rows ------------------------------------------------------------------------------------------------

void CLightsDlg::FillRow(int row, const VkiPosition& direction) {
    m_grid.SetCellText(row, 0, direction.GetXText());
    m_grid.SetCellText(row, 1, direction.GetYText());
    m_grid.SetCellText(row, 2, direction.GetZText());
    m_grid.SetCellText(row, 3, direction.GetAzimuthText());
    m_grid.SetCellText(row, 4, direction.GetElevationText());
}

VkiPosition CLightsDlg::RowDirection(int row) const {
    // Only the x, y and z cells are read, since the angle cells are derived from them by FillRow.
    // A cell that is not a number counts as 1, so the texts "abc", "0", "2" give (1, 0, 2).
    float d[3] = {1, 1, 1};
    for (int c = 0; c < 3; ++c) {
        double value = 0;
        if (ReadNumber(m_grid.GetCellText(row, c), value)) d[c] = static_cast<float>(value);
    }
    VkiPosition position;
    position.SetDirection(d);
    return position;
}

COLORREF CLightsDlg::RowColour(int row) const {
    COLORREF colour = kWhite;
    m_grid.GetCellColor(row, 5, colour);
    return colour;
}

LightingSnapshot CLightsDlg::SnapshotOfDialog() const {
    LightingSnapshot s;
    // The flag is taken from the member, not from the check box, so the member has to be current:
    // ApplyDialog runs UpdateData first and OnUseLightingClicked sets it directly.
    s.m_useLighting = !m_doNotUseLighting;
    s.m_ambient = m_ambient.GetCurrentColor();
    core_vki::COLORREFToVkiColor(s.m_ambient, s.m_ambientRgb);
    // The clamp keeps the loop inside the snapshot's fixed arrays whatever the grid reports.
    s.m_numLights = std::clamp(m_grid.GetNumRows(), 0, LightingSnapshot::kMaxLights);
    for (int i = 0; i < s.m_numLights; ++i) {
        s.m_directions[i] = RowDirection(i);
        s.m_colours[i] = RowColour(i);
        core_vki::COLORREFToVkiColor(s.m_colours[i], s.m_colourRgb[i]);
    }
    // What the user left alone goes back to the view as the view gave it.
    if (m_pCurrent) s.KeepExactValuesOf(*m_pCurrent);
    return s;
}

void CLightsDlg::LoadIntoDialog(const LightingSnapshot& snapshot) {
    // The member is set before UpdateData(FALSE) below, which copies it to the check box. Its
    // sense is the opposite of the snapshot's flag.
    m_doNotUseLighting = snapshot.m_useLighting ? 0 : 1;
    m_ambient.SetCurrentColor(snapshot.m_ambient);
    m_grid.SetNumRows(snapshot.m_numLights);
    for (int i = 0; i < snapshot.m_numLights; ++i) {
        FillRow(i, snapshot.m_directions[i]);
        m_grid.SetCellColor(i, 5, snapshot.m_colours[i]);
    }
    UpdateData(FALSE);
    EnableLightingControls(snapshot.m_useLighting);
}

void CLightsDlg::EnableRowControls(bool on) {
    // Sliders, Remove and Clone act on the selected row, so they need a selection as well as
    // permission. Callers may pass true without checking for one.
    const BOOL enable = on && m_grid.GetSelectedRow() >= 0;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_sliderX, &m_sliderY, &m_sliderZ, &m_remove, &m_clone})
        w->EnableWindow(enable);
}

void CLightsDlg::EnableLightingControls(bool on) {
    EnableRowControls(on);
    m_add.EnableWindow(on);
    m_grid.MakeReadOnly(!on);
    m_ambient.EnableWindow(on);
}

// ---- The view and its lantern ----------------------------------------------------------------------------

void CLightsDlg::RepaintView() {
    if (m_pView && m_pView->m_hWnd && ::IsWindow(m_pView->m_hWnd)) {
        // Invalidating and then updating paints at once, so the lantern appears or vanishes
        // without waiting for the message queue.
        m_pView->InvalidateRect(nullptr, FALSE);
        m_pView->UpdateWindow();
    }
}

void CLightsDlg::StartLantern() {
    if (!m_pView) return;
    // The view gets a pointer to the dialog's own m_lantern. StopLantern must be called before the
    // dialog lets go of the view or is destroyed.
    m_pView->StartPositioningLantern(&m_lantern);
    RepaintView();
}

void CLightsDlg::StopLantern() {
    if (!m_pView) return;
    m_pView->StopPositioningLantern();
    RepaintView();
}

void CLightsDlg::SetView(CFieldscope* view) {
    if (!m_hWnd) return;
    CORE_ASSERT_IN(kSource, view);
    // Without a view there is nothing to read the lighting from.
    if (!view) return;
    // Must come before m_pView changes, so that the lantern is taken off the old view and not the
    // new one.
    if (m_pView) StopLantern();
    // Only a different view is read afresh. For the view already attached, the restore point and
    // m_pCurrent stay as they are and the code below just shows m_pCurrent again, which OnReset
    // depends on.
    if (view != m_pView) {
        m_pView = view;
        // These two checks make sure the records exist; their contents are then set by the
        // assignments below.
        if (!m_pRestorePoint) m_pRestorePoint = std::make_unique<LightingSnapshot>(*view);
        if (!m_pCurrent) m_pCurrent = std::make_unique<LightingSnapshot>(*view);
        // Values, never the records themselves: Cancel must find the lighting of the attach.
        *m_pRestorePoint = LightingSnapshot(*view);
        *m_pCurrent = *m_pRestorePoint;
        LoadIntoDialog(*m_pCurrent);
        OnCartesian();
        if (m_grid.GetNumRows() > 0) {
            m_grid.ScrollToTop();
            m_grid.HighlightRow(0);
            // Loads m_lantern from the first row, so that the sliders and the lantern start from a
            // real light when there is one.
            OnRowSelected();
        }
    }
    if (view->IsPlainBakColor()) {
        float plain[3];
        view->GetPlainBakColor(plain);
        m_backgroundColour = core_vki::VkiColorToCOLORREF(plain);
    } else {
        float lower[3], upper[3], mean[3];
        view->GetGradientBakColor(lower, upper);
        // A gradient is reduced to its mean per channel, so 0.2 below and 0.6 above give 0.4. The
        // result serves as the background against which the lantern's contrast colour is set.
        for (int i = 0; i < 3; ++i)
            mean[i] = (lower[i] + upper[i]) / 2;
        m_backgroundColour = core_vki::VkiColorToCOLORREF(mean);
    }
    // The largest radius is the length of the diagonal made of half the extent of each axis. If
    // each axis ran from -1 to 1, the halves would be 1, 1 and 1 and the radius range would end at
    // the square root of 3, about 1.73.
    const double x = (m_ranges[1] - m_ranges[0]) / 2, y = (m_ranges[3] - m_ranges[2]) / 2,
                 z = (m_ranges[5] - m_ranges[4]) / 2;
    m_radiusMax = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    // Needed for the view that was already attached, where the branch above was skipped: after
    // OnReset has emptied the grid, this call fills it again.
    LoadIntoDialog(*m_pCurrent);
    UpdateSliders();
    m_lantern.SetContrastColor(m_grid.GetNumRows() > 0 ? RowColour(0) : kWhite, m_backgroundColour);
    StartLantern();
}

void CLightsDlg::OnViewDestroyed(CFieldscope* view) {
    // Just forgets the view, without calling into it while it is being destroyed. The other
    // methods test m_pView for null and do without a view from then on.
    if (view && view == m_pView) m_pView = nullptr;
}

// ---- Applying --------------------------------------------------------------------------------------------

bool CLightsDlg::ApplyDialog() {
    // The common end of most edits: reads the controls, makes the result the new m_pCurrent and
    // sends all of it to the view. If the exchange fails, m_pCurrent and the view are left as they
    // were. Without a view it still returns true, as ApplyToView ignores null.
    m_reset.EnableWindow(TRUE);
    if (!UpdateData(TRUE)) return false;
    if (!m_pCurrent) m_pCurrent = std::make_unique<LightingSnapshot>();
    *m_pCurrent = SnapshotOfDialog();
    m_pCurrent->ApplyToView(m_pView);
    return true;
}

void CLightsDlg::ApplyOneLight(int row) {
    // The short path for a slider being dragged: one light is written instead of the whole
    // lighting. A row the view has no light for yet is left to ApplyDialog, which also sets the
    // number of lights.
    if (!m_pView || row < 0 || row >= m_pView->GetNumDistantLights()) return;
    float rgb[3], direction[3];
    // The colour comes from m_pCurrent where possible, so its exact floats survive the drag; the
    // grid cell has just the packed colour.
    if (m_pCurrent && row < m_pCurrent->m_numLights)
        m_pCurrent->ColourRgb(row, rgb);
    else
        Floats(RowColour(row), rgb);
    // The direction is that of m_lantern, so the caller must have loaded it with this row's light.
    m_lantern.GetDirection(direction);
    m_pView->SetDistantLight(static_cast<short>(row), rgb, direction);
    m_pView->UpdateLightingModel(nullptr);
    // No UpdateWindow here: the paint waits for the queue, so several slider steps can share one
    // repaint.
    if (m_pView->m_hWnd && ::IsWindow(m_pView->m_hWnd)) m_pView->InvalidateRect(nullptr, FALSE);
}

// ---- Handlers --------------------------------------------------------------------------------------------

void CLightsDlg::OnRowSelected() {
    const int row = m_grid.GetSelectedRow();
    // No selection, for example after the last row was removed: there is no light to orient, so
    // the lantern is taken off the view.
    if (row < 0) {
        EnableRowControls(false);
        StopLantern();
        return;
    }
    // m_lantern is filled before StartLantern and UpdateSliders, since both work from it.
    m_lantern = RowDirection(row);
    m_lantern.SetContrastColor(RowColour(row), m_backgroundColour);
    EnableRowControls(!m_doNotUseLighting);
    StartLantern();
    UpdateSliders();
}

void CLightsDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
    const int row = m_grid.GetSelectedRow();
    const int component = pScrollBar ? ComponentOf(pScrollBar->m_hWnd) : -1;
    if (row >= 0 && component >= 0) {
        m_reset.EnableWindow(TRUE);
        // TB_THUMBPOSITION arrives when the thumb is let go, after the tracking messages have
        // already applied the same position, so it is passed over. Tracking, arrow and page codes
        // all go on to be applied.
        if (nSBCode != TB_THUMBPOSITION) {
            // The slider is read itself: the message's position is 16 bits and only set for thumb codes.
            const int position = static_cast<int>(::SendMessage(pScrollBar->m_hWnd, TBM_GETPOS, 0, 0));
            m_lantern.SetComponent(component, ValueFromSlider(component, position));
            FillRow(row, m_lantern);
            ApplyOneLight(row);
        }
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CLightsDlg::OnSliderReleased(NMHDR*, LRESULT* pResult) {
    // Dragging writes to the view through ApplyOneLight and leaves m_pCurrent behind. Releasing
    // the slider brings m_pCurrent level with the dialog; the view is not written again.
    if (!m_pCurrent) m_pCurrent = std::make_unique<LightingSnapshot>();
    *m_pCurrent = SnapshotOfDialog();
    if (pResult) *pResult = 0;
}

void CLightsDlg::OnCellChanged(int32_t row, int32_t column) {
    if (row < 0 || row >= m_grid.GetNumRows()) return;
    if (column >= 0 && column <= 4) {
        double value = 0;
        if (!ReadNumber(m_grid.GetCellText(row, column), value)) {
            // Not a number: the row shows its light again.
            FillRow(row, m_grid.GetSelectedRow() == row ? m_lantern : RowDirection(row));
            return;
        }
        // The row's light with the edited value: x, y and z cells hold the direction, angles turn it.
        if (column < 3) {
            m_lantern = RowDirection(row);
        } else {
            m_lantern = RowDirection(row);
            // The x, y and z cells still hold the old direction when an angle was edited, so that
            // direction is read and then turned. The column number, 3 or 4, doubles as the
            // component number.
            m_lantern.SetComponent(column, value);
        }
        // Rewrites the whole row, so that the angles follow an edited x, y or z and the other way
        // round.
        FillRow(row, m_lantern);
        UpdateSliders();
        ApplyDialog();
        return;
    }
    // A colour edit leaves the direction alone; the lantern's contrast is adjusted before the new
    // colour is applied.
    if (column == 5) m_lantern.SetContrastColor(RowColour(row), m_backgroundColour);
    ApplyDialog();
}

void CLightsDlg::OnAdd() {
    // The snapshot's arrays hold kMaxLights entries, so a full grid takes no further row.
    if (m_grid.GetNumRows() > LightingSnapshot::kMaxLights - 1) return;
    const int row = m_grid.AddRow();
    m_lantern = VkiPosition();
    FillRow(row, m_lantern);
    m_grid.SetCellColor(row, 5, kWhite);
    UpdateSliders();
    m_reset.EnableWindow(TRUE);
    ApplyDialog();
}

void CLightsDlg::OnClone() {
    if (m_grid.GetNumRows() > LightingSnapshot::kMaxLights - 1) return;
    const int selected = m_grid.GetSelectedRow();
    if (selected >= 0) {
        // Direction and colour are read before the insertion, because the new row can move the
        // selected light to another index.
        const VkiPosition direction = RowDirection(selected);
        const COLORREF colour = RowColour(selected);
        const int row = m_grid.AddRowAboveSelectedRow();
        FillRow(row, direction);
        m_grid.SetCellColor(row, 5, colour);
        // The insertion may have changed which row is selected, so the lantern and sliders are
        // loaded again from the current one.
        OnRowSelected();
        m_reset.EnableWindow(TRUE);
    }
    ApplyDialog();
}

void CLightsDlg::OnRemove() {
    const int row = m_grid.GetSelectedRow();
    if (row >= 0) {
        const AString text = i18n::LoadAString(41045), caption = i18n::LoadAString(41044);
        // Any answer but yes leaves the grid, the view and the Reset button untouched.
        if (MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), kMbYesNoQuestion) != kIdYes) return;
        m_grid.DeleteRow(row);
        m_reset.EnableWindow(TRUE);
        // Picks up whatever selection is left after the deletion; with none, it stops the lantern
        // and disables the row controls.
        OnRowSelected();
    }
    ApplyDialog();
}

void CLightsDlg::OnUseLightingClicked() {
    m_reset.EnableWindow(TRUE);
    // Read straight from the button because EnableLightingControls needs the new state before
    // ApplyDialog runs the data exchange.
    m_doNotUseLighting = m_noLighting.GetCheck() == BST_CHECKED ? 1 : 0;
    EnableLightingControls(!m_doNotUseLighting);
    ApplyDialog();
}

void CLightsDlg::OnCartesian() {
    // The mode is set first: UpdateSliders, called below, and OnPaint both choose by it.
    m_spherical = 0;
    // SetView calls this without a click, so the radio buttons have to be set here as well.
    CheckRadioButton(IDC_LIGHTS_SPHERICAL, IDC_LIGHTS_CARTESIAN, IDC_LIGHTS_CARTESIAN);
    m_labelX.SetWindowText(Text(41036));
    m_labelY.SetWindowText(Text(41037));
    m_labelZ.SetWindowText(Text(41038));
    m_labelZ.ShowWindow(SW_SHOW);
    m_sliderZ.ShowWindow(SW_SHOW);
    UpdateSliders();
    // The whole dialog and its controls: the labels change font with the mode.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CLightsDlg::OnSpherical() {
    m_spherical = 1;
    CheckRadioButton(IDC_LIGHTS_SPHERICAL, IDC_LIGHTS_CARTESIAN, IDC_LIGHTS_SPHERICAL);
    // Phi and theta in the Symbol font.
    m_labelX.SetWindowText("f");
    m_labelY.SetWindowText("q");
    // The third slider would be the radius, which is not offered here: spherical mode turns a
    // light by its two angles and the sliders leave its length alone.
    m_labelZ.ShowWindow(SW_HIDE);
    m_sliderZ.ShowWindow(SW_HIDE);
    UpdateSliders();
    // The whole dialog and its controls: the labels change font with the mode.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CLightsDlg::OnPaint() {
    CDialog::OnPaint();
    if (!m_symbolFont.GetSafeHandle()) return;
    // The Reset button lends its font for Cartesian mode, as its font is not changed by this code.
    // The labels are switched while painting, which is why both mode handlers end by redrawing the
    // dialog.
    CFont* font = m_spherical ? &m_symbolFont : m_reset.GetFont();
    for (CStatic* label : {&m_labelX, &m_labelY})
        if (font && label->m_hWnd && label->GetFont() != font) label->SetFont(font);
}

LRESULT CLightsDlg::OnColourChanged(WPARAM, LPARAM) {
    m_reset.EnableWindow(TRUE);
    ApplyDialog();
    return 1;
}

void CLightsDlg::OnSaveAsDefault() {
    if (!m_pCurrent) m_pCurrent = std::make_unique<LightingSnapshot>();
    if (!m_pRestorePoint) m_pRestorePoint = std::make_unique<LightingSnapshot>();
    *m_pCurrent = SnapshotOfDialog();
    m_pCurrent->SaveAsDefaults();
    *m_pRestorePoint = *m_pCurrent;
    // The restore point has just been moved to the saved lighting, so there is nothing to reset,
    // and a later Reset or Cancel returns to what was saved.
    m_reset.EnableWindow(FALSE);
}

void CLightsDlg::OnReset() {
    // Both records are created together, in SetView and OnSaveAsDefault, so a restore point also
    // means that m_pCurrent can be written below.
    if (!m_pRestorePoint || !m_pView) return;
    m_pRestorePoint->ApplyToView(m_pView);
    m_reset.EnableWindow(FALSE);
    *m_pCurrent = *m_pRestorePoint;
    // The grid is emptied and SetView, called with the view already attached, fills it from
    // m_pCurrent, which now equals the restore point.
    m_grid.DeleteAllRows();
    SetView(m_pView);
}

void CLightsDlg::OnOK() {
    // A field that does not save keeps the dialog open with the user's edit.
    if (!ApplyDialog()) return;
    // The lantern goes while the window and the view are both still there. The dialog is modeless,
    // so it is closed with DestroyWindow.
    StopLantern();
    // The holder deletes a dialog whose window is gone the next time it shows the slot.
    DestroyWindow();
}

void CLightsDlg::OnCancel() {
    OnReset();
    // Must follow OnReset, which puts the lantern back on the view through SetView.
    StopLantern();
    DestroyWindow();
}
