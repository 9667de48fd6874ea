// The modal sheet "3D UI Options" with its one page "Options": the process-wide view defaults that are not
// lighting, background or projection (stereo mode, drag optimisation, the logo in prints, the colour-key
// height, the selection emphasis and transparencies, the default rotation centre). The page reads the
// defaults when it is made and writes them only on OK.
#pragma once

#include "platform/mfc/PropertySheet.h"

constexpr UINT IDD_UI_OPTIONS = 4023;
constexpr int IDC_OPTIONS_STEREO = 4082;
constexpr int IDC_OPTIONS_DRAG_OPTIMIZATION = 4084;
constexpr int IDC_OPTIONS_SHOW_LOGO = 4091;
constexpr int IDC_OPTIONS_KEY_HEIGHT = 4092;
constexpr int IDC_OPTIONS_DEEMPHASIS = 4094;
constexpr int IDC_OPTIONS_SELECTION_VISIBLE = 4095;
constexpr int IDC_OPTIONS_HAS_SELECTION_TRANSPARENCY = 4096;
constexpr int IDC_OPTIONS_DEEMPHASIZE = 4097;
constexpr int IDC_OPTIONS_SELECTION_TRANSPARENCY = 4098;
constexpr int IDC_OPTIONS_ROTATE_SCREEN = 4099;
constexpr int IDC_OPTIONS_ROTATE_AXIS = 4100;
constexpr int IDC_OPTIONS_ROTATE_MODEL = 4101;

class CUIOptionsPage : public CPropertyPage {
    DECLARE_DYNCREATE(CUIOptionsPage)
public:
    // The colour-key heights the page accepts.
    static constexpr unsigned kMinKeyHeight = 2;
    static constexpr unsigned kMaxKeyHeight = 250;

    CUIOptionsPage();

    int m_stereo = 0;
    int m_dragOptimization = 0;
    int m_showLogo = 0;
    unsigned m_colorKeyHeight = 0;
    int m_deEmphasize = 0;
    float m_deEmphasisTransparency = 0;
    int m_selectionVisible = 0;
    int m_hasSelectionTransparency = 0;
    float m_selectionTransparency = 0;

    static void RegisterTemplate();

    BOOL OnInitDialog() override;
    // Writes the page's values to the defaults (a stereo request the platform cannot meet is turned off).
    void OnOK() override;
    // Refuses OK while the height or a transparency is out of range.
    BOOL OnApply() override;
    // Enter and Escape in the three number fields neither close nor apply the sheet.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnDeEmphasizeClicked();
    afx_msg void OnSelectionTransparencyClicked();
    afx_msg void OnColorKeyHeightKillFocus();
    afx_msg void OnDeEmphasisKillFocus();
    afx_msg void OnSelectionTransparencyKillFocus();
    // Warns with the string when the check fails and puts the user back in the field; answers the check.
    bool ValidateTransparency(float value, int field);
    bool ValidateKeyHeight();
    bool Refuse(int messageId, int field);
    // Whether a window of the platform could show stereo pictures; sets no pixel format on the page.
    bool StereoSupported();
    // Puts the user back in the refused field once the focus move that found it wrong is over.
    LRESULT OnRefocus(WPARAM field, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT kRefocusMessage = WM_USER + 101;
    void FocusField(int field);
    // A warning in progress, until its field has the focus back: the focus moves it causes are not checked.
    bool m_warning = false;
};

class COptionsDlg : public CPropertySheet {
    DECLARE_DYNAMIC(COptionsDlg)
public:
    explicit COptionsDlg(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    void SetStereoMode(bool on) { m_page.m_stereo = on ? 1 : 0; }
    bool GetStereoMode() const { return m_page.m_stereo != 0; }
    CUIOptionsPage& Page() { return m_page; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    CUIOptionsPage m_page;
};
