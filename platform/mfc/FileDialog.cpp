/*
 * Asks for a file through the system's open or save dialog and splits the answer into name,
 * extension and title. The constructor fills m_ofn with pointers into this object's own strings
 * and buffer, so those members must neither move nor change size while the record is in use.
 * DoModal adds owner and instance, the dialog writes the path through lpstrFile, and the getters
 * read it from there on each call.
 */
#include "platform/mfc/FileDialog.h"

#include <cstring>

#include "platform/mfc/WinApp.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

constexpr size_t kMaxPath = 4096;

std::string Ansi(LPCTSTR text) {
    return text ? win32::Utf8ToAnsi(text) : std::string();
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_file(kMaxPath, 0) {
    m_pParentWnd = pParentWnd;
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
    m_filter = Ansi(lpszFilter);
    // With the trailing bars gone first, "A|*.a" and "A|*.a||" end in the same double NUL, and a
    // filter of bars alone counts as none.
    while (!m_filter.empty() && m_filter.back() == '|')
        m_filter.pop_back();
    for (char& c : m_filter)
        if (c == '|') c = '\0';
    if (!m_filter.empty()) m_filter.append(2, '\0');
    m_defExt = Ansi(lpszDefExt);
    const std::string name = Ansi(lpszFileName);
    // At most 4095 bytes are copied, so the zero-filled buffer keeps its terminator.
    std::memcpy(m_file.data(), name.data(), std::min(name.size(), m_file.size() - 1));

    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.nFilterIndex = m_filter.empty() ? 0 : 1;
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
}

INT_PTR CFileDialog::DoModal() {
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.hInstance = AfxGetInstanceHandle();
    const BOOL chosen = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    // A path that did not fit leaves the size it needed in the buffer, which is no name.
    if (!chosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL && m_ofn.lpstrFile) m_ofn.lpstrFile[0] = 0;
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    if (!m_ofn.lpstrFile) return CString();
    return CString(win32::AnsiToUtf8(std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile))));
}

CString CFileDialog::GetFileName() const {
    const CString path = GetPathName();
    // ReverseFind gives -1 for no match, so a bare name comes back whole from Mid(0).
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    // Only the last dot counts: "a.tar.gz" has the title "a.tar" and the extension "gz".
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
