/*
 * Wraps the standard Windows controls as thin classes over CWnd: each Create names the window
 * class, and nearly every other method turns its arguments into one control message and casts the
 * reply. The objects here keep no copy of the control's content; the window holds it, so Create or
 * another attachment of a window has to come before the other calls. Text sent in messages passes
 * through Ansi on the way in, and list text through ListText on the way back, because callers use
 * UTF-8 while the messages carry ANSI. Errors come back as the control's own negative codes, not
 * as exceptions.
 */
#include "platform/mfc/AfxCtrls.h"

#include <vector>

#include "platform/win32/CodePage.h"

namespace {

// A null text becomes an empty string, so the messages built from it always carry a valid pointer.
std::string Ansi(LPCTSTR text) {
    return text ? win32::Utf8ToAnsi(text) : std::string();
}

// The result points into text, which must stay alive and unchanged until SendMessage returns;
// callers therefore hold it in a local.
LPARAM TextParam(const std::string& text) {
    return reinterpret_cast<LPARAM>(text.c_str());
}

int AsInt(LRESULT r) {
    return static_cast<int>(r);
}

// The text of a list's row through its length and text messages; LB_ERR (and CB_ERR, the same) for a bad
// index.
int ListText(const CWnd& list, UINT lenMsg, UINT textMsg, int nIndex, CString& rString) {
    // Cleared first, so a bad index leaves the caller with an empty string rather than old text.
    rString.Empty();
    const LRESULT n = list.SendMessage(lenMsg, static_cast<WPARAM>(nIndex));
    if (n < 0) return LB_ERR;
    // The length message does not count the terminator, hence the extra byte.
    std::vector<char> buffer(static_cast<size_t>(n) + 1, 0);
    list.SendMessage(textMsg, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer.data()));
    rString = CString(win32::AnsiToUtf8(buffer.data()));
    // Measured after conversion, so it can differ from n, the length in ANSI: an accented letter
    // may take one byte there and two in UTF-8.
    return rString.GetLength();
}

} // namespace

// ---- CButton ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const {
    return AsInt(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
// A set of bits: the check state together with highlight and focus. GetCheck gives the check state
// alone.
UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}
// Changes only the pressed look; it neither checks the button nor notifies the parent of a click,
// as Click does.
void CButton::SetState(BOOL bHighlight) {
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
UINT CButton::GetButtonStyle() const {
    // The low word holds the button's own style bits, the high word the general window styles:
    // 0x50010003 gives 3, an automatic check box.
    return static_cast<UINT>(GetStyle() & 0xFFFF);
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}
void CButton::Click() {
    // The control acts as if pressed and released, so the parent's click handler runs before this
    // returns.
    SendMessage(BM_CLICK);
}

// ---- CEdit -----------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_EDIT, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
    // 0 and -1 select the whole text; a start of -1 removes the selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    // EM_SETSEL does not scroll by itself, so without this message the new selection may lie out
    // of view.
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0, end = 0;
    // The positions are fetched through pointers because the message's return value has only 16
    // bits for each. The end is the position after the last selected character; both are equal
    // when nothing is selected.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
    const std::string text = Ansi(lpszNewText);
    // With nothing selected, the text is inserted at the caret.
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), TextParam(text));
}
void CEdit::LimitText(int nChars) {
    // Limits what the user can type or paste; text already present, or set by the program, is not
    // cut.
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
void CEdit::SetLimitText(UINT nMax) {
    SendMessage(EM_SETLIMITTEXT, nMax);
}
UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}
BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL bModified) {
    // The control sets this flag when the user edits; passing FALSE, for example after saving,
    // lets GetModify report later changes.
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified));
}

// ---- CStatic ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}

// ---- CListBox --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CListBox::AddString(LPCTSTR lpszItem) {
    const std::string text = Ansi(lpszItem);
    // Returns the row the text landed in, which in a sorted list need not be the last; use it for
    // a following SetItemData. Negative on failure.
    return AsInt(SendMessage(LB_ADDSTRING, 0, TextParam(text)));
}
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) {
    const std::string text = Ansi(lpszItem);
    // An index of -1 appends. Unlike AddString, this does not sort, even in a list with the sort
    // style.
    return AsInt(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), TextParam(text)));
}
int CListBox::DeleteString(UINT nIndex) {
    // Returns the number of rows left. Later rows move up by one, so a loop deleting several
    // should run from the end.
    return AsInt(SendMessage(LB_DELETESTRING, nIndex));
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return AsInt(SendMessage(LB_GETCOUNT));
}
int CListBox::GetCurSel() const {
    // LB_ERR when no row is selected.
    return AsInt(SendMessage(LB_GETCURSEL));
}
int CListBox::SetCurSel(int nSelect) {
    // -1 clears the selection, and the control then returns LB_ERR although nothing failed.
    return AsInt(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}
int CListBox::GetText(int nIndex, CString& rString) const {
    return ListText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex, rString);
}
int CListBox::GetTextLen(int nIndex) const {
    // Counts ANSI characters as the control does, so it can differ from the length GetText
    // returns.
    return AsInt(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)));
}
DWORD_PTR CListBox::GetItemData(int nIndex) const {
    // A bad index yields LB_ERR, which cannot be told apart from a stored value of -1.
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
}
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return AsInt(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
}
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const {
    const std::string text = Ansi(lpszItem);
    // Matches rows that begin with the text, ignoring case. The search starts after nStartAfter
    // and wraps round to the top; -1 searches from the first row.
    return AsInt(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), TextParam(text)));
}
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    const std::string text = Ansi(lpszFind);
    // Like FindString, but the whole row has to match; case is still ignored.
    return AsInt(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), TextParam(text)));
}
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) {
    const std::string text = Ansi(lpszItem);
    // Searches as FindString does and selects the row found; without a match the selection stays
    // as it was.
    return AsInt(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), TextParam(text)));
}
int CListBox::GetTopIndex() const {
    return AsInt(SendMessage(LB_GETTOPINDEX));
}
int CListBox::SetTopIndex(int nIndex) {
    return AsInt(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex)));
}

// ---- CComboBox -------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_COMBOBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CComboBox::AddString(LPCTSTR lpszString) {
    const std::string text = Ansi(lpszString);
    // As in a list box, a sorted combo box picks the row itself, and the returned index tells
    // which.
    return AsInt(SendMessage(CB_ADDSTRING, 0, TextParam(text)));
}
int CComboBox::InsertString(int nIndex, LPCTSTR lpszString) {
    const std::string text = Ansi(lpszString);
    return AsInt(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), TextParam(text)));
}
int CComboBox::DeleteString(UINT nIndex) {
    return AsInt(SendMessage(CB_DELETESTRING, nIndex));
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return AsInt(SendMessage(CB_GETCOUNT));
}
int CComboBox::GetCurSel() const {
    return AsInt(SendMessage(CB_GETCURSEL));
}
int CComboBox::SetCurSel(int nSelect) {
    // -1 clears the selection and the edit field, and returns CB_ERR without that being a failure.
    return AsInt(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}
int CComboBox::GetLBText(int nIndex, CString& rString) const {
    // ListText serves both controls because the combo messages work alike and CB_ERR equals
    // LB_ERR. This reads a row of the list, not what the user typed in the edit field.
    return ListText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex, rString);
}
int CComboBox::GetLBTextLen(int nIndex) const {
    return AsInt(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return AsInt(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    const std::string text = Ansi(lpszFind);
    return AsInt(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), TextParam(text)));
}
void CComboBox::ShowDropDown(BOOL bShowIt) {
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
}
BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}

// ---- CSliderCtrl -----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // Two messages carry full ints, where TBM_SETRANGE would squeeze both limits into 16 bits
    // each; a maximum of 100000 works here. The first never redraws, so the slider is repainted at
    // most once, with both limits in place.
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
int CSliderCtrl::GetRangeMin() const {
    return AsInt(SendMessage(TBM_GETRANGEMIN));
}
int CSliderCtrl::GetRangeMax() const {
    return AsInt(SendMessage(TBM_GETRANGEMAX));
}
void CSliderCtrl::SetPos(int nPos) {
    // TRUE moves the thumb on screen at once. The control holds the position within its range, so
    // set the range before the position.
    SendMessage(TBM_SETPOS, TRUE, nPos);
}
int CSliderCtrl::GetPos() const {
    return AsInt(SendMessage(TBM_GETPOS));
}
int CSliderCtrl::SetPageSize(int nSize) {
    // Returns the previous size. The page is the step for Page Up, Page Down and clicks in the
    // channel; the line size is the step for the arrow keys.
    return AsInt(SendMessage(TBM_SETPAGESIZE, 0, nSize));
}
int CSliderCtrl::GetPageSize() const {
    return AsInt(SendMessage(TBM_GETPAGESIZE));
}
int CSliderCtrl::SetLineSize(int nSize) {
    return AsInt(SendMessage(TBM_SETLINESIZE, 0, nSize));
}
int CSliderCtrl::GetLineSize() const {
    return AsInt(SendMessage(TBM_GETLINESIZE));
}
void CSliderCtrl::GetThumbRect(LPRECT lprc) const {
    SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc));
}
void CSliderCtrl::GetChannelRect(LPRECT lprc) const {
    SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc));
}

// ---- CScrollBar ------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_SCROLLBAR, nullptr, dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const {
    // The leading :: picks the Windows function over this method of the same name. SB_CTL says
    // that m_hWnd is itself the scroll bar, not a window with bars at its edges.
    return ::GetScrollPos(m_hWnd, SB_CTL);
}
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
    // Returns the position before the change.
    return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw);
}
void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
    SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    SendMessage(SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
    // SBM_SETRANGE does not repaint, so the new range shows only after this.
    if (bRedraw) Invalidate();
}
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* lpScrollInfo, BOOL bRedraw) {
    if (!lpScrollInfo) return FALSE;
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    // The Windows call returns the thumb position, which may well be 0, so it is not passed on as
    // success; TRUE means only that a structure was given.
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* lpScrollInfo, UINT nMask) {
    if (!lpScrollInfo) return FALSE;
    // Overwrites the caller's mask; only the fields nMask names are filled in.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

// ---- CTabCtrl --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, LPARAM lParam) {
    // Not const, because pszText is a pointer to writable characters; the string has to outlive
    // the message below.
    std::string text = Ansi(lpszItem);
    TCITEM item;
    // Only the members named here are read by the control, so the others need no value.
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text.data();
    item.lParam = lParam;
    return static_cast<LONG>(
        SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}
BOOL CTabCtrl::DeleteItem(int nItem) {
    // Later tabs move down by one index.
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(nItem)));
}
BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}
int CTabCtrl::GetItemCount() const {
    return AsInt(SendMessage(TCM_GETITEMCOUNT));
}
int CTabCtrl::GetCurSel() const {
    return AsInt(SendMessage(TCM_GETCURSEL));
}
int CTabCtrl::SetCurSel(int nItem) {
    // Returns the previously selected tab. The parent gets no selection-change notification from
    // this message, so the caller has to switch the visible page itself.
    return AsInt(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem)));
}
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const {
    return static_cast<BOOL>(
        SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect) {
    // Converts in place: TRUE turns a wanted display area into the window rectangle around it,
    // FALSE turns a window rectangle into the area left for pages.
    SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), reinterpret_cast<LPARAM>(lpRect));
}
LPARAM CTabCtrl::GetItemParam(int nItem) const {
    TCITEM item;
    // Asking for the parameter alone means no text buffer has to be supplied.
    item.mask = TCIF_PARAM;
    SendMessage(TCM_GETITEM, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}
