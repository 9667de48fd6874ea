// The file open and save dialogs of the class library over the window system's common dialogs (which the
// responder answers). The filter is written "Text files (*.txt)|*.txt|All files (*.*)|*.*||".
#pragma once

#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/win32/CommDlg.h"

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // What the dialog is asked with; the answer comes back in it (lpstrFile, nFilterIndex ...).
    OPENFILENAME m_ofn;

    // IDOK with the path chosen, IDCANCEL when cancelled (or when the path did not fit).
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    // Without the dot; empty when the name has none.
    CString GetFileExt() const;
    CString GetFileTitle() const;

private:
    BOOL m_bOpenFileDialog;
    std::string m_filter; // NUL-separated pairs, system code page
    std::string m_defExt;
    std::vector<char> m_file;
};
