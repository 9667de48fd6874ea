/*
 * Adds a check box to the file dialog by passing its text and state through m_ofn before the base
 * class runs the dialog, then reading the state back from the flags.
 */
#include "platform/brenvo/FileDlgWithCheckbox.h"

CFileDlgWithCheckbox::CFileDlgWithCheckbox(const std::string& checkBoxText, BOOL bOpenFileDialog,
                                           LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                                           LPCTSTR lpszFilter, CWnd* pParentWnd, bool checked)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_checkBoxText(checkBoxText), m_checked(checked) {}

INT_PTR CFileDlgWithCheckbox::DoModal() {
    // The structure gets a pointer into m_checkBoxText, so that string must stay unchanged while
    // the dialog runs.
    m_ofn.lpstrCheckBoxText = m_checkBoxText.c_str();
    // The box travels as the read-only flag, which this dialog has no other use for.
    m_ofn.Flags = m_checked ? (m_ofn.Flags | OFN_READONLY) : (m_ofn.Flags & ~OFN_READONLY);
    const INT_PTR result = CFileDialog::DoModal();
    if (result == IDOK) m_checked = (m_ofn.Flags & OFN_READONLY) != 0;
    return result;
}
