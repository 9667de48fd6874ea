// The modal dialog "Select Background Color": a plain background or a gradient from a top to a bottom
// colour for the attached 3D view, mixed on red, green and blue sliders or picked with colour buttons.
// Every change goes to the view at once; "&Cancel" and "&Reset" go back to the background the view had
// when the dialog was made; "&Save As Default" makes it the background of new views.
#pragma once

#include <memory>

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dialog.h"
#include "platform/talmek/ColorPickerBtn.h"

class CFieldscope;

constexpr UINT IDD_SELECT_BACKGROUND = 4002;
constexpr int IDC_BACKGROUND_PLAIN = 4000;
constexpr int IDC_BACKGROUND_GRADIENT = 4001;
constexpr int IDC_BACKGROUND_BOTTOM_BUTTON = 4002;
constexpr int IDC_BACKGROUND_TOP_BUTTON = 4003;
constexpr int IDC_BACKGROUND_RESET = 4006;
constexpr int IDC_BACKGROUND_SAVE_DEFAULT = 4007;
constexpr int IDC_BACKGROUND_RED_SLIDER = 4041;
constexpr int IDC_BACKGROUND_GREEN_SLIDER = 4042;
constexpr int IDC_BACKGROUND_BLUE_SLIDER = 4043;
constexpr int IDC_BACKGROUND_RED = 4044;
constexpr int IDC_BACKGROUND_GREEN = 4045;
constexpr int IDC_BACKGROUND_BLUE = 4046;
constexpr int IDC_BACKGROUND_EDIT_TOP = 4047;
constexpr int IDC_BACKGROUND_EDIT_BOTTOM = 4048;
constexpr int IDC_BACKGROUND_COLOR_LABEL = 4076;
constexpr int IDC_BACKGROUND_BOTTOM_LABEL = 4077;
constexpr int IDC_BACKGROUND_TOP_LABEL = 4078;

// A view's background: plain (the top colour) or a gradient from top to bottom.
struct BackgroundSnapshot {
    bool m_plain = true;
    COLORREF m_top = 0;
    COLORREF m_bottom = 0;
    // The view's own values behind the COLORREFs: a colour nobody changed goes back exactly as it came.
    float m_topRgb[3] = {0, 0, 0};
    float m_bottomRgb[3] = {0, 0, 0};

    BackgroundSnapshot() = default;
    explicit BackgroundSnapshot(const CFieldscope& view);

    // Sets the view's background, repaints it and lets its dialogs follow.
    void ApplyToView(CFieldscope* view) const;
    // Makes it the background of new views and writes the defaults to the store.
    void SaveAsDefaults() const;
    // The colours as the view takes them.
    void TopRgb(float rgb[3]) const;
    void BottomRgb(float rgb[3]) const;
};

class SelectBkColorDlg : public CDialog {
public:
    // The sliders run over 0 ... kSliderMax for the bytes 0 ... 255.
    static constexpr int kSliderMax = 100000;
    // The colours the red, green and blue controls are drawn on, under white text.
    static constexpr COLORREF kRedBack = RGB(185, 0, 0);
    static constexpr COLORREF kGreenBack = RGB(0, 120, 0);
    static constexpr COLORREF kBlueBack = RGB(0, 0, 183);

    // The view is not owned; the window is made by DoModal.
    explicit SelectBkColorDlg(CFieldscope* view);
    ~SelectBkColorDlg() override;

    static int SliderFromByte(int byte);
    static int ByteFromSlider(int position);

    const BackgroundSnapshot& GetCurrent() const { return *m_pCurrent; }
    const BackgroundSnapshot& GetRestorePoint() const { return *m_pRestorePoint; }

    BOOL OnInitDialog() override;
    void OnCancel() override;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    // The colour the sliders edit: the top (or plain) one, or the bottom one.
    COLORREF& EditedColour();
    void LoadEditedBytes();
    void UpdateColourSliders();
    void UpdateBackgroundControls();
    void ApplyAndUpdate();

    afx_msg void OnPlain();
    afx_msg void OnGradient();
    afx_msg void OnTopBottom();
    afx_msg void OnReset();
    afx_msg void OnSaveAsDefault();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CStatic m_topLabel, m_bottomLabel, m_colourLabel;
    CButton m_editTop, m_editBottom;
    CSliderCtrl m_blueSlider, m_greenSlider, m_redSlider;
    CEdit m_redField, m_greenField, m_blueField;
    CButton m_reset;
    CButton m_plainRadio;
    int m_blue = 0, m_green = 0, m_red = 0;
    CColorPickerBtn m_bottomButton, m_topButton;
    CFieldscope* m_pView = nullptr;
    std::unique_ptr<BackgroundSnapshot> m_pRestorePoint;
    std::unique_ptr<BackgroundSnapshot> m_pCurrent;
};
