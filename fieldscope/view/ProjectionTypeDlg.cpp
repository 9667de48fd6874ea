// The projection dialog: its template, the camera-angle arithmetic and the handlers of its radios, slider
// and buttons.
#include "fieldscope/view/ProjectionTypeDlg.h"

#include <cmath>

#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/ViewDialogSupport.h"
#include "platform/mfc/Afx.h"

namespace {

// Turns slider positions into camera angles and angles into near distances, and hands those to the
// attached view. SetView copies the view's projection into a working set (m_perspective, m_near,
// m_topLimit) and a reset set; the handlers change the working set and OnReset reads the other. A
// near distance alone fixes no angle: it has to be paired with a top limit, which fitting the view
// can scale. Without an attached view the handlers leave the projection alone.
constexpr double kPi = 3.14159265358979323846;

DLGTEMPLATE MakeTemplate() {
    DialogTemplateBuilder t("Select Projection Type", 136, 77, 8);
    const DWORD visible = WS_VISIBLE;
    const DWORD button = visible | WS_TABSTOP | BS_PUSHBUTTON;
    const WORD none = 0xFFFF;
    t.Add("STATIC", "Camera angle", none, 40, 6, 56, 8, visible | SS_CENTER);
    t.Add(TRACKBAR_CLASS, "", IDC_PROJECTION_ANGLE, 7, 15, 122, 15, visible | WS_TABSTOP | TBS_HORZ);
    t.Add("STATIC", "Narrow", none, 9, 31, 30, 8, visible | SS_LEFT);
    t.Add("STATIC", "Wide", none, 97, 31, 30, 8, visible | SS_RIGHT);
    // WS_GROUP here and on Apply bounds the radio group, so the two radios must stay adjacent and
    // in this order for automatic unchecking and the arrow keys to work.
    t.Add("BUTTON", "Perspective", IDC_PROJECTION_PERSPECTIVE, 9, 43, 55, 10,
          visible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    t.Add("BUTTON", "Orthographic", IDC_PROJECTION_ORTHOGRAPHIC, 69, 43, 60, 10,
          visible | BS_AUTORADIOBUTTON);
    // Every change applies itself; the button stays for the command.
    t.Add("BUTTON", "&Apply", IDC_PROJECTION_APPLY, 7, 58, 38, 14, WS_TABSTOP | BS_PUSHBUTTON | WS_GROUP);
    t.Add("BUTTON", "&Reset", IDC_PROJECTION_RESET, 7, 58, 50, 14, button | WS_GROUP);
    t.Add("BUTTON", "&Close", IDCANCEL, 79, 58, 50, 14, button);
    return t.Template();
}

} // namespace

BEGIN_MESSAGE_MAP(ProjectionTypeDlg, CDialog)
ON_COMMAND(IDC_PROJECTION_PERSPECTIVE, OnPerspective)
ON_COMMAND(IDC_PROJECTION_ORTHOGRAPHIC, OnOrthographic)
ON_COMMAND(IDC_PROJECTION_APPLY, ApplyProjection)
ON_COMMAND(IDC_PROJECTION_RESET, OnReset)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

void ProjectionTypeDlg::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_PROJECTION_TYPE, MakeTemplate());
}

void ProjectionTypeDlg::Plug() {
    ViewDialogHolder::Instance().Plug<ProjectionTypeDlg>(ViewDialogHolder::Projection);
}

ProjectionTypeDlg::ProjectionTypeDlg() {
    // Create looks the template up by its id, so registering comes first.
    RegisterTemplate();
    Create(IDD_PROJECTION_TYPE, nullptr);
}

ProjectionTypeDlg::~ProjectionTypeDlg() {
    // The controls are bound to the dialog's items: the window goes while they still exist.
    if (m_hWnd) DestroyWindow();
}

void ProjectionTypeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROJECTION_ANGLE, m_slider);
    DDX_Control(pDX, IDC_PROJECTION_RESET, m_reset);
    DDX_Control(pDX, IDC_PROJECTION_APPLY, m_apply);
}

BOOL ProjectionTypeDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which binds m_slider to its window; SetRange needs that
    // window.
    CDialog::OnInitDialog();
    m_slider.SetRange(0, kSliderMax, FALSE);
    return TRUE;
}

void ProjectionTypeDlg::OnCancel() {
    // The dialog is modeless, so closing destroys the window instead of ending a modal loop. The
    // object survives with its members.
    DestroyWindow();
}

// ---- The camera angle ------------------------------------------------------------------------------------

float ProjectionTypeDlg::CameraAngle(float topLimit, float nearDistance) {
    // Half the angle has tangent top / near: a top of 2 at near 2 gives atan(1) = 45 degrees,
    // doubled to 90.
    return static_cast<float>(2.0 * std::atan(topLimit / nearDistance) * 180.0 / kPi);
}

float ProjectionTypeDlg::NearFromAngle(float topLimit, float angle) {
    return static_cast<float>(topLimit / std::tan(angle * kPi / 180.0 * 0.5));
}

int ProjectionTypeDlg::SliderFromAngle(float angle) {
    // Linear between the ends: 30 degrees gives (30 - 10) * 10000 / 80 = 2500.
    const double position = (angle - kNarrowAngle) * kSliderMax / (kWideAngle - kNarrowAngle);
    // A near distance of 0 or limits far from the usual give angles outside the slider; a NaN stands at 0.
    if (!(position > 0)) return 0;
    if (position >= kSliderMax) return kSliderMax;
    // Truncation loses less than one step, 0.008 degrees: 10.00079 degrees is position 0.098 and
    // lands on 0.
    return static_cast<int>(position);
}

float ProjectionTypeDlg::AngleFromSlider(int position) {
    return static_cast<float>(kNarrowAngle + (kWideAngle - kNarrowAngle) * position / double(kSliderMax));
}

float ProjectionTypeDlg::CurrentTopLimit() const {
    float left, right, bottom, top, nearZ, farZ;
    m_pView->QueryProjectionLimits(left, right, bottom, top, nearZ, farZ);
    return top;
}

void ProjectionTypeDlg::AngleFromNear() {
    // Works from the stored pair and doesn't ask the view, so both members must describe the same
    // frustum.
    m_slider.SetPos(SliderFromAngle(CameraAngle(m_topLimit, m_near)));
}

// ---- Attaching a view ------------------------------------------------------------------------------------

void ProjectionTypeDlg::SetView(CFieldscope* view) {
    // Attaching the same view again must not overwrite the reset state with a projection changed
    // since.
    if (!view || view == m_pView) return;
    m_pView = view;
    float left, right, bottom, top, nearZ, farZ;
    view->QueryProjectionLimits(left, right, bottom, top, nearZ, farZ);
    // The limits may carry a signed near plane, while the angle arithmetic needs a positive
    // distance.
    m_near = std::fabs(nearZ);
    m_topLimit = m_resetTop = top;
    m_resetNear = m_near;
    bool ortho = false;
    view->QueryProjectionType(ortho);
    m_perspective = m_resetPerspective = ortho ? 0 : 1;
    if (ortho) {
        // CheckDlgButton sends no click, so no handler runs, and it doesn't clear the other radio;
        // both are set by hand.
        CheckDlgButton(IDC_PROJECTION_ORTHOGRAPHIC, BST_CHECKED);
        CheckDlgButton(IDC_PROJECTION_PERSPECTIVE, BST_UNCHECKED);
        m_slider.EnableWindow(FALSE);
    } else {
        CheckDlgButton(IDC_PROJECTION_PERSPECTIVE, BST_CHECKED);
        CheckDlgButton(IDC_PROJECTION_ORTHOGRAPHIC, BST_UNCHECKED);
        m_slider.EnableWindow(TRUE);
        AngleFromNear();
        view->FitDrawings();
    }
    m_reset.EnableWindow(FALSE);
}

void ProjectionTypeDlg::OnViewDestroyed(CFieldscope* view) {
    if (view && view == m_pView) m_pView = nullptr;
}

// ---- Commands --------------------------------------------------------------------------------------------

void ProjectionTypeDlg::InvalidateViews() {
    InvalidateEditorDocumentViews(m_pView, false);
    // Paints at once, so the picture keeps up while the slider is dragged.
    if (m_pView && m_pView->m_hWnd) m_pView->UpdateWindow();
}

void ProjectionTypeDlg::ApplyProjection() {
    if (!m_pView) return;
    if (m_perspective) {
        m_pView->FitDrawings();
        m_pView->SetProjectionTypeToPerspective(m_near);
    } else {
        m_pView->SetProjectionTypeToOrtho();
    }
    m_reset.EnableWindow(TRUE);
    InvalidateViews();
}

void ProjectionTypeDlg::OnPerspective() {
    if (!m_pView) return;
    // Set before ApplyProjection, which picks its branch from this member.
    m_perspective = 1;
    m_reset.EnableWindow(TRUE);
    m_slider.EnableWindow(TRUE);
    ApplyProjection();
    m_pView->FitDrawings();
    // A view attached as orthographic left the slider unplaced, so it is positioned here.
    AngleFromNear();
}

void ProjectionTypeDlg::OnOrthographic() {
    if (!m_pView) return;
    m_perspective = 0;
    m_reset.EnableWindow(TRUE);
    m_slider.EnableWindow(FALSE);
    ApplyProjection();
    m_pView->FitDrawings();
}

void ProjectionTypeDlg::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
    // The slider is read itself: the message's position is 16 bits and only set for thumb codes.
    const bool fromSlider = pScrollBar && pScrollBar->m_hWnd == m_slider.m_hWnd;
    // TB_THUMBPOSITION only reports the release of a drag whose TB_THUMBTRACK messages have
    // already been applied.
    if (fromSlider && nSBCode != TB_THUMBPOSITION && m_pView) {
        m_reset.EnableWindow(TRUE);
        // Against the frustum as the last fit left it, so that the view shows the slider's angle.
        m_topLimit = CurrentTopLimit();
        // Position 5000 is 50 degrees; with a top limit of 3 the near distance becomes 3 / tan(25
        // degrees), about 6.43.
        m_near = NearFromAngle(m_topLimit, AngleFromSlider(m_slider.GetPos()));
        m_pView->SetProjectionTypeToPerspective(m_near);
        m_pView->FitDrawings();
        InvalidateViews();
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void ProjectionTypeDlg::OnReset() {
    if (!m_pView) return;
    m_perspective = m_resetPerspective;
    if (m_perspective) {
        // The attach's camera angle on the frustum as it is now (the same near distance when no fit
        // scaled it since).
        const float top = CurrentTopLimit();
        // Scaling the near distance by the same factor as the top limit keeps their ratio, and so
        // the angle. Attached with top 2 and near 4.8, a top of 3 now gives 7.2, about 45.2
        // degrees in both cases. If either top isn't positive, the stored distance is used
        // unscaled.
        const float nearDistance = m_resetTop > 0 && top > 0 ? m_resetNear * (top / m_resetTop) : m_resetNear;
        m_pView->SetProjectionTypeToPerspective(nearDistance);
        m_pView->FitDrawings();
        m_slider.EnableWindow(TRUE);
        CheckDlgButton(IDC_PROJECTION_PERSPECTIVE, BST_CHECKED);
        CheckDlgButton(IDC_PROJECTION_ORTHOGRAPHIC, BST_UNCHECKED);
    } else {
        m_pView->SetProjectionTypeToOrtho();
        m_slider.EnableWindow(FALSE);
        CheckDlgButton(IDC_PROJECTION_ORTHOGRAPHIC, BST_CHECKED);
        CheckDlgButton(IDC_PROJECTION_PERSPECTIVE, BST_UNCHECKED);
    }
    // Nothing is left to undo until the next change enables the button again.
    m_reset.EnableWindow(FALSE);
    InvalidateViews();
}
