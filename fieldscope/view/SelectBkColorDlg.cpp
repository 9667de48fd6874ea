// The background dialog: the snapshot of a view's background, the template, and the handlers of its radios,
// sliders and colour buttons.
#include "fieldscope/view/SelectBkColorDlg.h"

#include <algorithm>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewDialogSupport.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"

// ---- The snapshot ----------------------------------------------------------------------------------------

BackgroundSnapshot::BackgroundSnapshot(const CFieldscope& view) {
    // The constructor copies the background twice: as COLORREFs for the buttons and sliders, which
    // work in bytes, and as the view's floats, which TopRgb and BottomRgb hand to ExactColour
    // together with the bytes.
    m_plain = view.IsPlainBakColor();
    if (m_plain) {
        float plain[3];
        view.GetPlainBakColor(plain);
        // A plain colour fills both ends, so m_bottom holds a usable colour even when no gradient
        // was ever set.
        m_top = m_bottom = core_vki::VkiColorToCOLORREF(plain);
        std::copy(plain, plain + 3, m_topRgb);
        std::copy(plain, plain + 3, m_bottomRgb);
    } else {
        float lower[3], upper[3];
        // The view passes the lower colour first and the upper second, here as in
        // SetGradientBakColor; exchanging them turns the gradient upside down.
        view.GetGradientBakColor(lower, upper);
        m_top = core_vki::VkiColorToCOLORREF(upper);
        m_bottom = core_vki::VkiColorToCOLORREF(lower);
        std::copy(upper, upper + 3, m_topRgb);
        std::copy(lower, lower + 3, m_bottomRgb);
    }
}

void BackgroundSnapshot::TopRgb(float rgb[3]) const {
    ExactColour(m_top, m_topRgb, rgb);
}

void BackgroundSnapshot::BottomRgb(float rgb[3]) const {
    ExactColour(m_bottom, m_bottomRgb, rgb);
}

// Writes this record into the view and then has everything that shows the view refreshed. A null
// view is accepted and changes nothing, so a dialog made without a view can still run its
// handlers.
void BackgroundSnapshot::ApplyToView(CFieldscope* view) const {
    if (!view) return;
    float top[3], bottom[3];
    TopRgb(top);
    BottomRgb(bottom);
    // A plain background is carried by the top colour alone; whatever m_bottom holds is ignored.
    if (m_plain)
        view->SetPlainBakColor(top);
    else
        view->SetGradientBakColor(bottom, top);
    // The background can be set before the view has a window; only the repaint needs one.
    if (view->m_hWnd) view->InvalidateRect(nullptr, TRUE);
    InvalidateEditorDocumentViews(view, false);
    view->RefreshModelessDialogs();
}

// Takes the same path as ApplyToView, with the default attributes as the target in place of a
// view. The registry is written last, after the attributes hold the new background.
void BackgroundSnapshot::SaveAsDefaults() const {
    CFieldscopeAttribs& attribs = CFieldscopeDefaults::GetDefaults().Attribs();
    float top[3], bottom[3];
    TopRgb(top);
    BottomRgb(bottom);
    if (m_plain)
        attribs.SetPlainBakColor(top);
    else
        attribs.SetGradientBakColor(bottom, top);
    attribs.SaveToRegistry();
}

// ---- The template ----------------------------------------------------------------------------------------

namespace {

// Builds the layout in dialog units. WS_GROUP matters here: it marks where each set of radios
// begins and ends, so a click on Top or Bottom does not clear Plain or Gradient.
DLGTEMPLATE MakeTemplate() {
    DialogTemplateBuilder t("Select Background Color", 219, 183, 8);
    const DWORD visible = WS_VISIBLE;
    const DWORD button = visible | WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD label = visible | SS_LEFT;
    const DWORD slider = visible | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
    // The number fields are read-only: they show the byte a slider stands for, and the sliders and
    // colour buttons are the only way to change it.
    const DWORD field = visible | WS_BORDER | ES_READONLY | ES_RIGHT;
    const WORD none = 0xFFFF;
    t.Add("BUTTON", "Plain Background", IDC_BACKGROUND_PLAIN, 16, 20, 80, 10,
          visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Gradient Background", IDC_BACKGROUND_GRADIENT, 112, 20, 90, 10,
          visible | BS_AUTORADIOBUTTON);
    // This label and the next lie on the same spot; UpdateBackgroundControls shows one and hides
    // the other according to the plain flag.
    t.Add("STATIC", "Background Color", IDC_BACKGROUND_COLOR_LABEL, 16, 40, 64, 8, label);
    t.Add("STATIC", "Top Color", IDC_BACKGROUND_TOP_LABEL, 16, 40, 64, 8, label);
    t.Add(CColorPickerBtn::kClassName, "", IDC_BACKGROUND_TOP_BUTTON, 84, 37, 40, 14, visible | WS_TABSTOP);
    t.Add("STATIC", "Bottom Color", IDC_BACKGROUND_BOTTOM_LABEL, 16, 58, 64, 8, label);
    t.Add(CColorPickerBtn::kClassName, "", IDC_BACKGROUND_BOTTOM_BUTTON, 84, 55, 40, 14,
          visible | WS_TABSTOP);
    // WS_GROUP here closes the Plain and Gradient set, as it does on the Reset button for the Top
    // and Bottom set.
    t.Add(TRACKBAR_CLASS, "", IDC_BACKGROUND_RED_SLIDER, 14, 96, 150, 14, slider | WS_GROUP);
    t.Add("EDIT", "", IDC_BACKGROUND_RED, 170, 97, 32, 12, field);
    t.Add(TRACKBAR_CLASS, "", IDC_BACKGROUND_GREEN_SLIDER, 14, 114, 150, 14, slider);
    t.Add("EDIT", "", IDC_BACKGROUND_GREEN, 170, 115, 32, 12, field);
    t.Add(TRACKBAR_CLASS, "", IDC_BACKGROUND_BLUE_SLIDER, 14, 132, 150, 14, slider);
    t.Add("EDIT", "", IDC_BACKGROUND_BLUE, 170, 133, 32, 12, field);
    t.Add("BUTTON", "Top Color", IDC_BACKGROUND_EDIT_TOP, 40, 150, 60, 10,
          visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Bottom Color", IDC_BACKGROUND_EDIT_BOTTOM, 112, 150, 60, 10,
          visible | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "&Reset", IDC_BACKGROUND_RESET, 7, 164, 46, 14, button | WS_GROUP);
    t.Add("BUTTON", "&Save As Default", IDC_BACKGROUND_SAVE_DEFAULT, 57, 164, 62, 14, button);
    t.Add("BUTTON", "&OK", IDOK, 123, 164, 44, 14, button | BS_DEFPUSHBUTTON);
    t.Add("BUTTON", "&Cancel", IDCANCEL, 170, 164, 44, 14, button);
    // The frames come last, under the controls they hold, so that clicks reach those.
    t.Add("BUTTON", "Select Background Type", none, 7, 6, 205, 70, visible | BS_GROUPBOX);
    t.Add("BUTTON", "Change View  Color Dynamically", none, 7, 82, 205, 80, visible | BS_GROUPBOX);
    return t.Template();
}

} // namespace

// OK and Cancel have no entry because CDialog's own map sends them to the virtual OnOK and
// OnCancel. Both edit radios share one handler, which reads their check state instead of being
// told which was clicked.
BEGIN_MESSAGE_MAP(SelectBkColorDlg, CDialog)
ON_COMMAND(IDC_BACKGROUND_PLAIN, OnPlain)
ON_COMMAND(IDC_BACKGROUND_GRADIENT, OnGradient)
ON_COMMAND(IDC_BACKGROUND_EDIT_TOP, OnTopBottom)
ON_COMMAND(IDC_BACKGROUND_EDIT_BOTTOM, OnTopBottom)
ON_COMMAND(IDC_BACKGROUND_RESET, OnReset)
ON_COMMAND(IDC_BACKGROUND_SAVE_DEFAULT, OnSaveAsDefault)
ON_WM_HSCROLL()
ON_WM_CTLCOLOR()
ON_MESSAGE(CColorPickerBtn::kColourChangedMessage, OnColourChanged)
END_MESSAGE_MAP()

void SelectBkColorDlg::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_SELECT_BACKGROUND, MakeTemplate());
}

// The restore point and the current record are separate objects, so edits to one never reach the
// other. With a null view both stay at the defaults, plain black.
SelectBkColorDlg::SelectBkColorDlg(CFieldscope* view)
    : CDialog(IDD_SELECT_BACKGROUND, nullptr), m_pView(view),
      m_pRestorePoint(std::make_unique<BackgroundSnapshot>()),
      m_pCurrent(std::make_unique<BackgroundSnapshot>()) {
    RegisterTemplate();
    // The template names this window class for its two colour buttons, so it must be registered
    // before DoModal creates the controls.
    CColorPickerBtn::RegisterWindowClass();
    if (view) *m_pRestorePoint = BackgroundSnapshot(*view);
    *m_pCurrent = *m_pRestorePoint;
}

SelectBkColorDlg::~SelectBkColorDlg() {
    // The window goes while the control members attached to its children still exist; after this
    // body they are destroyed.
    if (m_hWnd) DestroyWindow();
}

// With whole-number division the factor would be 392, and 255 would land on 99960, which reads
// back as 254.
int SelectBkColorDlg::SliderFromByte(int byte) {
    // Floating division: 255 stands at the slider's end and reads back as 255.
    return static_cast<int>(byte * (double(kSliderMax) / 255.0));
}

// The result is cut, not rounded: the middle position 50000 gives 127.5 and so 127, and 255 is
// reached only at the very last position.
int SelectBkColorDlg::ByteFromSlider(int position) {
    return static_cast<int>(position * 255.0 / kSliderMax);
}

// The first pass attaches the control members to their windows; later passes through
// UpdateData(FALSE) carry m_red, m_green and m_blue into the fields. The range checks act only
// when values are read back from the fields.
void SelectBkColorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BACKGROUND_TOP_LABEL, m_topLabel);
    DDX_Control(pDX, IDC_BACKGROUND_BOTTOM_LABEL, m_bottomLabel);
    DDX_Control(pDX, IDC_BACKGROUND_COLOR_LABEL, m_colourLabel);
    DDX_Control(pDX, IDC_BACKGROUND_EDIT_TOP, m_editTop);
    DDX_Control(pDX, IDC_BACKGROUND_EDIT_BOTTOM, m_editBottom);
    DDX_Control(pDX, IDC_BACKGROUND_BLUE_SLIDER, m_blueSlider);
    DDX_Control(pDX, IDC_BACKGROUND_GREEN_SLIDER, m_greenSlider);
    DDX_Control(pDX, IDC_BACKGROUND_RED_SLIDER, m_redSlider);
    DDX_Control(pDX, IDC_BACKGROUND_RED, m_redField);
    DDX_Control(pDX, IDC_BACKGROUND_GREEN, m_greenField);
    DDX_Control(pDX, IDC_BACKGROUND_BLUE, m_blueField);
    DDX_Control(pDX, IDC_BACKGROUND_RESET, m_reset);
    DDX_Control(pDX, IDC_BACKGROUND_PLAIN, m_plainRadio);
    DDX_Text(pDX, IDC_BACKGROUND_BLUE, m_blue);
    DDV_MinMaxInt(pDX, m_blue, 0, 255);
    DDX_Text(pDX, IDC_BACKGROUND_GREEN, m_green);
    DDV_MinMaxInt(pDX, m_green, 0, 255);
    DDX_Text(pDX, IDC_BACKGROUND_RED, m_red);
    DDV_MinMaxInt(pDX, m_red, 0, 255);
    DDX_Control(pDX, IDC_BACKGROUND_BOTTOM_BUTTON, m_bottomButton);
    DDX_Control(pDX, IDC_BACKGROUND_TOP_BUTTON, m_topButton);
}

BOOL SelectBkColorDlg::OnInitDialog() {
    // The base class runs the first data exchange, which attaches the members. No control member
    // may be used before this call.
    CDialog::OnInitDialog();
    m_topButton.SetCustomColoursOpen(true);
    m_bottomButton.SetCustomColoursOpen(true);
    m_reset.EnableWindow(FALSE);
    if (m_pCurrent->m_plain) {
        // A gradient chosen later starts from the plain colour.
        m_bottomButton.SetCurrentColor(m_pCurrent->m_top);
        m_pCurrent->m_bottom = m_pCurrent->m_top;
        std::copy(m_pCurrent->m_topRgb, m_pCurrent->m_topRgb + 3, m_pCurrent->m_bottomRgb);
    }
    // The range must be set before UpdateBackgroundControls places the thumbs, since a trackbar
    // clamps positions to its range, and that starts out as 0 to 100.
    for (CSliderCtrl* s : {&m_redSlider, &m_greenSlider, &m_blueSlider})
        s->SetRange(0, kSliderMax, FALSE);
    // The check marks are set before the first refresh because EditedColour reads them to choose
    // the colour the sliders show.
    m_editTop.SetCheck(BST_CHECKED);
    m_editBottom.SetCheck(BST_UNCHECKED);
    UpdateBackgroundControls();
    return TRUE;
}

// ---- Showing the record ----------------------------------------------------------------------------------

COLORREF& SelectBkColorDlg::EditedColour() {
    // The plain flag is tested first because Bottom may still be checked from an earlier gradient.
    // The result is a reference into the current record, so assigning to it changes the record
    // itself.
    if (m_pCurrent->m_plain || m_editTop.GetCheck() == BST_CHECKED) return m_pCurrent->m_top;
    return m_pCurrent->m_bottom;
}

void SelectBkColorDlg::LoadEditedBytes() {
    const COLORREF c = EditedColour();
    m_red = GetRValue(c);
    m_green = GetGValue(c);
    m_blue = GetBValue(c);
}

// Moves the thumbs and fields to the record's bytes. Setting a trackbar position from code sends
// no scroll message, so this does not come back through OnHScroll.
void SelectBkColorDlg::UpdateColourSliders() {
    LoadEditedBytes();
    m_redSlider.SetPos(SliderFromByte(m_red));
    m_greenSlider.SetPos(SliderFromByte(m_green));
    m_blueSlider.SetPos(SliderFromByte(m_blue));
    UpdateData(FALSE);
}

// Derives the whole dialog from the current record, apart from the Top and Bottom check marks and
// the Reset button, which the handlers look after. It can be called after any change to the
// record.
void SelectBkColorDlg::UpdateBackgroundControls() {
    m_topButton.SetCurrentColor(m_pCurrent->m_top);
    const bool gradient = !m_pCurrent->m_plain;
    m_colourLabel.ShowWindow(gradient ? SW_HIDE : SW_SHOW);
    m_topLabel.ShowWindow(gradient ? SW_SHOW : SW_HIDE);
    m_bottomLabel.ShowWindow(gradient ? SW_SHOW : SW_HIDE);
    CheckDlgButton(IDC_BACKGROUND_GRADIENT, gradient ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BACKGROUND_PLAIN, gradient ? BST_UNCHECKED : BST_CHECKED);
    m_bottomButton.SetCurrentColor(m_pCurrent->m_bottom);
    m_bottomButton.EnableWindow(gradient);
    m_bottomButton.ShowWindow(gradient ? SW_SHOW : SW_HIDE);
    for (CButton* radio : {&m_editTop, &m_editBottom}) {
        radio->EnableWindow(gradient);
        radio->ShowWindow(gradient ? SW_SHOW : SW_HIDE);
    }
    UpdateColourSliders();
}

void SelectBkColorDlg::ApplyAndUpdate() {
    m_pCurrent->ApplyToView(m_pView);
    UpdateBackgroundControls();
}

// ---- Handlers --------------------------------------------------------------------------------------------

void SelectBkColorDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
    HWND from = pScrollBar ? pScrollBar->m_hWnd : nullptr;
    CSliderCtrl* slider = nullptr;
    for (CSliderCtrl* s : {&m_redSlider, &m_greenSlider, &m_blueSlider})
        if (from && from == s->m_hWnd) slider = s;
    // A drag has already been followed through its tracking messages when the thumb is released,
    // so the thumb-position code is passed over.
    if (slider && nSBCode != TB_THUMBPOSITION) {
        m_reset.EnableWindow(TRUE);
        // The slider is read itself: the message's position is 16 bits and only set for thumb codes.
        const int byte = ByteFromSlider(slider->GetPos());
        // The two channels that did not move come from the record and not from their sliders,
        // because the conversions cut: byte 60 stands at 23529, which reads back as 59, and
        // untouched channels would drift.
        LoadEditedBytes();
        if (slider == &m_redSlider) m_red = byte;
        if (slider == &m_greenSlider) m_green = byte;
        if (slider == &m_blueSlider) m_blue = byte;
        // The address of the edited colour also tells which button must show it.
        COLORREF& edited = EditedColour();
        edited = RGB(static_cast<BYTE>(m_red), static_cast<BYTE>(m_green), static_cast<BYTE>(m_blue));
        (&edited == &m_pCurrent->m_top ? m_topButton : m_bottomButton).SetCurrentColor(edited);
        UpdateData(FALSE);
        // The sliders are deliberately not repositioned here. Position 393 gives byte 1, which
        // stands at 392, so placing the thumb again would undo a step of one and pull against a
        // drag.
        m_pCurrent->ApplyToView(m_pView);
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

LRESULT SelectBkColorDlg::OnColourChanged(WPARAM, LPARAM lParam) {
    auto* button = reinterpret_cast<CColorPickerBtn*>(lParam);
    if (button == &m_topButton || button == &m_bottomButton) {
        // The buttons normally show the record's colours, so a difference marks the one that was
        // picked. Picking the same colour again leaves Reset as it was.
        if (m_topButton.GetCurrentColor() != m_pCurrent->m_top) {
            m_pCurrent->m_top = m_topButton.GetCurrentColor();
            m_reset.EnableWindow(TRUE);
        }
        if (m_bottomButton.GetCurrentColor() != m_pCurrent->m_bottom) {
            m_pCurrent->m_bottom = m_bottomButton.GetCurrentColor();
            m_reset.EnableWindow(TRUE);
        }
        ApplyAndUpdate();
    }
    return 1;
}

// The flag must change before the sliders are refreshed, because it makes EditedColour answer the
// top colour. Clicking Plain when it is already chosen applies the same background again without
// enabling Reset.
void SelectBkColorDlg::OnPlain() {
    m_bottomButton.EnableWindow(FALSE);
    if (!m_pCurrent->m_plain) {
        m_reset.EnableWindow(TRUE);
        m_pCurrent->m_plain = true;
    }
    UpdateColourSliders();
    m_editTop.EnableWindow(FALSE);
    m_editBottom.EnableWindow(FALSE);
    ApplyAndUpdate();
}

// Coming from plain, any earlier bottom colour is overwritten: a red to blue gradient switched to
// Plain and back is red at both ends. A click while already in gradient mode keeps both colours.
void SelectBkColorDlg::OnGradient() {
    m_bottomButton.EnableWindow(TRUE);
    if (m_pCurrent->m_plain) {
        m_reset.EnableWindow(TRUE);
        m_pCurrent->m_plain = false;
        // The gradient starts from the plain colour as it is now, also after it was changed here.
        m_pCurrent->m_bottom = m_pCurrent->m_top;
        std::copy(m_pCurrent->m_topRgb, m_pCurrent->m_topRgb + 3, m_pCurrent->m_bottomRgb);
    }
    m_editTop.EnableWindow(TRUE);
    m_editBottom.EnableWindow(TRUE);
    UpdateColourSliders();
    ApplyAndUpdate();
}

// The auto radio has changed its check mark before this runs, so a refresh is enough to load the
// other colour. The background itself is unchanged and the view is left alone.
void SelectBkColorDlg::OnTopBottom() {
    UpdateColourSliders();
}

HBRUSH SelectBkColorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // One brush of each colour for the process: the dialog comes and goes, its colours do not.
    static HBRUSH red = ::CreateSolidBrush(kRedBack);
    static HBRUSH green = ::CreateSolidBrush(kGreenBack);
    static HBRUSH blue = ::CreateSolidBrush(kBlueBack);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    COLORREF back = 0;
    HBRUSH brush = nullptr;
    if (id == IDC_BACKGROUND_RED_SLIDER || id == IDC_BACKGROUND_RED) {
        back = kRedBack;
        brush = red;
    } else if (id == IDC_BACKGROUND_GREEN_SLIDER || id == IDC_BACKGROUND_GREEN) {
        back = kGreenBack;
        brush = green;
    } else if (id == IDC_BACKGROUND_BLUE_SLIDER || id == IDC_BACKGROUND_BLUE) {
        back = kBlueBack;
        brush = blue;
    }
    // Every other control, and the dialog itself, keeps its usual colours.
    if (!brush || !pDC) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The background colour fills the cells behind the text and the brush fills the rest, so both
    // must be the same colour.
    pDC->SetBkColor(back);
    pDC->SetTextColor(RGB(255, 255, 255));
    return brush;
}

// Saving also moves the restore point, so a later Cancel or Reset returns to the saved background
// and not to the one found when the dialog opened.
void SelectBkColorDlg::OnSaveAsDefault() {
    m_pCurrent->SaveAsDefaults();
    *m_pRestorePoint = *m_pCurrent;
    m_reset.EnableWindow(FALSE);
}

void SelectBkColorDlg::OnReset() {
    *m_pCurrent = *m_pRestorePoint;
    // The whole record was copied back, exact floats included, so the view gets its former values
    // and not colours rounded to bytes.
    m_pCurrent->ApplyToView(m_pView);
    m_reset.EnableWindow(FALSE);
    UpdateBackgroundControls();
}

// The view is restored before the base class ends the dialog. OK needs no counterpart, since the
// view already has each change by then.
void SelectBkColorDlg::OnCancel() {
    *m_pCurrent = *m_pRestorePoint;
    ApplyAndUpdate();
    CDialog::OnCancel();
}
