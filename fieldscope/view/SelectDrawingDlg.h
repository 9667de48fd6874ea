// "Select Drawing": the modal dialog in which the user picks which of a window's drawings to animate. It
// offers the named drawings that have animation frames, by name in a sorted list, and answers the chosen
// one in the order the caller gave them.
#pragma once

#include <list>

#include "fieldscope/render/HostInterfaces.h"
#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/Dialog.h"

constexpr UINT IDD_SELECT_DRAWING = 4012;
constexpr int IDC_SELECT_DRAWING_LIST = 4075;

class CSelectDrawingDlg : public CDialog {
public:
    explicit CSelectDrawingDlg(CWnd* pParent = nullptr);

    // Keeps the named drawings of the list that have frames, in list order; the caller keeps owning them.
    void SetDrawings(const std::list<const IDrawing3D*>& drawings);
    int GetNumDrawings() const { return static_cast<int>(m_DrawingsList.size()); }
    // The drawing chosen by the last OK (the first kept one until then); null when none was kept.
    const INamedDrawing3D* GetSelectedDrawing() const;
    int GetSelectedIndex() const { return m_SelectedIndex; }
    CListBox& GetListBox() { return m_list; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Adds the dialog's template to the resources of the current module.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDblclkList() { OnOK(); }

    DECLARE_MESSAGE_MAP()

private:
    CListBox m_list;
    std::list<const INamedDrawing3D*> m_DrawingsList;
    int m_SelectedIndex = 0;
};
