// The modeless dialog "Select Viewing Direction from the List": the orientation list in a grid, applying
// an entry to the attached 3D view, adding, editing and removing user orientations, reading the view's
// current direction, and making an entry the view direction of new views.
#pragma once

#include <cstdint>

#include "fieldscope/view/Orientation.h"
#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Dialog.h"
#include "platform/talmek/VantrelGrid.h"

class CFieldscope;

// Ids of the dialog and its controls.
constexpr UINT IDD_ORIENTATIONS = 4003;
constexpr int IDC_ORIENTATION_ADDEDIT = 4008;
constexpr int IDC_ORIENTATION_REMOVE = 4009;
constexpr int IDC_ORIENTATION_APPLY = 4010;
constexpr int IDC_ORIENTATION_RESET = 4011;
constexpr int IDC_ORIENTATION_GRID = 4007;
constexpr int IDC_ORIENTATION_VECTOR = 4013;
constexpr int IDC_ORIENTATION_NAME = 4014;
constexpr int IDC_ORIENTATION_VALUE1 = 4015;
constexpr int IDC_ORIENTATION_VALUE2 = 4016;
constexpr int IDC_ORIENTATION_VALUE3 = 4017;
constexpr int IDC_ORIENTATION_LABEL1 = 4018;
constexpr int IDC_ORIENTATION_LABEL2 = 4019;
constexpr int IDC_ORIENTATION_LABEL3 = 4020;
constexpr int IDC_ORIENTATION_SYMBOLS = 4021;
constexpr int IDC_ORIENTATION_ANGLES = 4022;
constexpr int IDC_ORIENTATION_DEFAULT = 4023;
constexpr int IDC_ORIENTATION_NAMELABEL = 4052;
constexpr int IDC_ORIENTATION_CURRENT = 4053;

class OrientationsDlg : public CDialog {
public:
    // Makes the window, without a parent; the holder shows it and attaches a view.
    OrientationsDlg();
    ~OrientationsDlg() override;

    // Attaches the view (not owned); the same view again only renews the shortest direction accepted.
    void SetView(CFieldscope* view);
    // The holder tells the dialog that a view goes; the dialog forgets it when it is the attached one.
    void OnViewDestroyed(CFieldscope* view);
    CFieldscope* GetView() const { return m_pView; }
    int GetInputMode() const { return m_inputMode; }
    const Orientation& GetResetOrientation() const { return m_resetOrientation; }
    const Orientation& GetCurrentOrientation() const { return m_currentOrientation; }
    CVantrelGrid& Grid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // Adds the dialog's template to the resources of the current module.
    static void RegisterTemplate();
    // Joins the orientations slot of the view's dialog holder, which then makes, attaches and shows it.
    static void Plug();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void FillGrid();
    void FillGridRow(int row, const Orientation& orientation);
    // The first row whose name is the name ignoring case; -1 when there is none.
    int FindRow(const AString& name) const;
    void FillValueFields(const Orientation& orientation);
    // Scrolls to the row and selects it, as a selection by the user would.
    void ShowRow(int row);
    int ShowMessage(int id, unsigned style);
    int ShowText(const AString& text, unsigned style);
    // The attached view's direction; the view defaults' direction when the view has no screen device.
    void ReadViewDirection(float direction[3]) const;

    void OnRowSelected(int32_t ignored, int32_t row);
    afx_msg void OnAddEdit();
    afx_msg void OnApply();
    afx_msg void OnRemove();
    afx_msg void OnReset();
    afx_msg void OnVectorMode();
    afx_msg void OnAnglesMode();
    afx_msg void OnMakeDefault();
    afx_msg void OnGetCurrentViewDirection();
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

    CStatic m_nameLabel;
    CButton m_makeDefault;
    CStatic m_thirdLabel, m_secondLabel, m_firstLabel;
    CEdit m_nameField;
    CEdit m_thirdField, m_secondField, m_firstField;
    CStatic m_symbolsLabel;
    CButton m_close, m_reset, m_remove, m_apply, m_addEdit;
    CVantrelGrid m_grid;

    float m_values[3] = {0, 0, 0};
    CString m_nameText;
    CFieldscope* m_pView = nullptr;
    Orientation m_resetOrientation;
    Orientation m_currentOrientation;
    int m_inputMode = 0;
    float m_minValues[3] = {0, 0, 0};
    float m_maxValues[3] = {0, 0, 0};
    // The labels keep the font they were given, so it lives as long as the dialog.
    CFont m_symbolFont;
};
