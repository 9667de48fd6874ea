// The file dialog with one check box of the caller's text under the file list (an import option, say).
// The answer brings the path and the box's state, or Cancel.
#pragma once

#include <string>

#include "platform/mfc/FileDialog.h"

class CFileDlgWithCheckbox : public CFileDialog {
public:
    CFileDlgWithCheckbox(const std::string& checkBoxText, BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, bool checked = false);

    INT_PTR DoModal() override;
    // The box's state when the dialog ended with OK; the initial state otherwise.
    bool GetCheckState() const { return m_checked; }

private:
    std::string m_checkBoxText;
    bool m_checked;
};
