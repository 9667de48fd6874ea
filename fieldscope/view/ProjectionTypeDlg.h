// The modeless dialog "Select Projection Type": perspective or orthographic projection of the attached 3D
// view, and the camera angle of the perspective on a slider from narrow (10 degrees) to wide (90 degrees).
// Every change goes to the view at once; "&Reset" goes back to the projection the view had when it was
// attached.
#pragma once

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dialog.h"

class CFieldscope;

constexpr UINT IDD_PROJECTION_TYPE = 4007;
constexpr int IDC_PROJECTION_PERSPECTIVE = 4035;
constexpr int IDC_PROJECTION_ORTHOGRAPHIC = 4036;
constexpr int IDC_PROJECTION_APPLY = 4037;
constexpr int IDC_PROJECTION_RESET = 4038;
constexpr int IDC_PROJECTION_ANGLE = 4050;

class ProjectionTypeDlg : public CDialog {
public:
    // The slider's ends: its range and the camera angles they stand for, in degrees.
    static constexpr int kSliderMax = 10000;
    static constexpr float kNarrowAngle = 10.0f;
    static constexpr float kWideAngle = 90.0f;

    // Makes the window, without a parent; the holder shows it and attaches a view.
    ProjectionTypeDlg();
    ~ProjectionTypeDlg() override;

    // Attaches the view (not owned) and takes its projection as the reset state; the attached view again,
    // or no view, changes nothing.
    void SetView(CFieldscope* view);
    void OnViewDestroyed(CFieldscope* view);
    CFieldscope* GetView() const { return m_pView; }

    // The camera angle (degrees) of a near distance under a top limit, and back.
    static float CameraAngle(float topLimit, float nearDistance);
    static float NearFromAngle(float topLimit, float angle);
    // The slider position of a camera angle, truncated and held to the slider's range; and back.
    static int SliderFromAngle(float angle);
    static float AngleFromSlider(int position);

    bool IsPerspective() const { return m_perspective != 0; }
    float GetNear() const { return m_near; }
    float GetResetNear() const { return m_resetNear; }
    CSliderCtrl& Slider() { return m_slider; }

    BOOL OnInitDialog() override;
    void OnCancel() override;

    static void RegisterTemplate();
    // Joins the projection slot of the view's dialog holder.
    static void Plug();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // Puts the slider where the near distance's camera angle stands.
    void AngleFromNear();
    // The view's top limit now: fitting the view scales its frustum.
    float CurrentTopLimit() const;
    void InvalidateViews();
    afx_msg void ApplyProjection();
    afx_msg void OnPerspective();
    afx_msg void OnOrthographic();
    afx_msg void OnReset();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    DECLARE_MESSAGE_MAP()

    CSliderCtrl m_slider;
    CButton m_reset;
    CButton m_apply;
    int m_perspective = 1;
    float m_resetNear = 0;
    float m_near = 0;
    float m_topLimit = 0;
    int m_resetPerspective = 1;
    // The top limit at the attach: with the near distance it makes the camera angle that Reset restores.
    float m_resetTop = 0;
    CFieldscope* m_pView = nullptr;
};
